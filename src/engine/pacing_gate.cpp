#include "engine/pacing_gate.h"

#include <algorithm>
#include <thread>

namespace hv::engine {

void PacingGate::wait(int pausems, const std::atomic<bool>& stop)
{
    Clock::time_point turn;
    {
        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        turn = last_ && pausems > 0 ? std::max(now, *last_ + std::chrono::milliseconds(pausems))
                                    : now;
        last_ = turn;
    }
    // Short steps, so that a stop ends the wait at once.
    while (!stop.load()) {
        const auto now = Clock::now();
        if (now >= turn) return;
        std::this_thread::sleep_for(std::min<Clock::duration>(turn - now, std::chrono::milliseconds(10)));
    }
}

} // namespace hv::engine
