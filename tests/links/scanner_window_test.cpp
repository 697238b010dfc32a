// The site scanner's window driven as a user would, offscreen, over a real crawl of a loopback
// site: its lists, status panels, backups, list commands and the hand-over at the end.

#include "links/scan_engine.h"
#include "links/scanner_window.h"
#include "net/request_settings.h"
#include "net/rotation.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "project/store_listeners.h"
#include "scan_site.h"
#include "scanner_kill_child.h"
#include "support/fake_messages.h"
#include "support/link_tools_world.h"
#include "support/loopback_server.h"
#include "support/recording_link_tools_host.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "widgets/code_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include <signal.h>

using namespace hv;
using hv::links::TForm48;
using hv::test::LoopbackServer;
using hv::test::Route;
using hv::test::waituntil;

namespace {

struct Scanner : test::LinkToolsWorld {
    links::ScanEngine engine{RequestServices{&requests, &useragents, &proxies}};
    int filtershows = 0;
    QList<int> searches;
    std::unique_ptr<TForm48> window;

    Scanner()
    {
        // The store's own handlers, as the Session installs them (the depth fields' coupling).
        project::installstorelisteners(store, project::RequestTargets{&requests, &useragents});
        engine.setbackupfolder(home.path());
        window = makewindow();
    }
    ~Scanner()
    {
        window.reset();
        engine.stopandjoin();
    }
    std::unique_ptr<TForm48> makewindow()
    {
        TForm48::Windows w;
        w.showfilters = [this] { ++filtershows; };
        w.opensearch = [this](int mode) { searches << mode; };
        return std::make_unique<TForm48>(context(), engine, w);
    }
    QPushButton* button(const char* name) const
    {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    bool waitidle(int ms = hv::test::kExpectMs)
    {
        return waituntil(
            [this] {
                return !engine.running() && engine.threadcount() == 0 &&
                       window->startbutton()->isEnabled();
            },
            ms);
    }
    QStringList queueview() const { return store.list(u"TForm48.ListBox2")->items(); }
};

// A chain of pages /c<i>.html, each linking to the next and to a leaf /s<i>.html that is not
// there (404); `before` runs before each page's answer (an AnswerGate's hook).
void routechain(LoopbackServer& server, int n, const std::function<void()>& before = {})
{
    for (int i = 0; i < n; ++i) {
        QByteArray body = "<a href=\"/s" + QByteArray::number(i) + ".html\">s</a>";
        if (i + 1 < n) body += "<a href=\"/c" + QByteArray::number(i + 1) + ".html\">next</a>";
        Route r = Route::text(body);
        r.before = before;
        server.route("/c" + QByteArray::number(i) + ".html", r);
    }
}

} // namespace

TEST(ScannerWindow, CrawlThroughTheWindowShowsListsPanelsAndThreadLabel)
{
    Scanner s;
    LoopbackServer server;
    routechain(server, 10);
    s.store.settext(u"TForm48.Edit1", server.url(QStringLiteral("/c0.html")));
    s.store.settext(u"TForm48.Edit2", QStringLiteral("x"));
    s.window->show();
    EXPECT_EQ(s.host.localised, QList<int>{48});
    EXPECT_EQ(s.window->findChild<QLineEdit*>(QStringLiteral("Edit2"))->toolTip(),
              QStringLiteral("1-50"));
    QTest::mouseClick(s.window->startbutton(), Qt::LeftButton);
    EXPECT_FALSE(s.window->startbutton()->isEnabled());
    EXPECT_EQ(s.store.text(u"TForm48.Edit2"), QStringLiteral("10"));
    EXPECT_TRUE(s.window->threadlabel().startsWith(QStringLiteral("потоки (")));
    ASSERT_TRUE(s.waitidle());
    EXPECT_EQ(s.window->threadlabel(), QStringLiteral("потоки "));
    // 10 chain pages and their 10 leaves (the leaves answer 404 and are failures).
    EXPECT_EQ(s.window->statuspanel(0), QStringLiteral(" ссылок в очереди: 0"));
    EXPECT_EQ(s.window->statuspanel(1),
              QStringLiteral(" ссылок в очереди (вместе с обработанными): 20"));
    EXPECT_EQ(s.window->statuspanel(2), QStringLiteral(" найдено ссылок: 19"));
    EXPECT_EQ(s.window->statuspanel(4), QStringLiteral(" не удалось загрузить: 10"));
    EXPECT_EQ(s.window->statuspanel(3), QString());
    EXPECT_EQ(s.window->foundmodel().rowCount(), 19);
    EXPECT_TRUE(s.queueview().isEmpty());
    EXPECT_EQ(s.engine.failed().size(), 10);
}

// The generated site of 60 pages crawled through the window: the found list shows exactly the
// expected links, only the site's own pages are requested, each once.
TEST(ScannerWindow, SixtyPageSiteThroughTheWindow)
{
    Scanner s;
    LoopbackServer server;
    const int n = 60;
    const QSet<QString> expected = test::routescansite(server, n);
    s.store.settext(u"TForm48.Edit1", server.url(QStringLiteral("/d/p0.html")));
    s.store.settext(u"TForm48.Edit2", QStringLiteral("10"));
    s.window->show();
    // The first page waits for the server, so no worker can have started another yet.
    server.holdaccepts(true);
    QTest::mouseClick(s.window->startbutton(), Qt::LeftButton);
    EXPECT_EQ(s.window->threadlabel(), QStringLiteral("потоки (1)"));
    EXPECT_TRUE(s.window->pausebutton()->isEnabled());
    server.holdaccepts(false);
    ASSERT_TRUE(s.waitidle());

    const QStringList shown = s.window->foundmodel().lines();
    EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()), expected);
    EXPECT_EQ(shown.size(), expected.size());
    QStringList asked;
    for (const auto& r : server.requests()) asked << QString::fromUtf8(r.target);
    EXPECT_EQ(asked.size(), 2 * n);
    EXPECT_EQ(QSet<QString>(asked.begin(), asked.end()).size(), 2 * n) << "an address asked twice";
    for (const QString& t : asked)
        EXPECT_TRUE(t.startsWith(QStringLiteral("/d/")) && t.endsWith(QStringLiteral(".html")))
            << t.toStdString();
    EXPECT_EQ(s.window->statuspanel(0), QStringLiteral(" ссылок в очереди: 0"));
    EXPECT_EQ(s.window->statuspanel(1),
              QStringLiteral(" ссылок в очереди (вместе с обработанными): 120"));
    EXPECT_EQ(s.window->statuspanel(2),
              QStringLiteral(" найдено ссылок: ") + QString::number(expected.size()));
    EXPECT_EQ(s.window->statuspanel(4), QString());
    EXPECT_EQ(s.window->threadlabel(), QStringLiteral("потоки "));
    EXPECT_TRUE(s.queueview().isEmpty());
    EXPECT_FALSE(s.window->pausebutton()->isEnabled());
}

TEST(ScannerWindow, NoStartAddressAndNoQueueAsksForOne)
{
    Scanner s;
    // Enter in the start address presses the start button.
    QTest::keyClick(s.window->findChild<QLineEdit*>(QStringLiteral("Edit1")), Qt::Key_Return);
    EXPECT_EQ(s.messages.texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Пожалуйста, введите стартовый url.")});
    EXPECT_TRUE(s.window->startbutton()->isEnabled());
}

TEST(ScannerWindow, BackupButtonAndRestoreInAFreshWindow)
{
    Scanner s;
    s.engine.restore({QStringLiteral("http://s.test/q2"), QStringLiteral("http://s.test/q1")},
                     {QStringLiteral("http://s.test/q1"), QStringLiteral("http://s.test/q2"),
                      QStringLiteral("http://s.test/done")},
                     {QStringLiteral("http://s.test/f")});
    s.window->syncviews();
    QTest::mouseClick(s.button("Button12"), Qt::LeftButton);
    EXPECT_EQ(s.home.read(QStringLiteral("backup_all.txt")),
              QByteArray("http://s.test/q2\r\nhttp://s.test/q1\r\n"));
    EXPECT_EQ(s.home.read(QStringLiteral("backup_all_full.txt")),
              QByteArray("http://s.test/done\r\nhttp://s.test/q1\r\nhttp://s.test/q2\r\n"));
    EXPECT_EQ(s.home.read(QStringLiteral("backup_urls.txt")), QByteArray("http://s.test/f\r\n"));

    s.engine.clearqueue();
    s.engine.clearfound();
    s.window = s.makewindow();
    QTest::mouseClick(s.button("Button14"), Qt::LeftButton);
    EXPECT_EQ(s.queueview(), (QStringList{QStringLiteral("http://s.test/q2"),
                                          QStringLiteral("http://s.test/q1")}));
    EXPECT_EQ(s.engine.seencount(), 3);
    EXPECT_EQ(s.window->foundmodel().rowCount(), 1);
    EXPECT_EQ(s.window->statuspanel(0), QStringLiteral(" ссылок в очереди: 2"));
    EXPECT_EQ(s.window->statuspanel(1),
              QStringLiteral(" ссылок в очереди (вместе с обработанными): 3"));
    EXPECT_EQ(s.window->statuspanel(2), QStringLiteral(" найдено ссылок: 1"));

    // A backup that cannot be written is told, naming the file.
    s.engine.setbackupfolder(s.home.path() + QStringLiteral("no/such/"));
    QTest::mouseClick(s.button("Button12"), Qt::LeftButton);
    EXPECT_EQ(s.messages.texts(QStringLiteral("error")),
              QStringList{QStringLiteral("Не удалось записать файл ") + s.home.path() +
                          QStringLiteral("no/such/backup_urls.txt")});
    EXPECT_EQ(s.home.read(QStringLiteral("backup_all.txt")),
              QByteArray("http://s.test/q2\r\nhttp://s.test/q1\r\n"));

    // Lists not empty: asked first; a missing file is told and nothing changes.
    QFile::remove(s.home.path() + QStringLiteral("backup_urls.txt"));
    s.messages.answeryes();
    s.window->Button14Click();
    EXPECT_TRUE(s.messages.texts(QStringLiteral("message"))
                    .contains(QStringLiteral("файл бекапа не найден")));
    EXPECT_EQ(s.engine.queuecount(), 2);
}

TEST(ScannerWindow, DeleteKeyAndApplyFiltersOnTheQueue)
{
    Scanner s;
    QStringList seen;
    for (int i = 0; i < 500; ++i)
        seen << QStringLiteral("http://s.test/") + QString::number(i).rightJustified(3, u'0');
    s.engine.restore(seen.mid(0, 20), seen, {});
    s.window->syncviews();
    s.window->show();
    QListView* q = s.window->queueview();
    q->setCurrentIndex(q->model()->index(3, 0));
    QTest::keyClick(q, Qt::Key_Delete);
    QStringList left = seen.mid(0, 20);
    left.removeAt(3);
    EXPECT_EQ(s.queueview(), left);
    EXPECT_EQ(s.engine.seen(), left);

    s.engine.setqueue({QStringLiteral("http://s.test/b"), QStringLiteral("http://s.test/a"),
                       QStringLiteral("http://s.test/b")});
    s.window->N20Click();
    EXPECT_EQ(s.queueview(),
              (QStringList{QStringLiteral("http://s.test/a"), QStringLiteral("http://s.test/b")}));
}

TEST(ScannerWindow, QueueEditingDropsEmptyLines)
{
    Scanner s;
    s.engine.setqueue({QStringLiteral("http://s.test/a")});
    s.window->Button9Click();
    ASSERT_FALSE(s.window->queueeditor()->isHidden());
    s.window->queueeditor()->setPlainText(QStringLiteral("http://s.test/a\n\n\n\nhttp://s.test/b"));
    s.window->Button9Click();
    EXPECT_EQ(s.queueview(),
              (QStringList{QStringLiteral("http://s.test/a"), QStringLiteral("http://s.test/b")}));
}

TEST(ScannerWindow, TheNoticeKeepsTheFoundLinksFromDeleteAndSort)
{
    links::ScanFoundModel m;
    links::ScanViewChanges c;
    c.foundappended = {QStringLiteral("a")};
    m.apply(c, links::ScanFoundModel::notice_limit + 1);
    EXPECT_TRUE(m.shownotice());
    EXPECT_EQ(m.lines(), QStringList{links::ScanFoundModel::notice()});
}

TEST(ScannerWindow, AScanThatEndsOnAnEmptyQueueHandsItsLinksToAContentRun)
{
    Scanner s;
    LoopbackServer server;
    routechain(server, 3);
    s.store.list(project::keys::link_list)->setitems({QStringLiteral("old")});
    s.store.setflag(u"TForm48.CheckBox3", true);
    s.store.settext(u"TForm48.Edit1", server.url(QStringLiteral("/c0.html")));
    s.window->show();
    s.window->Button1Click();
    ASSERT_TRUE(waituntil([&] { return s.host.startclicks == 1; }));
    const QStringList main = s.store.list(project::keys::link_list)->items();
    EXPECT_EQ(main.size(), 5);
    EXPECT_FALSE(main.contains(QStringLiteral("old")));
    EXPECT_EQ(s.host.page, 0);
    EXPECT_GE(s.host.resizes, 1);
    EXPECT_FALSE(s.window->isVisible());
}

TEST(ScannerWindow, PausedScanDoesNotHandOver)
{
    Scanner s;
    LoopbackServer server;
    // Two pages are answered; the third waits at the server until the pause has cut it short.
    test::AnswerGate gate(2);
    routechain(server, 30, gate.hook());
    s.store.setflag(u"TForm48.CheckBox3", true);
    s.store.settext(u"TForm48.Edit1", server.url(QStringLiteral("/c0.html")));
    s.window->Button1Click();
    ASSERT_TRUE(waituntil([&] { return s.engine.loadedcount() == 2 && gate.held() == 1; }));
    QTest::mouseClick(s.window->pausebutton(), Qt::LeftButton);
    ASSERT_TRUE(s.waitidle());
    EXPECT_EQ(s.host.startclicks, 0);
    EXPECT_EQ(s.engine.loadedcount(), 2);
    EXPECT_TRUE(s.engine.queue().contains(server.url(QStringLiteral("/c2.html"))));
}

// "приостановить" during pages that drip a byte a second: the thread label and the start
// button come back at once, and the queue view shows the cut pages on top again, in order.
TEST(ScannerWindow, PauseDuringDrippingPagesEndsTheThreadsAndShowsTheirPagesQueuedAgain)
{
    Scanner s;
    LoopbackServer server;
    QByteArray fan;
    for (int i = 0; i < 4; ++i) fan += "<a href=\"/d" + QByteArray::number(i) + ".html\">x</a>";
    server.route("/fan.html", Route::text(fan));
    Route drip = Route::text(QByteArray(200, ' '));
    drip.dripms = 1000;
    drip.dripafter = 5;
    for (int i = 0; i < 4; ++i) server.route("/d" + QByteArray::number(i) + ".html", drip);
    s.store.settext(u"TForm48.Edit1", server.url(QStringLiteral("/fan.html")));
    s.store.settext(u"TForm48.Edit2", QStringLiteral("3"));
    s.window->show();
    QTest::mouseClick(s.window->startbutton(), Qt::LeftButton);
    ASSERT_TRUE(waituntil([&] { return server.requests().size() == 4; }));
    ASSERT_TRUE(waituntil([&] { return s.window->threadlabel() == u"потоки (3)"; }));
    QTest::mouseClick(s.window->pausebutton(), Qt::LeftButton);
    // A hang would keep "потоки (3)" for the 200 seconds of dripping.
    ASSERT_TRUE(s.waitidle(hv::test::kExpectMs));
    EXPECT_EQ(s.window->threadlabel(), QStringLiteral("потоки "));
    EXPECT_EQ(s.window->startbutton()->text(), QStringLiteral("начать/продолжить сканирование"));
    const QStringList queued =
        test::urlsof(server, {"/d0.html", "/d1.html", "/d2.html", "/d3.html"});
    EXPECT_EQ(s.engine.queue(), queued);
    EXPECT_EQ(s.queueview(), queued);
    EXPECT_EQ(s.window->statuspanel(0), QStringLiteral(" ссылок в очереди: 4"));
    EXPECT_EQ(s.window->statuspanel(4), QString());
}

// With HV_SCREENSHOTS set to a folder, the three windows are saved there as images to be looked
// at; otherwise this checks only that they lay out with every caption inside its control.
TEST(ScannerWindow, WindowsLayOutTheirCaptions)
{
    Scanner s;
    s.window->show();
    links::TForm88 form88(s.store);
    links::TForm90 form90(s.store);
    form88.show();
    form90.show();
    QApplication::processEvents();
    for (QPushButton* b : s.window->findChildren<QPushButton*>()) {
        if (b->isVisible()) {
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()))
                << b->objectName().toStdString();
        }
    }
    const QString folder = qEnvironmentVariable("HV_SCREENSHOTS");
    if (folder.isEmpty()) return;
    s.window->grab().save(folder + QStringLiteral("/tform48.png"));
    form88.grab().save(folder + QStringLiteral("/tform88.png"));
    form90.grab().save(folder + QStringLiteral("/tform90.png"));
}

// Above 870,000 found links the list shows one notice line; the links themselves stay in the
// engine: Delete and sorting in the list leave them, "сохранить в файл" writes them all, the
// button adds nothing, and the hand-over at the end of a scan takes them in discovery order.
TEST(ScannerWindow, TheNoticeStandsForLinksThatStayInTheEngine)
{
    Scanner s;
    const qsizetype many = links::ScanFoundModel::notice_limit + 1;
    // In ascending order but for the last three, so that sorting would show.
    QStringList found;
    found.reserve(many);
    for (qsizetype i = 3; i < many; ++i)
        found << QStringLiteral("http://f.test/a") + QString::number(i).rightJustified(7, u'0');
    found << QStringLiteral("http://f.test/z3") << QStringLiteral("http://f.test/z2")
          << QStringLiteral("http://f.test/z1");
    s.engine.restore({}, {}, found);
    s.window->syncviews();
    s.window->show();
    ASSERT_TRUE(s.window->foundmodel().shownotice());
    QListView* list = s.window->foundview();
    ASSERT_EQ(list->model()->rowCount(), 1);
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(s.engine.foundcount(), many);
    s.window->N13Click();
    EXPECT_EQ(s.engine.foundcount(), many);
    EXPECT_EQ(s.engine.found(), found) << "the discovery order is kept";
    QTest::mouseClick(s.button("Button4"), Qt::LeftButton);
    EXPECT_EQ(s.store.list(project::keys::link_list)->count(), 0);
    s.messages.answerfile(s.home.path() + QStringLiteral("all"));
    s.window->N12Click();
    EXPECT_EQ(s.home.read(QStringLiteral("all.txt")).count("\r\n"), many);

    LoopbackServer server;
    server.route("/only.html", Route::text("<a href=\"/new.html\">n</a>"));
    s.store.setflag(u"TForm48.CheckBox3", true);
    s.store.settext(u"TForm48.Edit1", server.url(QStringLiteral("/only.html")));
    s.window->Button1Click();
    ASSERT_TRUE(waituntil([&] { return s.host.startclicks == 1; }));
    const QStringList main = s.store.list(project::keys::link_list)->items();
    ASSERT_EQ(main.size(), many + 1);
    EXPECT_TRUE(main.mid(0, many) == found) << "the found links in discovery order";
    EXPECT_EQ(main.last(), server.url(QStringLiteral("/new.html")));
}

// The settings the window changes while a scan runs reach it at once; the rest of what the
// start took stays.
TEST(ScannerWindow, LiveSettingsReachTheRunningScan)
{
    Scanner s;
    // The second page answers once all the settings below are typed: the third, which links to
    // the excluded one, cannot come before, nor can a depth typed on the way judge its link.
    test::HeldAnswers typing;
    LoopbackServer server;
    for (int i = 0; i < 6; ++i) {
        QByteArray body;
        if (i + 1 < 6) body = "<a href=\"/c" + QByteArray::number(i + 1) + ".html\">next</a>";
        Route r = Route::text(body);
        if (i == 1) r.before = typing.hook();
        server.route("/c" + QByteArray::number(i) + ".html", r);
    }
    s.store.settext(u"TForm48.Edit1", server.url(QStringLiteral("/c0.html")));
    s.store.settext(u"TForm48.Edit5", QStringLiteral("20"));
    s.store.settext(u"TForm88.Memo1", QStringLiteral("nothing|"));
    s.window->show();
    s.window->Button1Click();
    ASSERT_TRUE(waituntil([&] { return s.engine.loadedcount() >= 1; }));
    // The second page is asked for before anything is typed: on a busy machine a worker may come
    // to the first page's link only after the depths below, which would keep it from following.
    ASSERT_TRUE(waituntil([&] { return server.requests().size() >= 2; }));

    // Typed into the window: the exclusion of /c3 reaches the workers before they meet it.
    auto* memo1 = s.window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    memo1->setPlainText(QStringLiteral("/c3.html"));
    QTest::mouseClick(s.window->findChild<QCheckBox*>(QStringLiteral("CheckBox6")), Qt::LeftButton);
    links::ScanSettings running = s.engine.settings();
    EXPECT_TRUE(running.exclude);
    EXPECT_EQ(running.exclusions, QStringList{QStringLiteral("/c3.html")});
    EXPECT_EQ(running.pausems, 20);
    EXPECT_EQ(running.queuerules, QStringLiteral("nothing|"));

    // The depth edits: a text that is no number puts both to "0"; "to" is raised to "from".
    auto* edit3 = s.window->findChild<QLineEdit*>(QStringLiteral("Edit3"));
    auto* edit4 = s.window->findChild<QLineEdit*>(QStringLiteral("Edit4"));
    const struct {
        const char *from, *to;
        int depthfrom, depthto;
        const char *shownfrom, *shownto;
    } depths[] = {
        {"2", "5", 2, 5, "2", "5"}, {"4", "1", 4, 4, "4", "1"}, {"x", "5", 0, 0, "0", "0"},
        {"3", "0", 3, 3, "3", "0"}, {"0", "6", 0, 0, "0", "0"},
    };
    for (const auto& d : depths) {
        edit4->setText(QString::fromLatin1(d.to));
        edit3->setText(QString::fromLatin1(d.from));
        running = s.engine.settings();
        EXPECT_EQ(running.depthfrom, d.depthfrom) << d.from << "-" << d.to;
        EXPECT_EQ(running.depthto, d.depthto) << d.from << "-" << d.to;
        EXPECT_EQ(edit3->text(), QString::fromLatin1(d.shownfrom)) << d.from << "-" << d.to;
        EXPECT_EQ(edit4->text(), QString::fromLatin1(d.shownto)) << d.from << "-" << d.to;
    }
    s.window->backupinterval()->setValue(7);
    EXPECT_EQ(s.engine.backupinterval(), 7);
    EXPECT_TRUE(s.engine.running());
    typing.release();

    ASSERT_TRUE(s.waitidle());
    QStringList asked;
    for (const auto& r : server.requests()) asked << QString::fromUtf8(r.target);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("/c0.html"), QStringLiteral("/c1.html"),
                                  QStringLiteral("/c2.html")}));

    // "не пополнять очередь" on: a restarted scan loads its queue and adds nothing to it.
    s.store.setflag(u"TForm48.CheckBox6", false);
    s.window->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
    s.engine.setqueue({server.url(QStringLiteral("/c3.html"))});
    s.window->Button1Click();
    ASSERT_TRUE(s.waitidle());
    EXPECT_EQ(s.engine.loadedcount(), 1);
    EXPECT_EQ(server.requests().size(), 4);
}

TEST(ScannerWindow, GoingAwayClosesTheSearchWindowAndLeavesTheScan)
{
    Scanner s;
    int closes = 0;
    TForm48::Windows w;
    w.closesearch = [&closes] { ++closes; };
    w.opensearch = [&s](int mode) { s.searches << mode; };
    s.window = std::make_unique<TForm48>(s.context(), s.engine, w);
    s.window->show();
    s.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.window.get()));
    s.window->foundview()->setFocus();
    QTest::keyClick(s.window->foundview(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(s.searches, QList<int>{2});
    QTest::keyClick(s.window.get(), Qt::Key_Escape);
    EXPECT_FALSE(s.window->isVisible());
    EXPECT_EQ(closes, 1);
    s.window->show();
    QTest::mouseClick(s.button("Button5"), Qt::LeftButton);
    EXPECT_FALSE(s.window->isVisible());
    EXPECT_EQ(closes, 2);
}

// Fifty workers over a site of 2,000 pages while the window deletes queue lines, applies the
// queue filters, backs up and clears; built with the sanitizers this is their test of the
// scanner's locks between the window and the workers.
TEST(ScannerWindow, FiftyWorkersWhileTheWindowChangesTheLists)
{
    Scanner s;
    LoopbackServer server;
    const int n = 2000;
    // The site answers thirty pages, then 200 more for each round of changes: however fast the
    // machine, the scan cannot outrun the window's changes and goes on under them.
    test::AnswerGate paced(30);
    test::routetreesite(server, n, paced.hook());
    s.store.settext(u"TForm48.Edit1", server.url(QStringLiteral("/p0.html")));
    s.store.settext(u"TForm48.Edit2", QStringLiteral("50"));
    s.window->backupinterval()->setValue(150);
    s.window->show();
    QTest::mouseClick(s.window->startbutton(), Qt::LeftButton);
    QListView* queue = s.window->queueview();
    // The changes begin once the queue has grown; the deletes never take its first lines, so
    // the scan goes on under them.
    ASSERT_TRUE(waituntil([&] { return s.engine.loadedcount() >= 20; }));
    int round = 0;
    QElapsedTimer clock;
    clock.start();
    while (s.engine.running() && s.engine.loadedcount() < n && clock.elapsed() < 60000) {
        paced.allow(200);
        switch (round++ % 5) {
        case 0: {
            queue->clearSelection();
            for (int r = 5; r < std::min(queue->model()->rowCount(), 12); r += 3)
                queue->selectionModel()->select(queue->model()->index(r, 0),
                                                QItemSelectionModel::Select);
            QTest::keyClick(queue, Qt::Key_Delete);
            break;
        }
        case 1:
            s.window->N20Click();
            break;
        case 2:
            QTest::mouseClick(s.button("Button12"), Qt::LeftButton);
            break;
        case 3:
            QTest::mouseClick(s.button("Button7"), Qt::LeftButton);
            break;
        case 4:
            s.window->N13Click();
            break;
        }
        QTest::qWait(5);
    }
    EXPECT_GE(round, 5) << "the scan ended before each change was made under it";
    EXPECT_TRUE(s.messages.texts(QStringLiteral("error")).isEmpty());
    // However far a slow machine got: the queue cleared and the scan paused, the pages in flight
    // are answered at once and nothing new is asked for.
    paced.open();
    QTest::mouseClick(s.button("Button6"), Qt::LeftButton);
    QTest::mouseClick(s.button("Button2"), Qt::LeftButton);
    ASSERT_TRUE(s.waitidle());
    // The views and the store's queue follow the engine to the end.
    s.window->syncviews();
    EXPECT_EQ(s.queueview(), s.engine.queue());
    EXPECT_EQ(s.window->foundmodel().lines(), s.engine.found());
    EXPECT_EQ(s.window->statuspanel(2),
              QStringLiteral(" найдено ссылок: ") + QString::number(s.engine.foundcount()));
    EXPECT_EQ(s.window->threadlabel(), QStringLiteral("потоки "));
    EXPECT_EQ(s.engine.threadcount(), 0);
}

// The buttons beside the two lists, after a crawl that found links and failed one page.
TEST(ScannerWindow, ListButtonsActOnTheListsAndTheMainList)
{
    Scanner s;
    LoopbackServer server;
    server.route("/c0.html",
                 Route::text("<a href=\"/b.html\">b</a><a href=\"/missing.html\">m</a>"));
    server.route("/b.html", Route::text("<a href=\"/A.html\">a</a>"));
    server.route("/A.html", Route::text("<p>a</p>"));
    s.store.settext(u"TForm48.Edit1", server.url(QStringLiteral("/c0.html")));
    s.window->show();
    s.window->Button1Click();
    ASSERT_TRUE(s.waitidle());
    const QString missing = server.url(QStringLiteral("/missing.html"));

    QTest::mouseClick(s.button("Button18"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), missing + QStringLiteral("\r\n"));
    EXPECT_EQ(s.messages.texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Скопировано ссылок: 1")});
    // The found set as text, sorted without regard to letter case.
    QTest::mouseClick(s.button("Button10"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(),
              server.url(QStringLiteral("/A.html")) + QStringLiteral("\r\n") +
                  server.url(QStringLiteral("/b.html")) + QStringLiteral("\r\n") + missing +
                  QStringLiteral("\r\n"));

    project::SettingsList* main = s.store.list(project::keys::link_list);
    main->setitems({QStringLiteral("http://m.test/1"), QStringLiteral("http://m.test/2")});
    QTest::mouseClick(s.button("Button11"), Qt::LeftButton);
    EXPECT_EQ(s.queueview(),
              (QStringList{QStringLiteral("http://m.test/1"), QStringLiteral("http://m.test/2")}));
    EXPECT_EQ(s.engine.seencount(), 4) << "the seen set is left as it is";
    EXPECT_EQ(s.window->statuspanel(0), QStringLiteral(" ссылок в очереди: 2"));

    QTest::mouseClick(s.button("Button4"), Qt::LeftButton);
    EXPECT_EQ(main->count(), 5);
    EXPECT_EQ(s.host.panels[0], QStringLiteral(" элементов к обработке: 5"));
    QTest::mouseClick(s.button("Button15"), Qt::LeftButton);
    EXPECT_EQ(main->count(), 0);
    EXPECT_EQ(s.host.panels[0], QStringLiteral(" элементов к обработке 0"));

    EXPECT_EQ(s.window->statuspanel(4), QStringLiteral(" не удалось загрузить: 1"));
    QTest::mouseClick(s.button("Button6"), Qt::LeftButton);
    EXPECT_EQ(s.engine.queuecount(), 0);
    EXPECT_EQ(s.engine.seencount(), 0);
    EXPECT_EQ(s.window->statuspanel(4), QString());
    EXPECT_EQ(s.window->statuspanel(1),
              QStringLiteral(" ссылок в очереди (вместе с обработанными): 0"));
    QTest::mouseClick(s.button("Button7"), Qt::LeftButton);
    EXPECT_EQ(s.window->foundmodel().rowCount(), 0);
    EXPECT_EQ(s.window->statuspanel(2), QStringLiteral(" найдено ссылок: 0"));

    QTest::mouseClick(s.button("Button3"), Qt::LeftButton);
    EXPECT_EQ(s.filtershows, 1);
    QTest::mouseClick(s.button("Button17"), Qt::LeftButton);
    auto* form88 = s.window->findChild<links::TForm88*>();
    ASSERT_TRUE(form88 && form88->isVisible());
    EXPECT_TRUE(form88->isModal());
    QTest::keyClick(form88, Qt::Key_Escape);
    EXPECT_FALSE(form88->isVisible());
    QTest::mouseClick(s.button("Label6"), Qt::LeftButton);
    auto* form90 = s.window->findChild<links::TForm90*>();
    ASSERT_TRUE(form90 && form90->isVisible());
    QTest::mouseClick(form90->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    EXPECT_FALSE(form90->isVisible());
}

// While a scan runs, panel 3 shows the speed; "приостановить" cuts the slow page short, and the
// end of the last worker gives the start button back at once instead of after the countdown.
TEST(ScannerWindow, SpeedPanelAndResumeAfterThePause)
{
    Scanner s;
    LoopbackServer server;
    server.route("/a.html", Route::text("<a href=\"/slow.html\">s</a>"));
    Route slow = Route::text("<p>slow</p>");
    slow.delayms = 60000;
    server.route("/slow.html", slow);
    s.store.settext(u"TForm48.Edit1", server.url(QStringLiteral("/a.html")));
    s.window->show();
    s.window->Button1Click();
    const QRegularExpression speed(QStringLiteral("^ \\d+,\\d\\d документов в секунду$"));
    ASSERT_TRUE(waituntil([&] { return !s.window->statuspanel(3).isEmpty(); }));
    EXPECT_TRUE(speed.match(s.window->statuspanel(3)).hasMatch())
        << s.window->statuspanel(3).toStdString();

    ASSERT_TRUE(waituntil([&] { return server.requests().size() == 2; }));
    QTest::mouseClick(s.window->pausebutton(), Qt::LeftButton);
    EXPECT_FALSE(s.window->pausebutton()->isEnabled());
    EXPECT_FALSE(s.window->startbutton()->isEnabled());
    ASSERT_TRUE(s.waitidle(hv::test::kExpectMs));
    EXPECT_EQ(s.window->startbutton()->text(), QStringLiteral("начать/продолжить сканирование"));
    EXPECT_EQ(s.window->statuspanel(3), QString());
    EXPECT_EQ(s.window->threadlabel(), QStringLiteral("потоки "));
    EXPECT_EQ(s.queueview(), QStringList{server.url(QStringLiteral("/slow.html"))});
}

namespace {

// The branching site of the stop and kill tests: every page's links are found only when that
// page is processed, and every other page answers late, so the three workers hold pages in
// flight whenever a backup is written.
constexpr int branchpages = 24;
constexpr int branchdelayms = 10;

// Until the scan has loaded `pages` pages and a backup stands whole in the program folder (the
// seen set is its last file).
bool waitloadedandbackedup(Scanner& s, int pages)
{
    return waituntil([&] {
        return s.engine.loadedcount() >= pages &&
               s.home.exists(QStringLiteral("backup_all_full.txt"));
    });
}

// The site's requests answered again; "восстановить", then "начать/продолжить сканирование" with
// the start address emptied, so that the scan goes on from the restored queue alone, until it
// ends. Every link of the site must be
// found then, and every page asked for.
void restorecontinueandcheck(Scanner& s, const LoopbackServer& server, test::AnswerGate& gate,
                             const QSet<QString>& site)
{
    gate.open();
    s.messages.answeryes();
    QTest::mouseClick(s.button("Button14"), Qt::LeftButton);
    EXPECT_FALSE(s.messages.texts(QStringLiteral("message"))
                     .contains(QStringLiteral("файл бекапа не найден")));
    ASSERT_TRUE(s.window->startbutton()->isEnabled());
    s.store.settext(u"TForm48.Edit1", QString());
    QTest::mouseClick(s.window->startbutton(), Qt::LeftButton);
    ASSERT_TRUE(s.waitidle());
    const QStringList found = s.engine.found();
    const QSet<QString> foundset(found.begin(), found.end());
    EXPECT_EQ(site - foundset, QSet<QString>()) << "links of pages never fetched again";
    EXPECT_EQ(foundset - site, QSet<QString>());
    EXPECT_EQ(test::unrequestedbranchpages(server, branchpages), QStringList());
    EXPECT_EQ(s.engine.queuecount(), 0);
    EXPECT_TRUE(s.engine.failed().isEmpty());
}

} // namespace

// Three workers and a backup at every other pass. "приостановить" at many moments (the site
// answers that many pages and holds the next requests until the pause has cut them short), then
// "восстановить" and "начать/продолжить сканирование": every page of the site is fetched and
// every link found, whether the backup restored is the last automatic one (written while other
// workers had pages in flight) or the user's, made at once after the pause (while the workers
// still finish their pages) or once they have all ended.
TEST(ScannerWindow, StoppedAtAnyMomentARestoredScanFetchesEveryPage)
{
    enum class Backup { automatic, pressedatonce, pressedwhenidle };
    const struct {
        int after; // pages loaded before the pause
        Backup backup;
    } cases[] = {
        {2, Backup::automatic},     {6, Backup::automatic},     {12, Backup::automatic},
        {3, Backup::pressedatonce}, {9, Backup::pressedatonce}, {5, Backup::pressedwhenidle},
    };
    for (const auto& c : cases) {
        const char* const backups[] = {"the automatic one", "pressed at once", "pressed when idle"};
        SCOPED_TRACE(testing::Message()
                     << "paused after " << c.after << " pages, backup " << backups[int(c.backup)]);
        Scanner s;
        LoopbackServer server;
        test::AnswerGate gate(c.after);
        const QSet<QString> site =
            test::routebranchsite(server, branchpages, branchdelayms, gate.hook());
        s.store.settext(u"TForm48.Edit1", server.url(QStringLiteral("/t0.html")));
        s.store.settext(u"TForm48.Edit2", QStringLiteral("3"));
        s.window->backupinterval()->setValue(1);
        s.window->show();
        QTest::mouseClick(s.window->startbutton(), Qt::LeftButton);
        ASSERT_TRUE(waitloadedandbackedup(s, c.after));
        QTest::mouseClick(s.window->pausebutton(), Qt::LeftButton);
        if (c.backup == Backup::pressedatonce)
            QTest::mouseClick(s.button("Button12"), Qt::LeftButton);
        ASSERT_TRUE(s.waitidle());
        if (c.backup == Backup::pressedwhenidle)
            QTest::mouseClick(s.button("Button12"), Qt::LeftButton);
        EXPECT_EQ(s.engine.loadedcount(), c.after);
        restorecontinueandcheck(s, server, gate, site);
        EXPECT_TRUE(s.messages.texts(QStringLiteral("error")).isEmpty());
    }
}

// The scanner's crawl in a program of its own (the helper scanner_kill_child: three workers, a
// backup at every other pass), killed with SIGKILL once it tells it has loaded this many pages (the
// site answers no more until then) and a backup stands; then the backup restored in the window over
// the same folder and the scan continued: every page of the site is fetched and every link
// found, wherever the kill fell (pages in flight, a backup half written).
TEST(ScannerWindow, KilledAtAnyMomentARestoredScanFetchesEveryPage)
{
    for (const int after : {2, 4, 7, 10, 14}) {
        SCOPED_TRACE(testing::Message() << "killed after " << after << " pages");
        Scanner s;
        LoopbackServer server;
        test::AnswerGate gate(after);
        const QSet<QString> site =
            test::routebranchsite(server, branchpages, branchdelayms, gate.hook());
        QProcess child;
        child.start(QStringLiteral(HV_SCANNER_KILL_CHILD),
                    {s.home.path(), server.url(QStringLiteral("/t0.html"))});
        ASSERT_TRUE(child.waitForStarted(hv::test::kExpectMs));
        const QByteArray prefix = test::scannerkill::loadedline;
        qint64 loaded = 0;
        QByteArray out;
        QDeadlineTimer deadline(hv::test::kExpectMs);
        while ((loaded < after || !s.home.exists(QStringLiteral("backup_all_full.txt"))) &&
               child.state() == QProcess::Running && !deadline.hasExpired()) {
            child.waitForReadyRead(20);
            out += child.readAllStandardOutput();
            const qsizetype at = out.lastIndexOf(prefix);
            const qsizetype end = at < 0 ? -1 : out.indexOf('\n', at);
            if (end > at)
                loaded = out.mid(at + prefix.size(), end - at - prefix.size()).toLongLong();
        }
        ASSERT_EQ(loaded, after) << out.toStdString() << child.readAllStandardError().toStdString();
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(hv::test::kExpectMs));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

        s.store.settext(u"TForm48.Edit2", QString::number(test::scannerkill::threads));
        s.window->show();
        restorecontinueandcheck(s, server, gate, site);
    }
}
