#pragma once
// The wide steps of the text scans: 32 UTF-16 places at a time with AVX2 where the processor has
// it. Callers ask haswidescan() first and keep a narrower way for other processors.

#include <QtGlobal>

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define HV_WIDE_SCAN 1
#include <immintrin.h>
#endif

namespace hv {

#if defined(HV_WIDE_SCAN)
// True when the processor runs AVX2 code.
bool haswidescan();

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
