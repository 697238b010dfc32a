#pragma once
// Threads that outlive a content run: the workers of a run are handed to threads left idle by
// an earlier one, and new threads are started only when none is idle. Starting and ending a
// thread for each worker of each run costs its stack, its allocator's memory, its connections
// and their first touches again every time; a run of many workers paid milliseconds of
// processor time per worker for it. A thread left idle for a while ends, so that a program
// between runs holds no workers, connections or buffers for long.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace hv::engine {

class WorkerThreads {
public:
    // The one set of the process; never destroyed, as idle threads wait on it.
    static WorkerThreads& shared();

    explicit WorkerThreads(std::chrono::milliseconds idlelimit = std::chrono::seconds(30));
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Runs the work in an idle thread, or in a new one when every thread is busy.
    void run(std::function<void()> work);

    // Threads started so far, those alive now (busy or idle) and those idle now.
    std::size_t started() const;
    std::size_t alive() const;
    std::size_t idle() const;

private:
    void serve();

    const std::chrono::milliseconds idlelimit_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    std::size_t idle_ = 0;
    std::size_t started_ = 0;
    std::size_t alive_ = 0;
};

} // namespace hv::engine
