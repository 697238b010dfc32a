// The boundary editor's page load: the request on the wire, the retry, failures, decoding and
// the main-code rules, against the loopback server and the shared Russian test files.

#include "setup/editor_page_load.h"

#include "support/loopback_server.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "text/core/text_core.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <utility>

namespace hv::test {

using setup::EditorPage;
using setup::EditorPageLoader;
using setup::EditorPageRequest;

namespace {

// The typed address goes through the same preparation step that the retry test checks, so tests
// may pass it with or without a scheme. The other fields keep their defaults, and each test sets
// only those it is about.
EditorPageRequest webrequest(const QString& address)
{
    EditorPageRequest r;
    r.address = setup::prepareeditoraddress(address);
    return r;
}

} // namespace

TEST(EditorPageLoad, RequestCarriesUserAgentCookieStringAndExtraHeader)
{
    LoopbackServer server;
    server.route("/p", Route::text("<p>\n</p>"));
    EditorPageRequest r = webrequest(QStringLiteral("127.0.0.1:%1/p").arg(server.port()));
    r.useragent = QStringLiteral("Agent/1");
    r.settings.cookie_string = QStringLiteral("sid=42");
    r.settings.extra_header_string = QStringLiteral("X-Extra: yes");
    const EditorPage page = setup::loadeditorpage(r, nullptr);
    EXPECT_FALSE(page.failed);
    // The served text has a bare line feed and no final break. The page comes back with CR LF
    // breaks and one more at the end.
    EXPECT_EQ(page.text, QStringLiteral("<p>\r\n</p>\r\n"));
    const ReceivedRequest got = server.lastrequest();
    EXPECT_EQ(got.target, "/p");
    EXPECT_EQ(got.header("Host"), QByteArray("127.0.0.1:") + QByteArray::number(server.port()));
    EXPECT_EQ(got.header("User-Agent"), "Agent/1");
    EXPECT_EQ(got.header("Cookie"), "sid=42");
    EXPECT_EQ(got.header("X-Extra"), "yes");
}

TEST(EditorPageLoad, AlternativeClientSendsNoUserAgent)
{
    LoopbackServer server;
    server.route("/p", Route::text("x"));
    EditorPageRequest r = webrequest(server.url(QStringLiteral("/p")));
    r.useragent = QStringLiteral("Agent/1");
    // The agent string stays set, so a count of 0 below shows that this flag alone keeps the
    // header off the wire.
    r.alternative = true;
    EXPECT_FALSE(setup::loadeditorpage(r, nullptr).failed);
    EXPECT_EQ(server.lastrequest().count("User-Agent"), 0);
    // The same request with the flag cleared is the control: the agent string was there all along
    // and is sent now.
    r.alternative = false;
    setup::loadeditorpage(r, nullptr);
    EXPECT_EQ(server.lastrequest().header("User-Agent"), "Agent/1");
}

TEST(EditorPageLoad, NotFoundGivesTheFailureTextWithTheRulesApplied)
{
    LoopbackServer server;
    // No route is registered for this path, so the load has to end in the failure text.
    EditorPageRequest r = webrequest(server.url(QStringLiteral("/missing")));
    EditorPage page = setup::loadeditorpage(r, nullptr);
    EXPECT_TRUE(page.failed);
    EXPECT_EQ(splitlines(page.text).size(), 6);
    EXPECT_EQ(splitlines(page.text).first(), QStringLiteral("Не удалось загрузить код сраницы!"));
    // "www." cannot name an IP address: there is nothing to retry.
    EXPECT_EQ(server.requests().size(), 1);

    // A rule is written as "what|replacement". The failure text passes through the rules just as a
    // loaded page does.
    r.rules = QStringLiteral("Возможные причины|Причины");
    page = setup::loadeditorpage(r, nullptr);
    EXPECT_TRUE(page.text.contains(QStringLiteral("\r\nПричины:\r\n")));
    // The count is the net shortening: the 17 characters of "Возможные причины" give way to the 7
    // of "Причины", so 10 are gone.
    EXPECT_EQ(page.removed, 10);

    // An unreadable local path fails the same way.
    EditorPageRequest local;
    local.local = true;
    local.address = QStringLiteral("/nonexistent/page.html");
    EXPECT_EQ(setup::loadeditorpage(local, nullptr).text, setup::editorfailuretext());
}

TEST(EditorPageLoad, RetryAddressesKeepTheScheme)
{
    struct Case {
        // These are the address as typed, the URL requested first and the URL for the second try.
        // An empty retry means there is no second try.
        const char *entry, *first, *retry;
    };
    const Case cases[] = {
        {"site.ru/a", "http://site.ru/a", "http://www.site.ru/a"},
        {"http://site.ru/a", "http://site.ru/a", "http://www.site.ru/a"},
        {"https://site.ru/a b", "https://site.ru/a%20b", "https://www.site.ru/a%20b"},
        {"HTTPS://site.ru/", "HTTPS://site.ru/", "HTTPS://www.site.ru/"},
        {"http://www.site.ru/", "http://www.site.ru/", "http://www.site.ru/"},
        {"site.ru/p[PARAM]:x", "http://site.ru/p", "http://www.site.ru/p"},
        {"http://127.0.0.1:8080/p", "http://127.0.0.1:8080/p", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const auto urls =
            setup::editorrequesturls(setup::prepareeditoraddress(QString::fromUtf8(c.entry)));
        EXPECT_EQ(urls.first, QString::fromUtf8(c.first));
        EXPECT_EQ(urls.retry, QString::fromUtf8(c.retry));
    }
}

TEST(EditorPageLoad, NeverAnsweringServerEndsInTheFailureTextWhileTheGuiThreadRuns)
{
    // Locals are destroyed in reverse order, so the server outlives both the held answers and the
    // loader declared below it.
    LoopbackServer server;
    // Both pages are held at the server until the test lets them go: a load lasts for as long as
    // the test needs, however fast the machine. The count says how many answers went out.
    HeldAnswers first, second;
    // The hooks share ownership of the counter, so it lives as long as any of them does. It is
    // atomic because an answer may be counted while the test is reading the value.
    const auto answered = std::make_shared<std::atomic<int>>(0);
    for (auto [path, held] : {std::pair{"/held", &first}, std::pair{"/silent", &second}}) {
        Route route = Route::text("late");
        // The count goes up only after hold() returns, so a request that is still held adds
        // nothing to it.
        route.before = [hold = held->hook(), answered] {
            hold();
            ++*answered;
        };
        server.route(path, route);
    }

    // A load runs beside the GUI thread, which goes on turning while the page is awaited.
    EditorPageLoader loader;
    // The spy is connected before the first start, so no signal can slip past it.
    QSignalSpy loaded(&loader, &EditorPageLoader::loaded);
    int ticks = 0;
    // The timer fires only while this thread's event loop turns, so the ticks would stop if
    // start() or the load blocked the thread.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    ASSERT_TRUE(loader.start(webrequest(server.url(QStringLiteral("/held")))));
    // The refused call must leave the running load alone: that load still delivers its page below.
    EXPECT_FALSE(loader.start(webrequest(server.url(QStringLiteral("/held"))))); // one at a time
    // Five ticks of 50 ms take about a quarter of a second. Waiting for the request as well makes
    // sure that the load has really reached the server before its state is checked.
    ASSERT_TRUE(waituntil([&] { return ticks >= 5 && !server.requests().isEmpty(); }));
    EXPECT_TRUE(loader.busy());
    EXPECT_TRUE(loaded.isEmpty());
    first.release();
    // The wait turns the event loop and succeeds only if a signal arrives while it runs.
    ASSERT_TRUE(loaded.wait(hv::test::kExpectMs));
    EXPECT_FALSE(loaded.first().first().value<EditorPage>().failed);
    EXPECT_EQ(loaded.first().first().value<EditorPage>().text, QStringLiteral("late\r\n"));
    EXPECT_FALSE(loader.busy());

    // A server that never answers: the time-out ends the load in the failure text while the
    // server still holds the page.
    loaded.clear();
    EditorPageRequest r = webrequest(server.url(QStringLiteral("/silent")));
    r.settings.http_timeout_ms = 500;
    ASSERT_TRUE(loader.start(r));
    ASSERT_TRUE(loaded.wait(hv::test::kExpectMs));
    // The 1 comes from "/held". A 2 would mean that the silent page had gone out before the load
    // ended.
    EXPECT_EQ(answered->load(), 1) << "the page was awaited past the time-out";
    // The spy was cleared before this load, so its first entry is the timed-out page and not the
    // earlier one.
    const auto page = loaded.first().first().value<EditorPage>();
    EXPECT_TRUE(page.failed);
    EXPECT_EQ(page.text, setup::editorfailuretext());
    EXPECT_FALSE(loader.busy());
}

TEST(EditorPageLoad, DestroyingTheLoaderAbortsTheLoad)
{
    LoopbackServer server;
    // The page is held at the server until the test ends; the flag tells whether it went out.
    HeldAnswers held;
    const auto answered = std::make_shared<std::atomic<bool>>(false);
    Route silent = Route::text("late");
    // The lambda holds its own copy of the hook and a share of the flag, so it refers to no local
    // variable of the test.
    silent.before = [hold = held.hook(), answered] {
        hold();
        *answered = true;
    };
    server.route("/slow", silent);
    {
        // The inner block ends the loader's life while the server still holds the page.
        EditorPageLoader loader;
        ASSERT_TRUE(loader.start(webrequest(server.url(QStringLiteral("/slow")))));
        // The transfer is under way when the loader goes.
        ASSERT_TRUE(waituntil([&] { return !server.requests().isEmpty(); }));
    }
    // This line is reached only once the loader's destructor has returned, and the page is still
    // held here. A true flag would mean that the answer went out first.
    EXPECT_FALSE(answered->load()) << "the loader waited for the page";
}

TEST(EditorPageLoad, MainCodeRulesReportTheCutLength)
{
    LoopbackServer server;
    const QByteArray script = "<script>var a = 1;</script>";
    // The script stands on both sides of the paragraph, so the rule has to cut two separate
    // matches.
    server.route("/p", Route::text("<body>" + script + "<p>x</p>" + script + "</body>"));
    EditorPageRequest r = webrequest(server.url(QStringLiteral("/p")));
    // "re:" makes the left side a regular expression, and the empty right side deletes each match.
    // The lazy ".*?" stops at the nearest closing tag; a greedy one would run to the last and take
    // the paragraph too.
    r.rules = QStringLiteral("re:<script.*?</script>|");
    const EditorPage page = setup::loadeditorpage(r, nullptr);
    EXPECT_EQ(page.text, QStringLiteral("<body><p>x</p></body>\r\n"));
    EXPECT_TRUE(page.ruled);
    // Each script is 27 characters long, so 54 are reported. The line break added at the end of
    // the page does not reduce the count.
    EXPECT_EQ(page.removed, 2 * script.size());
}

TEST(EditorPageLoad, LocalFilesOfOneDocumentInFourEncodingsGiveOneText)
{
    struct Case {
        const char* file;
        engine::InputEncoding encoding;
    };
    const auto load = [](const char* file, engine::InputEncoding encoding) {
        EditorPageRequest r;
        r.local = true;
        r.address = testdata(QString::fromUtf8(file));
        r.encoding = encoding;
        return setup::loadeditorpage(r, nullptr);
    };
    // Each file's title names its own encoding.
    const auto body = [](const QString& text) {
        QStringList lines = splitlines(text);
        // The title line differs from file to file by design, so it is dropped before the texts
        // are compared.
        lines.removeIf([](const QString& l) { return l.contains(QStringLiteral("<title>")); });
        return lines;
    };
    const char* win =
        "cyrillic/windows-1251/_chromium_windows-1251_with_no_encoding_specified.html";
    HV_REQUIRE_TESTDATA(testdata(QString::fromUtf8(win)));
    const QStringList reference = body(load(win, engine::InputEncoding::Ansi).text);
    // An empty or purely ASCII reference would prove nothing about decoding, so four Cyrillic
    // letters in a row are required first.
    ASSERT_TRUE(reference.join(QString()).contains(QRegularExpression(QStringLiteral("[а-я]{4}"))));
    // The first entry loads the reference file again with automatic detection, which must arrive
    // at the same text as the encoding given by hand.
    const Case pages[] = {
        {win, engine::InputEncoding::Auto},
        {"cyrillic/koi8-r/_chromium_KOI8-R_with_no_encoding_specified.html",
         engine::InputEncoding::Koi},
        {"cyrillic/iso-8859-5/_chromium_ISO-8859-5_with_no_encoding_specified.html",
         engine::InputEncoding::Iso},
    };
    for (const Case& c : pages) {
        SCOPED_TRACE(c.file);
        const EditorPage page = load(c.file, c.encoding);
        EXPECT_FALSE(page.failed);
        EXPECT_EQ(body(page.text), reference);
    }
    // The second document is compared whole, with no line dropped. Its UTF-8 copy is loaded twice,
    // once with the encoding named and once detected.
    const QString ude = load("cyrillic/windows-1251/_ude_1.txt", engine::InputEncoding::Ansi).text;
    EXPECT_EQ(load("cyrillic/utf-8/_ude_russian.txt", engine::InputEncoding::Utf8).text, ude);
    EXPECT_EQ(load("cyrillic/utf-8/_ude_russian.txt", engine::InputEncoding::Auto).text, ude);
    EXPECT_EQ(load("cyrillic/koi8-r/_ude_1.txt", engine::InputEncoding::Koi).text, ude);
}

} // namespace hv::test
