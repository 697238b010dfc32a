#pragma once
// Waiting in a test for what another thread or a queued signal brings about, with the event
// loop running, bounded so that a fault fails the test instead of hanging it.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace hv::test {

// How long a test waits for what it expects before it calls it missing. It bounds a fault and
// does not measure speed: a wait ends as soon as its event comes, and a sanitizer build on a
// machine whose cores are all busy runs some steps twenty times slower than a debug build on an
// idle one (a 33,000-line list took over 30 s to show). Waits that expect nothing to happen keep
// their own short bounds.
inline constexpr int kExpectMs = 120000;

// True as soon as `condition` holds; false when `ms` pass first.
inline bool waituntil(const std::function<bool()>& condition, int ms = kExpectMs)
{
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return condition();
}

} // namespace hv::test
