#pragma once
// Site authorization: log in inside the browser and hand its cookies over to the requests, or
// post a site's login form through the program's HTTP client and its shared cookie store.

#include <QDialog>
#include <QString>

#include <memory>

class QAction;

namespace Ui {
class TForm34;
}
namespace hv {
class MainThreadDownloads;
}
namespace hv::widgets {
class PageView;
}

namespace hv::app {

class Session;

// " Авторизация". Opened maximised and modal from the main window; lives as long as it, and the
// browser keeps its cookies between openings.
class TForm34 : public QDialog {
    Q_OBJECT
public:
    // The login is one of `downloads`, the program's downloads of window commands.
    TForm34(Session& session, MainThreadDownloads& downloads, QWidget* parent = nullptr);
    ~TForm34() override;

    // The page opened when the address bar holds exactly "http://" (a search engine's home).
    static QString startpage();
    static void setstartpage(const QString& address);

    // The browser, made when the browser tab is first shown; null before.
    widgets::PageView* browser() const;
    // The cookies of the browser tab have not been handed over since the window was shown.
    bool cookiespending() const { return cookiespending_; }

    // Enter in the address bar.
    void Edit2Enter();
    // "передать cookies из webbrowser".
    void Button2Click();
    // "разбить данные на строки (по спец символу)".
    void N1Click();
    // "авторизироваться": the login is posted; its answer is told when it comes.
    void Button1Click();
    // The browser's silent mode from CheckBox1.
    void CheckBox1Click();

    std::unique_ptr<Ui::TForm34> ui;
    QAction* N1 = nullptr;

    // Every close (the window's, Esc, the program's) asks once whether cookies shown but not
    // handed over should be.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void browsercreated(widgets::PageView* view);
    void pageloaded();
    void showcookies();
    void handovercookies();
    void navigate(const QString& address);
    // Closing the window: the login under way and the page's load end.
    void stopwork();

    Session& session_;
    MainThreadDownloads& downloads_;
    quint64 login_ = 0; // the login under way
    bool cookiespending_ = false;
    QString pendingaddress_; // asked for before the browser existed
};

} // namespace hv::app
