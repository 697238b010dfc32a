// The link run of the links tab and its preview, headless: real requests to the loopback
// server, real files, and a recording host in place of the main window.

#include "links/link_harvest_run.h"
#include "links/link_pages.h"
#include "net/http_client.h"
#include "net/request_settings.h"
#include "net/rotation.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"
#include "support/recording_link_tools_host.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <functional>
#include <memory>

using namespace hv;
using hv::test::LoopbackServer;
using hv::test::Route;
using hv::test::u;

namespace {

QStringList stagelinks(const QString& html, const QString& page, bool webpage = true)
{
    links::LinkPageSettings s;
    return links::pagelinks(html, page, webpage, s);
}

class LinkRunTest : public ::testing::Test {
protected:
    test::TempDir home;
    project::SettingsStore store;
    platform::FakeMessages fake;
    RequestSettings requests;
    UserAgentRotation useragents;
    ProxyRotation proxies;
    test::RecordingLinkToolsHost host;
    std::unique_ptr<links::LinkHarvestRun> run;
    LoopbackServer server;

    void SetUp() override
    {
        useragents.loaduseragentstring(QStringLiteral("LinkAgent/1\r\nOther/2"));
        run = std::make_unique<links::LinkHarvestRun>(links::LinkToolsContext{
            store, fake, {&requests, &useragents, &proxies}, home.path(), host});
        store.settext(project::keys::link_output_path, home.path() + QStringLiteral("out/l.txt"));
    }
    void TearDown() override { settesthostmap({}); }

    project::SettingsList& list() { return *store.list(project::keys::link_list); }
    QByteArray output() const { return home.read(QStringLiteral("out/l.txt")); }
    QString url(const char* path) const { return server.url(QString::fromUtf8(path)); }
};

} // namespace

TEST(LinkPageStages, ResolveAndFilterOnTheTenZoneList)
{
    const struct {
        const char* name;
        const char* page;
        const char* html;
        QStringList links;
    } cases[] = {
        {"a relative link holding a zone text stays, then gets http://",
         "http://a.test/d/p.html",
         "<a href=\"news.ru.html\">",
         {"http://news.ru.html"}},
        {"the later zones count too",
         "http://a.test/d/p.html",
         "<a href=\"x.ws.html\">",
         {"http://x.ws.html"}},
        {"a page without a path", "http://a.test", "<a href=\"b.html\">", {"http://b.html"}},
        {"../ one level",
         "http://a.test/d/e/p.html",
         "<a href=\"../x.html\">",
         {"http://a.test/d/x.html"}},
        {"./", "http://a.test/d/p.html", "<a href=\"./x.html\">", {"http://a.test/x.html"}},
        {"mailto and javascript dropped",
         "http://a.test/d/p.html",
         "<a href=\"mailto:x@a.test\"><a href=\"javascript:void(0)\"><a href=\"/k.html\">",
         {"http://a.test/k.html"}},
        {"a rooted link takes the page base",
         "https://www.a.test/d/p.html",
         "<A HREF='/x.html'>",
         {"https://www.a.test/x.html"}},
        {"&amp; turned into & before the cut",
         "http://a.test/p",
         "<a href=\"/q?a=1&amp;b=2\">",
         {"http://a.test/q?a=1&b=2"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stagelinks(QString::fromUtf8(c.html), QString::fromUtf8(c.page)), c.links)
            << c.name;
}

TEST(LinkPageStages, TheCutSeesTheTextAfterAmpersands)
{
    links::LinkPageSettings s;
    s.cut = true;
    s.startmarker = QStringLiteral("a&b");
    s.endmarker = QStringLiteral("</div>");
    EXPECT_EQ(links::pagelinks(QStringLiteral("<a href=\"/out\">a&amp;b<a href=\"/in\"></div>"),
                               QStringLiteral("http://a.test/"), true, s),
              QStringList{QStringLiteral("http://a.test/in")});
}

TEST(LinkOutputPath, WindowsDefaultsGoIntoTheProgramFolder)
{
    const QString home = QStringLiteral("/h/");
    EXPECT_EQ(links::linktoolpath(QStringLiteral("c:\\links.txt"), home), u(u"/h/links.txt"));
    EXPECT_EQ(links::linktoolpath(QStringLiteral("C:\\d\\links.txt"), home), u(u"/h/d/links.txt"));
    EXPECT_EQ(links::linktoolpath(QStringLiteral("/tmp/x.txt"), home), u(u"/tmp/x.txt"));
    EXPECT_EQ(links::linkoutputfolder(QStringLiteral("/tmp/a/x.txt")), u(u"/tmp/a"));
    EXPECT_EQ(links::linkoutputfolder(QStringLiteral("c:\\a\\x.txt")), u(u"c:\\a"));
    EXPECT_EQ(links::linkoutputfolder(QStringLiteral("x.txt")), QString());
}

TEST_F(LinkRunTest, CollectsFiltersAndWritesTheOutput)
{
    server.route("/1.html",
                 Route::text("<a href=\"/a.html\"> <a href=\"/B.html\"> <a href=\"http://"
                             "other.test/z\"> <a href=\"mailto:m@x\">"));
    server.route("/2.html", Route::text("<a href=\"/b.html\"> <a href=\"/c.html\">"));
    list().setitems({url("/1.html") + QStringLiteral("[PARAM]:x"), url("/404.html"),
                     url("/2.html") + QStringLiteral("[PARAM]:y")});
    store.setflag(u"TForm9.CheckBox2", true);
    run->links();

    const QString base = server.url();
    const QString expected = base + "/a.html[PARAM]:x\r\n" + base + "/B.html[PARAM]:x\r\n" + base +
                             "/c.html[PARAM]:y\r\n";
    EXPECT_EQ(output(), expected.toLatin1());
    // CheckBox15 is forced on when the file is not opened: the list becomes the output.
    EXPECT_TRUE(store.flag(project::keys::link_replace_list));
    EXPECT_EQ(list().text(), expected);
    EXPECT_EQ(store.text(project::keys::link_list_undo_text), url("/1.html") + "[PARAM]:x\r\n" +
                                                                  url("/404.html") + "\r\n" +
                                                                  url("/2.html") + "[PARAM]:y\r\n");
    // The request went to the address alone, with the first user agent.
    EXPECT_EQ(server.requests().first().target, "/1.html");
    EXPECT_EQ(server.requests().first().header("User-Agent"), "LinkAgent/1");
    EXPECT_EQ(fake.beeps(), 1);
    EXPECT_TRUE(fake.texts(QStringLiteral("message")).isEmpty());
    EXPECT_EQ(host.progressvalues, (QList<int>{0, 0, 1, 1, 2, 2, 3, 0, 0}));
    EXPECT_EQ(host.traytips.first(), u(u"Harvella II\nпарсинг ссылок: 0/3 (0%)"));
    EXPECT_EQ(host.traytips.at(1), u(u"Harvella II\nпарсинг ссылок: 1/3 (33%)"));
    EXPECT_EQ(host.traytips.last(), u(u"Harvella II"));
    EXPECT_TRUE(host.startbutton);
    EXPECT_FALSE(host.pausebutton);
    EXPECT_FALSE(host.runpanelshown);
    EXPECT_EQ(host.runlabel, u(u"текущий элемент"));
    EXPECT_EQ(host.statuspanel(0), u(u" элементов к обработке 3"));
    EXPECT_EQ(host.timerstarts, 1);
    EXPECT_EQ(host.timerstops, 1);
    EXPECT_EQ(host.contentruns, 0);
    EXPECT_TRUE(host.collected.isEmpty());
    EXPECT_EQ(run->link_run_total(), 3);
}

TEST_F(LinkRunTest, EmptyListAndEmptyPages)
{
    run->links();
    EXPECT_EQ(fake.texts(QStringLiteral("message")),
              QStringList{u(u"Нечего парсить, добавьте ссылки для парсинга.")});
    EXPECT_EQ(host.timerstarts, 0);

    // A page without links: an empty file, and the list emptied.
    server.route("/e.html", Route::text("nothing"));
    list().setitems({url("/e.html")});
    run->links();
    EXPECT_TRUE(home.exists(QStringLiteral("out/l.txt")));
    EXPECT_EQ(output(), QByteArray());
    EXPECT_EQ(list().count(), 0);
}

TEST_F(LinkRunTest, TheNextStepAtTheEnd)
{
    server.route("/1.html", Route::text("<a href=\"/a.html\">"));
    // The content run: on page 0, even with CheckBox15 off before the run.
    store.setflag(project::keys::link_replace_list, false);
    store.setflag(project::keys::link_open_output, true);
    store.setflag(project::keys::link_start_content_run, true);
    host.scheduler = true;
    list().setitems({url("/1.html")});
    run->links();
    EXPECT_EQ(host.contentruns, 1);
    EXPECT_EQ(host.pages, QList<int>{0});
    EXPECT_EQ(host.nextprojects, 0);
    EXPECT_EQ(list().items(), QStringList{url("/a.html")});
    EXPECT_EQ(fake.texts(QStringLiteral("shellopen")),
              QStringList{home.path() + QStringLiteral("out/l.txt")});

    // Without it, the scheduler goes on.
    store.setflag(project::keys::link_start_content_run, false);
    list().setitems({url("/1.html")});
    run->links();
    EXPECT_EQ(host.contentruns, 1);
    EXPECT_EQ(host.nextprojects, 1);
}

TEST_F(LinkRunTest, FailedFetchIsRetriedAtWwwKeepingTheScheme)
{
    LoopbackServer www;
    LoopbackServer secure(LoopbackServer::Scheme::Https), securewww(LoopbackServer::Scheme::Https);
    www.route("/p.html", Route::text("<a href=\"/from-www.html\">"));
    securewww.route("/s.html", Route::text("<a href=\"/secure-www.html\">"));
    const auto port = [](const LoopbackServer& s) { return QString::number(s.port()); };
    // a.test answers 404 to everything; www.a.test has the pages.
    settesthostmap({QStringLiteral("a.test:80:127.0.0.1:") + port(server),
                    QStringLiteral("www.a.test:80:127.0.0.1:") + port(www),
                    QStringLiteral("a.test:443:127.0.0.1:") + port(secure),
                    QStringLiteral("www.a.test:443:127.0.0.1:") + port(securewww)});
    list().setitems(
        {QStringLiteral("http://a.test/p.html"), QStringLiteral("https://a.test/s.html")});
    run->links();
    // The links of the second answer, resolved against the entry as it stands in the list.
    EXPECT_EQ(output(), "http://a.test/from-www.html\r\nhttps://a.test/secure-www.html\r\n");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(www.lastrequest().header("Host"), "www.a.test");
    ASSERT_EQ(secure.requests().size(), 1);
    ASSERT_EQ(securewww.requests().size(), 1);
    EXPECT_EQ(securewww.lastrequest().target, "/s.html");
}

TEST_F(LinkRunTest, LocalFilesAndEncodings)
{
    // "новости" in Windows-1251 and in UTF-8.
    const QByteArray ansi = "\xED\xEE\xE2\xEE\xF1\xF2\xE8";
    const QByteArray utf8 = "\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8";
    const QString news = u(u"новости");
    const QString file =
        home.write(QStringLiteral("page.html"), "<a href=\"http://a.test/" + ansi + ".html\">");
    server.route("/u.html", Route::text("<a href=\"/" + utf8 + ".html\">"));
    server.route("/a.html", Route::text("<a href=\"/" + ansi + "-a.html\">", "text/html"));

    list().setitems({file, url("/a.html")});
    run->links();
    EXPECT_EQ(list().items(),
              (QStringList{QStringLiteral("http://a.test/") + news + QStringLiteral(".html"),
                           server.url() + QStringLiteral("/") + news + QStringLiteral("-a.html")}));
    // Windows-1251 in the file, as the pages were.
    EXPECT_EQ(output(), "http://a.test/" + ansi + ".html\r\n" + server.url().toLatin1() + "/" +
                            ansi + "-a.html\r\n");

    store.checkbutton(project::keys::link_pages_utf8);
    list().setitems({url("/u.html")});
    run->links();
    EXPECT_EQ(list().items(),
              QStringList{server.url() + QStringLiteral("/") + news + QStringLiteral(".html")});
    // A byte-order mark wins over the choice.
    const QString marked = home.write(QStringLiteral("marked.html"),
                                      "\xEF\xBB\xBF<a href=\"http://a.test/" + utf8 + "\">");
    store.checkbutton(u"TForm1.RadioButton9");
    list().setitems({marked});
    run->links();
    EXPECT_EQ(list().items(), QStringList{QStringLiteral("http://a.test/") + news});
    // An unreadable file yields nothing and still leaves the list.
    list().setitems({home.path() + QStringLiteral("missing.html")});
    run->links();
    EXPECT_EQ(list().count(), 0);
    EXPECT_EQ(output(), QByteArray());
}

TEST_F(LinkRunTest, ListKeptEveryHundredEntries)
{
    server.route("/p", Route::text("<a href=\"/x\">"));
    QStringList entries;
    for (int i = 0; i < 250; ++i) entries << url("/p?") + QString::number(i);
    list().setitems(entries);
    // What "urllist.hvl" holds each time it changes.
    QList<int> sizes;
    const QString kept = home.path() + QStringLiteral("urllist.hvl");
    QByteArray last;
    host.onprocessevents = [&] {
        QFile f(kept);
        if (!f.open(QIODevice::ReadOnly)) return;
        const QByteArray now = f.readAll();
        if (now == last) return;
        last = now;
        sizes << int(now.count('\n'));
    };
    run->links();
    EXPECT_EQ(sizes, (QList<int>{150, 50}));
    EXPECT_TRUE(last.startsWith(QByteArray(entries.at(200).toLatin1() + "\r\n")));
}

TEST_F(LinkRunTest, OnlyTheProcessedEntryIsDeleted)
{
    // The user changes the list while a page is being fetched; "B" and "new" are files that do
    // not exist, so the run goes through them at once.
    const QString b = home.path() + QStringLiteral("B");
    const QString fresh = home.path() + QStringLiteral("new");
    const QString slow = url("/slow");
    const struct {
        const char* name;
        std::function<void(project::SettingsList&)> change;
        QStringList after; // the list once the slow entry is done
    } cases[] = {
        {"an entry put at the top",
         [&](project::SettingsList& l) { l.setitems(QStringList{fresh} + l.items()); },
         {fresh, b}},
        {"the list sorted",
         [](project::SettingsList& l) {
             QStringList items = l.items();
             std::sort(items.begin(), items.end());
             l.setitems(items);
         },
         {b}},
        {"the entry removed by the user", [](project::SettingsList& l) { l.removeat(0); }, {b}},
        {"the list cleared", [](project::SettingsList& l) { l.clear(); }, {}},
    };
    for (const auto& c : cases) {
        // The change comes once the server has the request; the answer waits for it.
        test::HeldAnswers held;
        Route r = Route::text("<a href=\"/x\">");
        r.before = held.hook();
        server.route("/slow", r);
        list().setitems({slow, b});
        bool changed = false;
        const auto asked = server.requests().size();
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (changed || server.requests().size() == asked) return;
            c.change(list());
            changed = true;
            held.release();
        });
        watch.start();
        QStringList after;
        host.onprocessevents = [&] {
            if (changed && after.isEmpty() && !host.runlabel.endsWith(slow)) after = list().items();
        };
        run->links();
        watch.stop();
        EXPECT_TRUE(changed) << c.name;
        EXPECT_EQ(after, c.after) << c.name;
        EXPECT_FALSE(run->running()) << c.name;
        host.onprocessevents = {};
    }
}

// Until the output file holds their links, the entries done are held for the auto-project: at
// every moment the held entries and the list are all the entries given, and once the file is
// written (at the end or a stop) nothing is held.
TEST_F(LinkRunTest, TheEntriesDoneAreHeldUntilTheOutputIsWritten)
{
    server.route("/p", Route::text("<a href=\"/x\">"));
    const QStringList entries{url("/p?1"), url("/p?2") + QStringLiteral("[PARAM]:k"), url("/p?3")};
    store.settext(project::keys::link_request_pause, QStringLiteral("10"));
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped after entry 2" : "to the end");
        list().setitems(entries);
        QList<QStringList> held;
        host.onprocessevents = [&] {
            if (!run->running()) return;
            EXPECT_EQ(run->heldentries() + list().items(), entries);
            if (host.statuspanel(1) != u" пауза") return;
            if (held.isEmpty() || held.last() != run->heldentries())
                held.append(run->heldentries());
            if (stop && held.size() == 2) run->stop();
        };
        run->links();
        host.onprocessevents = {};
        const QList<QStringList> expected =
            stop ? QList<QStringList>{entries.mid(0, 1), entries.mid(0, 2)}
                 : QList<QStringList>{entries.mid(0, 1), entries.mid(0, 2), entries};
        EXPECT_EQ(held, expected);
        EXPECT_TRUE(run->heldentries().isEmpty());
        EXPECT_TRUE(output().contains("/x"));
    }
}

TEST_F(LinkRunTest, StopDuringAPauseEndsItAtOnce)
{
    server.route("/p", Route::text("<a href=\"/x\">"));
    list().setitems({url("/p?1"), url("/p?2") + QStringLiteral("[PARAM]:k")});
    store.settext(project::keys::link_request_pause, QStringLiteral("60000"));
    QElapsedTimer sincestop;
    host.onprocessevents = [&] {
        if (host.statuspanel(1) != u" пауза" || sincestop.isValid()) return;
        sincestop.start();
        run->stop();
    };
    run->links();
    // The minute's pause ended at its next step.
    ASSERT_TRUE(sincestop.isValid());
    EXPECT_LT(sincestop.elapsed(), 30000);
    EXPECT_EQ(host.collected, QStringList{server.url() + QStringLiteral("/x")});
    EXPECT_EQ(list().items(), QStringList{url("/p?2") + QStringLiteral("[PARAM]:k")});
    EXPECT_EQ(fake.beeps(), 0);
    EXPECT_EQ(output(), server.url().toLatin1() + "/x\r\n");
    EXPECT_TRUE(host.startbutton);

    // The content tab's field on page 0.
    host.page = 0;
    store.settext(project::keys::link_request_pause, QStringLiteral("0"));
    store.settext(project::keys::request_pause, QStringLiteral("60000"));
    host.panel1history.clear();
    host.onprocessevents = [&] {
        if (host.statuspanel(1) == u" пауза") run->stop();
    };
    run->links();
    EXPECT_TRUE(host.panel1history.contains(u(u" пауза")));
}

// A page that drips a byte a second never meets a time-out. A stop while it comes aborts the
// transfer at once: the run ends with the entry, its parameter and the entries after it still
// listed, no retry goes out and no download is left running.
TEST_F(LinkRunTest, AStopDuringADrippingPageEndsTheRunAtOnce)
{
    Route drip = Route::text("<a href=\"/x\">" + QByteArray(300, ' '));
    drip.dripms = 1000;
    drip.dripafter = 20;
    server.route("/drip", drip);
    server.route("/p", Route::text("<a href=\"/y\">"));
    const QStringList entries{url("/drip") + QStringLiteral("[PARAM]:k"), url("/p")};
    list().setitems(entries);

    // The stop is pressed once the page is under way; should the run not end, the program's
    // close aborts the transfer after ten seconds so that the test fails instead of waiting
    // for five minutes of dripping.
    QElapsedTimer sincestop;
    bool hung = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!sincestop.isValid()) {
            if (server.requests().size() == 1) {
                sincestop.start();
                run->stop();
            }
        } else if (!hung && sincestop.elapsed() > 10000) {
            hung = true;
            host.downloads().abortall();
        }
    });
    watch.start();
    run->links();
    watch.stop();
    ASSERT_TRUE(sincestop.isValid());
    EXPECT_FALSE(hung);
    EXPECT_FALSE(run->running());
    EXPECT_EQ(host.downloads().active(), 0);
    EXPECT_EQ(list().items(), entries);
    EXPECT_EQ(server.settledrequests().size(), 1);
    // The stopped run shows what it collected: nothing.
    EXPECT_EQ(host.collected, QStringList{QString()});
    EXPECT_TRUE(home.exists(QStringLiteral("out/l.txt")));
    EXPECT_EQ(output(), QByteArray());
    EXPECT_TRUE(host.startbutton);
    EXPECT_FALSE(host.pausebutton);
    EXPECT_EQ(fake.beeps(), 0);
}

TEST_F(LinkRunTest, UnwritableOutputKeepsTheLinks)
{
    server.route("/p", Route::text("<a href=\"/x\">"));
    home.write(QStringLiteral("file"), "not a folder");
    const QString path = home.path() + QStringLiteral("file/out.txt");
    store.settext(project::keys::link_output_path, path);
    list().setitems({url("/p")});
    run->links();
    EXPECT_EQ(fake.texts(QStringLiteral("message")),
              QStringList{u(u"Не удалось сохранить файл ") + path});
    EXPECT_EQ(host.collected, QStringList{server.url() + QStringLiteral("/x")});
    EXPECT_TRUE(host.startbutton);
    EXPECT_FALSE(host.runpanelshown);

    // A link Windows-1251 cannot hold: the whole file in UTF-8 with its mark.
    server.route("/cjk", Route::text("<a href=\"/\xE4\xB8\xAD.html\"> <a href=\"/\xD1\x8F\">"));
    store.settext(project::keys::link_output_path, home.path() + QStringLiteral("out/l.txt"));
    store.checkbutton(project::keys::link_pages_utf8);
    list().setitems({url("/cjk")});
    run->links();
    EXPECT_EQ(output(), QByteArray("\xEF\xBB\xBF") + server.url().toLatin1() +
                            "/\xE4\xB8\xAD.html\r\n" + server.url().toLatin1() + "/\xD1\x8F\r\n");
}

TEST_F(LinkRunTest, PreviewOfTheSelectedEntry)
{
    LoopbackServer site;
    site.route("/x.html", Route::text("<a href=\"/a\"> <a href=\"/b\"> <a href=\"/a\">"));
    settesthostmap({QStringLiteral("a.test:80:127.0.0.1:") + QString::number(site.port()),
                    QStringLiteral("www.a.test:80:127.0.0.1:") + QString::number(site.port())});
    list().setitems({QStringLiteral("a.test/x.html[PARAM]:v")});
    host.selected = list().items();
    run->linkspreview();
    EXPECT_EQ(site.lastrequest().target, "/x.html");
    EXPECT_EQ(list().items(), QStringList{u(u"a.test/x.html[PARAM]:v")});
    EXPECT_EQ(host.previewtext, u(u"http://a.test/a\r\nhttp://a.test/b"));
    EXPECT_EQ(host.previewstatus, u(u"всего ссылок: 2"));
    EXPECT_EQ(host.previewcaption, u(u"Предпросмотр элемента: http://a.test/x.html"));
    EXPECT_EQ(host.previewshows, 1);
    EXPECT_TRUE(host.startbutton);
    EXPECT_FALSE(host.pausebutton);

    // Every link filtered away: the reset question; Yes clears the filter boxes only.
    store.setflag(u"TForm9.CheckBox8", true);
    store.settext(u"TForm9.RichEdit1", QStringLiteral("*nothing*"));
    store.setflag(u"TForm9.CheckBox2", true);
    fake.answeryes();
    run->linkspreview();
    EXPECT_EQ(host.previewtext, u(u"Не найдено ни одной ссылки."));
    EXPECT_EQ(host.previewstatus, u(u"всего ссылок: 0"));
    EXPECT_EQ(host.previewshows, 1);
    EXPECT_EQ(fake.texts(QStringLiteral("question")),
              QStringList{u(u"Не найдено не одной ссылки\n\rСбросить все фильтры?")});
    EXPECT_FALSE(store.flag(u"TForm9.CheckBox8"));
    EXPECT_FALSE(store.flag(u"TForm9.CheckBox2"));
    EXPECT_EQ(store.text(u"TForm9.RichEdit1"), u(u"*nothing*"));

    // A failed page, nothing selected, and a run going on.
    host.selected = {QStringLiteral("a.test/none.html")};
    run->linkspreview();
    EXPECT_TRUE(host.previewtext.startsWith(u(u"Документ, который вы пытаетесь загрузить, пуст.")));
    EXPECT_EQ(host.previewstatus, u(u"всего ссылок: 2"));
    host.selected.clear();
    run->linkspreview();
    host.startbutton = false;
    run->linkspreview();
    EXPECT_EQ(fake.texts(QStringLiteral("message")),
              (QStringList{u(u"пожалуйста выделите нужный элемент из списка"),
                           u(u"Дождитесь завершения функции предпросмотра/парсинга")}));
}

TEST_F(LinkRunTest, AProgramCloseLeavesTheEntryAndTouchesNoWindow)
{
    // The close comes during the fetch, once the server has the request: the transfer is
    // aborted, the entry stays whole.
    Route slow = Route::text("<a href=\"/x\">");
    slow.delayms = 30000;
    server.route("/slow", slow);
    const QString entry = url("/slow") + QStringLiteral("[PARAM]:v");
    list().setitems({entry});
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (host.closingnow || server.requests().isEmpty()) return;
        host.closingnow = true;
        run->stop();
        host.downloads().abortall();
    });
    watch.start();
    const int shown = int(host.progressvalues.size());
    run->links();
    watch.stop();
    ASSERT_TRUE(host.closingnow);
    EXPECT_EQ(list().items(), QStringList{entry});
    EXPECT_TRUE(home.exists(QStringLiteral("out/l.txt")));
    EXPECT_TRUE(host.collected.isEmpty());
    EXPECT_EQ(fake.beeps(), 0);
    EXPECT_FALSE(run->running());
    // Nothing shown after the first entry's display.
    EXPECT_EQ(host.progressvalues.size(), shown + 2);
    EXPECT_TRUE(host.runpanelshown);

    // The close comes while events are handled before a request: none goes out.
    host.closingnow = false;
    const auto requests = server.settledrequests().size();
    host.onprocessevents = [&] {
        host.closingnow = true;
        run->stop();
    };
    run->links();
    EXPECT_EQ(server.settledrequests().size(), requests);
    EXPECT_EQ(list().items(), QStringList{entry});
}

// A close in the pause after the last entry ends the run as a stop there would (the list is
// done): the output is written and replaces the list. But the program is closing: no content
// run, no next project, no opened file, no beep and nothing shown.
TEST_F(LinkRunTest, AProgramCloseAfterTheLastEntryStartsNothing)
{
    server.route("/p", Route::text("<a href=\"/x\">"));
    store.setflag(project::keys::link_open_output, true);
    store.setflag(project::keys::link_start_content_run, true);
    store.settext(project::keys::link_request_pause, QStringLiteral("60000"));
    list().setitems({url("/p")});
    host.onprocessevents = [&] {
        if (host.statuspanel(1) != u" пауза" || host.closingnow) return;
        host.closingnow = true;
        run->stop();
    };
    run->links();
    ASSERT_TRUE(host.closingnow);
    EXPECT_EQ(output(), server.url().toLatin1() + "/x\r\n");
    EXPECT_EQ(list().items(), QStringList{server.url() + QStringLiteral("/x")});
    EXPECT_EQ(host.contentruns, 0);
    EXPECT_TRUE(host.pages.isEmpty());
    EXPECT_TRUE(fake.texts(QStringLiteral("shellopen")).isEmpty());
    EXPECT_EQ(fake.beeps(), 0);
    EXPECT_TRUE(host.collected.isEmpty());
    EXPECT_FALSE(run->running());

    // With the scheduler's pass instead of the content run: no next project either.
    store.setflag(project::keys::link_start_content_run, false);
    host.scheduler = true;
    host.closingnow = false;
    list().setitems({url("/p")});
    run->links();
    ASSERT_TRUE(host.closingnow);
    EXPECT_EQ(host.nextprojects, 0);
    EXPECT_TRUE(fake.texts(QStringLiteral("shellopen")).isEmpty());
}

namespace {

// Four listing pages, each with a link of its own; page 4 finds page 1's link again in other
// letters. The run is stopped in the pause after entry 2.
class StoppedLinkRunTest : public LinkRunTest {
protected:
    QStringList entries;

    void SetUp() override
    {
        LinkRunTest::SetUp();
        for (int i = 1; i <= 4; ++i) {
            QByteArray page = "<a href=\"/l" + QByteArray::number(i) + ".html\">";
            if (i == 4) page += "<a href=\"/L1.HTML\">";
            server.route("/" + QByteArray::number(i) + ".html", Route::text(page));
            entries << server.url(QStringLiteral("/%1.html").arg(i)) +
                           QStringLiteral("[PARAM]:p%1").arg(i);
        }
        server.route("/new.html", Route::text("<a href=\"/fresh.html\">"));
        store.settext(project::keys::link_request_pause, QStringLiteral("10"));
    }
    QByteArray link(int i) const
    {
        return server.url().toLatin1() + "/l" + QByteArray::number(i) + ".html[PARAM]:p" +
               QByteArray::number(i) + "\r\n";
    }
    QByteArray fresh() const { return server.url().toLatin1() + "/fresh.html\r\n"; }
    QString statefile() const { return home.path() + links::stoppedlinkrunfile; }
    // The run on the whole list, stopped in the pause after entry 2.
    void stopaftertwo(links::LinkHarvestRun& on, test::RecordingLinkToolsHost& itshost)
    {
        list().setitems(entries);
        itshost.onprocessevents = [&] {
            if (on.running() && itshost.statuspanel(1) == u" пауза" && on.heldentries().size() == 2)
                on.stop();
        };
        on.links();
        itshost.onprocessevents = {};
        EXPECT_EQ(output(), link(1) + link(2));
        EXPECT_EQ(list().items(), entries.mid(2));
    }
    // The program started again over the same folder: a new run, which knows only the disk.
    void restart()
    {
        run = std::make_unique<links::LinkHarvestRun>(links::LinkToolsContext{
            store, fake, {&requests, &useragents, &proxies}, home.path(), host});
    }
};

} // namespace

// The stopped run's state is in the program folder, so a run in the next program goes on from
// it while the list holds any entry the stop left: the output holds both parts' links, each
// once, in the order found. A list with none of them starts afresh and drops the state; the
// end of a run that went on from it drops it too.
TEST_F(StoppedLinkRunTest, TheNextProgramGoesOnFromTheStop)
{
    const struct {
        const char* name;
        std::function<void()> between;
        QByteArray expected;
    } cases[] = {
        {"as it was left", [] {}, link(1) + link(2) + link(3) + link(4)},
        {"one removed, one added",
         [&] {
             list().removeat(0);
             list().append(url("/new.html"));
         },
         link(1) + link(2) + link(4) + fresh()},
        {"the entries done put back in front, as a crash leaves them",
         [&] { list().setitems(entries); }, link(1) + link(2) + link(3) + link(4)},
        {"none of them left", [&] { list().setitems({url("/new.html")}); }, fresh()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stopaftertwo(*run, host);
        EXPECT_TRUE(QFile::exists(statefile()));
        restart();
        c.between();
        run->links();
        EXPECT_EQ(output(), c.expected);
        EXPECT_FALSE(QFile::exists(statefile()));
    }
}

// Another program folder writing into the same output file meanwhile takes nothing from the
// stopped run: its state holds its own links, and the output it ends with is its own.
TEST_F(StoppedLinkRunTest, AnotherProgramFolderWritingTheSameOutput)
{
    stopaftertwo(*run, host);
    test::TempDir otherhome;
    project::SettingsStore otherstore;
    test::RecordingLinkToolsHost otherhost;
    links::LinkHarvestRun other(links::LinkToolsContext{
        otherstore, fake, {&requests, &useragents, &proxies}, otherhome.path(), otherhost});
    otherstore.settext(project::keys::link_output_path, home.path() + QStringLiteral("out/l.txt"));
    otherstore.list(project::keys::link_list)->setitems({url("/new.html")});
    other.links();
    EXPECT_EQ(output(), fresh());

    restart();
    run->links();
    EXPECT_EQ(output(), link(1) + link(2) + link(3) + link(4));
}

// A state file that is not whole (cut short anywhere, changed by hand, another file under its
// name) is never taken for a stopped run: the run starts afresh, and the file is dropped.
TEST_F(StoppedLinkRunTest, AStateFileNotWholeIsIgnored)
{
    stopaftertwo(*run, host);
    const QByteArray whole = test::readfile(statefile());
    ASSERT_TRUE(links::readstoppedlinkrun(statefile()));
    // Every cut before the last line's end.
    for (qsizetype n = 0; n + 2 < whole.size(); ++n) {
        const QByteArray cut = whole.left(n);
        home.write(links::stoppedlinkrunfile, cut);
        EXPECT_FALSE(links::readstoppedlinkrun(statefile())) << cut.toStdString();
    }

    const QByteArray base = server.url().toLatin1();
    const QByteArray heading = "Harvella II stopped link run 1\r\n" + home.path().toUtf8() +
                               "out/l.txt\r\n2\r\n" + entries[2].toLatin1() + "\r\n" +
                               entries[3].toLatin1() + "\r\n";
    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"empty", ""},
        {"another heading", QByteArray(whole).replace("run 1", "run 2")},
        {"a line more", whole + "x\r\n"},
        {"entries counted beyond the file",
         QByteArray(whole).replace("\r\n2\r\n", "\r\n99999999999999999999\r\n")},
        {"a negative count", QByteArray(whole).replace("\r\n2\r\n", "\r\n-2\r\n")},
        {"a link longer than its line", heading + "1\r\n500 " + base + "/l1.html\r\nend\r\n"},
        {"a link followed by other text", heading + "1\r\n3 " + base + "/l1.html\r\nend\r\n"},
        {"no length", heading + "1\r\n" + base + "/l1.html\r\nend\r\n"},
        {"binary", QByteArray("\xFF\xFE\x00\x01\x02garbage\x00\r\n", 15)},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        home.write(links::stoppedlinkrunfile, d.bytes);
        restart();
        list().setitems(entries.mid(2));
        run->links();
        EXPECT_EQ(output(), link(3) + link(4) + server.url().toLatin1() + "/L1.HTML[PARAM]:p4\r\n");
        EXPECT_FALSE(QFile::exists(statefile()));
    }
}
