// The scheduler without its window: the state table, the passes over the job list, the wait
// for a set time and the countdown, on a clock the test moves.

#include "app/scheduler_state.h"
#include "support/test_support.h"

#include <QHash>

#include <functional>

using hv::app::SchedulerHost;
using hv::app::SchedulerState;
namespace text = hv::app::schedulertext;
using Phase = SchedulerState::Phase;
using JobState = SchedulerState::JobState;
using StartMode = SchedulerState::StartMode;
using JobKind = SchedulerState::JobKind;

namespace {

// The tests run the scheduler's state machine against a fake host that logs what it is asked to
// do, with no window and no timers. A press of the button or a due tick starts a pass, which asks
// the host to load a project and start its run, then stands still until loadnextproject() reports
// that run's end. The tests play the main window by making that call, and play the timers by
// calling the tick methods themselves. Jobs without a usable project are passed over within the
// same call. Time starts at this fixed noon and moves when a test changes the clock variable.
const QDateTime t0 = QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0));

// Records what the scheduler asks for; projects are "loaded" from a table.
class FakeHost : public SchedulerHost {
public:
    // A path missing from the table gives a default result, which stands for an unreadable
    // project. With {"empty.hvp", false} in the table, empty.hvp counts as loaded but without
    // links, while missing.hvp does not count as loaded.
    Loaded loadproject(const QString& path) override
    {
        log << QStringLiteral("load ") + path;
        if (!projects.contains(path)) return {};
        return {true, projects.value(path)};
    }
    bool runmaystart() override { return maystart; }
    // The entry is logged before the hook runs, because the hook may call back into the scheduler
    // and cause further loads. The other way round, the next job's load would stand before this
    // run in the log.
    void startrun() override
    {
        log << QStringLiteral("run");
        if (onstartrun) onstartrun();
    }
    void startscanner() override { log << QStringLiteral("scanner"); }
    void showmessage(const QString& t) override { messages << t; }
    void statechanged() override { ++statechanges; }
    void jobschanged() override { ++jobchanges; }
    void passended() override { log << QStringLiteral("pass ended"); }

    QHash<QString, bool> projects; // path -> has links
    bool maystart = true;
    std::function<void()> onstartrun;
    QStringList log;
    QStringList messages;
    int statechanges = 0;
    int jobchanges = 0;
};

class Scheduler : public ::testing::Test {
protected:
    // The scheduler keeps a clock function that reads `now` at each call, so assigning to `now` in
    // a test moves its time. The host is declared before the state and therefore exists when the
    // state is built on it.
    Scheduler() : state(host, [this] { return now; }) {}

    // The projects go into the host's table and are then added as one batch. A test that wants an
    // unreadable job adds its path to the state directly, without a table entry.
    void addprojects(std::initializer_list<std::pair<const char*, bool>> jobs)
    {
        QStringList paths;
        for (const auto& [path, haslinks] : jobs) {
            host.projects.insert(QString::fromUtf8(path), haslinks);
            paths << QString::fromUtf8(path);
        }
        state.addjobs(paths);
    }
    // The states as numbers, for comparing whole lists: 0 is a job not finished in this pass, the
    // running one included, 1 a finished one and 2 a skipped one.
    std::vector<int> states() const
    {
        std::vector<int> out;
        for (int i = 0; i < state.jobs().size(); ++i) out.push_back(int(state.jobstate(i)));
        return out;
    }
    // Ends the run that a job started, as the main window's end of run does.
    void runends() { state.loadnextproject(); }

    FakeHost host;
    QDateTime now = t0;
    SchedulerState state;
};

} // namespace

TEST_F(Scheduler, StateTableTransitions)
{
    enum class Event {
        press,
        tickscheduled,
        tickcountdown,
        radioatonce,
        radioscheduled,
        runends,
        stoppass
    };
    struct Row {
        Phase from;
        Event event;
        Phase to;
        QString caption;
        QStringList log; // what the host was asked for by the event
    };
    // The idle caption follows the start mode, not the way idle was reached. A press while waiting
    // leaves the mode scheduled and shows `schedule`; choosing the immediate start while waiting
    // also goes idle but shows `startnow`. The last three rows are late events, a tick or a run's
    // end reaching an idle scheduler, which must change nothing.
    const Row rows[] = {
        {Phase::idle, Event::press, Phase::running, text::stop, {"load a.hvp", "run"}},
        {Phase::waiting, Event::press, Phase::idle, text::schedule, {}},
        {Phase::waiting, Event::tickscheduled, Phase::running, text::stop, {"load a.hvp", "run"}},
        {Phase::waiting, Event::radioatonce, Phase::idle, text::startnow, {}},
        {Phase::running, Event::press, Phase::idle, text::startnow, {}},
        {Phase::running, Event::stoppass, Phase::idle, text::startnow, {}},
        {Phase::running, Event::runends, Phase::idle, text::startnow, {"pass ended"}},
        {Phase::running, Event::radioscheduled, Phase::idle, text::schedule, {}},
        {Phase::countingdown, Event::press, Phase::idle, text::startnow, {}},
        {Phase::countingdown, Event::tickcountdown, Phase::countingdown, text::countdown(1), {}},
        {Phase::countingdown, Event::radioatonce, Phase::idle, text::startnow, {}},
        {Phase::idle, Event::tickscheduled, Phase::idle, text::startnow, {}},
        {Phase::idle, Event::tickcountdown, Phase::idle, text::startnow, {}},
        {Phase::idle, Event::runends, Phase::idle, text::startnow, {}},
    };
    // Each row gets its own host, clock and scheduler, so an event in one row can't change where
    // the next begins.
    for (const Row& row : rows) {
        FakeHost h;
        h.projects.insert(QStringLiteral("a.hvp"), true);
        h.projects.insert(QStringLiteral("empty.hvp"), false);
        QDateTime clock = t0;
        SchedulerState s(h, [&clock] { return clock; });
        switch (row.from) {
        case Phase::idle:
            s.addjobs({QStringLiteral("a.hvp")});
            break;
        case Phase::waiting:
            s.addjobs({QStringLiteral("a.hvp")});
            s.setstartmode(StartMode::scheduled);
            s.setscheduledtime(t0.addSecs(60));
            s.pressbutton();
            // The clock moves to the set time after the press. Had it stood past that time before,
            // the start would have been refused and the scheduler would never have been waiting.
            clock = t0.addSecs(60);
            break;
        case Phase::running:
            s.addjobs({QStringLiteral("a.hvp")});
            s.pressbutton();
            break;
        case Phase::countingdown:
            s.addjobs({QStringLiteral("empty.hvp")});
            // A set interval is what turns the end of a pass into a countdown. The running case
            // sets none, and its pass ends in idle.
            s.setinterval(1);
            s.pressbutton(); // the only job has no links: the pass ends at once
            break;
        }
        ASSERT_EQ(s.phase(), row.from);
        // The loads and runs of the preparation are dropped, so the log holds the event's own
        // requests. The messages are kept, so the check below also covers the preparation.
        h.log.clear();
        switch (row.event) {
        case Event::press:
            s.pressbutton();
            break;
        case Event::tickscheduled:
            s.tickscheduled();
            break;
        case Event::tickcountdown:
            s.tickcountdown();
            break;
        case Event::radioatonce:
            s.setstartmode(StartMode::atonce);
            break;
        case Event::radioscheduled:
            s.setstartmode(StartMode::scheduled);
            break;
        case Event::runends:
            s.loadnextproject();
            break;
        case Event::stoppass:
            s.stoppass();
            break;
        }
        const std::string name =
            "from " + std::to_string(int(row.from)) + " event " + std::to_string(int(row.event));
        EXPECT_EQ(s.phase(), row.to) << name;
        EXPECT_EQ(s.caption(), row.caption) << name;
        EXPECT_EQ(h.log, row.log) << name;
        EXPECT_TRUE(h.messages.isEmpty()) << name;
        // The table's timers and scheduler_active follow the phase.
        EXPECT_EQ(s.active(), row.to == Phase::running) << name;
        // Busy is wider than active: waiting and counting down are busy although no pass is going.
        EXPECT_EQ(s.busy(), row.to != Phase::idle) << name;
        EXPECT_EQ(s.timer2on(), row.to == Phase::waiting) << name;
        EXPECT_EQ(s.timer3on(), row.to == Phase::countingdown) << name;
    }
}

TEST_F(Scheduler, RefusedStartsLeaveTheSchedulerWhereItWas)
{
    struct Row {
        const char* name;
        bool jobs;
        StartMode mode;
        int secondsahead;
        bool maystart;
        QString message;
    };
    // Each row has one reason for refusal. The scheduled row without jobs has a time 60 seconds
    // ahead, so its message can't come from the time, and the row with the past time has a job and
    // a free host.
    const Row rows[] = {
        {"no jobs", false, StartMode::atonce, 0, true, text::nojobs},
        {"no jobs, scheduled", false, StartMode::scheduled, 60, true, text::nojobs},
        {"time already past", true, StartMode::scheduled, -60, true, text::pasttime},
        {"a run is going", true, StartMode::atonce, 0, false, text::runbusy},
    };
    for (const Row& row : rows) {
        FakeHost h;
        h.maystart = row.maystart;
        h.projects.insert(QStringLiteral("a.hvp"), true);
        SchedulerState s(h, [] { return t0; });
        if (row.jobs) s.addjobs({QStringLiteral("a.hvp")});
        s.setstartmode(row.mode);
        // With -60 the set time is 11:59:00 against a clock fixed at 12:00:00. The rows that start
        // at once don't look at this time.
        s.setscheduledtime(t0.addSecs(row.secondsahead));
        s.pressbutton();
        EXPECT_EQ(s.phase(), Phase::idle) << row.name;
        EXPECT_EQ(h.messages, QStringList{row.message}) << row.name;
        EXPECT_TRUE(h.log.isEmpty()) << row.name;
        // A refused start leaves the date and time pickers usable in scheduled mode, so the user
        // can choose another time.
        EXPECT_EQ(s.pickersenabled(), row.mode == StartMode::scheduled) << row.name;
    }
}

TEST_F(Scheduler, APassLoadsEachJobMarksItAndSkipsProjectsWithoutLinksOrUnreadable)
{
    addprojects({{"one.hvp", true}, {"empty.hvp", false}, {"two.hvp", true}});
    // missing.hvp gets no table entry and fails to load. three.hvp gets its entry on the next
    // line, after it was added, which is enough because projects are looked up when their turn
    // comes.
    state.addjobs({QStringLiteral("missing.hvp"), QStringLiteral("three.hvp")});
    host.projects.insert(QStringLiteral("three.hvp"), true);

    state.pressbutton();
    EXPECT_EQ(host.log, (QStringList{"load one.hvp", "run"}));
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 0, 0, 0}));
    runends();
    // One call marks one.hvp finished, skips empty.hvp without a run and starts two.hvp, which
    // stays 0 while it runs.
    EXPECT_EQ(states(), (std::vector<int>{1, 2, 0, 0, 0}));
    // The index already points at the job after the running one: two.hvp is number 2, so the next
    // to load is 3.
    EXPECT_EQ(state.jobindex(), 3);
    runends();
    EXPECT_EQ(host.log, (QStringList{"load one.hvp", "run", "load empty.hvp", "load two.hvp", "run",
                                     "load missing.hvp", "load three.hvp", "run"}));
    EXPECT_EQ(states(), (std::vector<int>{1, 2, 1, 2, 0}));
    EXPECT_TRUE(state.active());
    runends();
    EXPECT_EQ(states(), (std::vector<int>{1, 2, 1, 2, 1}));
    EXPECT_EQ(state.phase(), Phase::idle);
    EXPECT_EQ(host.log.last(), QStringLiteral("pass ended"));
    EXPECT_TRUE(host.messages.isEmpty());

    // The next pass starts every job afresh.
    host.log.clear();
    state.pressbutton();
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(host.log, (QStringList{"load one.hvp", "run"}));
}

TEST(SchedulerSkipRule, SkipsUnreadableProjectsAndContentJobsWithoutLinks)
{
    // A project that did not load is skipped for either kind of job. An empty link list matters to
    // a tab run alone, as a scanner job doesn't depend on it.
    const struct {
        bool loaded, haslinks;
        JobKind kind;
        bool skipped;
    } rows[] = {
        {true, true, JobKind::tabrun, false},  {true, false, JobKind::tabrun, true},
        {false, true, JobKind::tabrun, true},  {false, false, JobKind::tabrun, true},
        {true, true, JobKind::scanner, false}, {true, false, JobKind::scanner, false},
        {false, true, JobKind::scanner, true}, {false, false, JobKind::scanner, true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(SchedulerState::skipsjob({r.loaded, r.haslinks}, r.kind), r.skipped)
            << r.loaded << r.haslinks << int(r.kind);
}

TEST_F(Scheduler, TheClockLabelReadsTheInjectedClock)
{
    const QString shown = state.clocktext();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("текущее время: "))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("12:00:00"))) << shown.toStdString();
    // The short date and the long time as on a Russian desktop: no time zone after it.
    EXPECT_EQ(shown, QStringLiteral("текущее время: 01.03.2026 12:00:00"));
    // 61 seconds carry into both the minutes and the seconds, 12:00:00 to 12:01:01, so a label
    // kept from the first call would show.
    now = t0.addSecs(61);
    EXPECT_TRUE(state.clocktext().contains(QStringLiteral("12:01:01")));
}

TEST_F(Scheduler, ARunRefusedAtItsStartMovesStraightToTheNextJob)
{
    addprojects({{"one.hvp", true}, {"two.hvp", true}});
    // The start command finds nothing to do and hands the turn back, as an empty list does.
    int refusals = 1;
    // The hook calls loadnextproject() while startrun() is still on the stack, so the scheduler
    // must be ready for the next job before it asks for a run. The counter refuses the first run
    // (1 > 0) and lets the second go on (0 > 0 fails); refusing both would end the pass.
    host.onstartrun = [&] {
        if (refusals-- > 0) state.loadnextproject();
    };
    state.pressbutton();
    EXPECT_EQ(host.log, (QStringList{"load one.hvp", "run", "load two.hvp", "run"}));
    // The refused job counts as finished, not as skipped, since its project did load and its run
    // was asked for.
    EXPECT_EQ(states(), (std::vector<int>{1, 0}));
    EXPECT_EQ(state.phase(), Phase::running);
}

TEST_F(Scheduler, ScannerJobsAreNeverSkippedForAnEmptyList)
{
    addprojects({{"empty.hvp", false}});
    state.setjobkind(JobKind::scanner);
    state.pressbutton();
    EXPECT_EQ(host.log, (QStringList{"load empty.hvp", "scanner"}));
    // The end of a scan is reported through the same call as the end of a tab run, and marks the
    // job the same way.
    runends();
    EXPECT_EQ(states(), std::vector<int>{1});
}

TEST_F(Scheduler, TheCountdownShowsEachSecondAndStartsTheNextPassOneTickAfterOne)
{
    addprojects({{"one.hvp", true}});
    state.setinterval(5);
    state.pressbutton();
    runends();
    EXPECT_EQ(state.phase(), Phase::countingdown);
    // Between two passes the scheduler is busy but not active.
    EXPECT_TRUE(state.busy());
    EXPECT_FALSE(state.active());

    QStringList captions;
    host.log.clear();
    // The first tick shows the full 5, not 4, so the five ticks show 5 down to 1 and the sixth
    // starts the pass.
    for (int tick = 0; tick < 5; ++tick) {
        state.tickcountdown();
        captions << state.caption();
    }
    EXPECT_EQ(captions, (QStringList{text::countdown(5), text::countdown(4), text::countdown(3),
                                     text::countdown(2), text::countdown(1)}));
    EXPECT_TRUE(host.log.isEmpty());
    state.tickcountdown();
    EXPECT_EQ(state.phase(), Phase::running);
    EXPECT_EQ(host.log, (QStringList{"load one.hvp", "run"}));
}

TEST_F(Scheduler, ACountdownThatEndsWhileARunGoesIsRefusedAndGoesIdle)
{
    addprojects({{"one.hvp", true}});
    state.setinterval(1);
    state.pressbutton();
    runends();
    // The host starts refusing after the countdown has begun, as when the user starts a run by
    // hand in the meantime.
    host.maystart = false;
    host.log.clear();
    state.tickcountdown();
    // With an interval of 1 the first tick shows 1 and this second one tries to start. The refusal
    // ends in idle rather than in another countdown, and no project is loaded.
    state.tickcountdown();
    EXPECT_EQ(state.phase(), Phase::idle);
    EXPECT_FALSE(state.busy());
    EXPECT_EQ(host.messages, QStringList{text::runbusy});
    EXPECT_TRUE(host.log.isEmpty());
}

TEST_F(Scheduler, AScheduledStartWaitsForTheClock)
{
    addprojects({{"one.hvp", true}});
    state.setstartmode(StartMode::scheduled);
    EXPECT_EQ(state.caption(), text::schedule);
    EXPECT_TRUE(state.pickersenabled());
    state.setscheduledtime(t0.addSecs(60));
    state.pressbutton();
    EXPECT_EQ(state.caption(), text::waiting);
    // The pickers are locked while the scheduler waits for the time they gave, and come back once
    // the pass has started.
    EXPECT_FALSE(state.pickersenabled());

    // One second early nothing may happen. The start comes at the set second itself, not after it.
    now = t0.addSecs(59);
    state.tickscheduled();
    EXPECT_EQ(state.phase(), Phase::waiting);
    EXPECT_TRUE(host.log.isEmpty());
    now = t0.addSecs(60);
    state.tickscheduled();
    EXPECT_EQ(state.phase(), Phase::running);
    EXPECT_TRUE(state.pickersenabled());
    EXPECT_EQ(host.log, (QStringList{"load one.hvp", "run"}));
}

TEST_F(Scheduler, AddingFilesTakesAtMost150AtATimeAndTheStatesGrowWithTheList)
{
    const auto files = [](int count) {
        QStringList out;
        for (int i = 0; i < count; ++i) out << QStringLiteral("p%1.hvp").arg(i);
        return out;
    };
    // The message comes at 150 chosen files, not just above it, although nothing is cut off there.
    // With 151 the first 150 are kept, so the last job is p149.hvp.
    const struct {
        int chosen;
        int added;
        bool message;
    } rows[] = {{149, 149, false}, {150, 150, true}, {151, 150, true}};
    for (const auto& row : rows) {
        FakeHost h;
        SchedulerState s(h);
        s.addjobs(files(row.chosen));
        EXPECT_EQ(s.jobs().size(), row.added) << row.chosen;
        EXPECT_EQ(s.jobs().last(), QStringLiteral("p%1.hvp").arg(row.added - 1));
        EXPECT_EQ(h.messages.size(), row.message ? 1 : 0) << row.chosen;
    }

    // Far beyond any fixed table: every job still gets its state. None of these projects
    // exists, so each is skipped.
    for (int i = 0; i < 100200 / 150 + 1; ++i) state.addjobs(files(150));
    ASSERT_GT(state.jobs().size(), 100001);
    // This one press goes through all the jobs, as no run starts that the pass would have to wait
    // for, and with no interval set it ends in idle.
    state.pressbutton();
    EXPECT_EQ(state.phase(), Phase::idle);
    EXPECT_EQ(state.jobstate(int(state.jobs().size()) - 1), JobState::skipped);
    EXPECT_EQ(state.jobstate(100001), JobState::skipped);
}

TEST_F(Scheduler, ARemovedJobTakesItsStateAlongAndThePassKeepsItsNextJob)
{
    addprojects({{"a.hvp", true}, {"empty.hvp", false}, {"b.hvp", true}, {"c.hvp", true}});
    state.pressbutton(); // a runs
    runends();           // empty skipped, b runs
    EXPECT_EQ(states(), (std::vector<int>{1, 2, 0, 0}));
    // The removed line lies before the running job, so everything behind it moves up: b.hvp goes
    // from 2 to 1 and the next job to load from 3 to 2. If the index stayed at 3, the end of the
    // run would not mark b.hvp and c.hvp would be passed over.
    state.removejob(0);
    EXPECT_EQ(state.jobs(), (QStringList{"empty.hvp", "b.hvp", "c.hvp"}));
    EXPECT_EQ(states(), (std::vector<int>{2, 0, 0}));
    host.log.clear();
    runends();
    EXPECT_EQ(states(), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(host.log, (QStringList{"load c.hvp", "run"}));

    state.removejob(7); // no such line: nothing happens
    EXPECT_EQ(state.jobs().size(), 3);
}

TEST_F(Scheduler, StoppingDuringARunLetsItFinishAndLoadsNothingMore)
{
    addprojects({{"a.hvp", true}, {"b.hvp", true}});
    state.pressbutton();
    EXPECT_EQ(state.caption(), text::stop);
    // The second press ends the pass, not the run, which the host was never asked to stop.
    state.pressbutton();
    EXPECT_FALSE(state.active());
    host.log.clear();
    // The run's end still arrives, now at an idle scheduler, and must neither load b.hvp nor log
    // the end of a pass.
    runends();
    EXPECT_TRUE(host.log.isEmpty());
    EXPECT_EQ(state.phase(), Phase::idle);
}
