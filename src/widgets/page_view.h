#pragma once
// The program's web view: every browser view of the program (boundary editor, preview, built-in
// browser, site authorization) is one of these. All views share one profile, so cookies set in
// one are seen by the others and reachable through sharedprofile()->cookieStore(); each view has
// its own user agent, its own switches for pictures and scripts and its own navigation lock.
// Pages are read in Windows-1251 when they declare no encoding, and script dialogs show only
// where a window switches them on.
//
// Views must be created when their window is first shown, never at start-up: the browser engine
// starts with the first view.

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>

class QWebEngineNewWindowRequest;
class QWebEngineProfile;

namespace hv::widgets {

class PageView;

// The page of a PageView: the navigation lock, the new-window policy and silent dialogs.
class PageViewPage : public QWebEnginePage {
    Q_OBJECT
public:
    PageViewPage(QWebEngineProfile* profile, PageView* view);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& origin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& defaultvalue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override;

private:
    void opennewwindow(QWebEngineNewWindowRequest& request);
    PageView* view_;
};

class PageView : public QWebEngineView {
    Q_OBJECT
public:
    // Gives the view a page may open in place of a new window; null opens it in the asking view.
    using NewWindowProvider = std::function<PageView*(QWebEnginePage::WebWindowType)>;

    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    // The one profile of every view (off the record: nothing is written to disk).
    static QWebEngineProfile* sharedprofile();

    // The User-Agent header of every request of this view (pages and what they load); empty
    // sends the engine's own. Scripts of the page still see the engine's navigator.userAgent.
    void setuseragent(const QString& useragent);
    QString useragent() const { return useragent_; }

    // A program navigation: allows navigation, then opens the address. It takes web addresses,
    // "about:blank", file URLs and absolute local paths.
    void navigate(const QString& address);
    // The address navigate() opens for a text: local paths become file URLs, addresses without a
    // scheme get "http://".
    static QUrl addressurl(const QString& address);
    // Back to an empty page (also a program navigation).
    void blank();

    // The navigation lock: while not allowed, every navigation is refused (a click on a link,
    // a script's move, a pop-up opened in this view). navigate() allows it again.
    void setnavigationallowed(bool allowed) { navigationallowed_ = allowed; }
    bool navigationallowed() const { return navigationallowed_; }

    // Where a page's request for a new window goes: its address opens in the provider's view,
    // or, without a provider or when it gives none, in this view.
    void setnewwindowprovider(NewWindowProvider provider)
    {
        newwindowprovider_ = std::move(provider);
    }

    // Pop-ups: blocked, a page's request for a new window is dropped (by default it opens as
    // setnewwindowprovider says).
    void setpopupsblocked(bool blocked) { popupsblocked_ = blocked; }
    bool popupsblocked() const { return popupsblocked_; }
    // Script dialogs (alert, confirm, prompt): never shown unless switched on here.
    void setscriptdialogsshown(bool shown) { scriptdialogsshown_ = shown; }
    bool scriptdialogsshown() const { return scriptdialogsshown_; }

    // Download switches of the view; a change applies to the next load (or reload).
    void setpicturesenabled(bool enabled);
    bool picturesenabled() const;
    void setscriptsenabled(bool enabled);
    bool scriptsenabled() const;

    // The element at a point of the view (widget coordinates): its absolute href when it has one,
    // else its inner text passed through trimtext. Empty when there is no element or no page.
    // The answer comes later, on the GUI thread.
    void elementat(const QPoint& point, std::function<void(const QString&)> callback);
    // The text selected in the page (at once) and the selection as HTML (later).
    QString selectedtext() const;
    void selectedhtml(std::function<void(const QString&)> callback);

    // Keys pressed in the view are reported by keypressed; with swallowing on they then go no
    // further (the page never sees them).
    void setswallowkeys(bool swallow) { swallowkeys_ = swallow; }

signals:
    // A mouse button went down in the view, at pos (widget coordinates); before the page sees it.
    void clicked(const QPoint& pos, Qt::MouseButton button);
    void keypressed(int key, Qt::KeyboardModifiers modifiers, const QString& text);
    // The link under the mouse pointer; empty when it leaves the link.
    void hoveredlink(const QString& url);
    // A navigation refused by the lock (pop-ups included).
    void navigationrefused(const QUrl& url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class PageViewPage;
    void watchinput();
    void nameinput();
    void installpage();
    void runquery(const QString& script, std::function<void(const QVariant&)> callback);

    class UserAgentInterceptor;
    UserAgentInterceptor* interceptor_ = nullptr;
    QString useragent_;
    bool navigationallowed_ = true;
    bool popupsblocked_ = false;
    bool scriptdialogsshown_ = false;
    bool swallowkeys_ = false;
    NewWindowProvider newwindowprovider_;
    QPointer<QWidget> watchedinput_;
    QPointer<QWebEnginePage> page_;
};

// Where a window puts its web view: an empty place that makes the view the first time it is
// shown, so the browser engine starts only when a window that needs it opens. Forms place it
// (a promoted widget in Designer) and set the view up when created() comes.
class PageViewHolder : public QWidget {
    Q_OBJECT
public:
    explicit PageViewHolder(QWidget* parent = nullptr);
    // Null until the holder was first shown.
    PageView* view() const { return view_; }

signals:
    void created(hv::widgets::PageView* view);

protected:
    void showEvent(QShowEvent* event) override;

private:
    PageView* view_ = nullptr;
};

} // namespace hv::widgets
