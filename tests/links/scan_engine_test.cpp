// The site scanner's crawl engine against generated loopback sites: real requests, real threads,
// real backup files. Every check of what the workers did waits for it with a bound.

#include "links/scan_engine.h"
#include "net/http_client.h"
#include "net/request_settings.h"
#include "net/rotation.h"
#include "scan_site.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/tinyproxy_runner.h"
#include "support/wait_until.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <functional>

using namespace hv;
using hv::test::LoopbackServer;
using hv::test::Route;
using hv::test::waituntil;

namespace {

class ScanTest : public ::testing::Test {
protected:
    test::TempDir home;
    RequestSettings requests;
    UserAgentRotation useragents;
    ProxyRotation proxies;
    LoopbackServer server;
    std::unique_ptr<links::ScanEngine> engine;
    int maxthreadsseen = 0;

    void SetUp() override
    {
        requests.set_http_timeout_ms(20000);
        engine = makeengine();
    }
    std::unique_ptr<links::ScanEngine> makeengine()
    {
        auto e =
            std::make_unique<links::ScanEngine>(RequestServices{&requests, &useragents, &proxies});
        e->setbackupfolder(home.path());
        QObject::connect(e.get(), &links::ScanEngine::countschanged, e.get(), [this, p = e.get()] {
            maxthreadsseen = std::max(maxthreadsseen, p->activeworkers());
        });
        return e;
    }
    QString site(const QString& path = QString()) const { return server.url(path); }
    QString host() const { return site().mid(7); }
    // Until the scan has ended: no worker left and no start waiting.
    bool waitend(int ms = hv::test::kExpectMs)
    {
        return waituntil([this] { return !engine->running() && engine->threadcount() == 0; }, ms);
    }
    QStringList targets() const
    {
        QStringList t;
        for (const auto& r : server.requests()) t << QString::fromUtf8(r.target);
        return t;
    }
};

// A chain of pages /c0.html -> /c1.html -> ... (each links to the next only).
void routechain(LoopbackServer& server, int n, int delayms = 0)
{
    for (int i = 0; i < n; ++i) {
        QByteArray body = "<html>";
        if (i + 1 < n) body += "<a href=\"/c" + QByteArray::number(i + 1) + ".html\">next</a>";
        Route r = Route::text(body + "</html>");
        r.delayms = delayms;
        server.route("/c" + QByteArray::number(i) + ".html", r);
    }
}

// A page /fan.html linking to /f0.html ... /f{n-1}.html, each a leaf; `fanbefore` and
// `leafbefore` run before their answers (an AnswerGate's hook).
void routefan(LoopbackServer& server, int n, const std::function<void()>& leafbefore,
              const std::function<void()>& fanbefore)
{
    QByteArray body;
    for (int i = 0; i < n; ++i) body += "<a href=\"/f" + QByteArray::number(i) + ".html\">x</a>";
    Route fan = Route::text(body);
    fan.before = fanbefore;
    server.route("/fan.html", fan);
    for (int i = 0; i < n; ++i) {
        Route r = Route::text("<p>leaf</p>");
        r.before = leafbefore;
        server.route("/f" + QByteArray::number(i) + ".html", r);
    }
}

} // namespace

TEST(ScanFilters, QueueTestsOfTheCrawl)
{
    EXPECT_EQ(links::scannerpagehost(QStringLiteral("https://www.site.test/a/b")),
              QStringLiteral("site.test"));
    EXPECT_TRUE(links::hasexcludedextension(QStringLiteral("http://site.test/file.JPG?x=1")));
    EXPECT_FALSE(links::hasexcludedextension(QStringLiteral("http://site.test/page.html")));
    const struct {
        int from, to;
        const char* link;
        bool passes;
    } depth[] = {
        {2, 2, "http://site.test/a.html", true},    {2, 2, "http://site.test/", false},
        {2, 2, "http://site.test/a/b.html", false}, {0, 0, "http://site.test/a/b/c", true},
        {1, 1, "http://site.test/", true},
    };
    for (const auto& c : depth)
        EXPECT_EQ(links::passesscannerdepth(QString::fromUtf8(c.link), c.from, c.to), c.passes)
            << c.link;
    int from = 0, to = 0;
    EXPECT_FALSE(links::readscannerdepth(QStringLiteral("x"), QStringLiteral("3"), from, to));
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 0);
    EXPECT_TRUE(links::readscannerdepth(QStringLiteral("3"), QStringLiteral("1"), from, to));
    EXPECT_EQ(to, 3);

    links::ScanSettings s;
    s.include = true;
    s.inclusions = {QStringLiteral("a"), QString(), QStringLiteral("b")};
    EXPECT_TRUE(links::passesqueuefilters(QStringLiteral("xa"), s));
    s.includeall = true;
    EXPECT_FALSE(links::passesqueuefilters(QStringLiteral("xa"), s));
    EXPECT_TRUE(links::passesqueuefilters(QStringLiteral("ab"), s));
    s.exclude = true;
    s.exclusions = {QStringLiteral("b")};
    EXPECT_FALSE(links::passesqueuefilters(QStringLiteral("ab"), s));
}

TEST(ScanFilters, FoundLinkFilter)
{
    links::LinkFilterSettings f;
    EXPECT_EQ(links::filterfoundlink(QStringLiteral("ab"), f, QString()), QString());
    f.removewww = true;
    f.cuttrailingslash = true;
    EXPECT_EQ(links::filterfoundlink(QStringLiteral("http://WWW.a.test/"), f, QString()),
              QStringLiteral("http://a.test"));
    f.onlythissite = true;
    EXPECT_EQ(
        links::filterfoundlink(QStringLiteral("http://b.test/x"), f, QStringLiteral("a.test")),
        QString());
    f = {};
    f.masktemplate = true; // no mask lines: one match is never there
    EXPECT_EQ(links::filterfoundlink(QStringLiteral("http://a.test/x"), f, QString()), QString());
    f.matchallmasks = true;
    EXPECT_EQ(links::filterfoundlink(QStringLiteral("http://a.test/x"), f, QString()),
              QStringLiteral("http://a.test/x"));
}

TEST_F(ScanTest, SixtyPagesWithCyclesPicturesAndStrangers)
{
    const int n = 60;
    const QSet<QString> expected = test::routescansite(server, n);

    engine->start(site(QStringLiteral("/d/p0.html")), 10, {});
    ASSERT_TRUE(waitend());

    const QStringList found = engine->found();
    QSet<QString> foundset(found.begin(), found.end());
    QSet<QString> mail;
    for (const QString& l : found)
        if (l.contains(QStringLiteral("mailto"), Qt::CaseInsensitive)) mail << l;
    foundset -= mail;
    EXPECT_EQ(foundset, expected) << "mail links: " << mail.size();
    EXPECT_TRUE(mail.isEmpty()) << mail.values().join(u' ').toStdString();
    EXPECT_EQ(found.size(), QSet<QString>(found.begin(), found.end()).size());

    const QStringList seen = engine->seen();
    for (const QString& l : seen) {
        EXPECT_FALSE(links::hasexcludedextension(l)) << l.toStdString();
        EXPECT_FALSE(l.contains(QStringLiteral("other.test"))) << l.toStdString();
        EXPECT_FALSE(l.contains(QStringLiteral("example.test"))) << l.toStdString();
    }
    for (const QString& l : seen)
        if (!expected.contains(l)) ADD_FAILURE() << "queued: " << l.toStdString();
    EXPECT_EQ(engine->seencount(), 2 * n);
    const QStringList t = targets();
    EXPECT_EQ(t.size(), 2 * n);
    EXPECT_EQ(QSet<QString>(t.begin(), t.end()).size(), t.size()) << "an address asked twice";
    EXPECT_EQ(engine->queuecount(), 0);
    EXPECT_EQ(engine->loadedcount(), 2 * n);
    EXPECT_EQ(engine->failedcount(), 0);
    EXPECT_LE(maxthreadsseen, 10);
}

TEST_F(ScanTest, ThreadLimitHoldsWhileWorkersGrowFromOne)
{
    // The fan page waits at the server, so the first worker is alone; then every leaf waits, so
    // the workers the fan's links started stand still at the limit, however fast the machine.
    test::AnswerGate fan, leaves;
    routefan(server, 40, leaves.hook(), fan.hook());
    engine->start(site(QStringLiteral("/fan.html")), 10, {});
    EXPECT_EQ(engine->threadcount(), 1);
    ASSERT_TRUE(waituntil([&] { return fan.held() == 1; }));
    EXPECT_EQ(engine->threadcount(), 1);
    fan.open();
    // Ten leaves asked for at once, and no worker more than that (none can end while the queue
    // holds thirty leaves).
    ASSERT_TRUE(waituntil([&] { return leaves.held() >= 10; }));
    EXPECT_EQ(engine->threadcount(), 10);
    EXPECT_EQ(leaves.held(), 10);
    EXPECT_EQ(engine->activeworkers(), 10);
    EXPECT_EQ(engine->queuecount(), 30);
    leaves.open();
    ASSERT_TRUE(waitend());
    EXPECT_EQ(engine->loadedcount(), 41);
    EXPECT_EQ(server.requests().size(), 41);
    EXPECT_LE(maxthreadsseen, 10);
}

TEST_F(ScanTest, ThePauseSpacesThePages)
{
    routechain(server, 20);
    links::ScanSettings s;
    s.pausems = 100;
    QElapsedTimer clock;
    clock.start();
    engine->start(site(QStringLiteral("/c0.html")), 5, s);
    ASSERT_TRUE(waitend());
    EXPECT_EQ(engine->loadedcount(), 20);
    EXPECT_GE(clock.elapsed(), 1900);
}

TEST_F(ScanTest, PauseThenContinueEndsWithTheSameFoundLinks)
{
    // The fan page and five leaves are answered; the next leaf each worker asks for waits at the
    // server until the pause has cut it short.
    test::AnswerGate gate(6);
    routefan(server, 30, gate.hook(), gate.hook());

    engine->start(site(QStringLiteral("/fan.html")), 3, {});
    ASSERT_TRUE(waituntil([&] { return engine->loadedcount() == 6 && gate.held() == 3; }));
    engine->pause();
    ASSERT_TRUE(waitend());
    EXPECT_EQ(engine->loadedcount(), 6);
    EXPECT_EQ(engine->queuecount(), 25);
    EXPECT_TRUE(engine->failed().isEmpty());
    gate.open();

    engine->start(QString(), 3, {});
    ASSERT_TRUE(waitend());
    EXPECT_TRUE(engine->failed().isEmpty());
    EXPECT_EQ(engine->queuecount(), 0);

    auto whole = makeengine();
    whole->start(site(QStringLiteral("/fan.html")), 3, {});
    ASSERT_TRUE(waituntil([&] { return !whole->running() && whole->threadcount() == 0; }));
    EXPECT_EQ(engine->foundsorted(), whole->foundsorted());
    EXPECT_EQ(engine->foundcount(), 30);
}

TEST_F(ScanTest, AStartWhilePausedWorkersFinishWaitsForThem)
{
    // The fan page is answered and every leaf waits at the server: the four workers are all
    // under way when the pause comes, and none of their leaves comes in.
    test::AnswerGate gate(1);
    routefan(server, 12, gate.hook(), gate.hook());
    int starts = 0;
    QObject::connect(engine.get(), &links::ScanEngine::started, [&] { ++starts; });
    engine->start(site(QStringLiteral("/fan.html")), 4, {});
    ASSERT_TRUE(waituntil([&] { return gate.held() == 4; }));
    engine->pause();
    engine->start(QString(), 4, {}); // pressed before the paused workers ended
    EXPECT_TRUE(engine->running());
    int most = 0;
    QObject::connect(engine.get(), &links::ScanEngine::countschanged, engine.get(),
                     [&] { most = std::max(most, engine->threadcount()); });
    // The waiting start begins once the last paused worker has ended, with their leaves cut
    // short and queued again.
    ASSERT_TRUE(waituntil([&] { return starts == 1; }));
    EXPECT_EQ(gate.letgo(), 0);
    gate.open();
    ASSERT_TRUE(waitend());
    EXPECT_LE(most, 4);
    EXPECT_EQ(engine->queuecount(), 0);
    EXPECT_EQ(engine->foundcount(), 12);
    EXPECT_TRUE(engine->failed().isEmpty());
}

// Pages that drip a byte a second: no time-out ever fires while they come. The pause cuts
// their transfers short at once, and the pages go back to the front of the queue in the order
// they were taken, without counting as failed.
TEST_F(ScanTest, PauseCutsDrippingPagesShortAndTheyComeFirstWhenTheScanGoesOn)
{
    QByteArray fan;
    for (int i = 0; i < 3; ++i) fan += "<a href=\"/d" + QByteArray::number(i) + ".html\">x</a>";
    fan += "<a href=\"/later.html\">x</a>";
    server.route("/fan.html", Route::text(fan));
    server.route("/later.html", Route::text("<p>later</p>"));
    Route drip = Route::text("<a href=\"/never.html\">x</a>" + QByteArray(200, ' '));
    drip.dripms = 1000;
    drip.dripafter = 10;
    for (int i = 0; i < 3; ++i) server.route("/d" + QByteArray::number(i) + ".html", drip);
    const auto dripping = [this] {
        int n = 0;
        for (const QString& t : targets()) n += t.startsWith(u"/d") ? 1 : 0;
        return n;
    };

    engine->start(site(QStringLiteral("/fan.html")), 3, {});
    ASSERT_TRUE(waituntil([&] { return dripping() == 3; }));
    EXPECT_EQ(engine->threadcount(), 3);
    engine->pause();
    // Every worker ends at once; a hang would wait for 200 seconds of dripping.
    ASSERT_TRUE(waitend(hv::test::kExpectMs));
    const QStringList cut = test::urlsof(server, {"/d0.html", "/d1.html", "/d2.html"});
    EXPECT_EQ(engine->queue(), cut + QStringList{site(QStringLiteral("/later.html"))});
    EXPECT_TRUE(engine->failed().isEmpty());
    EXPECT_EQ(engine->failedcount(), 0);
    EXPECT_EQ(engine->loadedcount(), 1);

    // Going on, the cut pages are fetched first, whole this time.
    for (int i = 0; i < 3; ++i)
        server.route("/d" + QByteArray::number(i) + ".html", Route::text("<p>leaf</p>"));
    engine->start(QString(), 1, {});
    ASSERT_TRUE(waitend());
    EXPECT_EQ(targets().mid(4), (QStringList{"/d0.html", "/d1.html", "/d2.html", "/later.html"}));
    EXPECT_EQ(engine->queuecount(), 0);
    EXPECT_EQ(engine->loadedcount(), 4);
    EXPECT_TRUE(engine->failed().isEmpty());
}

// A start right after the pause begins as soon as the cut workers have ended, which is at once:
// it does not wait for the dripping page to end.
TEST_F(ScanTest, AStartRightAfterAPauseDoesNotWaitForTheDrippingPage)
{
    Route drip = Route::text(QByteArray(300, ' '));
    drip.dripms = 1000;
    server.route("/drip.html", drip);
    int starts = 0;
    QObject::connect(engine.get(), &links::ScanEngine::started, [&] { ++starts; });
    engine->start(site(QStringLiteral("/drip.html")), 1, {});
    ASSERT_TRUE(waituntil([&] { return server.requests().size() == 1; }));
    engine->pause();
    engine->start(QString(), 1, {});
    // The waiting start begins and asks for the cut page again.
    ASSERT_TRUE(waituntil([&] { return starts == 1 && server.requests().size() == 2; },
                          hv::test::kExpectMs));
    EXPECT_EQ(targets(), (QStringList{"/drip.html", "/drip.html"}));
    EXPECT_TRUE(engine->failed().isEmpty());
    engine->pause();
    ASSERT_TRUE(waitend(hv::test::kExpectMs));
    EXPECT_EQ(engine->queue(), QStringList{site(QStringLiteral("/drip.html"))});
}

TEST_F(ScanTest, ProxiesTakeTurnsAndAllDeadFailsAfterTwelveAttempts)
{
    if (test::TinyproxyRunner::program().isEmpty()) GTEST_SKIP() << "tinyproxy is not installed";
    test::TinyproxyRunner proxy;
    QString error;
    ASSERT_TRUE(proxy.start(&error)) << error.toStdString();
    const QString dead = QStringLiteral("127.0.0.1:") + QString::number(test::freeloopbackport());
    const QString live = QStringLiteral("127.0.0.1:") + QString::number(proxy.port());
    routechain(server, 4);
    proxies.loadproxylist({dead, live});
    links::ScanSettings s;
    s.useproxies = true;
    engine->start(site(QStringLiteral("/c0.html")), 1, s);
    ASSERT_TRUE(waitend());
    EXPECT_EQ(engine->loadedcount(), 4);
    EXPECT_TRUE(engine->failed().isEmpty());
    const auto seenbyserver = server.requests();
    ASSERT_EQ(seenbyserver.size(), 4) << "each page once, through the live proxy";
    for (const auto& r : seenbyserver) EXPECT_TRUE(r.header("Via").contains("tinyproxy"));

    // Every entry dead: twelve attempts (each with its retry) and the link is a failure.
    proxies.loadproxylist({dead});
    engine->clearqueue();
    engine->start(site(QStringLiteral("/c0.html")), 1, s);
    ASSERT_TRUE(waitend());
    EXPECT_EQ(engine->failed(), QStringList{site(QStringLiteral("/c0.html"))});
    EXPECT_EQ(engine->failedcount(), 1);
    EXPECT_EQ(engine->loadedcount(), 0);
}

TEST_F(ScanTest, TwelveAttemptsEachWithTheNextProxy)
{
    // Proxies that are the loopback server itself answering 502: each attempt is seen there.
    const QString viaserver = QStringLiteral("127.0.0.1:") + QString::number(server.port());
    proxies.loadproxylist({viaserver});
    links::ScanSettings s;
    s.useproxies = true;
    engine->start(QStringLiteral("http://nowhere.test/never"), 1, s);
    ASSERT_TRUE(waitend());
    EXPECT_EQ(engine->failedcount(), 1);
    // An attempt and its retry at the "www." address.
    EXPECT_EQ(server.requests().size(), 24);
}

TEST_F(ScanTest, BackupFilesAndRestore)
{
    engine->restore({QStringLiteral("http://s.test/b"), QStringLiteral("http://s.test/a")},
                    {QStringLiteral("http://s.test/b"), QStringLiteral("http://s.test/A"),
                     QStringLiteral("http://s.test/c")},
                    {QStringLiteral("http://s.test/z"), QStringLiteral("http://s.test/ж")});
    ASSERT_TRUE(engine->writebackup());
    EXPECT_EQ(home.read(QStringLiteral("backup_all.txt")),
              QByteArray("http://s.test/b\r\nhttp://s.test/a\r\n"));
    EXPECT_EQ(home.read(QStringLiteral("backup_all_full.txt")),
              QByteArray("http://s.test/A\r\nhttp://s.test/b\r\nhttp://s.test/c\r\n"));
    EXPECT_EQ(home.read(QStringLiteral("backup_urls.txt")),
              QByteArray("http://s.test/z\r\nhttp://s.test/\xe6\r\n"));

    auto fresh = makeengine();
    fresh->restore(engine->queue(), engine->seen(), engine->found());
    EXPECT_EQ(fresh->queuecount(), 2);
    EXPECT_EQ(fresh->seencount(), 3);
    EXPECT_EQ(fresh->foundcount(), 2);
    EXPECT_TRUE(fresh->stopflag());

    // A link with a character Windows-1251 lacks: that file is UTF-8 with its mark, and reads
    // back the same.
    engine->restore({}, {},
                    {QStringLiteral("http://s.test/\u4e2d"), QStringLiteral("http://s.test/ж")});
    ASSERT_TRUE(engine->writebackup());
    EXPECT_EQ(home.read(QStringLiteral("backup_urls.txt")),
              QByteArray("\xef\xbb\xbfhttp://s.test/\xd0\xb6\r\nhttp://s.test/\xe4\xb8\xad\r\n"));
    EXPECT_EQ(home.read(QStringLiteral("backup_all.txt")), QByteArray());

    // A folder that cannot be written: the failure names the file, the former files stay.
    engine->setbackupfolder(home.path() + QStringLiteral("no/such/"));
    QString failedfile;
    EXPECT_FALSE(engine->writebackup(&failedfile));
    EXPECT_TRUE(failedfile.endsWith(QStringLiteral("backup_urls.txt")));
}

TEST_F(ScanTest, AutomaticBackupEveryIntervalPlusOnePasses)
{
    routechain(server, 8);
    engine->setbackupinterval(3);
    engine->start(site(QStringLiteral("/c0.html")), 1, {});
    ASSERT_TRUE(waitend());
    EXPECT_EQ(engine->backuppasses(), (QList<qint64>{4, 8}));
    // The last one was written in pass 8, before page 8 was taken: 7 pages done.
    EXPECT_EQ(home.read(QStringLiteral("backup_all.txt")),
              site(QStringLiteral("/c7.html")).toUtf8() + "\r\n");
}

// A backup written while a page is being fetched holds that page at the head of its queue, and
// in its seen set even when a deletion from the queue made the set anew meanwhile: the page's
// links are neither queued nor found yet, so a restore must fetch it again. Once the page is
// processed, or has failed, the backup no longer holds it.
TEST_F(ScanTest, ABackupHoldsThePagesInFlightAtTheHeadOfItsQueue)
{
    server.route("/fan.html", Route::text("<a href=\"/slow.html\">s</a><a href=\"/a.html\">a</a>"
                                          "<a href=\"/b.html\">b</a><a href=\"/gone.html\">g</a>"));
    server.route("/a.html", Route::text("<p>a</p>"));
    server.route("/b.html", Route::text("<p>b</p>"));
    Route slow = Route::text("<a href=\"/child.html\">c</a>");
    std::atomic<bool> written{false};
    // On the server's thread, while the worker waits for the page.
    slow.before = [&] {
        (void)engine->takeviewchanges();
        engine->deletequeuerows({0}); // a.html; the seen set becomes b.html and gone.html
        written.store(engine->writebackup());
    };
    server.route("/slow.html", slow);
    server.route("/child.html", Route::text("<p>child</p>"));
    const auto lines = [this](const char* name) {
        return QString::fromLatin1(home.read(QString::fromLatin1(name)))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    };

    engine->start(site(QStringLiteral("/fan.html")), 1, {});
    ASSERT_TRUE(waitend());
    ASSERT_TRUE(written.load());
    EXPECT_EQ(lines("backup_all.txt"),
              test::urlsof(server, {"/slow.html", "/b.html", "/gone.html"}));
    EXPECT_EQ(lines("backup_all_full.txt"),
              test::urlsof(server, {"/b.html", "/gone.html", "/slow.html"}));
    EXPECT_EQ(lines("backup_urls.txt"),
              test::urlsof(server, {"/a.html", "/b.html", "/gone.html", "/slow.html"}));

    // The scan went on to its end: the slow page processed, gone.html failed.
    EXPECT_EQ(engine->failed(), test::urlsof(server, {"/gone.html"}));
    ASSERT_TRUE(engine->writebackup());
    EXPECT_EQ(lines("backup_all.txt"), QStringList());
    EXPECT_TRUE(lines("backup_all_full.txt").contains(site(QStringLiteral("/child.html"))));
}

// The program killed between two files of a backup leaves the files written before the kill new
// and the others as the backup before. Here the write of each file in turn fails (a folder
// stands at its name) after an earlier whole backup, so the files before it are this backup's
// and it and those after it the earlier one's: restored and continued, the scan still fetches
// every page and finds every link.
TEST_F(ScanTest, ABackupCutShortAtAnyFileRestoresAScanThatFindsEverything)
{
    const int n = 24;
    for (const char* cut : {"backup_urls.txt", "backup_all.txt", "backup_all_full.txt"}) {
        SCOPED_TRACE(cut);
        LoopbackServer branches;
        // The site holds its answers after the twelfth, so the scan is mid-way at the second
        // backup however slow the machine is.
        test::AnswerGate gate(12);
        const QSet<QString> expected = test::routebranchsite(branches, n, 10, gate.hook());
        engine = makeengine();
        const QString cutpath = home.file(QString::fromLatin1(cut));
        engine->start(branches.url(QStringLiteral("/t0.html")), 3, {});
        ASSERT_TRUE(waituntil([&] { return engine->loadedcount() >= 4; }));
        ASSERT_TRUE(engine->writebackup());
        const QByteArray earlier = home.read(QString::fromLatin1(cut));
        ASSERT_TRUE(QFile::remove(cutpath));
        ASSERT_TRUE(QDir().mkdir(cutpath));
        ASSERT_TRUE(waituntil([&] { return engine->loadedcount() >= 12; }));
        QString failedfile;
        EXPECT_FALSE(engine->writebackup(&failedfile));
        EXPECT_EQ(failedfile, cutpath);
        engine->pause();
        gate.open();
        ASSERT_TRUE(waitend());
        ASSERT_TRUE(QDir().rmdir(cutpath));
        home.write(QString::fromLatin1(cut), earlier);

        const auto lines = [this](const char* name) {
            QStringList out;
            for (const QString& l : splitlines(readsidefile(home.file(QString::fromLatin1(name)))))
                if (!l.isEmpty()) out << l;
            return out;
        };
        engine = makeengine();
        engine->restore(lines("backup_all.txt"), lines("backup_all_full.txt"),
                        lines("backup_urls.txt"));
        ASSERT_GT(engine->queuecount(), 0);
        engine->start(QString(), 3, {});
        ASSERT_TRUE(waitend());
        const QStringList found = engine->found();
        EXPECT_EQ(expected - QSet<QString>(found.begin(), found.end()), QSet<QString>());
        EXPECT_EQ(test::unrequestedbranchpages(branches, n), QStringList());
    }
}

TEST_F(ScanTest, DeleteAndApplyFiltersReplaceQueueAndSeenTogether)
{
    QStringList seen;
    for (int i = 0; i < 500; ++i) seen << QStringLiteral("http://s.test/") + QString::number(i);
    QStringList queue = seen.mid(0, 20);
    engine->restore(queue, seen, {});
    (void)engine->takeviewchanges();
    engine->deletequeuerows({5});
    queue.removeAt(5);
    EXPECT_EQ(engine->queue(), queue);
    QStringList sorted = queue;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(engine->seen(), sorted);

    engine->setqueue({QStringLiteral("http://s.test/b"), QStringLiteral("http://s.test/a"),
                      QStringLiteral("http://s.test/b")});
    engine->applyqueuefilters({});
    EXPECT_EQ(engine->queue(),
              (QStringList{QStringLiteral("http://s.test/a"), QStringLiteral("http://s.test/b")}));
    EXPECT_EQ(engine->seencount(), 2);

    links::ScanSettings rules;
    rules.queuerules = QStringLiteral("http://s.test/a|");
    engine->applyqueuefilters(rules);
    EXPECT_EQ(engine->queue(), QStringList{QStringLiteral("http://s.test/b")});
}

TEST_F(ScanTest, ClosingMidScanJoinsEveryWorkerAtOnce)
{
    // Every leaf waits at the server: a worker that waited for its page would keep the close
    // until the gate lets the answers go.
    test::AnswerGate gate(1);
    routefan(server, 60, gate.hook(), gate.hook());
    engine->start(site(QStringLiteral("/fan.html")), 20, {});
    ASSERT_TRUE(waituntil([&] { return gate.held() == 20; }));
    engine->stopandjoin();
    EXPECT_EQ(gate.letgo(), 0) << "a worker waited for its answer";
    EXPECT_EQ(gate.held(), 20);
    EXPECT_FALSE(engine->running());
    engine.reset();
}

TEST_F(ScanTest, ADeadAndALiveProxyTakeTurnsRequestByRequest)
{
    if (test::TinyproxyRunner::program().isEmpty()) GTEST_SKIP() << "tinyproxy is not installed";
    test::TinyproxyRunner proxy;
    QString error;
    ASSERT_TRUE(proxy.start(&error)) << error.toStdString();
    // The dead entry is a server that fails every request sent to it, so its turns are seen.
    LoopbackServer dead;
    proxies.loadproxylist({QStringLiteral("127.0.0.1:") + QString::number(proxy.port()),
                           QStringLiteral("127.0.0.1:") + QString::number(dead.port())});
    const int pages = 5;
    routechain(server, pages);
    links::ScanSettings s;
    s.useproxies = true;
    engine->start(site(QStringLiteral("/c0.html")), 1, s);
    ASSERT_TRUE(waitend());
    EXPECT_EQ(engine->loadedcount(), pages);
    EXPECT_TRUE(engine->failed().isEmpty());

    // The live proxy's turn loads a page; the dead one's turn fails (an address of digits gets
    // no "www." retry), then the live one's turn again: in the order the two servers saw them
    // (arrival times are whole milliseconds, so equal ones do not count as out of order).
    const auto live = server.requests();
    const auto deadones = dead.requests();
    ASSERT_EQ(live.size(), qsizetype(pages));
    ASSERT_EQ(deadones.size(), qsizetype(pages - 1));
    for (const auto& r : live) EXPECT_TRUE(r.header("Via").contains("tinyproxy"));
    const auto page = [](const test::ReceivedRequest& r) {
        const QString target = QString::fromUtf8(r.target);
        return target.mid(target.lastIndexOf(u'/'));
    };
    EXPECT_EQ(page(live[0]), QStringLiteral("/c0.html"));
    for (int i = 1; i < pages; ++i) {
        const QString expected = u"/c" + QString::number(i) + u".html";
        const auto& attempt = deadones[i - 1];
        EXPECT_EQ(page(attempt), expected);
        EXPECT_EQ(page(live[i]), expected);
        EXPECT_LE(live[i - 1].receivedms, attempt.receivedms) << i;
        EXPECT_LE(attempt.receivedms, live[i].receivedms) << i;
    }
}

// Fifty workers over a site of 2,000 pages while the lists are deleted from, cleared, filtered
// and backed up under them. Built with the sanitizers this is their test of the engine's locks.
TEST_F(ScanTest, FiftyWorkersWhileTheListsAreChangedUnderThem)
{
    const int n = 2000;
    // The site answers thirty pages, then 200 more for each round of changes: however fast the
    // machine, the scan cannot outrun the changes and goes on under them.
    test::AnswerGate paced(30);
    test::routetreesite(server, n, paced.hook());
    engine->setbackupinterval(200);
    engine->start(site(QStringLiteral("/p0.html")), 50, {});
    // The changes begin once the queue has grown; the deletes never take its first lines, so
    // the scan goes on under them.
    ASSERT_TRUE(waituntil([&] { return engine->loadedcount() >= 20; }));
    int round = 0;
    QElapsedTimer clock;
    clock.start();
    while (engine->running() && engine->loadedcount() < n && clock.elapsed() < 60000) {
        paced.allow(200);
        switch (round++ % 6) {
        case 0:
            engine->deletequeuerows({5, 9});
            break;
        case 1:
            engine->applyqueuefilters({});
            break;
        case 2:
            ASSERT_TRUE(engine->writebackup());
            break;
        case 3:
            engine->clearfound();
            break;
        case 4:
            engine->sortfound();
            break;
        case 5:
            (void)engine->takeviewchanges();
            break;
        }
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_GE(maxthreadsseen, 2);
    EXPECT_GE(round, 6) << "the scan ended before each change was made under it";
    engine->pause();
    ASSERT_TRUE(waitend());
    EXPECT_LE(maxthreadsseen, 50);
    EXPECT_EQ(engine->threadcount(), 0);
    // The found list and its set hold the same links.
    EXPECT_EQ(engine->found().size(), engine->foundcount());
    // A backup is one copy of the lists: every queued link is in the seen set of that copy.
    ASSERT_TRUE(engine->writebackup());
    const auto lines = [this](const char* name) {
        return QString::fromLatin1(home.read(QString::fromLatin1(name)))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    };
    const QStringList seen = lines("backup_all_full.txt");
    const QSet<QString> seenset(seen.begin(), seen.end());
    for (const QString& l : lines("backup_all.txt"))
        EXPECT_TRUE(seenset.contains(l)) << l.toStdString();
    EXPECT_EQ(seen.size(), engine->seencount());
    engine->clearqueue();
    EXPECT_EQ(engine->queuecount(), 0);
    EXPECT_EQ(engine->seencount(), 0);
}
