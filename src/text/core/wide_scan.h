#pragma once
// The wide steps of the text scans: 32 UTF-16 places at a time with AVX2 where the processor has
// it. Callers ask haswidescan() first and keep a narrower way for other processors.
//
// Which way a scan takes is decided here alone, by scanlevel(): the widest the processor runs,
// or a narrower one a test chose with text::detail::ScopedScanLevel, so that every way is run
// by the tests on any machine that has the widest.

#include <QtGlobal>

#include <atomic>

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define HV_WIDE_SCAN 1
#include <immintrin.h>
#endif

namespace hv {

// How wide the scans step: one place at a time; sixteen (SSE2, and SSSE3 where the processor has
// it); thirty-two (AVX2).
enum class ScanLevel : int { scalar = 0, sixteen = 1, wide = 2 };

namespace text::detail {

// The level in use; read on every scan, so one relaxed load.
extern std::atomic<int> scanlevelinuse;

// The widest level this build and processor run.
ScanLevel machinescanlevel();

// Makes the scans use `level`, or the machine's widest when that is narrower; returns the level
// that was in use. For tests: the program itself never calls it.
ScanLevel setwidescans(ScanLevel level);

// Holds a level for the life of the guard, then puts the earlier one back.
class ScopedScanLevel {
public:
    explicit ScopedScanLevel(ScanLevel level) : earlier_(setwidescans(level)) {}
    ~ScopedScanLevel() { setwidescans(earlier_); }
    ScopedScanLevel(const ScopedScanLevel&) = delete;
    ScopedScanLevel& operator=(const ScopedScanLevel&) = delete;

private:
    ScanLevel earlier_;
};

} // namespace text::detail

inline ScanLevel scanlevel()
{
    return ScanLevel(text::detail::scanlevelinuse.load(std::memory_order_relaxed));
}

// True when the sixteen-place steps are to be taken.
inline bool hasnarrowscan()
{
    return scanlevel() >= ScanLevel::sixteen;
}

#if defined(HV_WIDE_SCAN)
// The sixteen-place step of the searches for any of four characters (unused slots repeat one).
class NarrowAnyOf {
public:
    explicit NarrowAnyOf(const char16_t* set)
        : s0_(_mm_set1_epi16(short(set[0]))), s1_(_mm_set1_epi16(short(set[1]))),
          s2_(_mm_set1_epi16(short(set[2]))), s3_(_mm_set1_epi16(short(set[3])))
    {
    }
    // All ones in each of the eight places of `a` that holds one of the characters.
    __m128i eight(__m128i a) const
    {
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(a, s0_), _mm_cmpeq_epi16(a, s1_)),
                            _mm_or_si128(_mm_cmpeq_epi16(a, s2_), _mm_cmpeq_epi16(a, s3_)));
    }
    // One bit a place (bit k for t[k]) for the sixteen places from `t`.
    unsigned sixteen(const char16_t* t) const
    {
        const auto* a = reinterpret_cast<const __m128i*>(t);
        return unsigned(_mm_movemask_epi8(
            _mm_packs_epi16(eight(_mm_loadu_si128(a)), eight(_mm_loadu_si128(a + 1)))));
    }

private:
    __m128i s0_, s1_, s2_, s3_;
};

// True when the AVX2 steps are to be taken (the processor runs them).
inline bool haswidescan()
{
    return scanlevel() == ScanLevel::wide;
}

// All ones in each of the sixteen places of `a` that holds one of the four characters.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i equalsany(__m256i a,
                                                                     const __m256i (&set)[4])
{
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi16(a, set[0]), _mm256_cmpeq_epi16(a, set[1])),
        _mm256_or_si256(_mm256_cmpeq_epi16(a, set[2]), _mm256_cmpeq_epi16(a, set[3])));
}

// The four characters, each in all sixteen places.
[[gnu::target("avx2"), gnu::always_inline]] inline void widenset(const char16_t* set,
                                                                 __m256i (&wide)[4])
{
    for (int k = 0; k < 4; ++k) wide[k] = _mm256_set1_epi16(short(set[k]));
}

// One bit a place (bit k for t[k]) for the 32 places from `t` that hold one of the four
// characters of `set`. Only where haswidescan().
quint32 placesofany(const char16_t* t, const char16_t* set);
#endif

} // namespace hv
