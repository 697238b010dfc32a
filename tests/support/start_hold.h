#pragma once
// A hold at the start of a window's worker thread (the windows' `listingstart` and
// `searchstart` hooks): the first thread that calls the hook waits there until the test lets it
// go, so that what the test does comes while that work runs, however fast the machine is. The
// hold lasts 60 seconds at most and ends when the hold goes, so that a failing test never leaves
// a thread waiting.

#include <QDeadlineTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace hv::test {

class StartHold {
public:
    // How the held thread takes its stop being set meanwhile.
    enum class OnStop {
        // It goes on at once: a window that waits for its stopped thread does not wait for the
        // test.
        goon,
        // It stays until the test lets it go: what a stopped thread brings afterwards comes
        // after everything the test did.
        stay,
    };

    explicit StartHold(OnStop onstop = OnStop::goon) : state_(std::make_shared<State>())
    {
        state_->stay = onstop == OnStop::stay;
    }
    ~StartHold() { release(); }
    StartHold(const StartHold&) = delete;
    StartHold& operator=(const StartHold&) = delete;

    std::function<void(const std::atomic<bool>& stop)> hook() const
    {
        // The state outlives the hold: a thread still starting when the test ends finds it.
        return [state = state_](const std::atomic<bool>& stop) {
            if (!state->armed.exchange(false)) return;
            state->entered = true;
            QDeadlineTimer bound(60000);
            while (!state->released && (state->stay || !stop) && !bound.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            state->sawstop = stop.load();
        };
    }

    // The first thread is held.
    bool entered() const { return state_->entered; }
    void release() { state_->released = true; }
    // The held thread's stop was set by the time it went on.
    bool sawstop() const { return state_->sawstop; }
    // Every thread given the hook has ended (once the window no longer holds it either): the
    // hook's copies go with the threads.
    bool threadsended() const { return state_.use_count() == 1; }

private:
    struct State {
        bool stay = false;
        std::atomic<bool> armed{true};
        std::atomic<bool> entered{false};
        std::atomic<bool> released{false};
        std::atomic<bool> sawstop{false};
    };
    std::shared_ptr<State> state_;
};

} // namespace hv::test
