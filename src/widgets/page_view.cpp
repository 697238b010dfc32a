#include "widgets/page_view.h"

#include "text/core/line_routines.h"
#include "widgets/focus_keys.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace hv::widgets {

// Sets the view's user agent on every request its page makes. The profile is shared, so its
// own user agent cannot tell the views apart; an interceptor on the page can.
class PageView::UserAgentInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    QByteArray useragent;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (!useragent.isEmpty()) info.setHttpHeader("User-Agent", useragent);
    }
};

namespace {

// Pages that declare no encoding are Russian pages of their time: Windows-1251.
const QString kDefaultEncoding = QStringLiteral("windows-1251");

void applydefaults(QWebEngineSettings* s)
{
    s->setDefaultTextEncoding(kDefaultEncoding);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
}

} // namespace

// ---------------------------------------------------------------------------------------------

PageViewPage::PageViewPage(QWebEngineProfile* profile, PageView* view)
    : QWebEnginePage(profile, view), view_(view)
{
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { opennewwindow(request); });
}

void PageViewPage::opennewwindow(QWebEngineNewWindowRequest& request)
{
    // The pop-up's address opens in a view of ours, as a navigation of that view's own page:
    // its lock, user agent and switches apply. (Adopting the engine's pop-up page instead takes
    // seconds, and its first request would go out before the view's user agent is set.)
    const QUrl url = request.requestedUrl();
    if (!view_ || !url.isValid() || view_->popupsblocked_) return;
    QPointer<PageView> target = view_;
    if (view_->newwindowprovider_) {
        WebWindowType type = WebBrowserTab;
        switch (request.destination()) {
        case QWebEngineNewWindowRequest::InNewWindow:
            type = WebBrowserWindow;
            break;
        case QWebEngineNewWindowRequest::InNewTab:
            type = WebBrowserTab;
            break;
        case QWebEngineNewWindowRequest::InNewBackgroundTab:
            type = WebBrowserBackgroundTab;
            break;
        case QWebEngineNewWindowRequest::InNewDialog:
            type = WebDialog;
            break;
        }
        if (PageView* other = view_->newwindowprovider_(type)) target = other;
    }
    // After the engine is done with the request: a load started inside it is lost.
    QTimer::singleShot(0, this, [target, url] {
        if (target) target->page()->load(url);
    });
}

bool PageViewPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{

    if (view_ && !view_->navigationallowed_) {
        emit view_->navigationrefused(url);
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

QWebEnginePage* PageViewPage::createWindow(WebWindowType)
{
    // Opened by opennewwindow already; the engine drops its own pop-up page.
    return nullptr;
}

void PageViewPage::javaScriptAlert(const QUrl& origin, const QString& msg)
{
    if (view_ && view_->scriptdialogsshown_) QWebEnginePage::javaScriptAlert(origin, msg);
}

bool PageViewPage::javaScriptConfirm(const QUrl& origin, const QString& msg)
{
    return view_ && view_->scriptdialogsshown_ && QWebEnginePage::javaScriptConfirm(origin, msg);
}

bool PageViewPage::javaScriptPrompt(const QUrl& origin, const QString& msg,
                                    const QString& defaultvalue, QString* result)
{
    return view_ && view_->scriptdialogsshown_ &&
           QWebEnginePage::javaScriptPrompt(origin, msg, defaultvalue, result);
}

void PageViewPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                            const QString&)
{
}

// ---------------------------------------------------------------------------------------------

QWebEngineProfile* PageView::sharedprofile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        // No storage name: off the record, cookies and cache in memory only.
        profile = new QWebEngineProfile(QCoreApplication::instance());
        applydefaults(profile->settings());
    }
    return profile;
}

PageView::PageView(QWidget* parent) : QWebEngineView(parent)
{
    interceptor_ = new UserAgentInterceptor(this);
    installpage();
    watchinput();
}

PageView::~PageView()
{
    // The page goes before the interceptor it points to.
    if (page_) {
        page_->setUrlRequestInterceptor(nullptr);
        delete page_;
    }
}

void PageView::installpage()
{
    // Not page(): on a view without one it would make a page of the engine's default profile.
    auto* page = new PageViewPage(sharedprofile(), this);
    applydefaults(page->settings());
    page->setUrlRequestInterceptor(interceptor_);
    connect(page, &QWebEnginePage::linkHovered, this,
            [this](const QString& url) { emit hoveredlink(url); });
    setPage(page);
    page_ = page;
}

void PageView::setuseragent(const QString& useragent)
{
    useragent_ = useragent;
    interceptor_->useragent = useragent.toUtf8();
}

QUrl PageView::addressurl(const QString& address)
{
    if (address.startsWith(QLatin1String("about:"), Qt::CaseInsensitive))
        return QUrl(address.toLower());
    if (!address.contains(QLatin1String("://")) && QDir::isAbsolutePath(address))
        return QUrl::fromLocalFile(QDir::cleanPath(address));
    // Without "://" a host with a port ("site.ru:8080/p") would read as a scheme.
    if (!address.contains(QLatin1String("://"))) return QUrl::fromUserInput(address);
    return QUrl(address, QUrl::TolerantMode);
}

void PageView::navigate(const QString& address)
{
    navigationallowed_ = true;
    load(addressurl(address));
}

void PageView::blank()
{
    navigate(QStringLiteral("about:blank"));
}

void PageView::setpicturesenabled(bool enabled)
{
    page()->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, enabled);
}

bool PageView::picturesenabled() const
{
    return page()->settings()->testAttribute(QWebEngineSettings::AutoLoadImages);
}

void PageView::setscriptsenabled(bool enabled)
{
    // The page's own scripts only; the view's queries run in a world of their own.
    page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, enabled);
}

bool PageView::scriptsenabled() const
{
    return page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled);
}

void PageView::runquery(const QString& script, std::function<void(const QVariant&)> callback)
{
    QPointer<PageView> self(this);
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                          [self, callback = std::move(callback)](const QVariant& v) {
                              if (self) callback(v);
                          });
}

void PageView::elementat(const QPoint& point, std::function<void(const QString&)> callback)
{
    const qreal zoom = zoomFactor() > 0 ? zoomFactor() : 1.0;
    const QString script =
        QStringLiteral(
            "(function(x,y){var e=document.elementFromPoint(x,y);if(!e)return null;"
            "var h='';if(typeof e.href==='string')h=e.href;"
            "else if(e.getAttribute&&e.getAttribute('href')!==null){var a=e.getAttribute('href');"
            "try{h=new URL(a,document.baseURI).href;}catch(err){h=a;}}"
            "var t=(e.innerText!==undefined?e.innerText:e.textContent)||'';"
            "return {href:h,text:t};})(%1,%2)")
            .arg(point.x() / zoom)
            .arg(point.y() / zoom);
    runquery(script, [callback = std::move(callback)](const QVariant& v) {
        const QVariantMap m = v.toMap();
        const QString href = m.value(QStringLiteral("href")).toString();
        if (!href.isEmpty()) {
            callback(href);
            return;
        }
        QString text = m.value(QStringLiteral("text")).toString();
        // innerText gives LF line ends; the program's texts use CR LF.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        callback(hv::trimtext(text));
    });
}

QString PageView::selectedtext() const
{
    return page()->selectedText();
}

void PageView::selectedhtml(std::function<void(const QString&)> callback)
{
    const QString script = QStringLiteral(
        "(function(){var s=window.getSelection();if(!s||s.rangeCount===0)return '';"
        "var d=document.createElement('div');"
        "for(var i=0;i<s.rangeCount;i++)d.appendChild(s.getRangeAt(i).cloneContents());"
        "return d.innerHTML;})()");
    runquery(script,
             [callback = std::move(callback)](const QVariant& v) { callback(v.toString()); });
}

void PageView::watchinput()
{
    // The engine draws into a child widget that it creates (and may replace) on its own; mouse
    // and keys go there, not to the view.
    QWidget* proxy = focusProxy();
    if (proxy != watchedinput_) {
        if (watchedinput_) watchedinput_->removeEventFilter(this);
        watchedinput_ = proxy;
        if (proxy) proxy->installEventFilter(this);
    }
    nameinput();
}

void PageView::nameinput()
{
    // The focus lands on the engine's widget, so that is what a screen reader names: the view's
    // name, which windows give the view (and may change, as a window changes what it is for).
    if (!watchedinput_) return;
    if (watchedinput_->accessibleName() != accessibleName())
        watchedinput_->setAccessibleName(accessibleName());
    if (watchedinput_->accessibleDescription() != accessibleDescription())
        watchedinput_->setAccessibleDescription(accessibleDescription());
}

bool PageView::event(QEvent* event)
{
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished ||
        event->type() == QEvent::Show)
        watchinput();
    return QWebEngineView::event(event);
}

bool PageView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedinput_) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::Show) nameinput();
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            emit clicked(me->position().toPoint(), me->button());
        } else if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            // Tab walks the page's links; Ctrl+Tab leaves the page at once.
            if (const FocusMove move = focusmovekey(*ke); move != FocusMove::none) {
                focusNextPrevChild(move == FocusMove::next);
                return true;
            }
            emit keypressed(ke->key(), ke->modifiers(), ke->text());
            if (swallowkeys_) return true;
        } else if (event->type() == QEvent::KeyRelease) {
            if (swallowkeys_) return true;
        }
    }
    return QWebEngineView::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------

PageViewHolder::PageViewHolder(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void PageViewHolder::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (view_) return;
    view_ = new PageView(this);
    layout()->addWidget(view_);
    emit created(view_);
}

} // namespace hv::widgets

#include "moc_page_view.cpp"
