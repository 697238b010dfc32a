/*
 * Hands each submitted task to an idle thread, or starts a detached thread for it. Threads loop in
 * serve(), taking tasks in order, and end after idling for the limit.
 */
#include "engine/worker_threads.h"

#include <thread>

namespace hv::engine {

WorkerThreads& WorkerThreads::shared()
{
    static WorkerThreads* threads = new WorkerThreads;
    return *threads;
}

WorkerThreads::WorkerThreads(std::chrono::milliseconds idlelimit) : idlelimit_(idlelimit) {}

void WorkerThreads::run(std::function<void()> work)
{
    std::lock_guard lock(mutex_);
    // A notified thread counts as idle until it holds the lock again, and its task stays queued as
    // long, so the comparison holds: with two idle, a third waiting task starts a thread.
    tasks_.push_back(std::move(work));
    // Each idle thread takes one waiting task; a task beyond them gets a thread of its own.
    if (tasks_.size() <= idle_) {
        wake_.notify_one();
        return;
    }
    ++started_;
    ++alive_;
    std::thread([this] { serve(); }).detach();
}

void WorkerThreads::serve()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        while (tasks_.empty()) {
            ++idle_;
            const bool woken = wake_.wait_for(lock, idlelimit_, [this] { return !tasks_.empty(); });
            --idle_;
            if (!woken) {
                // Its thread-local state (connections, buffers) goes with the thread.
                --alive_;
                return;
            }
        }
        std::function<void()> work = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        work();
        // What the work captured is destroyed here, outside the lock, so its destructors may call
        // run().
        work = nullptr;
        lock.lock();
    }
}

std::size_t WorkerThreads::started() const
{
    std::lock_guard lock(mutex_);
    return started_;
}

std::size_t WorkerThreads::alive() const
{
    std::lock_guard lock(mutex_);
    return alive_;
}

std::size_t WorkerThreads::idle() const
{
    std::lock_guard lock(mutex_);
    return idle_;
}

} // namespace hv::engine
