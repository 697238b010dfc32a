#pragma once
// The bytes all items of a run hold at once (answers as they arrive, decoded page texts), kept
// under one bound, so that a run fed pages near the answer size limit by many workers does not
// take the machine's memory. A worker that holds nothing waits for room; one that would have to
// wait while holding gives its share back first (see page_download.cpp), so no two workers can
// wait for each other.

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace hv::engine {

// The bound of a run unless the engine is given another.
inline constexpr qint64 default_memory_budget = qint64(512) * 1024 * 1024;

class MemoryBudget {
public:
    explicit MemoryBudget(qint64 limit = default_memory_budget);

    // Set before anything is taken.
    void setlimit(qint64 limit);
    qint64 limit() const { return limit_; }
    // Waits until `bytes` fit and takes them; false (nothing taken) when they can never fit or
    // the stop flag is set while waiting. Waiting workers take their turns in order.
    bool acquire(qint64 bytes, const std::atomic<bool>& stop);
    // Takes `bytes` only when they fit now and no worker is waiting.
    bool tryacquire(qint64 bytes);
    void release(qint64 bytes);
    qint64 used() const;
    // The most that was ever held at once.
    qint64 peak() const;
    // Workers waiting in acquire now.
    int waiting() const;
    // How long workers waited in acquire, all together, in nanoseconds.
    qint64 waitedns() const { return waitedns_.load(); }

private:
    qint64 limit_;
    mutable std::mutex mutex_;
    std::condition_variable room_;
    qint64 used_ = 0;
    qint64 peak_ = 0;
    // Turns of the waiting workers: the next to hand out and the one whose turn it is.
    quint64 nextturn_ = 0;
    quint64 turn_ = 0;
    std::atomic<qint64> waitedns_{0};
};

} // namespace hv::engine
