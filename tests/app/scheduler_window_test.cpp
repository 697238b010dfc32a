// The scheduler window over a real Session: passes of saved projects whose runs fetch loopback
// pages and save into each project's own folder, the countdown and the scheduled start on a
// clock the test moves, the file dialog, the keys and the colours of the job list.

#include "app/main_window.h"
#include "app/proxy_window.h"
#include "app/scheduler_window.h"
#include "app/session.h"
#include "project/project_writer.h"
#include "project/settings_list.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTest>
#include <QThread>
#include <QTimeEdit>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

using hv::app::SchedulerJobModel;
using hv::app::SchedulerState;
using hv::app::Session;
using hv::app::TForm74;
using hv::test::child;
using hv::test::LoopbackServer;
using hv::test::Route;
using hv::test::TempDir;
namespace text = hv::app::schedulertext;
using Phase = SchedulerState::Phase;

namespace {

using hv::test::waituntil;

// The main window as the project commands and the scheduler reach it.
class CaptionsMainWindow : public hv::project::MainWindowServices {
public:
    // Each caption is appended rather than kept as the latest, so a test can ask whether a
    // project's title appeared at some point in a pass, even after later jobs replaced it.
    void setmaincaption(const QString& c) override { captions << c; }
    // Unlike the captions, only the last text survives here, so after a pass it speaks for the
    // last project that set it.
    void setstatuspanel0(const QString& t) override { panel0 = t; }
    void focuslinklist() override {}
    void setlinklistenabled(bool) override {}
    void processevents() override {}
    void resizetabs() override {}
    void clearsavedialogname() override {}
    QStringList captions;
    QString panel0;
};

// A file dialog that, as some desktops' do, leaves the program in another folder.
class WanderingDialogMessages : public hv::platform::FakeMessages {
public:
    QStringList getopenfilenames(const QString& caption, const QString& folder,
                                 const QString& filter) override
    {
        // The folder changes before the scripted answer is fetched, so it happens for a cancelled
        // dialog as well as for a successful one. The window has to put the folder back in both
        // cases.
        QDir::setCurrent(elsewhere.path());
        return FakeMessages::getopenfilenames(caption, folder, filter);
    }
    // Being a member, the folder exists as long as the message service does, so setCurrent has a
    // real directory to move to.
    TempDir elsewhere;
};

// A fixed noon keeps the schedule tests independent of the real clock: 60 seconds either side
// stays on the same date, so only the time field has to be changed.
const QDateTime windowt0 = QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0));

// Holds a real Session and scheduler window, with the message service, the main window and the
// clock replaced. Signals are recorded into plain lists, so that a test can compare the whole
// sequence of events and not just the final state.
class SchedulerWindow : public ::testing::Test {
protected:
    SchedulerWindow()
        : messages(std::make_shared<WanderingDialogMessages>()), session(home.path(), messages),
          window(session, nullptr, [this] { return now; })
    {
        // The services are set in the constructor body because mainwindow is declared after
        // session and does not exist yet while session is being built.
        session.setmainwindowservices(&mainwindow);
        QObject::connect(&window, &TForm74::busychanged, [this](bool b) { busy.push_back(b); });
        // The panel number is put in front of the text, so one string comparison checks both: text
        // "x" sent to panel 1 is recorded as "1x".
        QObject::connect(&session, &Session::statustext, [this](int panel, const QString& t) {
            status << QString::number(panel) + t;
        });
        // Records the path of each project the session reports as loaded, in order. This tells a
        // job that was loaded and then skipped from one that could not be loaded at all.
        QObject::connect(&session, &Session::projectloaded,
                         [this](const QString& p) { loaded << p; });
    }
    // Members are destroyed in reverse order, so mainwindow goes before session. Taking the
    // pointer out first keeps the session from calling a dead object while it shuts down.
    ~SchedulerWindow() override { session.setmainwindowservices(nullptr); }

    // A project whose run fetches `pages` from the loopback server and saves into its own
    // folder; returns its path.
    QString project(const QString& name, const QStringList& pages)
    {
        // The project is built in the session's own store and written out from there. The reset
        // before it drops settings left by an earlier call, so two projects made in a row do not
        // mix.
        hv::project::SettingsStore& store = session.store();
        session.resetproject();
        store.settext(u"TForm1.Edit7", home.path() + name + QStringLiteral("-out"));
        store.settext(u"TForm1.Edit35", QStringLiteral("2"));
        QStringList links;
        for (const QString& page : pages) links << server.url(page);
        store.list(u"TForm1.ListBox1")->setitems(links);
        // The project file and its output folder sit side by side in the temporary folder: "first"
        // gives first.hvp and first-out.
        const QString path = home.path() + name + QStringLiteral(".hvp");
        EXPECT_TRUE(hv::project::saveproj(store, path, *messages));
        // The second reset empties the store again, so the links a later pass fetches must come
        // from the file it loads and not from what was left here.
        session.resetproject();
        return path;
    }
    int saved(const QString& name) const
    {
        // Counts files directly in the folder. A folder that was never created lists as empty, so
        // a job that did not run gives 0 and not an error.
        return int(QDir(home.path() + name + QStringLiteral("-out"))
                       .entryList(QDir::Files | QDir::NoDotAndDotDot)
                       .size());
    }
    void addjobs(const QStringList& paths)
    {
        // The answer has to be queued before the click, because the click opens the dialog and the
        // fake replies from what it was given. An empty list stands for Cancel.
        messages->answerfiles(paths);
        QTest::mouseClick(child<QPushButton>(window, "Button1"), Qt::LeftButton);
    }
    std::vector<int> states()
    {
        // Reads the states through the model, as the list view does. In these tests 0 is a job
        // still pending, 1 a job done and 2 a job skipped.
        std::vector<int> out;
        for (int i = 0; i < window.jobs().rowCount(); ++i)
            out.push_back(window.jobs().index(i).data(SchedulerJobModel::JobStateRole).toInt());
        return out;
    }
    bool passdone()
    {
        // Both halves are needed. After a stop the phase is idle while the engine is still
        // finishing a run, and between two jobs the engine may be free while the phase is still
        // running. A countdown also counts as the end of a pass.
        return waituntil(
            [&] { return window.state().phase() != Phase::running && session.canstartrun(); });
    }
    // A page at the path; a held one answers only once the test lets `held` go, so that what
    // the test does meanwhile happens while the run waits for it.
    void serve(const QByteArray& path, bool holding = false)
    {
        Route r = Route::text("<html><body><p>page " + path + "</p></body></html>");
        // Without the hook the route answers at once. With it, a test that fails to release the
        // answers leaves its run waiting.
        if (holding) r.before = held.hook();
        server.route(path, r);
    }

    LoopbackServer server;
    hv::test::HeldAnswers held;
    // Declared before session and window, so the folder outlives both and is still there when they
    // are destroyed.
    TempDir home;
    std::shared_ptr<WanderingDialogMessages> messages;
    Session session;
    CaptionsMainWindow mainwindow;
    // The window's clock callback reads this member at each call, so assigning to it moves the
    // time the window sees. It is declared before window so that it is already set if the
    // constructor asks for the time.
    QDateTime now = windowt0;
    TForm74 window;
    // The full history of the busy signal: {true, false} means it was raised once and dropped
    // once, which a single flag could not show.
    std::vector<bool> busy;
    QStringList status;
    QStringList loaded;
};

} // namespace

// The middle job is either a project without links or a file that cannot be read: either way
// it is skipped, nothing asks the user anything, and the pass runs the third job.
TEST_F(SchedulerWindow, APassRunsEachProjectIntoItsOwnFolderAndSkipsTheOneItCannotRun)
{
    serve("/a1");
    serve("/a2");
    serve("/c1");
    const QString first = project(QStringLiteral("first"), {"/a1", "/a2"});
    const QString empty = project(QStringLiteral("empty"), {});
    const QString third = project(QStringLiteral("third"), {"/c1"});
    // No file is ever written at this path, so loading it fails.
    const QString unreadable = home.path() + QStringLiteral("missing.hvp");

    // Both rounds use the same window and session, so the second also shows that a skipped job
    // leaves nothing behind that spoils the next pass.
    for (const QString& middle : {empty, unreadable}) {
        SCOPED_TRACE(middle.toStdString());
        child<QPushButton>(window, "Button3")->click();
        addjobs({first, middle, third});
        // The recordings are emptied after the jobs are added and before the start, so that the
        // comparisons below cover this pass alone.
        busy.clear();
        status.clear();
        loaded.clear();
        mainwindow.captions.clear();
        // Without this, files from the first round would still be there in the second, and the
        // counts of 2 and 1 would hold even if nothing had been saved.
        QDir(home.path() + QStringLiteral("first-out")).removeRecursively();
        QDir(home.path() + QStringLiteral("third-out")).removeRecursively();

        QTest::mouseClick(child<QPushButton>(window, "Button2"), Qt::LeftButton);
        // Checked straight after the click, with no events processed in between: the button and
        // the session flag change within the start itself.
        EXPECT_EQ(child<QPushButton>(window, "Button2")->text(), text::stop);
        EXPECT_TRUE(session.scheduleractive());
        ASSERT_TRUE(passdone());

        EXPECT_EQ(saved(QStringLiteral("first")), 2);
        EXPECT_EQ(saved(QStringLiteral("empty")), 0);
        EXPECT_EQ(saved(QStringLiteral("third")), 1);
        // The skipped job keeps its own mark and does not stop the pass: the third is done
        // although the second was not.
        EXPECT_EQ(states(), (std::vector<int>{1, 2, 1}));
        EXPECT_EQ(window.state().phase(), Phase::idle);
        EXPECT_EQ(child<QPushButton>(window, "Button2")->text(), text::startnow);
        EXPECT_FALSE(session.scheduleractive());
        // The main window's blink went on for the pass and off at its end.
        EXPECT_EQ(busy, (std::vector<bool>{true, false}));
        EXPECT_TRUE(mainwindow.captions.contains(QStringLiteral("Harvella (") + first + u')'));
        EXPECT_TRUE(mainwindow.captions.contains(QStringLiteral("Harvella (") + third + u')'));
        // The count comes from the third project, the last to be loaded, which has one link. The
        // two links of the first have been overwritten by then.
        EXPECT_EQ(mainwindow.panel0, QStringLiteral(" элементов к обработке 1"));
        if (middle == unreadable) {
            // The unreadable file is not reported as loaded, while the empty project below is:
            // that one loads properly and is skipped afterwards for having no links.
            EXPECT_EQ(loaded, (QStringList{first, third}));
            EXPECT_EQ(status,
                      QStringList{QStringLiteral("1не удалось загрузить проект: ") + unreadable});
            EXPECT_FALSE(
                mainwindow.captions.contains(QStringLiteral("Harvella (") + unreadable + u')'));
        } else {
            EXPECT_EQ(loaded, (QStringList{first, empty, third}));
            // A project without links is skipped silently. Only a file that fails to load puts a
            // line in the status panel.
            EXPECT_TRUE(status.isEmpty());
        }
        // No box was shown, and the windows' message service is the one in use again.
        EXPECT_TRUE(messages->texts(QStringLiteral("message")).isEmpty());
        // The pointer is compared, not the content: a pass must leave the very same service in
        // place, or later commands would not show their messages to the user.
        EXPECT_EQ(session.projectservices().usermessages, messages.get());
    }
    // Two rounds of three pages each, /a1, /a2 and /c1, make 6. A further request would mean that
    // the middle job had fetched something.
    EXPECT_EQ(server.requests().size(), 6);
}

// Runs a real pass to get done and skipped jobs, grabs the list as an image and counts pixels of
// the expected colours in each row. The offsets are measured from the first inked column.
TEST_F(SchedulerWindow, DoneJobsAreDrawnMoneyGreenAndSkippedOnesMaroonAtTheirOffsets)
{
    serve("/a1");
    const QString first = project(QStringLiteral("first"), {"/a1"});
    const QString empty = project(QStringLiteral("empty"), {});
    addjobs({first, empty, first});
    window.resize(560, 560);
    window.show();
    // The window has to be laid out and shown before the grab, as the row rectangles and the image
    // depend on its real size.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(child<QPushButton>(window, "Button2"), Qt::LeftButton);
    ASSERT_TRUE(passdone());
    ASSERT_EQ(states(), (std::vector<int>{1, 2, 1}));
    // A selected or current row could be painted with a highlight, which would change both the
    // background and the text colour that the pixel count relies on.
    child<QListView>(window, "ListBox1")->clearSelection();
    child<QListView>(window, "ListBox1")->setCurrentIndex({});

    // The fixed format gives opaque pixels, so they can be compared directly with the palette
    // colour and with the QColor values.
    const QImage image = child<QListView>(window, "ListBox1")
                             ->viewport()
                             ->grab()
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QRgb background = child<QListView>(window, "ListBox1")->palette().base().color().rgb();
    struct Ink {
        // The value -1 means that no ink was found, so an empty row fails the lower bounds below
        // instead of passing as offset 0.
        int pixels = 0, green = 0, maroon = 0, left = -1, pathleft = -1;
    };
    const auto ink = [&](int row) {
        Ink found;
        const QRect rect =
            child<QListView>(window, "ListBox1")->visualRect(window.jobs().index(row));
        // The scan goes column by column from the left, so the first pixel that differs from the
        // background gives the leftmost ink, whatever its height in the row.
        for (int x = rect.left(); x <= rect.right() && x < image.width(); ++x)
            for (int y = rect.top(); y <= rect.bottom() && y < image.height(); ++y) {
                const QRgb p = image.pixel(x, y);
                if (p == background) continue;
                ++found.pixels;
                if (found.left < 0) found.left = x - rect.left();
                // Column 20 lies between the two things drawn in a row, the first starting at 2 to
                // 5 and the path at 33 to 37. Ink before it is left out when looking for the start
                // of the path.
                if (found.pathleft < 0 && x - rect.left() >= 20) found.pathleft = x - rect.left();
                // Only exact matches count. Smoothed edges of letters blend with the background
                // and match neither colour, which is why the tests ask for more than zero and not
                // for a set number.
                if (p == QColor(0xC0, 0xDC, 0xC0).rgb()) ++found.green;
                if (p == QColor(0x80, 0x00, 0x00).rgb()) ++found.maroon;
            }
        return found;
    };
    for (int row : {0, 2}) {
        const Ink i = ink(row);
        EXPECT_GT(i.green, 0) << row;
        EXPECT_EQ(i.maroon, 0) << row;
        // A range and not one value, since the first inked column of a letter varies a little with
        // the font.
        EXPECT_GE(i.left, 2);
        EXPECT_LE(i.left, 5);
        EXPECT_GE(i.pathleft, 33);
        EXPECT_LE(i.pathleft, 37);
    }
    const Ink skipped = ink(1);
    EXPECT_GT(skipped.maroon, 0);
    EXPECT_EQ(skipped.green, 0);

    // A new pass starts every job over: pending lines take the list's own colour.
    child<QPushButton>(window, "Button3")->click();
    addjobs({first});
    EXPECT_EQ(states(), std::vector<int>{0});
    const QImage fresh = child<QListView>(window, "ListBox1")->viewport()->grab().toImage();
    // The whole viewport is searched, not just the row, so colour left over from the three earlier
    // rows would be found too.
    int coloured = 0;
    for (int x = 0; x < fresh.width(); ++x)
        for (int y = 0; y < fresh.height(); ++y) {
            const QRgb p = fresh.pixel(x, y);
            if (p == QColor(0xC0, 0xDC, 0xC0).rgb() || p == QColor(0x80, 0, 0).rgb()) ++coloured;
        }
    EXPECT_EQ(coloured, 0);
}

// Calls the timer's handler by hand, so the count is checked tick by tick without waiting for real
// seconds.
TEST_F(SchedulerWindow, AnIntervalCountsDownOnTheButtonAndStartsTheNextPassOnTheTickAfterOne)
{
    serve("/a1");
    const QString first = project(QStringLiteral("first"), {"/a1"});
    addjobs({first});
    // A value above zero makes the end of a pass lead to a countdown. The tests that leave the box
    // alone end in the idle phase.
    child<QSpinBox>(window, "SpinEdit1")->setValue(5);
    QTest::mouseClick(child<QPushButton>(window, "Button2"), Qt::LeftButton);
    ASSERT_TRUE(passdone());
    EXPECT_EQ(window.state().phase(), Phase::countingdown);
    EXPECT_TRUE(window.Timer3.isActive());
    // The blink went off at the end of the pass and on again for the countdown.
    EXPECT_EQ(busy, (std::vector<bool>{true, false, true}));
    QStringList captions;
    // The tick shows the number and then counts it down: five ticks show 5, 4, 3, 2 and 1, and
    // zero is not shown. The sixth tick starts the pass.
    for (int tick = 0; tick < 5; ++tick) {
        window.Timer3Timer();
        captions << child<QPushButton>(window, "Button2")->text();
    }
    EXPECT_EQ(captions, (QStringList{text::countdown(5), text::countdown(4), text::countdown(3),
                                     text::countdown(2), text::countdown(1)}));
    EXPECT_EQ(captions.first(), QStringLiteral("повторный запуск будет произведен через 5 "
                                               "секунд, нажмите для отмены"));
    // Still one file after the tick that showed 1: the next pass has not begun yet.
    EXPECT_EQ(saved(QStringLiteral("first")), 1);
    window.Timer3Timer();
    EXPECT_EQ(child<QPushButton>(window, "Button2")->text(), text::stop);
    // The second pass ends in a new countdown, so that phase is awaited here. The button has
    // already shown that the pass was running.
    ASSERT_TRUE(waituntil([&] { return window.state().phase() == Phase::countingdown; }));
    EXPECT_EQ(server.requests().size(), 2);

    // A press during the count cancels it.
    window.Timer3Timer();
    QTest::mouseClick(child<QPushButton>(window, "Button2"), Qt::LeftButton);
    EXPECT_EQ(window.state().phase(), Phase::idle);
    EXPECT_EQ(child<QPushButton>(window, "Button2")->text(), text::startnow);
    EXPECT_FALSE(window.Timer3.isActive());
    EXPECT_FALSE(busy.back());
    // A fresh count of 5 would need six ticks to start a pass. Seven go past that, so a count that
    // had survived the cancel would show itself.
    for (int tick = 0; tick < 7; ++tick) window.Timer3Timer();
    // A pass started by a tick would hold the engine from that moment, before any request.
    EXPECT_TRUE(session.canstartrun());
    // Lets queued events run, so that a start merely put off to the event loop would also be
    // caught by the request count.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.settledrequests().size(), 2);
}

// The same button starts and stops. A stop ends the pass at once but not the run in progress,
// which goes on to save its page.
TEST_F(SchedulerWindow, StoppingDuringARunLetsItFinishAndLoadsNoFurtherProject)
{
    // Holding the page guarantees that the run is still going at the second press. A quick answer
    // could otherwise end the run, and the pass might already be on the second project.
    serve("/slow", true);
    serve("/b1");
    const QString first = project(QStringLiteral("first"), {"/slow"});
    const QString second = project(QStringLiteral("second"), {"/b1"});
    addjobs({first, second});
    QTest::mouseClick(child<QPushButton>(window, "Button2"), Qt::LeftButton);
    ASSERT_FALSE(session.canstartrun());
    QTest::mouseClick(child<QPushButton>(window, "Button2"), Qt::LeftButton);
    EXPECT_EQ(child<QPushButton>(window, "Button2")->text(), text::startnow);
    EXPECT_FALSE(session.scheduleractive());
    held.release();
    ASSERT_TRUE(waituntil([&] { return session.canstartrun(); }));
    // The end of a run may be handled through queued events. Processing them gives a wrongly
    // continued pass its chance to load the second project before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(saved(QStringLiteral("first")), 1);
    EXPECT_EQ(saved(QStringLiteral("second")), 0);
    EXPECT_EQ(loaded, QStringList{first});
    // The first job stays pending although its page was saved: the pass had already ended when its
    // run finished, so nothing marked it as done.
    EXPECT_EQ(states(), (std::vector<int>{0, 0}));
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
}

// The stop comes from the session's flag and not from the window's button. The window has to
// follow it, or it would go on to the next job after another command took over.
TEST_F(SchedulerWindow, AnotherCommandClearingSchedulerActiveStopsThePass)
{
    serve("/slow", true);
    serve("/b1");
    addjobs(
        {project(QStringLiteral("first"), {"/slow"}), project(QStringLiteral("second"), {"/b1"})});
    QTest::mouseClick(child<QPushButton>(window, "Button2"), Qt::LeftButton);
    ASSERT_FALSE(session.canstartrun());
    // As the main window's pause or project dialogs do.
    session.setscheduleractive(false);
    // Checked with no events in between: the window reacts while the flag is being cleared.
    EXPECT_EQ(window.state().phase(), Phase::idle);
    EXPECT_EQ(child<QPushButton>(window, "Button2")->text(), text::startnow);
    held.release();
    ASSERT_TRUE(waituntil([&] { return session.canstartrun(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(saved(QStringLiteral("second")), 0);
}

// Goes through the refusals and the good start in one window, checking after each refusal that the
// phase is still idle and that the button offers a start again.
TEST_F(SchedulerWindow, AScheduledStartWaitsForTheClockAndRefusalsLeaveTheSchedulerWhereItWas)
{
    serve("/a1");
    serve("/slow", true);
    const QString first = project(QStringLiteral("first"), {"/a1"});

    // An empty job list.
    QTest::mouseClick(child<QPushButton>(window, "Button2"), Qt::LeftButton);
    // With no jobs the press ends in a message, so the same button can be used again as soon as a
    // job is added.
    EXPECT_EQ(messages->texts(QStringLiteral("message")), QStringList{text::nojobs});
    addjobs({first});

    QTest::mouseClick(child<QRadioButton>(window, "RadioButton2"), Qt::LeftButton);
    EXPECT_EQ(child<QPushButton>(window, "Button2")->text(), text::schedule);
    EXPECT_TRUE(child<QDateEdit>(window, "DateTimePicker1")->isEnabled());
    EXPECT_TRUE(child<QTimeEdit>(window, "DateTimePicker2")->isEnabled());
    // The date comes from the test's clock. A window that read the system clock would show another
    // day.
    EXPECT_EQ(child<QDateEdit>(window, "DateTimePicker1")->date(), windowt0.date());

    // A minute in the past.
    child<QTimeEdit>(window, "DateTimePicker2")->setTime(windowt0.time().addSecs(-60));
    QTest::mouseClick(child<QPushButton>(window, "Button2"), Qt::LeftButton);
    EXPECT_EQ(messages->texts(QStringLiteral("message")).last(), text::pasttime);
    EXPECT_EQ(window.state().phase(), Phase::idle);

    // A minute ahead.
    child<QTimeEdit>(window, "DateTimePicker2")->setTime(windowt0.time().addSecs(60));
    QTest::mouseClick(child<QPushButton>(window, "Button2"), Qt::LeftButton);
    EXPECT_EQ(child<QPushButton>(window, "Button2")->text(), text::waiting);
    EXPECT_TRUE(window.Timer2.isActive());
    EXPECT_FALSE(child<QDateEdit>(window, "DateTimePicker1")->isEnabled());
    EXPECT_EQ(busy, std::vector<bool>{true});
    // The start is set for 12:01:00. At 12:00:59 the tick leaves the window waiting, and at
    // 12:01:00 exactly it starts, so the set moment itself counts as reached.
    now = windowt0.addSecs(59);
    window.Timer2Timer();
    EXPECT_EQ(window.state().phase(), Phase::waiting);
    now = windowt0.addSecs(60);
    window.Timer2Timer();
    EXPECT_FALSE(window.Timer2.isActive());
    EXPECT_EQ(window.state().phase(), Phase::running);
    ASSERT_TRUE(passdone());
    EXPECT_EQ(saved(QStringLiteral("first")), 1);
    // The idle caption depends on the chosen radio button: with the scheduled start still
    // selected, it goes back to scheduling and not to an immediate start.
    EXPECT_EQ(child<QPushButton>(window, "Button2")->text(), text::schedule);
    EXPECT_TRUE(child<QRadioButton>(window, "RadioButton2")->isChecked());

    // A run already going: the start is refused and the scheduler stays idle.
    QTest::mouseClick(child<QRadioButton>(window, "RadioButton1"), Qt::LeftButton);
    // Starts a run on the engine directly, past the scheduler, with a held page, so the engine is
    // surely busy when the button is pressed.
    session.store().list(u"TForm1.ListBox1")->setitems({server.url(QStringLiteral("/slow"))});
    ASSERT_TRUE(session.engine().websnew());
    // Drops the two earlier messages, so that the list below can be compared whole with the one
    // refusal.
    messages->clear();
    QTest::mouseClick(child<QPushButton>(window, "Button2"), Qt::LeftButton);
    EXPECT_EQ(messages->texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Парсинг не может быть запущен (так как процесс парсинга "
                                         "уже выполняется). Твой планировщик.")});
    EXPECT_EQ(window.state().phase(), Phase::idle);
    EXPECT_EQ(child<QPushButton>(window, "Button2")->text(), text::startnow);
    EXPECT_FALSE(session.scheduleractive());
    // The run must be allowed to end before the fixture is taken down, so the page is released and
    // the engine awaited.
    held.release();
    ASSERT_TRUE(waituntil([&] { return session.canstartrun(); }));
}

// Choosing the other radio during a wait cancels it: the timer stops, the date field is disabled
// and the busy signal drops, with no press of the button.
TEST_F(SchedulerWindow, TheRadiosPutTheIdleCaptionBackWhateverTheState)
{
    serve("/a1");
    addjobs({project(QStringLiteral("first"), {"/a1"})});
    QTest::mouseClick(child<QRadioButton>(window, "RadioButton2"), Qt::LeftButton);
    child<QTimeEdit>(window, "DateTimePicker2")->setTime(windowt0.time().addSecs(60));
    QTest::mouseClick(child<QPushButton>(window, "Button2"), Qt::LeftButton);
    ASSERT_EQ(window.state().phase(), Phase::waiting);
    QTest::mouseClick(child<QRadioButton>(window, "RadioButton1"), Qt::LeftButton);
    EXPECT_EQ(window.state().phase(), Phase::idle);
    EXPECT_EQ(child<QPushButton>(window, "Button2")->text(), text::startnow);
    EXPECT_FALSE(window.Timer2.isActive());
    EXPECT_FALSE(child<QDateEdit>(window, "DateTimePicker1")->isEnabled());
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
}

TEST_F(SchedulerWindow, AddingFilesTakesTheFirst150AndKeepsTheCurrentFolder)
{
    const QString folder = QDir::currentPath();
    QStringList files;
    // The files do not exist. Adding a job takes only its path, and reading is left to the pass.
    for (int i = 1; i <= 151; ++i) files << home.path() + QStringLiteral("p%1.hvp").arg(i);
    addjobs(files);
    EXPECT_EQ(QDir::currentPath(), folder);
    ASSERT_EQ(window.jobs().rowCount(), 150);
    // Row 149 is the 150th file, p150.hvp: the first ones are kept in the dialog's order and
    // p151.hvp is the one left out.
    EXPECT_EQ(window.jobs().index(149).data().toString(), files.at(149));
    EXPECT_EQ(messages->texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Добавилось только 150 файлов!")});
    EXPECT_EQ(messages->calls().front().kind, QStringLiteral("open"));

    // Cancel: nothing added, the folder kept all the same.
    addjobs({});
    EXPECT_EQ(QDir::currentPath(), folder);
    EXPECT_EQ(window.jobs().rowCount(), 150);

    // The list grows past what one dialog adds.
    addjobs(files.mid(0, 100));
    EXPECT_EQ(window.jobs().rowCount(), 250);
    // The model and the state behind it are counted separately, as the view reads one and the pass
    // works from the other.
    EXPECT_EQ(window.state().jobs().size(), 250);
}

TEST_F(SchedulerWindow, DeleteAndBackspaceRemoveTheSelectedJob)
{
    addjobs({"/p/a.hvp", "/p/b.hvp", "/p/c.hvp", "/p/d.hvp"});
    QListView* list = child<QListView>(window, "ListBox1");
    // Nothing selected: nothing goes.
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(window.state().jobs().size(), 4);
    for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        // Row 1 is chosen anew for each key: Delete takes b, c moves up into its place, and
        // Backspace takes c. That leaves a and d.
        list->setCurrentIndex(window.jobs().index(1));
        QTest::keyClick(list, key);
    }
    EXPECT_EQ(window.state().jobs(), (QStringList{"/p/a.hvp", "/p/d.hvp"}));
    EXPECT_EQ(window.jobs().rowCount(), 2);
    EXPECT_EQ(window.jobs().index(1).data().toString(), QStringLiteral("/p/d.hvp"));
    child<QPushButton>(window, "Button3")->click();
    EXPECT_EQ(window.jobs().rowCount(), 0);
}

namespace {
// Writes down the calls in order, so a test can check both that the scanner was shown and that its
// start came afterwards.
class FakeScanner : public hv::app::SiteScannerControl {
public:
    void showscanner() override { log << QStringLiteral("show"); }
    void pressscanstart() override { log << QStringLiteral("start"); }
    QStringList log;
};
} // namespace

TEST_F(SchedulerWindow, AScannerJobShowsTheScannerAndPressesItsStartAMomentLater)
{
    // Without a scanner, scanner jobs cannot be chosen.
    EXPECT_FALSE(child<QRadioButton>(window, "RadioButton4")->isEnabled());
    FakeScanner scanner;
    window.setscanner(&scanner);
    // A scanner job runs even with no links in its project.
    addjobs({project(QStringLiteral("empty"), {})});
    QTest::mouseClick(child<QRadioButton>(window, "RadioButton4"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(window, "Button2"), Qt::LeftButton);
    // Only the showing happens within the click. The start follows from the event loop, so it has
    // to be awaited.
    EXPECT_EQ(scanner.log, QStringList{QStringLiteral("show")});
    ASSERT_TRUE(waituntil([&] { return scanner.log.size() == 2; }));
    EXPECT_EQ(scanner.log.last(), QStringLiteral("start"));
    // The pass moves on only when a run the scanner starts ends.
    EXPECT_EQ(window.state().phase(), Phase::running);
    // The fake presses start but no run follows, so the job stays pending and the pass stays where
    // it is.
    EXPECT_EQ(states(), std::vector<int>{0});
}

// The label follows the injected clock, and its timer runs only between the showing and the
// closing of the window.
TEST_F(SchedulerWindow, TheClockLabelShowsTheClockWhileTheWindowIsShown)
{
    window.show();
    EXPECT_TRUE(window.Timer1.isActive());
    EXPECT_TRUE(
        child<QLabel>(window, "Label1")->text().startsWith(QStringLiteral("текущее время: ")));
    EXPECT_EQ(child<QLabel>(window, "Label1")->text(), window.state().clocktext());
    now = windowt0.addSecs(3600);
    window.Timer1Timer();
    EXPECT_EQ(child<QLabel>(window, "Label1")->text(), window.state().clocktext());
    // Noon plus 3600 seconds is 13:00, so the hour must appear in the text. This does not depend
    // on the exact format.
    EXPECT_TRUE(child<QLabel>(window, "Label1")->text().contains(QStringLiteral("13")));
    window.close();
    EXPECT_FALSE(window.Timer1.isActive());
    EXPECT_TRUE(window.testAttribute(Qt::WA_WState_Hidden));
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window.isModal());
}

// ---- through the main window ----

namespace {

// The same kind of passes, but with the real main window providing its services and owning the
// scheduler. No clock is injected here, so a scheduled time must be set from the system clock.
class SchedulerThroughMainWindow : public ::testing::Test {
protected:
    SchedulerThroughMainWindow()
        : messages(std::make_shared<hv::platform::FakeMessages>()),
          session(std::make_unique<Session>(home.path(), messages))
    {
        form = std::make_unique<hv::app::TForm1>(*session);
        form->resize(1200, 900);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QObject::connect(form.get(), &QWidget::windowTitleChanged,
                         [this](const QString& t) { titles << t; });
    }
    ~SchedulerThroughMainWindow() override
    {
        // The order matters: the form was built on a reference to the session, so it is closed and
        // destroyed first, and the session only after it.
        form->close();
        form.reset();
        session.reset();
    }
    QAction* action(const char* name)
    {
        QAction* a = form->findChild<QAction*>(QString::fromLatin1(name));
        // A missing action is reported by name, but the null pointer is still returned, so the
        // test that uses it goes no further than its first access.
        EXPECT_TRUE(a) << name;
        return a;
    }
    TForm74& scheduler() { return form->scheduler(); }
    QString project(const QString& name, const QStringList& pages)
    {
        hv::project::SettingsStore& store = session->store();
        session->resetproject();
        store.settext(u"TForm1.Edit7", home.path() + name + QStringLiteral("-out"));
        QStringList links;
        for (const QString& page : pages) links << server.url(page);
        store.list(u"TForm1.ListBox1")->setitems(links);
        const QString path = home.path() + name + QStringLiteral(".hvp");
        EXPECT_TRUE(hv::project::saveproj(store, path, *messages));
        session->resetproject();
        return path;
    }
    int saved(const QString& name) const
    {
        return int(QDir(home.path() + name + QStringLiteral("-out")).entryList(QDir::Files).size());
    }
    bool idleicon()
    {
        // Icons have no comparison of their own, so both are drawn at 16 pixels and the images
        // compared.
        const QIcon idle = form->style()->standardIcon(QStyle::SP_BrowserReload);
        return action("ToolButton27")->icon().pixmap(16).toImage() == idle.pixmap(16).toImage();
    }

    LoopbackServer server;
    // The answers of the routes given its hook wait until the test lets them go.
    hv::test::HeldAnswers held;
    TempDir home;
    std::shared_ptr<hv::platform::FakeMessages> messages;
    // Held by pointers, so that the destructor can choose the order of destruction and a test can
    // replace the form while keeping the session.
    std::unique_ptr<Session> session;
    std::unique_ptr<hv::app::TForm1> form;
    QStringList titles;
};

} // namespace

TEST_F(SchedulerThroughMainWindow,
       ThePlannerButtonOpensTheSchedulerWhosePassRunsThroughTheStartCommand)
{
    server.route("/a1", Route::text("<html><body><p>a1</p></body></html>"));
    server.route("/c1", Route::text("<html><body><p>c1</p></body></html>"));
    const QString first = project(QStringLiteral("first"), {"/a1"});
    const QString unreadable = home.path() + QStringLiteral("missing.hvp");
    const QString third = project(QStringLiteral("third"), {"/c1"});

    QAction* planner = action("ToolButton27");
    EXPECT_EQ(planner->text(), QStringLiteral("планировщик"));
    ASSERT_TRUE(planner->isEnabled());
    planner->trigger();
    EXPECT_TRUE(scheduler().isVisible());
    EXPECT_FALSE(scheduler().isModal());

    messages->answerfiles({first, unreadable, third});
    QTest::mouseClick(child<QPushButton>(scheduler(), "Button1"), Qt::LeftButton);
    // The window may be closed: the pass goes on without it.
    scheduler().close();
    // What panel 1 of the main window showed when the scheduler told it something.
    QStringList panel1;
    // The slot takes only the panel number and reads the text from the main window, so it records
    // what the user would see and not what the signal carried.
    QObject::connect(session.get(), &Session::statustext,
                     [&](int panel) { panel1 << form->statuspanel(panel); });
    // The window is closed by now, so the start is called directly instead of clicking its button.
    scheduler().performstart();
    EXPECT_TRUE(form->Timer4.isActive());
    ASSERT_TRUE(waituntil(
        [&] { return scheduler().state().phase() == Phase::idle && session->canstartrun(); }));
    QCoreApplication::processEvents();

    EXPECT_EQ(saved(QStringLiteral("first")), 1);
    EXPECT_EQ(saved(QStringLiteral("third")), 1);
    std::vector<int> states;
    for (int i = 0; i < 3; ++i)
        states.push_back(scheduler().jobs().index(i).data(SchedulerJobModel::JobStateRole).toInt());
    EXPECT_EQ(states, (std::vector<int>{1, 2, 1}));
    EXPECT_FALSE(form->Timer4.isActive());
    EXPECT_TRUE(idleicon());
    EXPECT_TRUE(titles.contains(QStringLiteral("Harvella (") + first + u')'));
    EXPECT_TRUE(titles.contains(QStringLiteral("Harvella (") + third + u')'));
    // The whole list is compared: one failed job gives exactly one status line during the pass,
    // and the jobs that ran add none.
    EXPECT_EQ(panel1, QStringList{QStringLiteral("не удалось загрузить проект: ") + unreadable});
    EXPECT_TRUE(messages->texts(QStringLiteral("message")).isEmpty());
}

TEST_F(SchedulerThroughMainWindow, AnUnreadableJobIsNamedInStatusPanelOne)
{
    const QString unreadable = home.path() + QStringLiteral("missing.hvp");
    // Put straight into the state, past the dialog, as only the pass matters here.
    scheduler().state().addjobs({unreadable});
    scheduler().performstart();
    // There is no waiting: with no job left to run, the pass starts and ends within the call
    // above.
    EXPECT_EQ(scheduler().state().phase(), Phase::idle);
    EXPECT_EQ(form->statuspanel(1), QStringLiteral("не удалось загрузить проект: ") + unreadable);
    EXPECT_TRUE(messages->texts(QStringLiteral("message")).isEmpty());
    EXPECT_EQ(scheduler().jobs().index(0).data(SchedulerJobModel::JobStateRole).toInt(), 2);
}

// The pause goes through the main window's own action, so this covers the whole path from that
// command through the session's flag to the scheduler.
TEST_F(SchedulerThroughMainWindow, ThePauseStopsThePassAndARunningStartIsRefused)
{
    // The first job's page is held: the pause comes while its run waits for it.
    Route slow = Route::text("<html><body><p>slow</p></body></html>");
    slow.before = held.hook();
    server.route("/slow", slow);
    server.route("/b1", Route::text("<html><body><p>b1</p></body></html>"));
    scheduler().state().addjobs(
        {project(QStringLiteral("first"), {"/slow"}), project(QStringLiteral("second"), {"/b1"})});
    QTest::mouseClick(child<QPushButton>(scheduler(), "Button2"), Qt::LeftButton);
    ASSERT_EQ(scheduler().state().phase(), Phase::running);
    ASSERT_FALSE(session->canstartrun());
    // The pause of the main window clears scheduler_active: the scheduler goes idle with it.
    action("ToolButton5")->trigger();
    EXPECT_EQ(scheduler().state().phase(), Phase::idle);
    EXPECT_EQ(child<QPushButton>(scheduler(), "Button2")->text(), text::startnow);
    EXPECT_FALSE(form->Timer4.isActive());

    // While the stopped run's workers finish, a start is refused where the scheduler stands.
    if (!session->canstartrun()) {
        QTest::mouseClick(child<QPushButton>(scheduler(), "Button2"), Qt::LeftButton);
        EXPECT_EQ(messages->texts(QStringLiteral("message")), QStringList{text::runbusy});
        EXPECT_EQ(scheduler().state().phase(), Phase::idle);
    }
    ASSERT_TRUE(waituntil([&] { return session->canstartrun(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(saved(QStringLiteral("second")), 0);
}

TEST_F(SchedulerThroughMainWindow, TheMenuItemOpensTheProxyListAndClosingWaitsForTheCheck)
{
    QAction* item = action("N62");
    EXPECT_EQ(item->text(), QStringLiteral("список proxy"));
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    hv::app::TForm54& proxy = form->proxywindow();
    EXPECT_TRUE(proxy.isVisible());
    EXPECT_FALSE(proxy.isModal());
    EXPECT_TRUE(proxy.windowTitle().startsWith(QStringLiteral("Список прокси-серверов (")));

    // A server that takes the connection and never answers holds the check, longer than the
    // close would ever wait for it: a check that is over when the close returns was cut short.
    proxy.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("600000"));
    ASSERT_EQ(session->requestsettings().proxy_timeout_ms(), 600000);
    // A bare socket that listens but does not accept: the system completes the connection from the
    // backlog, so the check connects and then waits for an answer that does not come.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so bind picks a free one and getsockname reads it back. It is in
    // network order, hence the ntohs when the address is written out.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    proxy.findChild<QPlainTextEdit*>(QStringLiteral("RichEdit2"))
        ->setPlainText(QStringLiteral("127.0.0.1:") + QString::number(ntohs(addr.sin_port)));
    proxy.Button1Click();
    ASSERT_TRUE(session->proxychecker().busy());
    form->close();
    // The test processes no events after the close, so the check must already be over when close
    // returns.
    EXPECT_FALSE(session->proxychecker().busy());
    EXPECT_FALSE(proxy.isVisible());
    ::close(fd);
}

// Closing has to end both the pass and the run it started. If the pass went on, it would load the
// second job into a program that is shutting down.
TEST_F(SchedulerThroughMainWindow, ClosingTheProgramDuringAPassLoadsNoFurtherJob)
{
    // The first job's page is held: the close comes while its run waits for it.
    Route slow = Route::text("<html><body><p>slow</p></body></html>");
    slow.before = held.hook();
    server.route("/slow", slow);
    server.route("/b1", Route::text("<html><body><p>b1</p></body></html>"));
    // Built separately to keep its path, which the check on loaded projects needs.
    const QString second = project(QStringLiteral("second"), {"/b1"});
    scheduler().state().addjobs({project(QStringLiteral("first"), {"/slow"}), second});
    // Connected after both projects are made, so it records only what the pass loads.
    QStringList loaded;
    QObject::connect(session.get(), &Session::projectloaded,
                     [&](const QString& p) { loaded << p; });
    scheduler().performstart();
    ASSERT_FALSE(session->canstartrun());
    form->close();
    QCoreApplication::processEvents();
    // No wait here, and the page has not been released: the close itself must have ended the run
    // by the time it returns.
    EXPECT_TRUE(session->canstartrun());
    EXPECT_FALSE(session->scheduleractive());
    EXPECT_EQ(scheduler().state().phase(), Phase::idle);
    EXPECT_FALSE(loaded.contains(second));
    EXPECT_EQ(saved(QStringLiteral("second")), 0);
}

// A wait for the set time or a countdown to the next pass goes no further than the program:
// its close puts the scheduler back to idle, with no timer left to start a pass.
TEST_F(SchedulerThroughMainWindow, ClosingTheProgramEndsAWaitForTheSetTimeAndACountdown)
{
    // No route is set up for this page, because neither round is meant to reach a run.
    const QString job = project(QStringLiteral("first"), {"/a1"});
    // An hour ahead of the system clock. The date is set along with the time below, so the wait
    // also holds when that hour crosses midnight.
    const QDateTime later = QDateTime::currentDateTime().addSecs(3600);
    for (const Phase phase : {Phase::waiting, Phase::countingdown}) {
        SCOPED_TRACE(int(phase));
        // The program as it starts again.
        form.reset();
        // The old form is reset first because make_unique would otherwise build the new one before
        // the old was destroyed, leaving two main windows on one session for a moment.
        form = std::make_unique<hv::app::TForm1>(*session);
        form->show();
        scheduler().state().addjobs({job});
        if (phase == Phase::waiting) {
            QTest::mouseClick(child<QRadioButton>(scheduler(), "RadioButton2"), Qt::LeftButton);
            // Looked up by the common base class of QDateEdit and QTimeEdit, which serves for both
            // fields.
            child<QDateTimeEdit>(scheduler(), "DateTimePicker1")->setDate(later.date());
            child<QDateTimeEdit>(scheduler(), "DateTimePicker2")->setTime(later.time());
            QTest::mouseClick(child<QPushButton>(scheduler(), "Button2"), Qt::LeftButton);
        } else {
            child<QSpinBox>(scheduler(), "SpinEdit1")->setValue(60);
            // Goes straight to the countdown without running a pass first. With 60 set, it cannot
            // run out before the close.
            scheduler().repeatparsing();
        }
        ASSERT_EQ(scheduler().state().phase(), phase);
        form->close();
        // The scheduler still belongs to the closed form, which is not destroyed until the next
        // round, so its phase and timers can be read here.
        EXPECT_EQ(scheduler().state().phase(), Phase::idle);
        EXPECT_FALSE(scheduler().Timer2.isActive());
        EXPECT_FALSE(scheduler().Timer3.isActive());
        EXPECT_FALSE(form->Timer4.isActive());
    }
}
