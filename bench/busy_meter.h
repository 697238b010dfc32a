#pragma once
// The longest time the GUI thread was away from its event loop: a precise 1 ms timer ticks
// in the GUI thread, and the widest gap between two ticks (less the millisecond) is the longest
// stretch in which nothing else could run there, which is what a user sees as the window
// freezing.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace hv::bench {

class BusyMeter {
public:
    BusyMeter()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        clock_.start();
        timer_.start();
    }
    double longestms() const { return std::max(0.0, double(longest_) / 1e6 - 1.0); }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

} // namespace hv::bench
