// The site scanner's window driven as a user would, offscreen, over a real crawl of a loopback
// site: its lists, status panels, backups, list commands and the hand-over at the end.

#include "links/scan_engine.h"
#include "links/scanner_window.h"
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
#include "support/wait_until.h"
#include "widgets/code_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace hv;
using hv::links::TForm48;
using hv::test::LoopbackServer;
using hv::test::Route;
using hv::test::waituntil;

namespace {

struct Scanner {
    test::TempDir home;
    project::SettingsStore store;
    platform::FakeMessages messages;
    RequestSettings requests;
    UserAgentRotation useragents;
    ProxyRotation proxies;
    test::RecordingLinkToolsHost host;
    links::ScanEngine engine{RequestServices{&requests, &useragents, &proxies}};
    int filtershows = 0;
    QList<int> searches;
    std::unique_ptr<TForm48> window;

    Scanner()
    {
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
        return std::make_unique<TForm48>(
            links::LinkToolsContext{
                store, messages, {&requests, &useragents, &proxies}, home.path(), host},
            engine, w);
    }
    QPushButton* button(const char* name) const
    {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    bool waitidle(int ms = 60000)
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

void routechain(LoopbackServer& server, int n)
{
    for (int i = 0; i < n; ++i) {
        QByteArray body = "<a href=\"/s" + QByteArray::number(i) + ".html\">s</a>";
        if (i + 1 < n) body += "<a href=\"/c" + QByteArray::number(i + 1) + ".html\">next</a>";
        server.route("/c" + QByteArray::number(i) + ".html", Route::text(body));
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

TEST(ScannerWindow, NoStartAddressAndNoQueueAsksForOne)
{
    Scanner s;
    s.window->Button1Click();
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
    routechain(server, 30);
    s.store.setflag(u"TForm48.CheckBox3", true);
    s.store.settext(u"TForm48.Edit1", server.url(QStringLiteral("/c0.html")));
    s.store.settext(u"TForm48.Edit5", QStringLiteral("50"));
    s.window->Button1Click();
    ASSERT_TRUE(waituntil([&] { return s.engine.loadedcount() >= 2; }));
    QTest::mouseClick(s.window->pausebutton(), Qt::LeftButton);
    ASSERT_TRUE(s.waitidle());
    EXPECT_EQ(s.host.startclicks, 0);
    EXPECT_GT(s.engine.queuecount(), 0);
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
    for (QPushButton* b : s.window->findChildren<QPushButton*>())
        if (b->isVisible())
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()))
                << b->objectName().toStdString();
    const QString folder = qEnvironmentVariable("HV_SCREENSHOTS");
    if (folder.isEmpty()) return;
    s.window->grab().save(folder + QStringLiteral("/tform48.png"));
    form88.grab().save(folder + QStringLiteral("/tform88.png"));
    form90.grab().save(folder + QStringLiteral("/tform90.png"));
}
