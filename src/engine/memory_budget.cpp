#include "engine/memory_budget.h"

#include <algorithm>
#include <chrono>

namespace hv::engine {

MemoryBudget::MemoryBudget(qint64 limit) : limit_(std::max<qint64>(limit, 1)) {}

void MemoryBudget::setlimit(qint64 limit)
{
    std::lock_guard lock(mutex_);
    limit_ = std::max<qint64>(limit, 1);
}

bool MemoryBudget::acquire(qint64 bytes, const std::atomic<bool>& stop)
{
    std::unique_lock lock(mutex_);
    if (bytes > limit_) return false;
    const quint64 turn = nextturn_++;
    // Only a wait is timed; taking room at once costs no clock reading.
    std::chrono::steady_clock::time_point waitstart{};
    if (turn != turn_ || used_ + bytes > limit_) waitstart = std::chrono::steady_clock::now();
    const auto addwait = [&] {
        if (waitstart != std::chrono::steady_clock::time_point{})
            waitedns_ += std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now() - waitstart)
                             .count();
    };
    // The stop is looked at now and then: whoever sets it does not know about this wait.
    bool stopped = false;
    while (turn != turn_ || used_ + bytes > limit_) {
        if (stop.load()) {
            stopped = true;
            break;
        }
        room_.wait_for(lock, std::chrono::milliseconds(20));
    }
    if (stopped) {
        // A turn given up passes on once it comes: the later waiters must not wait for it.
        while (turn != turn_) room_.wait_for(lock, std::chrono::milliseconds(20));
        ++turn_;
        room_.notify_all();
        addwait();
        return false;
    }
    addwait();
    ++turn_;
    used_ += bytes;
    peak_ = std::max(peak_, used_);
    room_.notify_all();
    return true;
}

bool MemoryBudget::tryacquire(qint64 bytes)
{
    std::lock_guard lock(mutex_);
    if (turn_ != nextturn_ || used_ + bytes > limit_) return false;
    used_ += bytes;
    peak_ = std::max(peak_, used_);
    return true;
}

void MemoryBudget::release(qint64 bytes)
{
    if (bytes <= 0) return;
    {
        std::lock_guard lock(mutex_);
        used_ = std::max<qint64>(0, used_ - bytes);
    }
    room_.notify_all();
}

qint64 MemoryBudget::used() const
{
    std::lock_guard lock(mutex_);
    return used_;
}

int MemoryBudget::waiting() const
{
    std::lock_guard lock(mutex_);
    return int(nextturn_ - turn_);
}

qint64 MemoryBudget::peak() const
{
    std::lock_guard lock(mutex_);
    return peak_;
}

} // namespace hv::engine
