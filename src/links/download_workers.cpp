#include "links/download_workers.h"

#include <chrono>
#include <system_error>

namespace hv::links {

DownloadWorkers::~DownloadWorkers()
{
    joinall();
}

int DownloadWorkers::start(int count, const std::function<void()>& body,
                           const std::function<void()>& last)
{
    {
        std::lock_guard lock(lock_);
        if (running_ > 0) return 0;
        // Every thread is counted before the first starts, so that a first one that finds
        // nothing to do does not take itself for the last.
        running_ = count;
    }
    joinall();
    int started = 0;
    for (int i = 0; i < count; ++i) {
        try {
            threads_.emplace_back([this, body, last] {
                body();
                ended(last);
            });
            ++started;
        } catch (const std::system_error&) {
            ended(last);
        }
    }
    return started;
}

void DownloadWorkers::ended(const std::function<void()>& last)
{
    std::lock_guard lock(lock_);
    if (--running_ > 0) return;
    if (last) last();
    allended_.notify_all();
}

int DownloadWorkers::running() const
{
    std::lock_guard lock(lock_);
    return running_;
}

bool DownloadWorkers::wait(int timeoutms)
{
    {
        std::unique_lock lock(lock_);
        if (!allended_.wait_for(lock, std::chrono::milliseconds(timeoutms),
                                [this] { return running_ == 0; }))
            return false;
    }
    joinall();
    return true;
}

void DownloadWorkers::joinall()
{
    // Called from the owner's thread only; the threads never touch the list.
    for (std::thread& t : threads_)
        if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
    threads_.clear();
}

} // namespace hv::links
