#pragma once
// Spaces the requests of a run by the request pause: the first request of a run passes at
// once, each later one, in the order they came to the gate, at the earliest one pause after
// the one before it actually went. Waits end early when the run is stopped.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace hv::engine {

class PacingGate {
public:
    // Waits for this request's turn; pausems 0 or less lets it pass at once.
    void wait(int pausems, const std::atomic<bool>& stop);

private:
    using Clock = std::chrono::steady_clock;
    std::mutex mutex_;
    std::condition_variable turn_;
    std::optional<Clock::time_point> last_;
    std::uint64_t nextticket_ = 0;
    std::uint64_t serving_ = 0;
};

} // namespace hv::engine
