// Site authorization with the real browser engine offscreen and the loopback server: the cookie
// hand-over from the engine's own store (HttpOnly cookies included), the close question, the
// opening from the main window, the login form posted through the shared cookie store, and the
// close that ends the window's login and page load.

#include "app/authorization_window.h"
#include "app/main_window.h"
#include "app/session.h"
#include "closing_ways.h"
#include "content_run.h"
#include "net/main_thread_download.h"
#include "support/answer_gate.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "ui_authorization_window.h"
#include "ui_main_window.h"
#include "widgets/browser_cookies.h"
#include "widgets/page_view.h"

#include <QApplication>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineCookieStore>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <algorithm>

namespace {

using hv::app::Session;
using hv::app::TForm34;
using hv::test::LoopbackServer;
using hv::test::Route;
using hv::test::TempDir;
using hv::test::waituntil;
using hv::widgets::BrowserCookies;
using hv::widgets::PageView;

class Authorization : public ::testing::Test {
protected:
    TempDir home;
    std::shared_ptr<hv::platform::FakeMessages> messages =
        std::make_shared<hv::platform::FakeMessages>();
    Session session{home.path(), messages};
    hv::MainThreadDownloads downloads;
    LoopbackServer server;

    void SetUp() override
    {
        // The browser's cookies live as long as the process: each test starts without any.
        PageView::sharedprofile()->cookieStore()->deleteAllCookies();
        BrowserCookies& mirror = BrowserCookies::shared();
        ASSERT_TRUE(waituntil([&] { return mirror.all().isEmpty(); }));
        server.route("/start", Route::text("<html><body>start</body></html>"));
        TForm34::setstartpage(server.url(QStringLiteral("/start")));
        server.route("/plain", Route::text("<html><body>no cookies</body></html>"));
        server.route("/content", Route::text("<html><body><p>content</p></body></html>"));
    }

    // Opens the window on an address and waits until the page has loaded there.
    static void openon(TForm34& window, const QString& address)
    {
        window.ui->Edit2->setText(address);
        window.show();
        ASSERT_TRUE(window.browser());
        ASSERT_TRUE(waitforload(*window.browser(), address));
    }
    // Waits for a finished load at the address (counting from now).
    static bool waitforload(PageView& view, const QString& address)
    {
        bool loaded = false;
        const auto c = QObject::connect(&view, &PageView::loadFinished,
                                        [&] { loaded = view.url().toString() == address; });
        const bool ok = waituntil([&] { return loaded; });
        QObject::disconnect(c);
        return ok;
    }
    // What the next content run sent as its cookie header.
    QByteArray nextruncookies()
    {
        hv::test::runcontent(session, {server.url(QStringLiteral("/content"))});
        // The run's own request: an open browser may ask for the site's icon meanwhile.
        const auto requests = server.requests();
        for (auto r = requests.rbegin(); r != requests.rend(); ++r)
            if (r->target == "/content") return r->header("Cookie");
        return QByteArray();
    }
};

} // namespace

TEST_F(Authorization, CookiesOfAPageAreHandedOverToTheNextRun)
{
    Route byheader = Route::text("<html><body>header</body></html>");
    byheader.headers = {{"Set-Cookie", "a=1"}};
    server.route("/header", byheader);
    server.route("/script",
                 Route::text("<html><body><script>document.cookie='a=1';</script></body></html>"));
    for (const char* path : {"/header", "/script"}) {
        SCOPED_TRACE(path);
        PageView::sharedprofile()->cookieStore()->deleteAllCookies();
        ASSERT_TRUE(waituntil([&] { return BrowserCookies::shared().all().isEmpty(); }));
        messages->clear();
        session.store().settext(u"TForm40.Memo2", QString());
        TForm34 window(session, downloads);
        const QString address = server.url(QString::fromLatin1(path));
        openon(window, address);
        ASSERT_TRUE(waituntil([&] { return window.ui->Memo1->toPlainText() == u"a=1"; }))
            << window.ui->Memo1->toPlainText().toStdString();
        EXPECT_EQ(window.ui->Edit2->text(), address);

        QTest::mouseClick(window.ui->Button2, Qt::LeftButton);
        EXPECT_EQ(session.store().text(u"TForm40.Memo2"), QStringLiteral("a=1"));
        EXPECT_EQ(session.store().text(u"cookie_string"), QStringLiteral("a=1"));
        EXPECT_EQ(messages->texts(QStringLiteral("message")),
                  QStringList{QStringLiteral("Cookies переданы!")});
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(messages->texts(QStringLiteral("question")).isEmpty());
        EXPECT_EQ(nextruncookies(), QByteArray("a=1"));
    }
}

// A login's session cookie is usually HttpOnly: the page's script never sees it, the hand-over
// still passes it.
TEST_F(Authorization, HttpOnlySessionCookieIsHandedOver)
{
    Route login = Route::text("<html><body>logged in<script>document.title='seen:'+document.cookie;"
                              "</script></body></html>");
    login.headers = {{"Set-Cookie", "sid=s3cr3t; Path=/; HttpOnly"}};
    server.route("/login", login);
    TForm34 window(session, downloads);
    openon(window, server.url(QStringLiteral("/login")));
    ASSERT_TRUE(waituntil([&] { return window.ui->Memo1->toPlainText() == u"sid=s3cr3t"; }))
        << window.ui->Memo1->toPlainText().toStdString();
    EXPECT_EQ(window.browser()->title(), QStringLiteral("seen:"))
        << "the script sees no HttpOnly cookie";
    QTest::mouseClick(window.ui->Button2, Qt::LeftButton);
    EXPECT_EQ(nextruncookies(), QByteArray("sid=s3cr3t"));
}

TEST_F(Authorization, PageWithoutCookiesEmptiesTheSettingAndKeepsTheWindowOpen)
{
    session.store().settext(u"TForm40.Memo2", QStringLiteral("old=1"));
    TForm34 window(session, downloads);
    openon(window, server.url(QStringLiteral("/plain")));
    EXPECT_TRUE(window.ui->Memo1->toPlainText().isEmpty());
    QTest::mouseClick(window.ui->Button2, Qt::LeftButton);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(session.store().text(u"TForm40.Memo2").isEmpty());
    EXPECT_TRUE(session.store().text(u"cookie_string").isEmpty());
    EXPECT_TRUE(messages->calls().empty());
}

TEST_F(Authorization, ClosingWithCookiesNotHandedOverAsksOnce)
{
    Route page = Route::text("<html><body>x</body></html>");
    page.headers = {{"Set-Cookie", "a=1"}};
    server.route("/cookie", page);
    const struct {
        bool yes;
        const char* setting;
        bool esc; // closed with Esc rather than the window's close
    } cases[] = {{false, "", false}, {true, "a=1", false}, {true, "a=1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.esc ? "Esc" : c.yes ? "yes" : "no");
        messages->clear();
        session.store().settext(u"TForm40.Memo2", QString());
        TForm34 window(session, downloads);
        openon(window, server.url(QStringLiteral("/cookie")));
        ASSERT_TRUE(waituntil([&] { return window.ui->Memo1->toPlainText() == u"a=1"; }));
        if (c.yes) messages->answeryes();
        if (c.esc)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            window.close();
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(messages->texts(QStringLiteral("question")).size(), 1);
        EXPECT_EQ(session.store().text(u"TForm40.Memo2"), QString::fromLatin1(c.setting));
    }
}

TEST_F(Authorization, StartPageWhenTheAddressBarIsEmpty)
{
    TForm34 window(session, downloads);
    window.show();
    ASSERT_TRUE(waituntil(
        [&] { return window.ui->Edit2->text() == server.url(QStringLiteral("/start")); }));
}

// An address bar left empty (the main window's link list was empty) opens a blank page with no
// error, and so does Enter on an empty bar.
TEST_F(Authorization, AnEmptyAddressOpensABlankPage)
{
    TForm34 window(session, downloads);
    window.ui->Edit2->clear();
    window.show();
    ASSERT_TRUE(window.browser());
    QSignalSpy loaded(window.browser(), &PageView::loadFinished);
    ASSERT_TRUE(waituntil([&] { return !loaded.isEmpty(); }));
    EXPECT_TRUE(loaded.first().at(0).toBool());
    EXPECT_EQ(window.browser()->url(), QUrl(QStringLiteral("about:blank")));

    window.ui->Edit2->setText(QStringLiteral("  "));
    loaded.clear();
    QTest::keyClick(window.ui->Edit2, Qt::Key_Return);
    ASSERT_TRUE(waituntil([&] { return !loaded.isEmpty(); }));
    EXPECT_TRUE(loaded.first().at(0).toBool());
    EXPECT_EQ(window.browser()->url(), QUrl(QStringLiteral("about:blank")));
    EXPECT_TRUE(messages->texts(QStringLiteral("message")).isEmpty());
    EXPECT_TRUE(server.settledrequests().isEmpty());
}

// "авторизация/cookies" of the main window: the selected link, the first when none is.
TEST_F(Authorization, MainWindowOpensTheWindowOnTheSelectedLink)
{
    hv::app::TForm1 form1(session);
    form1.show();
    const QStringList links = {server.url(QStringLiteral("/plain")),
                               server.url(QStringLiteral("/start"))};
    session.store().list(u"TForm1.ListBox1")->setitems(links);
    for (int selected : {-1, 1}) {
        SCOPED_TRACE(selected);
        auto* list = form1.ui->ListBox1;
        list->setCurrentIndex(selected < 0 ? QModelIndex() : list->model()->index(selected, 0));
        const QString expected = links[selected < 0 ? 0 : selected];
        // The button returns with the window open and modal, without a loop of its own.
        QTest::mouseClick(form1.ui->Button21, Qt::LeftButton);
        TForm34& window = form1.authorizationwindow();
        EXPECT_EQ(QApplication::activeModalWidget(), &window);
        EXPECT_TRUE(window.isMaximized());
        ASSERT_TRUE(window.browser());
        waitforload(*window.browser(), expected);
        EXPECT_EQ(window.browser()->url().toString(), expected);
        window.close();
        EXPECT_EQ(list->currentIndex().row(), selected < 0 ? 0 : selected);
    }
    form1.close();
}

TEST_F(Authorization, LoginFormIsPostedThroughTheSharedCookieStore)
{
    Route login = Route::text("welcome");
    login.headers = {{"Set-Cookie", "sess=77; Path=/"}};
    server.route("/login", login);
    session.store().settext(u"TForm40.Memo2", QStringLiteral("old=1"));
    TForm34 window(session, downloads);
    window.ui->PageControl1->setCurrentIndex(1);
    window.show();
    window.ui->Edit3->setText(server.url(QStringLiteral("/login")));
    window.ui->Edit1->setFocus();
    QTest::keyClicks(window.ui->Edit1, QStringLiteral("a=1&b=%D0%B6"));
    window.N1->trigger();
    EXPECT_EQ(window.ui->Edit1->toPlainText(), QStringLiteral("a=1\nb=%D0%B6"));
    EXPECT_EQ(session.store().text(u"TForm34.Edit1"), QStringLiteral("a=1\r\nb=%D0%B6"));

    QTest::mouseClick(window.ui->Button1, Qt::LeftButton);
    // The click returns at once: the answer is told when it comes.
    ASSERT_TRUE(waituntil([&] { return downloads.started() == 0; }));
    EXPECT_EQ(messages->texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Запрос выполнен.")});
    EXPECT_TRUE(window.isVisible());
    const auto posted = server.lastrequest();
    EXPECT_EQ(posted.method, QByteArray("POST"));
    EXPECT_EQ(posted.body, QByteArray("a=1&b=%D0%B6"));
    EXPECT_TRUE(posted.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
    EXPECT_TRUE(session.store().text(u"cookie_string").isEmpty());
    EXPECT_TRUE(session.requestsettings().use_cookie_manager());
    EXPECT_EQ(nextruncookies(), QByteArray("sess=77"));
}

TEST_F(Authorization, LoginPostReachesHttpsAndReportsFailures)
{
    LoopbackServer tls(LoopbackServer::Scheme::Https);
    tls.route("/login", Route::text("ok"));
    Route broken = Route::text("error");
    broken.status = 500;
    server.route("/broken", broken);
    quint16 deadport = 0;
    {
        LoopbackServer gone;
        deadport = gone.port();
    }
    const QString https = QStringLiteral("HTTPS://127.0.0.1:%1/login").arg(tls.port());
    const struct {
        QString address;
        bool ok;
    } cases[] = {
        {https, true},
        {QStringLiteral("http://127.0.0.1:%1/login").arg(deadport), false},
        {server.url(QStringLiteral("/broken")), false},
    };
    TForm34 window(session, downloads);
    window.ui->PageControl1->setCurrentIndex(1);
    window.show();
    window.ui->Edit1->setPlainText(QStringLiteral("user=u"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        messages->clear();
        window.ui->Edit3->setText(c.address);
        QTest::mouseClick(window.ui->Button1, Qt::LeftButton);
        ASSERT_TRUE(waituntil([&] { return downloads.started() == 0; }));
        const QStringList shown = messages->texts(QStringLiteral("message"));
        ASSERT_EQ(shown.size(), 1);
        if (c.ok)
            EXPECT_EQ(shown[0], QStringLiteral("Запрос выполнен."));
        else
            EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Запрос не выполнен: ")) &&
                        shown[0].size() > 20)
                << shown[0].toStdString();
        EXPECT_TRUE(window.isVisible());
    }
    ASSERT_EQ(tls.requests().size(), 1);
    EXPECT_EQ(tls.lastrequest().body, QByteArray("user=u"));
}

TEST_F(Authorization, SilentModeDropsPopUps)
{
    server.route("/opened", Route::text("<html><body>opened</body></html>"));
    TForm34 window(session, downloads);
    window.ui->CheckBox1->click(); // off: pop-ups open (in the view)
    ASSERT_FALSE(window.ui->CheckBox1->isChecked());
    openon(window, server.url(QStringLiteral("/plain")));
    // The engine's pop-up request has been handled once the page reports it (the page's own
    // handler runs first); a load it set off starts with the next turn of the event loop, and
    // the page reports each load it starts, with its address.
    int requested = 0;
    QObject::connect(window.browser()->page(), &QWebEnginePage::newWindowRequested,
                     [&] { ++requested; });
    QStringList started;
    QObject::connect(window.browser()->page(), &QWebEnginePage::loadingChanged,
                     [&](const QWebEngineLoadingInfo& info) {
                         if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                             started << info.url().path();
                     });
    const auto popup = [&] {
        const int before = requested;
        started.clear();
        window.browser()->page()->runJavaScript(QStringLiteral("window.open('/opened');"));
        const bool handled = waituntil([&] { return requested > before; });
        QCoreApplication::processEvents();
        return handled;
    };
    ASSERT_TRUE(popup());
    ASSERT_TRUE(waitforload(*window.browser(), server.url(QStringLiteral("/opened"))));
    EXPECT_TRUE(started.contains(QStringLiteral("/opened")));

    window.ui->CheckBox1->click();
    window.ui->Edit2->setText(server.url(QStringLiteral("/plain")));
    QTest::keyClick(window.ui->Edit2, Qt::Key_Return);
    ASSERT_TRUE(waitforload(*window.browser(), server.url(QStringLiteral("/plain"))));
    // Only the pop-up's own page counts: the browser may ask for the site's icon meanwhile.
    const auto opened = [&] {
        const auto requests = server.requests();
        return std::count_if(requests.begin(), requests.end(),
                             [](const auto& r) { return r.target == "/opened"; });
    };
    const auto before = opened();
    ASSERT_TRUE(popup());
    // A load after the handled pop-up: one the pop-up had set off would have started before it.
    server.route("/after", Route::text("<html><body>after</body></html>"));
    window.ui->Edit2->setText(server.url(QStringLiteral("/after")));
    QTest::keyClick(window.ui->Edit2, Qt::Key_Return);
    ASSERT_TRUE(waitforload(*window.browser(), server.url(QStringLiteral("/after"))));
    EXPECT_EQ(started, QStringList{QStringLiteral("/after")});
    EXPECT_EQ(opened(), before);
}

// Closing the window while the login waits for its answer (Esc, the close button, the program's
// close-down hiding it) ends the request at once, and nobody is told how it went.
TEST_F(Authorization, ClosingTheWindowEndsTheLoginAndTellsNothing)
{
    for (const hv::test::CloseWay close : hv::test::closeways) {
        SCOPED_TRACE(hv::test::closewayname(close));
        messages->clear();
        LoopbackServer site;
        hv::test::AnswerGate gate;
        Route login = Route::text("welcome");
        login.before = gate.hook();
        site.route("/login", login);
        TForm34 window(session, downloads);
        window.ui->PageControl1->setCurrentIndex(1);
        window.show();
        window.ui->Edit3->setText(site.url(QStringLiteral("/login")));
        window.ui->Edit1->setPlainText(QStringLiteral("user=u"));
        QTest::mouseClick(window.ui->Button1, Qt::LeftButton);
        ASSERT_TRUE(waituntil([&] { return gate.held() == 1; }));
        hv::test::closewindow(window, close);
        EXPECT_FALSE(window.isVisible());
        ASSERT_TRUE(waituntil([&] { return downloads.started() == 0; }));
        EXPECT_EQ(gate.letgo(), 0) << "the login lasted until its answer";
        gate.open();
        ASSERT_TRUE(site.waitidle());
        EXPECT_EQ(site.requests().size(), 1);
        EXPECT_TRUE(messages->calls().empty());
    }
}

// Closing the window while its browser loads a page ends the load there and then, while the
// server still holds the page.
TEST_F(Authorization, ClosingTheWindowEndsThePageLoad)
{
    hv::test::AnswerGate gate;
    Route slow = Route::text("<html><body>slow</body></html>");
    slow.before = gate.hook();
    server.route("/slow", slow);
    TForm34 window(session, downloads);
    window.ui->Edit2->setText(server.url(QStringLiteral("/slow")));
    window.show();
    ASSERT_TRUE(window.browser());
    QSignalSpy loaded(window.browser(), &PageView::loadFinished);
    ASSERT_TRUE(waituntil([&] { return gate.held() == 1; }));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    ASSERT_TRUE(waituntil([&] { return !loaded.isEmpty(); }));
    EXPECT_FALSE(loaded.first().at(0).toBool());
    EXPECT_EQ(gate.letgo(), 0) << "the load lasted until the answer";
}
