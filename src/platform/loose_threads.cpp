#include "platform/loose_threads.h"

#include <QCoreApplication>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace hv::platform {

namespace {

struct Loose {
    std::mutex mutex;
    std::condition_variable ended;
    struct Running {
        std::thread thread;
        std::shared_ptr<bool> done; // under the mutex
    };
    std::vector<Running> threads;

    // Joins the threads that have ended (each only returning by then, so the join is at once),
    // so that a window that lists folder after folder leaves no thread behind.
    void reap()
    {
        std::erase_if(threads, [](Running& r) {
            if (!*r.done) return false;
            r.thread.join();
            return true;
        });
    }
};

// Never destroyed: a thread left past the end's wait still finds it as it ends.
Loose& loose()
{
    static Loose* const state = new Loose;
    return *state;
}

void waitatend()
{
    waitforloosethreads(std::chrono::seconds(2));
}

} // namespace

void startloosethread(std::function<void()> work)
{
    // Run as the application object goes, after the windows and their models, while the
    // libraries the threads use are all still there.
    static std::once_flag registered;
    std::call_once(registered, [] { qAddPostRoutine(waitatend); });

    Loose& state = loose();
    auto done = std::make_shared<bool>(false);
    const std::lock_guard lock(state.mutex);
    state.reap();
    state.threads.push_back({std::thread([work = std::move(work), done]() mutable {
                                 work();
                                 // What the work holds goes before it counts as ended.
                                 work = nullptr;
                                 Loose& state = loose();
                                 {
                                     const std::lock_guard lock(state.mutex);
                                     *done = true;
                                 }
                                 state.ended.notify_all();
                             }),
                             done});
}

bool waitforloosethreads(std::chrono::milliseconds most)
{
    Loose& state = loose();
    std::unique_lock lock(state.mutex);
    const bool all = state.ended.wait_for(lock, most, [&] {
        for (const Loose::Running& r : state.threads)
            if (!*r.done) return false;
        return true;
    });
    state.reap();
    return all;
}

} // namespace hv::platform
