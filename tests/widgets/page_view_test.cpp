// The program's web view against the loopback server: the navigation lock, the element at a
// point, user agents per view, the selection as HTML, hovered links, the switches, silent script
// dialogs, new windows, local files and the input capture.

#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "widgets/page_view.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <functional>
#include <memory>
#include <optional>

using hv::test::LoopbackServer;
using hv::test::Route;
using hv::widgets::PageView;

namespace {

constexpr int kWaitMs = hv::test::kExpectMs; // generous: the engine's first start on a busy machine

// "Привет   мир" in Windows-1251, as a page of its time sends it: no charset anywhere.
const QByteArray kCp1251Words = QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2   \xEC\xE8\xF0");

// A link filling the top left corner, so a click at (20, 20) lands on it.
QByteArray linkpage(const QByteArray& href, const QByteArray& extra = {})
{
    return "<html><body style='margin:0'>"
           "<a id='l' href='" +
           href + "'" + extra +
           " style='position:absolute;left:0;top:0;width:300px;height:60px;display:block'>"
           "link text</a>"
           "<div style='position:absolute;left:0;top:200px;width:300px;height:60px'>\n  " +
           kCp1251Words + "  \n</div></body></html>";
}

Route htmlroute(const QByteArray& body)
{
    return Route::text(body, "text/html");
}

class PageViewTest : public ::testing::Test {
protected:
    std::unique_ptr<PageView> makeview()
    {
        auto view = std::make_unique<PageView>();
        view->resize(640, 480);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    static bool load(PageView& view, const QString& address)
    {
        QSignalSpy finished(&view, &QWebEngineView::loadFinished);
        view.navigate(address);
        if (!finished.wait(kWaitMs)) return false;
        return finished.takeFirst().at(0).toBool();
    }

    static QString elementat(PageView& view, QPoint point)
    {
        // Shared with the callback, which may come after a wait that ran out.
        auto answer = std::make_shared<std::optional<QString>>();
        view.elementat(point, [answer](const QString& v) { *answer = v; });
        hv::test::waituntil([&] { return answer->has_value(); }, kWaitMs);
        return answer->value_or(QStringLiteral("<no answer>"));
    }

    static QVariant evaluate(PageView& view, const QString& script)
    {
        auto answer = std::make_shared<std::optional<QVariant>>();
        view.page()->runJavaScript(script, [answer](const QVariant& v) { *answer = v; });
        hv::test::waituntil([&] { return answer->has_value(); }, kWaitMs);
        return answer->value_or(QVariant());
    }

    static QWidget* input(PageView& view)
    {
        hv::test::waituntil([&] { return view.focusProxy() != nullptr; }, kWaitMs);
        return view.focusProxy();
    }

    // Input right after a load can reach the engine before the page takes input; so an action is
    // repeated until its effect shows (each try waits a moment for it), within one bound. A try
    // whose effect is only slow shows it later, so only an action that does no harm done twice
    // is repeated.
    static bool untildone(const std::function<void()>& act, const std::function<bool()>& done,
                          int trywaitms = 300)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kWaitMs) {
            act();
            if (hv::test::waituntil(done, trywaitms)) return true;
        }
        return done();
    }

    // Waits until the page takes clicks: the text below the link is clicked, which does nothing
    // however often it comes, until the page has seen a press. A click on the link then counts
    // once, however slow the engine. (A pointer that shows the link under it is not enough: a
    // click right after that was seen lost on a busy machine.)
    static bool takesclicks(PageView& view)
    {
        evaluate(view, QStringLiteral("window.presses = 0;"
                                      "document.addEventListener('mousedown', () => ++presses);"));
        return untildone(
            [&] { QTest::mouseClick(input(view), Qt::LeftButton, {}, QPoint(20, 220)); },
            [&] { return evaluate(view, QStringLiteral("presses > 0")).toBool(); });
    }

    static int requestsfor(const LoopbackServer& server, const QByteArray& target)
    {
        int n = 0;
        for (const auto& r : server.requests())
            if (r.target == target) ++n;
        return n;
    }

    LoopbackServer server;
};

} // namespace

TEST_F(PageViewTest, LockKeepsAClickedLinkFromNavigating)
{
    server.route("/start", htmlroute(linkpage("/next")));
    server.route("/next", htmlroute("<html><body>next</body></html>"));
    auto view = makeview();

    // Locked: the click is seen, the navigation refused, the page stays.
    ASSERT_TRUE(load(*view, server.url(QStringLiteral("/start"))));
    view->setnavigationallowed(false);
    ASSERT_TRUE(takesclicks(*view));
    QSignalSpy clicks(view.get(), &PageView::clicked);
    QSignalSpy refused(view.get(), &PageView::navigationrefused);
    QTest::mouseClick(input(*view), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(hv::test::waituntil([&] { return !refused.isEmpty(); }, kWaitMs));
    EXPECT_EQ(refused.first().at(0).toUrl(), QUrl(server.url(QStringLiteral("/next"))));
    ASSERT_GE(clicks.size(), 1);
    EXPECT_EQ(clicks.first().at(0).toPoint(), QPoint(20, 20));
    EXPECT_EQ(clicks.first().at(1).value<Qt::MouseButton>(), Qt::LeftButton);
    // A refused navigation sends nothing; one that slipped through anyway is counted again
    // below, where the allowed click's own load must be the only request for the page.
    EXPECT_EQ(requestsfor(server, "/next"), 0);
    EXPECT_EQ(view->url(), QUrl(server.url(QStringLiteral("/start"))));

    // The same click with navigation allowed follows the link.
    view->setnavigationallowed(true);
    QTest::mouseClick(input(*view), Qt::LeftButton, {}, QPoint(20, 20));
    // The wait is for the page itself: a load event of the refused navigation may come first.
    const QUrl next(server.url(QStringLiteral("/next")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->url() == next; }, kWaitMs))
        << view->url().toString().toStdString();
    EXPECT_EQ(requestsfor(server, "/next"), 1);
}

TEST_F(PageViewTest, ElementAtAPointGivesAbsoluteHrefOrTrimmedText)
{
    server.route("/dir/index.html", htmlroute(linkpage("rel/page.html?a=1")));
    auto view = makeview();
    ASSERT_TRUE(load(*view, server.url(QStringLiteral("/dir/index.html"))));

    EXPECT_EQ(elementat(*view, QPoint(20, 20)),
              server.url(QStringLiteral("/dir/rel/page.html?a=1")));
    // The text of an element without a link, trimmed, read as Windows-1251 since the page
    // declares no encoding.
    EXPECT_EQ(elementat(*view, QPoint(20, 220)), QStringLiteral("Привет мир"));
}

TEST_F(PageViewTest, TwoViewsSendTheirOwnUserAgents)
{
    server.route("/one", htmlroute("<html><body><img src='/one.png'>one</body></html>"));
    server.route("/two", htmlroute("<html><body>two</body></html>"));
    auto first = makeview();
    auto second = makeview();
    first->setuseragent(QStringLiteral("HvAgentOne/1.0 (first view)"));
    second->setuseragent(QStringLiteral("HvAgentTwo/2.0 (second view)"));
    ASSERT_TRUE(load(*first, server.url(QStringLiteral("/one"))));
    ASSERT_TRUE(load(*second, server.url(QStringLiteral("/two"))));
    ASSERT_TRUE(hv::test::waituntil([&] { return requestsfor(server, "/one.png") > 0; }, kWaitMs));

    for (const auto& r : server.requests()) {
        SCOPED_TRACE(r.target.toStdString());
        if (r.target == "/one" || r.target == "/one.png")
            EXPECT_EQ(r.header("User-Agent"), QByteArray("HvAgentOne/1.0 (first view)"));
        else if (r.target == "/two")
            EXPECT_EQ(r.header("User-Agent"), QByteArray("HvAgentTwo/2.0 (second view)"));
    }
    EXPECT_EQ(requestsfor(server, "/one.png"), 1);

    // A later change reaches the next request of that view only.
    first->setuseragent(QStringLiteral("HvAgentThree/3.0"));
    server.route("/three", htmlroute("<html><body>three</body></html>"));
    ASSERT_TRUE(load(*first, server.url(QStringLiteral("/three"))));
    QList<QByteArray> agents;
    for (const auto& r : server.requests())
        if (r.target == "/three") agents.append(r.header("User-Agent"));
    EXPECT_EQ(agents, QList<QByteArray>{QByteArray("HvAgentThree/3.0")});
}

TEST_F(PageViewTest, SelectedHtmlAfterSelectAllHoldsTheAnchor)
{
    server.route("/sel", htmlroute(linkpage("/target")));
    auto view = makeview();
    ASSERT_TRUE(load(*view, server.url(QStringLiteral("/sel"))));
    std::optional<QString> html;
    view->selectedhtml([&](const QString& h) { html = h; });
    ASSERT_TRUE(hv::test::waituntil([&] { return html.has_value(); }, kWaitMs));
    EXPECT_TRUE(html->isEmpty());

    view->page()->triggerAction(QWebEnginePage::SelectAll);
    ASSERT_TRUE(hv::test::waituntil([&] { return !view->selectedtext().isEmpty(); }, kWaitMs));
    EXPECT_TRUE(view->selectedtext().contains(QStringLiteral("link text")));
    EXPECT_TRUE(view->selectedtext().contains(QStringLiteral("Привет")));
    html.reset();
    view->selectedhtml([&](const QString& h) { html = h; });
    ASSERT_TRUE(hv::test::waituntil([&] { return html.has_value(); }, kWaitMs));
    EXPECT_TRUE(html->contains(QStringLiteral("<a id=\"l\" href=\"/target\"")))
        << html->toStdString();
    EXPECT_TRUE(html->contains(QStringLiteral("link text</a>")));
}

TEST_F(PageViewTest, HoveredLinkIsSignalled)
{
    server.route("/hover", htmlroute(linkpage("/hovered")));
    auto view = makeview();
    ASSERT_TRUE(load(*view, server.url(QStringLiteral("/hover"))));
    QSignalSpy hovered(view.get(), &PageView::hoveredlink);
    QWidget* w = input(*view);
    ASSERT_TRUE(untildone(
        [&] {
            QTest::mouseMove(w, QPoint(400, 400));
            QTest::mouseMove(w, QPoint(30, 30));
        },
        [&] { return !hovered.isEmpty(); }));
    EXPECT_EQ(hovered.last().at(0).toString(), server.url(QStringLiteral("/hovered")));
    QTest::mouseMove(w, QPoint(400, 400));
    ASSERT_TRUE(
        hv::test::waituntil([&] { return hovered.last().at(0).toString().isEmpty(); }, kWaitMs));
}

TEST_F(PageViewTest, PicturesAndScriptsSwitchesAndSilentDialogs)
{
    // The script asks three dialogs first: none may stop the page (offscreen, a shown dialog
    // would hang the test here).
    server.route("/page", htmlroute("<html><head><title>before</title></head><body>"
                                    "<img src='/pic.png'>"
                                    "<script>alert('a');confirm('b');prompt('c');"
                                    "document.title='after';</script></body></html>"));
    auto view = makeview();
    EXPECT_TRUE(view->picturesenabled());
    EXPECT_TRUE(view->scriptsenabled());
    view->setscriptsenabled(false);
    view->setpicturesenabled(false);
    ASSERT_TRUE(load(*view, server.url(QStringLiteral("/page"))));
    EXPECT_EQ(view->title(), QStringLiteral("before"));
    EXPECT_EQ(requestsfor(server, "/pic.png"), 0);

    // Switched on again, a reload fetches the picture and runs the script.
    view->setscriptsenabled(true);
    view->setpicturesenabled(true);
    QSignalSpy finished(view.get(), &QWebEngineView::loadFinished);
    view->reload();
    ASSERT_TRUE(finished.wait(kWaitMs));
    ASSERT_TRUE(
        hv::test::waituntil([&] { return view->title() == QLatin1String("after"); }, kWaitMs));
    ASSERT_TRUE(hv::test::waituntil([&] { return requestsfor(server, "/pic.png") > 0; }, kWaitMs));
}

TEST_F(PageViewTest, NewWindowOpensInTheSameViewWithoutAProvider)
{
    server.route("/opener", htmlroute(linkpage("/popup", " target='_blank'")));
    server.route("/popup", htmlroute("<html><body>popup</body></html>"));
    auto view = makeview();
    ASSERT_TRUE(load(*view, server.url(QStringLiteral("/opener"))));
    QSignalSpy started(view.get(), &QWebEngineView::loadStarted);
    ASSERT_TRUE(
        untildone([&] { QTest::mouseClick(input(*view), Qt::LeftButton, {}, QPoint(20, 20)); },
                  [&] { return !started.isEmpty(); }));
    ASSERT_TRUE(hv::test::waituntil(
        [&] { return view->url() == QUrl(server.url(QStringLiteral("/popup"))); }, kWaitMs));
}

TEST_F(PageViewTest, NewWindowOpensInTheProvidersView)
{
    server.route("/opener", htmlroute(linkpage("/popup", " target='_blank'")));
    server.route("/popup", htmlroute("<html><body>popup</body></html>"));
    auto view = makeview();
    auto other = makeview();
    other->setuseragent(QStringLiteral("HvOther/1.0"));
    int asked = 0;
    view->setnewwindowprovider([&](QWebEnginePage::WebWindowType) {
        ++asked;
        return other.get();
    });
    ASSERT_TRUE(load(*view, server.url(QStringLiteral("/opener"))));
    ASSERT_TRUE(takesclicks(*view));
    QTest::mouseClick(input(*view), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(hv::test::waituntil([&] { return asked > 0; }, kWaitMs));
    ASSERT_TRUE(hv::test::waituntil(
        [&] { return other->url() == QUrl(server.url(QStringLiteral("/popup"))); }, kWaitMs));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(view->url(), QUrl(server.url(QStringLiteral("/opener"))));
    // The provider's view keeps its own user agent for what the pop-up loads (the browser may
    // ask for other things, such as the site's icon, after it).
    QList<QByteArray> agents;
    for (const auto& r : server.requests())
        if (r.target == "/popup") agents.append(r.header("User-Agent"));
    EXPECT_EQ(agents, QList<QByteArray>{QByteArray("HvOther/1.0")});
}

TEST_F(PageViewTest, LocalFilesAboutBlankAndTheSharedCookieStore)
{
    // A Russian page of its time with no encoding declared, opened from a local path.
    const QString path =
        QStringLiteral(HV_TESTDATA_DIR) +
        QStringLiteral(
            "/cyrillic/windows-1251/_chromium_windows-1251_with_no_encoding_specified.html");
    if (!QFileInfo::exists(path)) GTEST_SKIP() << "test data absent";
    auto view = makeview();
    ASSERT_TRUE(load(*view, path));
    EXPECT_EQ(view->url(), QUrl::fromLocalFile(QDir::cleanPath(path)));
    EXPECT_EQ(evaluate(*view, QStringLiteral("document.characterSet")).toString().toLower(),
              QStringLiteral("windows-1251"));
    EXPECT_TRUE(evaluate(*view, QStringLiteral("document.body.innerText"))
                    .toString()
                    .contains(QStringLiteral("МОСКВА, 9 янв - РИА Новости.")));

    ASSERT_TRUE(load(*view, QStringLiteral("about:blank")));
    EXPECT_EQ(view->url(), QUrl(QStringLiteral("about:blank")));

    // Every view shares one profile; its cookie store sees what a page set.
    server.route("/two", htmlroute("<html><body>two</body></html>"));
    server.route("/cookie", Route{200,
                                  "<html><body>c</body></html>",
                                  "text/html",
                                  {{"Set-Cookie", "hvsession=abc123; Path=/"}}});
    auto second = makeview();
    EXPECT_EQ(second->page()->profile(), view->page()->profile());
    EXPECT_EQ(view->page()->profile(), PageView::sharedprofile());
    QList<QByteArray> names;
    QObject::connect(PageView::sharedprofile()->cookieStore(), &QWebEngineCookieStore::cookieAdded,
                     view.get(), [&](const QNetworkCookie& c) { names.append(c.name()); });
    ASSERT_TRUE(load(*view, server.url(QStringLiteral("/cookie"))));
    ASSERT_TRUE(hv::test::waituntil([&] { return names.contains("hvsession"); }, kWaitMs));
    ASSERT_TRUE(load(*second, server.url(QStringLiteral("/two"))));
    // The page's own request: the browser may ask for the site's icon after it.
    QByteArray cookie;
    for (const auto& r : server.requests())
        if (r.target == "/two") cookie = r.header("Cookie");
    EXPECT_EQ(cookie, QByteArray("hvsession=abc123"));
}

TEST_F(PageViewTest, KeysAreReportedAndSwallowedOnRequest)
{
    server.route("/keys", htmlroute("<html><body><input id='i' autofocus "
                                    "onkeydown='window.keyseen=true'></body></html>"));
    auto view = makeview();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    ASSERT_TRUE(load(*view, server.url(QStringLiteral("/keys"))));
    QWidget* w = input(*view);
    w->setFocus();
    evaluate(*view, QStringLiteral("document.getElementById('i').focus()"));
    QSignalSpy keys(view.get(), &PageView::keypressed);
    auto value = [&] {
        return evaluate(*view, QStringLiteral("document.getElementById('i').value")).toString();
    };

    // Not swallowed, a key reaches the page's field. Until the page takes input, the caret key
    // is pressed (in the empty field it changes nothing, however many come late); then one key
    // is typed.
    ASSERT_TRUE(untildone(
        [&] { QTest::keyClick(w, Qt::Key_Right); },
        [&] { return evaluate(*view, QStringLiteral("window.keyseen === true")).toBool(); }));
    QTest::keyClick(w, Qt::Key_C);
    ASSERT_TRUE(hv::test::waituntil([&] { return value() == QLatin1String("c"); }, kWaitMs))
        << value().toStdString();
    const QString typed = value();
    EXPECT_EQ(keys.last().at(0).toInt(), int(Qt::Key_C));
    EXPECT_EQ(keys.last().at(2).toString(), QStringLiteral("c"));

    // Swallowed, keys are reported and go no further: a key typed after them arrives alone.
    keys.clear();
    view->setswallowkeys(true);
    QTest::keyClicks(w, QStringLiteral("ab"));
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys.at(0).at(0).toInt(), int(Qt::Key_A));
    EXPECT_EQ(keys.at(1).at(2).toString(), QStringLiteral("b"));
    view->setswallowkeys(false);
    QTest::keyClick(w, Qt::Key_D);
    ASSERT_TRUE(hv::test::waituntil([&] { return value() == typed + QLatin1Char('d'); }, kWaitMs))
        << value().toStdString();
}

TEST_F(PageViewTest, HolderMakesItsViewAtTheFirstShow)
{
    server.route("/held", htmlroute("<html><head><title>held</title></head></html>"));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* holder = new hv::widgets::PageViewHolder;
    layout->addWidget(holder);
    QSignalSpy created(holder, &hv::widgets::PageViewHolder::created);
    window.resize(400, 300);
    EXPECT_EQ(holder->view(), nullptr);
    EXPECT_TRUE(window.findChildren<PageView*>().isEmpty());

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(created.size(), 1);
    PageView* view = holder->view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(created.first().at(0).value<PageView*>(), view);
    EXPECT_GT(view->width(), 300);
    ASSERT_TRUE(load(*view, server.url(QStringLiteral("/held"))));
    EXPECT_EQ(view->title(), QStringLiteral("held"));

    // Shown again, it keeps the same view.
    window.hide();
    window.show();
    EXPECT_EQ(holder->view(), view);
    EXPECT_EQ(created.size(), 1);
}

TEST(PageViewAddress, TextsBecomeTheAddressesANavigationOpens)
{
    const struct {
        const char* text;
        const char* url;
    } cases[] = {
        {"about:blank", "about:blank"},
        {"ABOUT:BLANK", "about:blank"},
        {"/tmp/a b/../page.htm", "file:///tmp/page.htm"},
        {"http://site.ru/a?b=1", "http://site.ru/a?b=1"},
        {"https://site.ru/", "https://site.ru/"},
        {"www.site.ru/a", "http://www.site.ru/a"},
        {"site.ru:8080/p", "http://site.ru:8080/p"},
        {"127.0.0.1:8080/p", "http://127.0.0.1:8080/p"},
        {"file:///tmp/x.htm", "file:///tmp/x.htm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageView::addressurl(QString::fromUtf8(c.text)).toString(),
                  QString::fromUtf8(c.url))
            << c.text;
}
