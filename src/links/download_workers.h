#pragma once
// The worker threads of a download tool: started together and counted before the first runs,
// so the last to end knows it is the last; joined by the tool, never left running.

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace hv::links {

// What a worker is handed: an address and the file it goes to, or nothing left; with the list
// line it came from and its take, so that a download a stop cuts short puts the line back.
struct DownloadHandout {
    bool nil = true;
    QString link;
    QString path;
    QString line;
    qint64 ticket = 0;
};

class DownloadWorkers {
public:
    DownloadWorkers() = default;
    // Joins every thread: the owner stops them first.
    ~DownloadWorkers();
    DownloadWorkers(const DownloadWorkers&) = delete;
    DownloadWorkers& operator=(const DownloadWorkers&) = delete;

    // Starts `count` threads running `body`; `last` runs in the thread that ends last. Returns
    // how many started; 0, and nothing starts, while a thread of the last start runs.
    int start(int count, const std::function<void()>& body, const std::function<void()>& last);
    int running() const;
    bool busy() const { return running() > 0; }
    // Waits up to timeoutms for the threads to end and joins them; true when none is left.
    bool wait(int timeoutms);
    // Joins every thread, however long that takes.
    void joinall();

private:
    void ended(const std::function<void()>& last);

    mutable std::mutex lock_;
    std::condition_variable allended_;
    int running_ = 0;
    std::vector<std::thread> threads_;
};

} // namespace hv::links
