#pragma once
// Chance in the output template: the program-wide random generator, the choice groups
// "{a|b|c}", "<SHAKESTRINGS>" and "<SHAKE(" that put lines or parts in random order, and the
// line shuffle of a boundary.

#include <QString>

#include <atomic>
#include <cstdint>

namespace hv {

// A linear congruential generator that every thread may draw from at the same time (each
// draw advances the shared state in one atomic step).
class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed = 0) : state_(seed) {}
    void seed(std::uint64_t seed) { state_.store(seed, std::memory_order_relaxed); }
    // A uniform integer from 0 to bound - 1; 0 when bound is 0 or less.
    qsizetype below(qsizetype bound);

private:
    std::atomic<std::uint64_t> state_;
};

// The program's generator, seeded from the clock when first used, so the random texts differ
// from one program start to the next. Tests seed it (or pass a RandomSource of their own).
RandomSource& programrandom();

// Every choice group (braces around alternatives separated by "|") replaced by one of its
// alternatives, innermost groups first; braces without "|" ("{br}", "{skip}") stay.
QString expandrandomalternatives(const QString& text, RandomSource& random = programrandom());

// Every "<SHAKESTRINGS>" text "</SHAKESTRINGS>" replaced by its non-empty lines in random order.
QString expandshakestringsmacro(const QString& text, RandomSource& random = programrandom());

// Every "<SHAKE(" separator ")>" text "</SHAKE>" replaced by its parts (split at the separator,
// at "{br}" and at line breaks) in random order, joined with the separator.
QString expandshakemacro(const QString& text, RandomSource& random = programrandom());

// The non-empty lines of the text in random order, joined with CR LF without a final one.
QString shufflelines(const QString& text, RandomSource& random = programrandom());

} // namespace hv
