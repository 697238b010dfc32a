#pragma once
// The scheduler's state without its window: the job list of project files with their states,
// the pass that loads them one after another, the wait for a set time and the countdown to the
// next pass. The window drives it (button, radios, timer ticks, the end of each run) and does
// what it asks through SchedulerHost; its timers run while timer2on()/timer3on() say so.
// Headless, main thread only; the clock is injectable so tests need not wait.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace hv::app {

// What the scheduler needs from the program around it.
class SchedulerHost {
public:
    virtual ~SchedulerHost() = default;

    struct Loaded {
        bool loaded = false;   // the project file was read
        bool haslinks = false; // its main link list is not empty
    };
    // Load a job's project file into the settings (and say so in the caption and status).
    virtual Loaded loadproject(const QString& path) = 0;
    // No run is going and no worker of the last one is alive.
    virtual bool runmaystart() = 0;
    // The main window's start command: the run of the tab the project chose.
    virtual void startrun() = 0;
    // The site scanner window shown and its scan started.
    virtual void startscanner() = 0;
    virtual void showmessage(const QString& text) = 0;
    // The phase, caption or countdown changed: caption, pickers, timers, busy indicator and
    // scheduler_active follow the getters.
    virtual void statechanged() = 0;
    // A job's state or the job list changed.
    virtual void jobschanged() = 0;
    // The pass has loaded its last job, before any countdown to the next begins.
    virtual void passended() {}
};

class SchedulerState {
public:
    enum class Phase { idle, waiting, running, countingdown };
    // 0 not yet run, 1 done, 2 skipped (as drawn by the job list).
    enum class JobState : int { pending = 0, done = 1, skipped = 2 };
    enum class StartMode { atonce, scheduled }; // RadioButton1, RadioButton2
    enum class JobKind { tabrun, scanner };     // RadioButton3, RadioButton4
    using Clock = std::function<QDateTime()>;

    static constexpr int maxfilesperadd = 150;

    explicit SchedulerState(SchedulerHost& host, Clock clock = {});

    Phase phase() const { return phase_; }
    // scheduler_active: a pass is loading its jobs.
    bool active() const { return phase_ == Phase::running; }
    QString caption() const; // Button2
    bool pickersenabled() const;
    bool timer2on() const { return phase_ == Phase::waiting; }      // the set time
    bool timer3on() const { return phase_ == Phase::countingdown; } // the next pass
    // The main window's Timer4 blink: on while the scheduler is not idle.
    bool busy() const { return phase_ != Phase::idle; }

    // Label1 on each Timer1 tick: the clock's date and time as the system writes them.
    QString clocktext() const;

    // The skip rule of a pass: a job is not run when its project could not be read, or when
    // it is a content job whose project has no links (a scanner job finds its own).
    static bool skipsjob(const SchedulerHost::Loaded& loaded, JobKind kind);

    const QStringList& jobs() const { return jobs_; }
    JobState jobstate(int index) const;
    int jobindex() const { return jobindex_; }

    // Button1: the chosen files, at most maxfilesperadd of them; every job back to not run.
    void addjobs(const QStringList& files);
    // Delete or Backspace on a job line; its state goes with it.
    void removejob(int index);
    void clearjobs(); // Button3

    void setstartmode(StartMode mode); // a click on either radio: back to idle
    StartMode startmode() const { return startmode_; }
    void setjobkind(JobKind kind) { jobkind_ = kind; }
    JobKind jobkind() const { return jobkind_; }
    void setinterval(int seconds) { interval_ = seconds; } // SpinEdit1
    int interval() const { return interval_; }
    void setscheduledtime(const QDateTime& at) { scheduledat_ = at; } // the two pickers
    QDateTime scheduledtime() const { return scheduledat_; }

    void pressbutton(); // Button2, by the phase its caption shows
    void performstart();
    // Loadnextproject: the job before marked done, the next loadable job loaded and started.
    // Does nothing outside a pass.
    void loadnextproject();
    // A command elsewhere stopped the pass (scheduler_active cleared); the running run goes on.
    void stoppass();
    // The program closes: a pass, a wait for the set time and a countdown all end.
    void stopall();
    void repeatparsing();

    void tickscheduled(); // Timer2
    void tickcountdown(); // Timer3

private:
    void setphase(Phase phase);
    void resetstates();
    void startorrefuse();
    void endpass();

    SchedulerHost& host_;
    Clock clock_;
    Phase phase_ = Phase::idle;
    QStringList jobs_;
    std::vector<JobState> states_;
    int jobindex_ = 0;
    StartMode startmode_ = StartMode::atonce;
    JobKind jobkind_ = JobKind::tabrun;
    int interval_ = 0;
    QDateTime scheduledat_;
    int countdown_ = 0; // seconds still to count
    int shown_ = 0;     // the number the caption shows
};

// The texts of the scheduler.
namespace schedulertext {
inline const QString startnow = QStringLiteral("запустить парсинг");
inline const QString schedule = QStringLiteral("запланировать парсинг");
inline const QString waiting = QStringLiteral("ожидание запуска парсинга, нажмите для отмены");
inline const QString stop = QStringLiteral("остановить работу планировщика");
QString countdown(int seconds);
inline const QString onlyfirstfiles = QStringLiteral("Добавилось только 150 файлов!");
inline const QString nojobs =
    QStringLiteral("Вы должны добавить хотя бы один файл проекта в список заданий!");
inline const QString pasttime = QStringLiteral(
    "Парсинг не может быть запланирован, так как указанное время является прошедшим!");
inline const QString runbusy = QStringLiteral("Парсинг не может быть запущен (так как процесс "
                                              "парсинга уже выполняется). Твой планировщик.");
} // namespace schedulertext

} // namespace hv::app
