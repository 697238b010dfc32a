#pragma once
// Waiting in a test for what another thread or a queued signal brings about, with the event
// loop running, bounded so that a fault fails the test instead of hanging it.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace hv::test {

// True as soon as `condition` holds; false when `ms` pass first.
inline bool waituntil(const std::function<bool()>& condition, int ms = 15000)
{
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return condition();
}

} // namespace hv::test
