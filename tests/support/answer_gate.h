#pragma once
// A gate on a loopback server's answers, for Route::before (or Route::midway): it lets the first
// `limit` answers go and holds every later one (the server's thread waits, for 20 seconds at
// most) until the test allows more or opens it. A test so reaches a moment of the client's work
// (so many answers in, the next ones in flight) by what the server did, however fast or loaded
// the machine is; and it can tell whether a held answer ever went, so that a client that ended
// while its answer was held is known not to have waited for it. Opened when it goes; make it
// after the server, so that it goes first and the server's threads are free to end.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace hv::test {

class AnswerGate {
public:
    explicit AnswerGate(int limit = 0) : state_(std::make_shared<State>())
    {
        state_->limit = limit;
    }
    ~AnswerGate() { open(); }
    AnswerGate(const AnswerGate&) = delete;
    AnswerGate& operator=(const AnswerGate&) = delete;

    std::function<void()> hook() const
    {
        // The state outlives the gate: a server thread still held when it goes is let go.
        return [state = state_] {
            std::unique_lock lock(state->mutex);
            if (!state->isopen && state->answered >= state->limit) {
                ++state->held;
                state->changed.notify_all();
                state->changed.wait_for(lock, std::chrono::seconds(20), [&] {
                    return state->isopen || state->answered < state->limit;
                });
                --state->held;
                ++state->letgo;
            }
            ++state->answered;
            state->changed.notify_all();
        };
    }
    // `more` further answers go, held ones or later ones.
    void allow(int more)
    {
        {
            std::lock_guard lock(state_->mutex);
            state_->limit += more;
        }
        state_->changed.notify_all();
    }
    // Every answer goes, the held ones and all later ones.
    void open()
    {
        {
            std::lock_guard lock(state_->mutex);
            state_->isopen = true;
        }
        state_->changed.notify_all();
    }
    // The answers held at this moment.
    int held() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->held;
    }
    // The answers that were held and have gone since.
    int letgo() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->letgo;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int limit = 0;
        int answered = 0;
        int held = 0;
        int letgo = 0;
        bool isopen = false;
    };
    std::shared_ptr<State> state_;
};

} // namespace hv::test
