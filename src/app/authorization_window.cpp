#include "app/authorization_window.h"

#include "app/session.h"
#include "net/http_client.h"
#include "net/main_thread_download.h"
#include "project/settings_store.h"
#include "text/core/text_core.h"
#include "ui_authorization_window.h"
#include "widgets/browser_cookies.h"
#include "widgets/memo_text.h"
#include "widgets/page_view.h"
#include "widgets/settings_binder.h"
#include "widgets/window_work.h"

#include <QAction>
#include <QMenu>
#include <QUrl>

namespace hv::app {

namespace {

const QString emptyaddress = QStringLiteral("http://");

QString& startpageaddress()
{
    static QString address = QStringLiteral("https://www.google.com/");
    return address;
}

// Form data as pasted from a browser's address or a form: "+" for a blank and %-escapes of
// UTF-8 bytes.
QString decodeformtext(const QString& text)
{
    QString plus = text;
    plus.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(plus.toUtf8());
}

} // namespace

QString TForm34::startpage()
{
    return startpageaddress();
}

void TForm34::setstartpage(const QString& address)
{
    startpageaddress() = address;
}

TForm34::TForm34(Session& session, MainThreadDownloads& downloads, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm34>()), session_(session), downloads_(downloads)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    ui->Edit2->setText(emptyaddress);
    new widgets::SettingsBinder(session_.store(), this);

    connect(ui->WebBrowser1, &widgets::PageViewHolder::created, this, &TForm34::browsercreated);
    connect(ui->Edit2, &QLineEdit::returnPressed, this, &TForm34::Edit2Enter);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm34::Button2Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm34::Button1Click);
    connect(ui->CheckBox1, &QCheckBox::clicked, this, &TForm34::CheckBox1Click);

    N1 = new QAction(QStringLiteral("разбить данные на строки (по спец символу)"), this);
    N1->setObjectName(QStringLiteral("N1"));
    connect(N1, &QAction::triggered, this, &TForm34::N1Click);
    connect(ui->Edit1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu* menu = ui->Edit1->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addSeparator();
        menu->addAction(N1);
        menu->popup(ui->Edit1->viewport()->mapToGlobal(pos));
    });
    widgets::stopwhenclosed(*this, [this] { stopwork(); });
}

TForm34::~TForm34() = default;

widgets::PageView* TForm34::browser() const
{
    return ui->WebBrowser1->view();
}

void TForm34::browsercreated(widgets::PageView* view)
{
    view->setAccessibleName(QStringLiteral("страница авторизации"));
    CheckBox1Click();
    connect(view, &widgets::PageView::loadFinished, this, &TForm34::pageloaded);
    // A cookie may reach the engine's store after the load that set it has finished.
    connect(&widgets::BrowserCookies::shared(), &widgets::BrowserCookies::changed, this,
            &TForm34::showcookies);
    if (!pendingaddress_.isEmpty()) {
        view->navigate(pendingaddress_);
        pendingaddress_.clear();
    }
}

void TForm34::navigate(const QString& address)
{
    // An empty address (an empty link list) opens a blank page, not a failed load.
    const QString target = address.trimmed().isEmpty() ? QStringLiteral("about:blank") : address;
    if (widgets::PageView* view = browser())
        view->navigate(target);
    else
        pendingaddress_ = target;
}

void TForm34::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    cookiespending_ = true;
    const QString address = ui->Edit2->text();
    navigate(address == emptyaddress ? startpage() : address);
}

void TForm34::pageloaded()
{
    widgets::PageView* view = browser();
    if (!view) return;
    showcookies();
    ui->Edit2->setText(view->url().toString());
}

void TForm34::showcookies()
{
    widgets::PageView* view = browser();
    if (!view || view->url().isEmpty()) return;
    const QString cookies = widgets::BrowserCookies::shared().cookieheader(view->url());
    if (widgets::memotext(ui->Memo1) != cookies) widgets::setmemotext(ui->Memo1, cookies);
}

void TForm34::Edit2Enter()
{
    navigate(ui->Edit2->text());
}

void TForm34::CheckBox1Click()
{
    widgets::PageView* view = browser();
    if (!view) return;
    const bool silent = ui->CheckBox1->isChecked();
    view->setpopupsblocked(silent);
    view->setscriptdialogsshown(!silent);
}

// Step 1 of the hand-over: the cookie memo of the additional settings, whose listener cleans
// the text and sets the cookie string.
void TForm34::handovercookies()
{
    session_.store().settext(u"TForm40.Memo2", widgets::memotext(ui->Memo1));
}

void TForm34::Button2Click()
{
    handovercookies();
    cookiespending_ = false;
    if (!session_.store().text(u"cookie_string").isEmpty()) {
        session_.messages().showmessage(QStringLiteral("Cookies переданы!"));
        close();
    }
}

void TForm34::reject()
{
    if (!ui->Memo1->toPlainText().isEmpty() && ui->PageControl1->currentWidget() == ui->TabSheet1 &&
        cookiespending_) {
        // Asked once for this opening, whatever the answer.
        cookiespending_ = false;
        if (session_.messages().askyesno(
                QStringLiteral("Открыв окно авторизации вы так и не передали cookies из браузера. "
                               "Сделать это сейчас?")))
            handovercookies();
    }
    QDialog::reject();
}

void TForm34::N1Click()
{
    QString text = widgets::memotext(ui->Edit1);
    text.replace(u'&', u'\n');
    widgets::setmemotext(ui->Edit1, text);
}

void TForm34::Button1Click()
{
    // One login at a time: the answer of the one under way is still to come.
    if (login_) return;
    session_.store().settext(u"cookie_string", QString());
    const QStringList fields = splitlines(decodeformtext(session_.store().text(u"TForm34.Edit1")));
    RequestSettings& settings = session_.requestsettings();
    settings.set_use_cookie_manager(true);
    HttpRequest request = defaultclientrequest(session_.store().text(u"TForm34.Edit3"),
                                               settings.values(), &settings.cookies());
    request.method = HttpRequest::Method::FormPost;
    request.formlines = fields;
    request.useragent = session_.useragents().defaultuseragent();
    login_ = downloads_.start(request, this, [this](const HttpResponse& answer) {
        login_ = 0;
        // The window stays open either way: a failed login is corrected and tried again.
        session_.messages().showmessage(answer.ok ? QStringLiteral("Запрос выполнен.")
                                                  : QStringLiteral("Запрос не выполнен: ") +
                                                        answer.error);
    });
}

void TForm34::stopwork()
{
    // A closed window's login ends where it is and nobody is told how it went; a page still
    // loading stops loading.
    if (login_) downloads_.cancel(login_);
    login_ = 0;
    if (widgets::PageView* view = browser()) view->stop();
}

} // namespace hv::app

#include "moc_authorization_window.cpp"
