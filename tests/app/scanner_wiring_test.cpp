// The site scanner in the program: the project file's queue through the registered scanner
// services, the inline scanner panel, the toolbar opener and the close of the program mid-scan.

#include "app/main_window.h"
#include "app/main_window_linklist.h"
#include "app/scheduler_window.h"
#include "app/session.h"
#include "links/link_list_search_window.h"
#include "links/scan_engine.h"
#include "links/scanner_window.h"
#include "project/project_writer.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using hv::app::TForm1;
using hv::test::LoopbackServer;
using hv::test::Route;
using hv::test::waituntil;

namespace {

// These tests drive the session and its main window over temporary folders, with message boxes and
// file choices replaced by a fake, and scan pages of a loopback server. A test puts values into
// the settings store, a widget or the scanner, then goes through the same calls and clicks a
// user's action would make. Project files are saved from the store and loaded back through the
// session, which must bring widgets and scanner along. The members are built from top to bottom,
// because the session takes the home folder and the fake, and the form takes the session. They go
// in the opposite order, so the form is gone before the session under it.
struct Program {
    hv::test::TempDir home;
    hv::test::TempDir dir;
    std::shared_ptr<hv::platform::FakeMessages> fake =
        std::make_shared<hv::platform::FakeMessages>();
    std::unique_ptr<hv::app::Session> session =
        std::make_unique<hv::app::Session>(home.path(), fake);
    std::unique_ptr<TForm1> form = std::make_unique<TForm1>(*session);
    hv::project::SettingsStore& store() { return session->store(); }
};

} // namespace

TEST(ScannerWiring, StoredQueueComesBackIntoQueueAndSeenSet)
{
    Program p;
    p.store().setflag(u"TForm48.CheckBox3", true);
    p.session->scanner().setqueueandseen(
        {QStringLiteral("http://s.test/b"), QStringLiteral("http://s.test/a")});
    p.form->scannerwindow().syncviews();
    const QString path = p.dir.file(QStringLiteral("p.hvp"));
    ASSERT_TRUE(hv::project::saveproj(p.store(), path, *p.fake));

    // Another address takes the queue's place before the load, so the two addresses expected below
    // can come from the project file alone. A load that appended to the queue would leave three.
    p.session->scanner().clearqueue();
    p.session->scanner().appendnewqueue({QStringLiteral("http://s.test/other")});
    ASSERT_TRUE(p.session->loadproject(path));
    EXPECT_EQ(p.session->scanner().queue(),
              (QStringList{QStringLiteral("http://s.test/b"), QStringLiteral("http://s.test/a")}));
    // The queue keeps the order it was given, b before a, while the seen set comes back sorted, a
    // before b.
    EXPECT_EQ(p.session->scanner().seen(),
              (QStringList{QStringLiteral("http://s.test/a"), QStringLiteral("http://s.test/b")}));
    // Both panels show 2, because the loaded queue and the seen set hold the same two addresses
    // and nothing has been processed yet.
    EXPECT_EQ(p.form->scannerwindow().statuspanel(0), QStringLiteral(" ссылок в очереди: 2"));
    EXPECT_EQ(p.form->scannerwindow().statuspanel(1),
              QStringLiteral(" ссылок в очереди (вместе с обработанными): 2"));
}

TEST(ScannerWiring, InlinePanelControlsSurviveSaveResetAndLoad)
{
    Program p;
    auto* edit25 = p.form->findChild<QLineEdit*>(QStringLiteral("Edit25"));
    auto* cb6 = p.form->findChild<QCheckBox*>(QStringLiteral("CheckBox6"));
    auto* cb19 = p.form->findChild<QCheckBox*>(QStringLiteral("CheckBox19"));
    // findChild gives null when no child has that name and type, so the test stops here instead of
    // dereferencing it below.
    ASSERT_TRUE(edit25 && cb6 && cb19);
    EXPECT_EQ(edit25->toolTip(), QStringLiteral("вводить с http:// и без www"));
    edit25->setText(QStringLiteral("site.test"));
    cb6->setChecked(true);
    cb19->setChecked(true);
    // The typed text is in the store as soon as the widget has it. The save below is handed the
    // store, not the form.
    EXPECT_EQ(p.store().text(u"TForm1.Edit25"), QStringLiteral("site.test"));
    const QString path = p.dir.file(QStringLiteral("p.hvp"));
    ASSERT_TRUE(hv::project::saveproj(p.store(), path, *p.fake));
    // The reset empties Edit25 and unchecks CheckBox19, so their values after the load must come
    // from the file. CheckBox6 stays checked through the reset, so its state after the load would
    // prove nothing and is not looked at again.
    p.session->resetproject();
    EXPECT_EQ(edit25->text(), QString());
    EXPECT_FALSE(cb19->isChecked());
    EXPECT_TRUE(cb6->isChecked()) << "left alone by the reset";
    ASSERT_TRUE(p.session->loadproject(path));
    EXPECT_EQ(edit25->text(), QStringLiteral("site.test"));
    EXPECT_TRUE(cb19->isChecked());
}

TEST(ScannerWiring, ToolbarOpensTheScannerAndClosingTheProgramJoinsItsWorkers)
{
    Program p;
    LoopbackServer server;
    // The pages the fan page links to are held for as long as the test lasts: the close comes
    // while the workers wait for them, and only cutting their transfers short ends the wait.
    hv::test::HeldAnswers held;
    QByteArray fan;
    // Forty held pages are twice the 20 threads set below, so the workers don't run out of
    // addresses before the close.
    for (int i = 0; i < 40; ++i) {
        fan += "<a href=\"/f" + QByteArray::number(i) + ".html\">x</a>";
        Route slow = Route::text("<p>slow</p>");
        slow.before = held.hook();
        server.route("/f" + QByteArray::number(i) + ".html", slow);
    }
    // The fan page has no hook and is answered at once. It has to come in before the scan knows
    // any of the held addresses.
    server.route("/fan.html", Route::text(fan));
    QAction* opener = p.form->findChild<QAction*>(QStringLiteral("ToolButton16"));
    ASSERT_TRUE(opener);
    EXPECT_TRUE(opener->isEnabled());
    // The link search window goes first; then it closes with the scanner window.
    hv::links::TForm86& search = p.form->linklistcommands().tform86();
    search.show();
    opener->trigger();
    EXPECT_FALSE(search.isVisible());
    EXPECT_TRUE(p.form->scannerwindow().isVisible());
    search.show();
    p.form->scannerwindow().close();
    EXPECT_FALSE(search.isVisible());
    p.form->scannerwindow().show();
    p.store().settext(u"TForm48.Edit1", server.url(QStringLiteral("/fan.html")));
    p.store().settext(u"TForm48.Edit2", QStringLiteral("20"));
    p.form->scannerwindow().Button1Click();
    ASSERT_TRUE(waituntil([&] { return p.session->scanner().threadcount() >= 20; }));
    // Closing the scanner window leaves the scan running.
    p.form->scannerwindow().close();
    EXPECT_TRUE(p.session->scanner().running());

    // Nothing waits between the close and the check after it, so close() itself must have ended
    // the scan by the time it returns.
    p.form->close();
    EXPECT_FALSE(p.session->scanner().running());
    // The fan page alone came in: no held page was waited for.
    EXPECT_EQ(p.session->scanner().loadedcount(), 1);
    // The form and the session are taken down here, while the server and the held answers still
    // exist. Left to the end of the scope, they would outlive both, as they were declared first.
    p.form.reset();
    p.session.reset();
}

TEST(ScannerWiring, InlinePanelShows)
{
    Program p;
    p.form->show();
    p.form->Button25Click();
    QApplication::processEvents();
    auto* edit25 = p.form->findChild<QLineEdit*>(QStringLiteral("Edit25"));
    // A widget counts as visible when its parents are visible too, so this covers the panel around
    // the field as well as the field.
    EXPECT_TRUE(edit25->isVisible());
    // The picture is written when HV_SCREENSHOTS names a folder; without it the test just checks
    // visibility.
    const QString folder = qEnvironmentVariable("HV_SCREENSHOTS");
    if (!folder.isEmpty()) p.form->grab().save(folder + QStringLiteral("/tform1_panel4.png"));
}

// A scheduler job in scanner mode loads its project, shows the scanner window and presses its
// start: the scan runs on the project's start address.
TEST(ScannerWiring, ASchedulerScannerJobStartsAScanInTheWindow)
{
    Program p;
    LoopbackServer server;
    // The two pages link to each other, so the scan ends only if an address already seen is not
    // queued again.
    server.route("/start.html", Route::text("<a href=\"/next.html\">n</a>"));
    server.route("/next.html", Route::text("<a href=\"/start.html\">s</a>"));
    p.store().settext(u"TForm48.Edit1", server.url(QStringLiteral("/start.html")));
    const QString path = p.dir.file(QStringLiteral("scan.hvp"));
    ASSERT_TRUE(hv::project::saveproj(p.store(), path, *p.fake));
    // The reset takes the start address out of the store after the save, so the scan can get it
    // only from the project the job loads.
    p.session->resetproject();

    hv::app::TForm74& scheduler = p.form->scheduler();
    // The fake needs its answer before the click, as Button1 asks for the files while the click is
    // being handled.
    p.fake->answerfiles({path});
    QTest::mouseClick(scheduler.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    auto* scannerjob = scheduler.findChild<QRadioButton*>(QStringLiteral("RadioButton4"));
    ASSERT_TRUE(scannerjob->isEnabled());
    QTest::mouseClick(scannerjob, Qt::LeftButton);
    QTest::mouseClick(scheduler.findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
    EXPECT_TRUE(p.form->scannerwindow().isVisible());
    ASSERT_TRUE(waituntil([&] { return p.session->scanner().loadedcount() == 2; }));
    // The second page may be counted before the scan has wound up. The checks below read final
    // numbers, so they wait for the end of the run and for the start button to come back.
    ASSERT_TRUE(waituntil([&] {
        return !p.session->scanner().running() &&
               p.form->scannerwindow().startbutton()->isEnabled();
    }));
    // Two requests for two pages: the link from next.html back to start.html caused no second
    // fetch.
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(p.session->scanner().foundsorted(),
              (QStringList{server.url(QStringLiteral("/next.html")),
                           server.url(QStringLiteral("/start.html"))}));
    EXPECT_EQ(p.form->scannerwindow().statuspanel(2), QStringLiteral(" найдено ссылок: 2"));
}
