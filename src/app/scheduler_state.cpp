/*
 * Takes a list of project files through one pass after another as a machine of four phases: idle,
 * waiting for a set time, running and counting down. A button press or a timer tick begins a pass
 * if the host allows a run; each later call of loadnextproject closes the previous job and starts
 * the next, until endpass returns to idle and, with an interval set, goes on to a countdown.
 * states_ runs parallel to jobs_, and jobindex_ is the job to load next, so the running job sits
 * at jobindex_ - 1.
 */
#include "app/scheduler_state.h"

#include "widgets/standard_texts.h"

#include <QLocale>

namespace hv::app {

QString schedulertext::countdown(int seconds)
{
    return QStringLiteral("повторный запуск будет произведен через ") + QString::number(seconds) +
           QStringLiteral(" секунд, нажмите для отмены");
}

SchedulerState::SchedulerState(SchedulerHost& host, Clock clock)
    : host_(host),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

QString SchedulerState::caption() const
{
    switch (phase_) {
    case Phase::idle:
        return startmode_ == StartMode::atonce ? schedulertext::startnow : schedulertext::schedule;
    case Phase::waiting:
        return schedulertext::waiting;
    case Phase::running:
        return schedulertext::stop;
    case Phase::countingdown:
        return schedulertext::countdown(shown_);
    }
    return {};
}

QString SchedulerState::clocktext() const
{
    const QDateTime now = clock_();
    return QStringLiteral("текущее время: ") +
           QLocale().toString(now.date(), QLocale::ShortFormat) + u' ' +
           widgets::longtime(now.time());
}

bool SchedulerState::skipsjob(const SchedulerHost::Loaded& loaded, JobKind kind)
{
    return !loaded.loaded || (!loaded.haslinks && kind == JobKind::tabrun);
}

// Locked during the wait, because the time was taken over at the button press and a later change
// would not move the start.
bool SchedulerState::pickersenabled() const
{
    return startmode_ == StartMode::scheduled && phase_ != Phase::waiting;
}

SchedulerState::JobState SchedulerState::jobstate(int index) const
{
    return index >= 0 && size_t(index) < states_.size() ? states_[size_t(index)]
                                                        : JobState::pending;
}

void SchedulerState::addjobs(const QStringList& files)
{
    jobs_.append(files.mid(0, maxfilesperadd));
    if (files.size() >= maxfilesperadd) host_.showmessage(schedulertext::onlyfirstfiles);
    resetstates();
}

// Keeps jobindex_ on the same job: with job 2 running jobindex_ is 3, and removing row 1 makes it
// 2, so the running job, now row 1, is still jobindex_ - 1.
void SchedulerState::removejob(int index)
{
    if (index < 0 || index >= jobs_.size()) return;
    jobs_.removeAt(index);
    if (size_t(index) < states_.size()) states_.erase(states_.begin() + index);
    // The pass goes on with the job it would have loaded next.
    if (index < jobindex_) --jobindex_;
    host_.jobschanged();
}

void SchedulerState::clearjobs()
{
    jobs_.clear();
    resetstates();
}

void SchedulerState::setstartmode(StartMode mode)
{
    startmode_ = mode;
    // The radios put the idle caption back whatever the state, and the scheduler with it: a
    // wait or a countdown is cancelled, a pass stops loading jobs.
    phase_ = Phase::idle;
    // Needed even if the phase was idle already, since the idle caption and the pickers depend on
    // the mode.
    host_.statechanged();
}

void SchedulerState::pressbutton()
{
    switch (phase_) {
    case Phase::countingdown:
    case Phase::running:
    case Phase::waiting:
        setphase(Phase::idle);
        return;
    case Phase::idle:
        break;
    }
    if (jobs_.isEmpty()) {
        host_.showmessage(schedulertext::nojobs);
        return;
    }
    if (startmode_ == StartMode::scheduled) {
        // A time equal to the clock's is accepted and starts on the next tick.
        if (!scheduledat_.isValid() || scheduledat_ < clock_()) {
            host_.showmessage(schedulertext::pasttime);
            return;
        }
        setphase(Phase::waiting);
        return;
    }
    startorrefuse();
}

void SchedulerState::performstart()
{
    // The phase comes first: loadnextproject returns at once outside a running pass.
    setphase(Phase::running);
    resetstates();
    jobindex_ = 0;
    loadnextproject();
}

void SchedulerState::loadnextproject()
{
    if (phase_ != Phase::running) return;
    if (jobindex_ > 0 && size_t(jobindex_ - 1) < states_.size()) {
        states_[size_t(jobindex_ - 1)] = JobState::done;
        host_.jobschanged();
    }
    for (;;) {
        if (jobindex_ >= jobs_.size()) {
            endpass();
            return;
        }
        const SchedulerHost::Loaded loaded = host_.loadproject(jobs_.at(jobindex_));
        // The pass may have been stopped while the host was loading.
        if (phase_ != Phase::running) return;
        // A project that cannot be read is not run with whatever settings are left over.
        if (!skipsjob(loaded, jobkind_)) break;
        states_[size_t(jobindex_)] = JobState::skipped;
        host_.jobschanged();
        ++jobindex_;
    }
    // Moved on before the start, so that a nested call finds the job just started at jobindex_ - 1
    // and marks it done.
    ++jobindex_;
    // Last: a start refused at once comes back here for the next job.
    if (jobkind_ == JobKind::tabrun)
        host_.startrun();
    else
        host_.startscanner();
}

// Leaves a wait or a countdown alone, so an inactive report arriving as the countdown begins does
// not cancel it.
void SchedulerState::stoppass()
{
    if (phase_ == Phase::running) setphase(Phase::idle);
}

void SchedulerState::stopall()
{
    if (phase_ != Phase::idle) setphase(Phase::idle);
}

void SchedulerState::repeatparsing()
{
    countdown_ = interval_;
    shown_ = interval_;
    setphase(Phase::countingdown);
}

void SchedulerState::tickscheduled()
{
    if (phase_ != Phase::waiting || clock_() < scheduledat_) return;
    // Idle before the start is tried, so a further tick while a refusal is being shown does
    // nothing. The host hears of the phase from performstart or, after a refusal, from the last
    // line.
    phase_ = Phase::idle;
    startorrefuse();
    if (phase_ == Phase::idle) host_.statechanged();
}

// With an interval of 3 the ticks show 3, 2 and 1, and the fourth starts the pass. A refused start
// ends the repetition.
void SchedulerState::tickcountdown()
{
    if (phase_ != Phase::countingdown) return;
    if (countdown_ > 0) {
        shown_ = countdown_--;
        host_.statechanged();
        return;
    }
    phase_ = Phase::idle;
    startorrefuse();
    if (phase_ == Phase::idle) host_.statechanged();
}

void SchedulerState::setphase(Phase phase)
{
    phase_ = phase;
    host_.statechanged();
}

void SchedulerState::resetstates()
{
    states_.assign(size_t(jobs_.size()), JobState::pending);
    host_.jobschanged();
}

void SchedulerState::startorrefuse()
{
    if (host_.runmaystart())
        performstart();
    else
        host_.showmessage(schedulertext::runbusy);
}

void SchedulerState::endpass()
{
    setphase(Phase::idle);
    host_.passended();
    if (interval_ > 0) repeatparsing();
}

} // namespace hv::app
