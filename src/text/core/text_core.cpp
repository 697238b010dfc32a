#include "text/core/text_core.h"
#include "text/core/wide_scan.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include <QVarLengthArray>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(HV_WIDE_SCAN)
#include <immintrin.h>
#endif

namespace hv {

namespace text::detail {

ScanLevel machinescanlevel()
{
#if defined(HV_WIDE_SCAN)
    static const ScanLevel level = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0 ? ScanLevel::wide : ScanLevel::sixteen;
    }();
    return level;
#elif defined(__SSE2__)
    return ScanLevel::sixteen;
#else
    return ScanLevel::scalar;
#endif
}

std::atomic<int> scanlevelinuse{int(machinescanlevel())};

ScanLevel setwidescans(ScanLevel level)
{
    const ScanLevel usable = std::min(level, machinescanlevel());
    return ScanLevel(scanlevelinuse.exchange(int(usable)));
}

} // namespace text::detail

#if defined(HV_WIDE_SCAN)
[[gnu::target("avx2")]] quint32 placesofany(const char16_t* t, const char16_t* set)
{
    __m256i wide[4];
    widenset(set, wide);
    const auto* p = reinterpret_cast<const __m256i*>(t);
    const __m256i ea = equalsany(_mm256_loadu_si256(p), wide);
    const __m256i eb = equalsany(_mm256_loadu_si256(p + 1), wide);
    // Packing works within each half: places 0-7, 16-23, 8-15, 24-31; the permute puts the
    // quarters in order.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi16(ea, eb), 0xD8);
    return quint32(_mm256_movemask_epi8(packed));
}

namespace {

// The places from `i` on, thirty-two a step while the last place a step looks at is at most
// `lastplace`, where `t[i]` is `first` and `t[i + m - 1]` is `last` and the middle agrees;
// `i` is left at the first place not looked at. -1 when none.
[[gnu::target("avx2")]] qsizetype findtextwide(const char16_t* t, qsizetype& i, qsizetype lastplace,
                                               const char16_t* w, qsizetype m)
{
    const __m256i f = _mm256_set1_epi16(short(w[0])), l = _mm256_set1_epi16(short(w[m - 1]));
    const size_t middle = size_t(m - 2) * sizeof(char16_t);
    // Two bits a place.
    for (; i + 31 <= lastplace; i += 32) {
        const auto* a = reinterpret_cast<const __m256i*>(t + i);
        const auto* b = reinterpret_cast<const __m256i*>(t + i + m - 1);
        const __m256i lo = _mm256_and_si256(_mm256_cmpeq_epi16(_mm256_loadu_si256(a), f),
                                            _mm256_cmpeq_epi16(_mm256_loadu_si256(b), l));
        const __m256i hi = _mm256_and_si256(_mm256_cmpeq_epi16(_mm256_loadu_si256(a + 1), f),
                                            _mm256_cmpeq_epi16(_mm256_loadu_si256(b + 1), l));
        quint64 mask = quint64(unsigned(_mm256_movemask_epi8(lo))) |
                       (quint64(unsigned(_mm256_movemask_epi8(hi))) << 32);
        while (mask) {
            const int k = __builtin_ctzll(mask) / 2;
            if (std::memcmp(t + i + k + 1, w + 1, middle) == 0) return i + k;
            mask &= ~(quint64(3) << (2 * k));
        }
    }
    return -1;
}

// The first place from `i` on, thirty-two a step while thirty-two are left, holding one of the
// four characters; `i` is left at the first place not looked at. -1 when none.
[[gnu::target("avx2")]] qsizetype findanyofwide(const char16_t* t, qsizetype& i, qsizetype n,
                                                const char16_t* set)
{
    __m256i wide[4];
    widenset(set, wide);
    for (; i + 32 <= n; i += 32) {
        const auto* p = reinterpret_cast<const __m256i*>(t + i);
        const __m256i lo = equalsany(_mm256_loadu_si256(p), wide);
        const __m256i hi = equalsany(_mm256_loadu_si256(p + 1), wide);
        const __m256i both = _mm256_or_si256(lo, hi);
        if (_mm256_testz_si256(both, both)) continue;
        const quint64 mask = quint64(unsigned(_mm256_movemask_epi8(lo))) |
                             (quint64(unsigned(_mm256_movemask_epi8(hi))) << 32);
        return i + __builtin_ctzll(mask) / 2;
    }
    return -1;
}

} // namespace
#endif

QString uptonul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QStringList splitlines(const QString& text)
{
    QStringList lines;
    forlines(text, [&](QStringView line) { lines.append(line.toString()); });
    return lines;
}

QString joinlines(const QStringList& lines)
{
    qsizetype total = 0;
    for (const QString& l : lines) total += l.size() + 2;
    QString out;
    out.reserve(total);
    for (const QString& l : lines) {
        out += l;
        out += CRLF;
    }
    return out;
}

qsizetype joinedlinelength(QStringView text)
{
    qsizetype length = 0;
    forjoinedlines(text, [&](QStringView piece) { length += piece.size(); });
    return length;
}

bool isblankline(const QString& line)
{
    for (QChar c : line)
        if (!isblankchar(c)) return false;
    return true;
}

int pos1(const QString& needle, const QString& hay, int from)
{
    if (needle.isEmpty()) return 0;
    if (from < 1) from = 1;
    if (from > hay.size()) return 0;
    const qsizetype at = hay.indexOf(needle, from - 1, Qt::CaseSensitive);
    return at < 0 ? 0 : int(at) + 1;
}

QString copy1(const QString& s, int index, int count)
{
    if (index < 1) index = 1;
    if (count <= 0 || index > s.size()) return QString();
    return s.mid(index - 1, count);
}

QString copyfrom1(const QString& s, int index)
{
    if (index < 1) index = 1;
    if (index > s.size()) return QString();
    return s.mid(index - 1);
}

void delete1(QString& s, int index, int count)
{
    if (index < 1 || index > s.size() || count <= 0) return;
    s.remove(index - 1, count);
}

qsizetype findtext(QStringView hay, QStringView needle, qsizetype from)
{
    const qsizetype n = hay.size(), m = needle.size();
    if (from < 0) from = 0;
    if (m == 0) return from <= n ? from : -1;
    if (from > n - m) return -1;
    if (m == 1) return hay.indexOf(needle[0], from);
    const char16_t* t = reinterpret_cast<const char16_t*>(hay.data());
    const char16_t* w = reinterpret_cast<const char16_t*>(needle.data());
    const char16_t first = w[0], last = w[m - 1];
    const size_t middle = size_t(m - 2) * sizeof(char16_t);
    qsizetype i = from;
    const qsizetype lastplace = n - m; // the last place the needle can start
#if defined(__SSE2__)
#if defined(HV_WIDE_SCAN)
    if (haswidescan()) {
        if (const qsizetype at = findtextwide(t, i, lastplace, w, m); at >= 0) return at;
    }
#endif
    if (hasnarrowscan()) {
        const __m128i f = _mm_set1_epi16(short(first)), l = _mm_set1_epi16(short(last));
        // Sixteen places at a time, one bit a place, while sixteen places are left; then eight.
        for (; i + 15 <= lastplace; i += 16) {
            const auto* a = reinterpret_cast<const __m128i*>(t + i);
            const auto* b = reinterpret_cast<const __m128i*>(t + i + m - 1);
            const __m128i lo = _mm_and_si128(_mm_cmpeq_epi16(_mm_loadu_si128(a), f),
                                             _mm_cmpeq_epi16(_mm_loadu_si128(b), l));
            const __m128i hi = _mm_and_si128(_mm_cmpeq_epi16(_mm_loadu_si128(a + 1), f),
                                             _mm_cmpeq_epi16(_mm_loadu_si128(b + 1), l));
            unsigned mask = unsigned(_mm_movemask_epi8(_mm_packs_epi16(lo, hi)));
            while (mask) {
                const int k = __builtin_ctz(mask);
                if (std::memcmp(t + i + k + 1, w + 1, middle) == 0) return i + k;
                mask &= mask - 1;
            }
        }
        for (; i + 7 <= lastplace; i += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + m - 1));
            unsigned mask = unsigned(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, f), _mm_cmpeq_epi16(b, l))));
            while (mask) {
                const int k = __builtin_ctz(mask) / 2;
                if (std::memcmp(t + i + k + 1, w + 1, middle) == 0) return i + k;
                mask &= ~(3u << (2 * k));
            }
        }
    }
#endif
    for (; i <= lastplace; ++i)
        if (t[i] == first && t[i + m - 1] == last && std::memcmp(t + i + 1, w + 1, middle) == 0)
            return i;
    return -1;
}

qsizetype findanyof(QStringView hay, qsizetype from, QStringView chars)
{
    const qsizetype n = hay.size();
    if (from < 0) from = 0;
    const char16_t* t = reinterpret_cast<const char16_t*>(hay.data());
    const char16_t* c = reinterpret_cast<const char16_t*>(chars.data());
    const qsizetype count = std::min<qsizetype>(chars.size(), 4);
    if (count == 0) return n;
    // Unused slots repeat the first character.
    char16_t set[4] = {c[0], c[0], c[0], c[0]};
    for (qsizetype k = 1; k < count; ++k) set[k] = c[k];
    qsizetype i = from;
#if defined(HV_WIDE_SCAN)
    if (haswidescan()) {
        if (const qsizetype at = findanyofwide(t, i, n, set); at >= 0) return at;
    }
    if (hasnarrowscan()) {
        const NarrowAnyOf any(set);
        // Sixteen places at a time, one bit a place; then eight.
        for (; i + 16 <= n; i += 16)
            if (const unsigned mask = any.sixteen(t + i)) return i + __builtin_ctz(mask);
        for (; i + 8 <= n; i += 8) {
            const unsigned mask = unsigned(_mm_movemask_epi8(
                any.eight(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i)))));
            if (mask) return i + __builtin_ctz(mask) / 2;
        }
    }
#endif
    for (; i < n; ++i)
        if (t[i] == set[0] || t[i] == set[1] || t[i] == set[2] || t[i] == set[3]) return i;
    return n;
}

namespace {

QString replaceimpl(const QString& text, const QString& searchin, const QString& what,
                    const QString& with)
{
    if (what.isEmpty()) return text;
    QVarLengthArray<qsizetype, 64> places;
    for (qsizetype at = findtext(searchin, what, 0); at >= 0;
         at = findtext(searchin, what, at + what.size()))
        places.push_back(at);
    if (places.isEmpty()) return text;
    // Made to size: appending would round the block up to a power of two, and for a result of a
    // few megabytes that is a fresh mapping of twice its size, faulted in page by page.
    QString out(text.size() + places.size() * (with.size() - what.size()), Qt::Uninitialized);
    QChar* o = out.data();
    qsizetype from = 0;
    for (const qsizetype at : places) {
        o = std::copy_n(text.constData() + from, at - from, o);
        o = std::copy_n(with.constData(), with.size(), o);
        from = at + what.size();
    }
    std::copy_n(text.constData() + from, text.size() - from, o);
    return out;
}

} // namespace

QString replaceall(const QString& text, const QString& what, const QString& with)
{
    return replaceimpl(text, text, what, with);
}

namespace {

// The platform's upper case of every UTF-16 unit (surrogates stay), looked up instead of
// computed for every character of a page.
const char16_t* uppertable()
{
    static const std::unique_ptr<char16_t[]> table = [] {
        auto t = std::make_unique<char16_t[]>(0x10000);
        for (char32_t c = 0; c < 0x10000; ++c) {
            const QChar ch{char16_t(c)};
            t[c] = ch.isSurrogate() ? char16_t(c) : ch.toUpper().unicode();
        }
        return t;
    }();
    return table.get();
}

// The units whose upper case is a given unit: the two lowest (a letter and its small letter,
// mostly), and the lowest of any others (rare letters such as the long s or the tall Cyrillic
// forms), 0 when there are none.
struct UpperSources {
    char16_t units[2];
    char16_t rare;
    unsigned char count;
};

const UpperSources* uppersources()
{
    static const std::unique_ptr<UpperSources[]> table = [] {
        const char16_t* up = uppertable();
        auto t = std::make_unique<UpperSources[]>(0x10000);
        for (char32_t c = 0; c < 0x10000; ++c) {
            UpperSources& s = t[up[c]];
            if (s.count < 2)
                s.units[s.count++] = char16_t(c);
            else if (s.count == 2) {
                s.rare = char16_t(c);
                ++s.count;
            }
        }
        return t;
    }();
    return table.get();
}

// What the case-blind search looks for: the upper-cased search text, and for its first, second
// and last characters a filter the places pass before one is compared. The units whose upper case
// a character is are mostly two (a letter and its small letter), which agree in all but a bit
// or two: a unit agreeing with them there passes (a few others do too, and the comparison drops
// them). Where there are more (the long s, the tall Cyrillic forms), every unit at or above the
// lowest further one passes as well, but only in texts that hold such units at all; in the
// others a place is compared with the two units of each of its first sixteen characters at once.
struct FoldedSearch {
    const char16_t* up;
    const char16_t* w;
    qsizetype m;
    // Where the three characters stand in the search text: 0, 1 (0 for a single character) and
    // m - 1.
    qsizetype offsets[3];
    // The bits the two lowest units share, and their value there.
    char16_t keep[3], value[3];
    // The lowest further unit, 0xFFFF where a character has none.
    char16_t rare[3];
    // The lowest further unit of any character of the search text.
    char16_t lowestrare = 0xFFFF;
    // The two lowest units of each of the first sixteen characters (the rest repeat the last),
    // and the bits of a comparison's mask (two a place) that cover the search text.
    char16_t lanes[2][16];
    quint32 lanemask;

    FoldedSearch(const char16_t* upper, const char16_t* folded, qsizetype length)
        : up(upper), w(folded), m(length), offsets{0, length > 1 ? 1 : 0, length - 1},
          lanemask(length >= 16 ? 0xFFFFFFFFu : (1u << (2 * length)) - 1)
    {
        const UpperSources* sources = uppersources();
        for (qsizetype k = 0; k < m; ++k) {
            const UpperSources& s = sources[w[k]];
            if (s.count > 2) lowestrare = std::min(lowestrare, s.rare);
        }
        for (int k = 0; k < 16; ++k) {
            const UpperSources& s = sources[w[std::min<qsizetype>(k, m - 1)]];
            lanes[0][k] = s.units[0];
            lanes[1][k] = s.units[s.count > 1 ? 1 : 0];
        }
        for (int c = 0; c < 3; ++c) {
            const UpperSources& s = sources[w[offsets[c]]];
            const char16_t u0 = s.units[0], u1 = s.units[s.count > 1 ? 1 : 0];
            keep[c] = char16_t(~(u0 ^ u1));
            value[c] = char16_t(u0 & keep[c]);
            rare[c] = s.count > 2 ? s.rare : char16_t(0xFFFF);
        }
    }
};

// The places found so far, left to right, and the first place a next one may start at (the
// places never overlap).
struct FoundPlaces {
    QVarLengthArray<qsizetype, 256> at;
    qsizetype next = 0;
};

// True when the m upper-cased units of w stand at place p of t.
inline bool matchesat(const char16_t* t, qsizetype p, const char16_t* w, qsizetype m,
                      const char16_t* up)
{
    qsizetype k = 0;
    while (k < m && up[t[p + k]] == w[k]) ++k;
    return k == m;
}

// True when the search text stands at place p.
inline bool matchesat(const char16_t* t, qsizetype p, const FoldedSearch& s)
{
    return matchesat(t, p, s.w, s.m, s.up);
}

// Takes place p when the search text stands there and p does not overlap the last place taken.
inline void takeplace(const char16_t* t, qsizetype p, const FoldedSearch& s, FoundPlaces& found)
{
    if (p < found.next || !matchesat(t, p, s)) return;
    found.at.push_back(p);
    found.next = p + s.m;
}

// The result of the replace where the widest steps run, made a step at a time from the first
// place on: each step's text copied as it is read, each replacement written as its place is
// found. The text before `next` is in place, and a unit of the text from there on goes `shift`
// places further. Every step reads and writes 32 units whole, so the steps stop 64 units
// before the end of the text, and the replacement sits in `padded` with room after it.
struct StepResult {
    static constexpr qsizetype reach = 64;
    const char16_t* padded;
    qsizetype wlen;
    char16_t* o = nullptr;
    qsizetype size = 0, shift = 0, next = 0;
    // The first place, where no result has been started yet; -1 when none.
    qsizetype first = -1;
    // Why the steps stopped before the end: the first place found, a further unit met (the
    // steps without them stop at a step whose places might read one), the result full.
    enum Stop { end, firstplace, furtherunit, full } stop = end;
};

#if defined(HV_WIDE_SCAN)
// The filter sixteen places at a time: one bit a place (bit k for place p + k) where each of
// the three characters may stand, for the sixteen places from p. With Rare, the units at or
// above a character's lowest further unit pass too.
template <bool Rare> class NarrowFoldFilter {
public:
    explicit NarrowFoldFilter(const FoldedSearch& s) : o1_(s.offsets[1]), o2_(s.offsets[2])
    {
        for (int c = 0; c < 3; ++c) {
            keep_[c] = _mm_set1_epi16(short(s.keep[c]));
            value_[c] = _mm_set1_epi16(short(s.value[c]));
            rare_[c] = _mm_set1_epi16(short(s.rare[c]));
        }
    }
    unsigned sixteen(const char16_t* p) const
    {
        return unsigned(_mm_movemask_epi8(_mm_packs_epi16(eight(p), eight(p + 8))));
    }

private:
    __m128i eight(const char16_t* p) const
    {
        return _mm_and_si128(_mm_and_si128(character(p, 0), character(p + o1_, 1)),
                             character(p + o2_, 2));
    }
    __m128i character(const char16_t* p, int c) const
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i e = _mm_cmpeq_epi16(_mm_and_si128(a, keep_[c]), value_[c]);
        if constexpr (!Rare) return e;
        // rare - a saturates to 0 where a is at or above rare.
        return _mm_or_si128(e, _mm_cmpeq_epi16(_mm_subs_epu16(rare_[c], a), _mm_setzero_si128()));
    }
    qsizetype o1_, o2_;
    __m128i keep_[3], value_[3], rare_[3];
};

// The same thirty-two places a step from place i on, in a text whose units before i + m - 1
// are known to hold no further unit (or all of them with Rare). Without Make it stops at the
// first place (r.first), at the start of that step; with Make it makes the result, and stops
// early at a step whose places might not fit the result. Without Rare it stops at a step whose
// places would read a further unit. Returns the first place not looked at. No lambdas or classes
// of its own here: they would not share the function's wider instruction set.
// Copies 32 units.
[[gnu::target("avx2"), gnu::always_inline]] inline void copy32(char16_t* to, const char16_t* from)
{
    const auto* f = reinterpret_cast<const __m256i*>(from);
    auto* d = reinterpret_cast<__m256i*>(to);
    _mm256_storeu_si256(d, _mm256_loadu_si256(f));
    _mm256_storeu_si256(d + 1, _mm256_loadu_si256(f + 1));
}

template <bool Rare, bool Make>
[[gnu::target("avx2")]] qsizetype widefoldsteps(const char16_t* t, qsizetype i, qsizetype n,
                                                const FoldedSearch& s, StepResult& r)
{
    __m256i keep[3], value[3], rare[3];
    for (int c = 0; c < 3; ++c) {
        keep[c] = _mm256_set1_epi16(short(s.keep[c]));
        value[c] = _mm256_set1_epi16(short(s.value[c]));
        rare[c] = _mm256_set1_epi16(short(s.rare[c]));
    }
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lane0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.lanes[0]));
    const __m256i lane1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.lanes[1]));
    const qsizetype offsets[3] = {s.offsets[0], s.offsets[1], s.offsets[2]};
    const qsizetype m = s.m, wlen = r.wlen, grows = 32 * std::max<qsizetype>(wlen - m, 0);
    char16_t* const o = r.o;
    const char16_t* const padded = r.padded;
    // a - (lowestrare - 1) saturates to 0 only below lowestrare (which is above 0).
    const __m256i belowrare = _mm256_set1_epi16(short(s.lowestrare - 1));
    qsizetype shift = r.shift, next = r.next;
    r.stop = StepResult::end;
    for (; i + m + StepResult::reach <= n; i += 32) {
        __m256i last[2];
        for (int h = 0; h < 2; ++h)
            last[h] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i + 16 * h + m - 1));
        if constexpr (!Rare) {
            // The units the step's places end with: step by step, these are all the units of
            // the text from m - 1 on.
            const __m256i above = _mm256_or_si256(_mm256_subs_epu16(last[0], belowrare),
                                                  _mm256_subs_epu16(last[1], belowrare));
            if (!_mm256_testz_si256(above, above)) {
                r.stop = StepResult::furtherunit;
                break;
            }
        }
        if constexpr (Make) {
            if (n + shift + grows > r.size) {
                r.stop = StepResult::full;
                break;
            }
            const qsizetype from = std::max(i, next);
            copy32(o + from + shift, t + from);
        }
        __m256i half[2];
        for (int h = 0; h < 2; ++h) {
            half[h] = _mm256_set1_epi16(-1);
            for (int c = 0; c < 3; ++c) {
                const __m256i a = c == 2 ? last[h]
                                         : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                                               t + i + 16 * h + offsets[c]));
                __m256i e = _mm256_cmpeq_epi16(_mm256_and_si256(a, keep[c]), value[c]);
                if constexpr (Rare)
                    e = _mm256_or_si256(e, _mm256_cmpeq_epi16(_mm256_subs_epu16(rare[c], a), zero));
                half[h] = _mm256_and_si256(half[h], e);
            }
        }
        // Packing works within each half: places 0-7, 16-23, 8-15, 24-31; the permute puts the
        // quarters in order.
        quint32 mask = quint32(_mm256_movemask_epi8(
            _mm256_permute4x64_epi64(_mm256_packs_epi16(half[0], half[1]), 0xD8)));
        for (; mask; mask &= mask - 1) {
            const qsizetype p = i + __builtin_ctz(mask);
            if (p < next) continue;
            if constexpr (Rare) {
                if (!matchesat(t, p, s)) continue;
            } else {
                // Without further units in the text, a unit is one of a character's two or none.
                const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + p));
                const quint32 equal = quint32(_mm256_movemask_epi8(
                    _mm256_or_si256(_mm256_cmpeq_epi16(a, lane0), _mm256_cmpeq_epi16(a, lane1))));
                if ((equal & s.lanemask) != s.lanemask) continue;
                if (m > 16 && !matchesat(t + 16, p, s.w + 16, m - 16, s.up)) continue;
            }
            if constexpr (!Make) {
                r.first = p;
                r.stop = StepResult::firstplace;
                return i;
            }
            // The replacement sixteen units at a time (the rest of the last sixteen is written
            // over next), then the text after the place.
            for (qsizetype k = 0; k < wlen; k += 16)
                std::memcpy(o + p + shift + k, padded + k, 16 * sizeof(char16_t));
            shift += wlen - m;
            next = p + m;
            copy32(o + next + shift, t + next);
        }
    }
    r.shift = shift;
    r.next = next;
    return i;
}

// True when a unit of t[i..n) is at or above `unit`, from i on thirty-two a step while they
// fit; i is left at the first place not looked at.
[[gnu::target("avx2")]] bool wideunitfrom(const char16_t* t, qsizetype& i, qsizetype n,
                                          char16_t unit)
{
    // a - (unit - 1) saturates to 0 only below unit.
    const __m256i below = _mm256_set1_epi16(short(unit - 1));
    __m256i any = _mm256_setzero_si256();
    for (; i + 32 <= n; i += 32) {
        const auto* p = reinterpret_cast<const __m256i*>(t + i);
        any = _mm256_or_si256(any,
                              _mm256_or_si256(_mm256_subs_epu16(_mm256_loadu_si256(p), below),
                                              _mm256_subs_epu16(_mm256_loadu_si256(p + 1), below)));
    }
    return !_mm256_testz_si256(any, any);
}
#endif

// True when t (n units) holds a unit at or above `unit` (which is above 0).
bool hasunitfrom(const char16_t* t, qsizetype n, char16_t unit)
{
    qsizetype i = 0;
#if defined(HV_WIDE_SCAN)
    if (haswidescan() && wideunitfrom(t, i, n, unit)) return true;
    if (hasnarrowscan()) {
        const __m128i below = _mm_set1_epi16(short(unit - 1));
        __m128i any = _mm_setzero_si128();
        for (; i + 8 <= n; i += 8)
            any = _mm_or_si128(
                any,
                _mm_subs_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i)), below));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(any, _mm_setzero_si128())) != 0xFFFF) return true;
    }
#endif
    for (; i < n; ++i)
        if (t[i] >= unit) return true;
    return false;
}

// The places of the search text in t (n units) from place i on, left to right and not
// overlapping: sixteen a step while they fit where the scan level allows, then place by place.
template <bool Rare>
void foldsearch(const char16_t* t, qsizetype n, qsizetype i, const FoldedSearch& s,
                FoundPlaces& found)
{
    const qsizetype last = n - s.m;
#if defined(HV_WIDE_SCAN)
    if (hasnarrowscan()) {
        const NarrowFoldFilter<Rare> filter(s);
        for (; i + 15 <= last; i += 16)
            for (unsigned mask = filter.sixteen(t + i); mask; mask &= mask - 1)
                takeplace(t, i + __builtin_ctz(mask), s, found);
    }
#endif
    for (; i <= last; ++i)
        if (s.up[t[i]] == s.w[0]) takeplace(t, i, s, found);
}

// Sizes the result. An empty string's resize() rounds its block up to a power of two: for a text
// of a few megabytes that block lies above the allocator's mapping threshold, so every replace
// would map, fault in and unmap twice the text. A first block is made to size.
void sizeresult(QString& out, qsizetype size)
{
    if (out.isNull())
        out = QString(size, Qt::Uninitialized);
    else
        out.resize(size);
}

#if defined(HV_WIDE_SCAN)
// The widest steps while they fit, the result made in `out` from the first place on; returns
// the first place not looked at. `rare`: whether further units are to be looked for from the
// start; it becomes true where the steps meet one.
qsizetype widefoldsearch(const char16_t* t, qsizetype n, const FoldedSearch& s, StepResult& r,
                         QString& out, bool& rare)
{
    qsizetype i = 0;
    while (true) {
        if (r.first < 0)
            i = rare ? widefoldsteps<true, false>(t, i, n, s, r)
                     : widefoldsteps<false, false>(t, i, n, s, r);
        else
            i = rare ? widefoldsteps<true, true>(t, i, n, s, r)
                     : widefoldsteps<false, true>(t, i, n, s, r);
        switch (r.stop) {
        case StepResult::end:
            return i;
        case StepResult::furtherunit:
            rare = true;
            break;
        case StepResult::firstplace:
            // Room for the whole text while the result is not longer; a longer one grows.
            sizeresult(out,
                       n + (r.wlen > s.m ? std::max<qsizetype>(n / 8, 32 * (r.wlen - s.m)) : 0));
            r.o = reinterpret_cast<char16_t*>(out.data());
            r.size = out.size();
            std::memcpy(r.o, t, size_t(r.first) * sizeof(char16_t));
            r.next = r.first;
            break;
        case StepResult::full:
            out.resize(out.size() + std::max(out.size() / 2, 32 * (r.wlen - s.m)));
            r.o = reinterpret_cast<char16_t*>(out.data());
            r.size = out.size();
            break;
        }
    }
}
#endif

// Every place of the search text and the result: the widest steps while they fit, making the
// result as they go, then the narrower ones finding the places left, which are then put in.
QString foldreplace(const QString& text, const FoldedSearch& s, const QString& with)
{
    const char16_t* t = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size(), m = s.m, wlen = with.size();
    QString out;
    qsizetype shift = 0, from = 0, i = 0;
    FoundPlaces found;
    // Whether the text may hold further units where the places are still to be looked for.
    const bool further = s.lowestrare < 0xFFFF;
#if defined(HV_WIDE_SCAN)
    if (haswidescan()) {
        QVarLengthArray<char16_t, 64> padded((wlen + 15) / 16 * 16 + 16);
        std::copy_n(reinterpret_cast<const char16_t*>(with.constData()), wlen, padded.data());
        StepResult r{padded.constData(), wlen};
        // The steps look at the units from m - 1 on themselves.
        bool rare = further && hasunitfrom(t, std::min(n, m - 1), s.lowestrare);
        i = widefoldsearch(t, n, s, r, out, rare);
        if (r.first >= 0) {
            shift = r.shift;
            from = std::max(i, r.next);
            found.next = r.next;
        }
    }
#endif
    if (further && hasunitfrom(t + i, n - i, s.lowestrare))
        foldsearch<true>(t, n, i, s, found);
    else
        foldsearch<false>(t, n, i, s, found);
    if (out.isNull() && found.at.isEmpty()) return text;
    sizeresult(out, n + shift + found.at.size() * (wlen - m));
    char16_t* o = reinterpret_cast<char16_t*>(out.data()) + from + shift;
    const char16_t* w = reinterpret_cast<const char16_t*>(with.constData());
    for (const qsizetype p : found.at) {
        std::memcpy(o, t + from, size_t(p - from) * sizeof(char16_t));
        o += p - from;
        if (wlen) std::memcpy(o, w, size_t(wlen) * sizeof(char16_t));
        o += wlen;
        from = p + m;
    }
    std::memcpy(o, t + from, size_t(n - from) * sizeof(char16_t));
    return out;
}

} // namespace

const char16_t* platformuppertable()
{
    return uppertable();
}

QString platformupper(const QString& text)
{
    const char16_t* up = uppertable();
    QString out = text;
    char16_t* p = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < out.size(); ++i) p[i] = up[p[i]];
    return out;
}

QString replaceallci(const QString& text, const QString& what, const QString& with)
{
    if (what.isEmpty() || what.size() > text.size()) return text;
    // Letters are compared by their upper case one at a time, so the text is read once and no
    // upper-cased copy of it is made; a text without the search text comes back as it was.
    const char16_t* up = uppertable();
    const qsizetype m = what.size();
    QVarLengthArray<char16_t, 64> folded(m);
    const char16_t* wd = reinterpret_cast<const char16_t*>(what.constData());
    for (qsizetype k = 0; k < m; ++k) folded[k] = up[wd[k]];
    const FoldedSearch search(up, folded.constData(), m);
    return foldreplace(text, search, with);
}

} // namespace hv
