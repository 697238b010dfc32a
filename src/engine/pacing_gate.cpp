#include "engine/pacing_gate.h"

#include <algorithm>

namespace hv::engine {

void PacingGate::wait(int pausems, const std::atomic<bool>& stop)
{
    // Short waits, so that a stop ends them at once.
    constexpr auto step = std::chrono::milliseconds(10);
    std::unique_lock lock(mutex_);
    if (pausems <= 0) {
        last_ = Clock::now();
        return;
    }
    const std::uint64_t ticket = nextticket_++;
    while (!stop.load()) {
        const auto now = Clock::now();
        if (ticket == serving_) {
            const auto due = last_ ? *last_ + std::chrono::milliseconds(pausems) : now;
            if (now >= due) {
                // The next one is spaced from when this one really goes, not from when it was
                // due, so that a late wake-up never brings two requests closer.
                last_ = now;
                ++serving_;
                turn_.notify_all();
                return;
            }
            turn_.wait_until(lock, std::min(due, now + step));
        } else {
            turn_.wait_for(lock, step);
        }
    }
}

} // namespace hv::engine
