#include "text/core/text_core.h"
#include "text/core/wide_scan.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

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
    qsizetype at = findtext(searchin, what, 0);
    if (at < 0) return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (at >= 0) {
        out += QStringView(text).mid(from, at - from);
        out += with;
        from = at + what.size();
        at = findtext(searchin, what, from);
    }
    out += QStringView(text).mid(from);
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

#if defined(HV_WIDE_SCAN)
// The units the case-insensitive search filters its places by (see replaceallci), and one less
// than the rarest unit of each character (0xFFFF when it has none).
struct PlaceFilter {
    char16_t first[2], second[2], last[2];
    char16_t firstrare, secondrare, lastrare;
    bool rare;
};

// The pass of replaceallci sixteen characters at a time, where the processor has the wider
// registers: the first place at or after i (and at most at `last`) that holds the upper-cased
// search text wp of m characters, -1 when none is found before fewer than sixteen places are
// left; i is where the search stopped.
__attribute__((target("avx2"))) qsizetype findplaceswide(const char16_t* t, qsizetype& i,
                                                         qsizetype last, const char16_t* wp,
                                                         qsizetype m, const char16_t* up,
                                                         const PlaceFilter& f)
{
    // No lambdas here: they would not share the function's wider instruction set.
    const __m256i first0 = _mm256_set1_epi16(short(f.first[0]));
    const __m256i first1 = _mm256_set1_epi16(short(f.first[1]));
    const __m256i second0 = _mm256_set1_epi16(short(f.second[0]));
    const __m256i second1 = _mm256_set1_epi16(short(f.second[1]));
    const __m256i last0 = _mm256_set1_epi16(short(f.last[0]));
    const __m256i last1 = _mm256_set1_epi16(short(f.last[1]));
    const __m256i firstrare = _mm256_set1_epi16(short(f.firstrare));
    const __m256i secondrare = _mm256_set1_epi16(short(f.secondrare));
    const __m256i lastrare = _mm256_set1_epi16(short(f.lastrare));
    const __m256i zero = _mm256_setzero_si256();
    for (; i + 16 <= last + 1; i += 16) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i + 1));
        const __m256i end = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i + m - 1));
        unsigned mask = unsigned(_mm256_movemask_epi8(_mm256_and_si256(
            _mm256_and_si256(
                _mm256_or_si256(_mm256_cmpeq_epi16(here, first0), _mm256_cmpeq_epi16(here, first1)),
                _mm256_or_si256(_mm256_cmpeq_epi16(next, second0),
                                _mm256_cmpeq_epi16(next, second1))),
            _mm256_or_si256(_mm256_cmpeq_epi16(end, last0), _mm256_cmpeq_epi16(end, last1)))));
        if (f.rare) {
            const __m256i above =
                _mm256_or_si256(_mm256_or_si256(_mm256_subs_epu16(here, firstrare),
                                                _mm256_subs_epu16(next, secondrare)),
                                _mm256_subs_epu16(end, lastrare));
            if (unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi16(above, zero))) != 0xFFFFFFFFu)
                mask = 0xFFFFFFFFu;
        }
        while (mask) {
            const int k = __builtin_ctz(mask) / 2;
            qsizetype j = 0;
            while (j < m && up[t[i + k + j]] == wp[j]) ++j;
            if (j == m) return i + k;
            mask &= ~(3u << (2 * k));
        }
    }
    return -1;
}
#endif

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
    const QString w = platformupper(what);
    const char16_t* wp = reinterpret_cast<const char16_t*>(w.constData());
    const qsizetype m = w.size();
    const char16_t* t = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype last = text.size() - m;
    const auto matches = [&](qsizetype i) {
        qsizetype k = 1;
        while (k < m && up[t[i + k]] == wp[k]) ++k;
        return k == m;
    };
#if defined(__SSE2__)
    // The places where the search text may start are found eight at a time: one of the units
    // whose upper case its first character is, followed by one of those of its second, with one
    // of those of its last where it ends; eight characters holding a rare such unit are looked
    // at one by one.
    const UpperSources* sources = uppersources();
    const UpperSources& first = sources[wp[0]];
    const UpperSources& second = sources[wp[m > 1 ? 1 : 0]];
    const UpperSources& closing = sources[wp[m - 1]];
    // A single character is looked for one by one.
    const bool vectors = m > 1;
    const auto twoof = [](const UpperSources& s, int k) {
        return _mm_set1_epi16(short(s.units[k < s.count ? k : 0]));
    };
    // Saturating subtraction of one less than the rarest unit leaves 0 only below it.
    const auto belowrare = [](const UpperSources& s) {
        return _mm_set1_epi16(short(s.count > 2 ? s.rare - 1 : 0xFFFF));
    };
    const __m128i first0 = twoof(first, 0), first1 = twoof(first, 1);
    const __m128i second0 = twoof(second, 0), second1 = twoof(second, 1);
    const __m128i final0 = twoof(closing, 0), final1 = twoof(closing, 1);
    const __m128i firstrare = belowrare(first), secondrare = belowrare(second),
                  finalrare = belowrare(closing);
    const bool rare = first.count > 2 || second.count > 2 || closing.count > 2;
    const __m128i zero = _mm_setzero_si128();
#endif
#if defined(HV_WIDE_SCAN)
    const bool wide = haswidescan();
    const auto unit = [](const UpperSources& s, int k) { return s.units[k < s.count ? k : 0]; };
    const auto rareunit = [](const UpperSources& s) {
        return char16_t(s.count > 2 ? s.rare - 1 : 0xFFFF);
    };
    const PlaceFilter filter{{unit(first, 0), unit(first, 1)},
                             {unit(second, 0), unit(second, 1)},
                             {unit(closing, 0), unit(closing, 1)},
                             rareunit(first),
                             rareunit(second),
                             rareunit(closing),
                             rare};
#endif
    const auto find = [&](qsizetype from) -> qsizetype {
        qsizetype i = from;
#if defined(HV_WIDE_SCAN)
        if (vectors && wide) {
            const qsizetype at = findplaceswide(t, i, last, wp, m, up, filter);
            if (at >= 0) return at;
        }
#endif
#if defined(__SSE2__)
        if (vectors && hasnarrowscan()) {
            for (; i + 8 <= last + 1; i += 8) {
                const auto load = [&](qsizetype at) {
                    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at));
                };
                const __m128i here = load(i), next = load(i + 1), end = load(i + m - 1);
                unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(
                    _mm_and_si128(
                        _mm_or_si128(_mm_cmpeq_epi16(here, first0), _mm_cmpeq_epi16(here, first1)),
                        _mm_or_si128(_mm_cmpeq_epi16(next, second0),
                                     _mm_cmpeq_epi16(next, second1))),
                    _mm_or_si128(_mm_cmpeq_epi16(end, final0), _mm_cmpeq_epi16(end, final1)))));
                if (rare) {
                    const __m128i above =
                        _mm_or_si128(_mm_or_si128(_mm_subs_epu16(here, firstrare),
                                                  _mm_subs_epu16(next, secondrare)),
                                     _mm_subs_epu16(end, finalrare));
                    if (_mm_movemask_epi8(_mm_cmpeq_epi16(above, zero)) != 0xFFFF) mask = 0xFFFF;
                }
                while (mask) {
                    const int k = __builtin_ctz(mask) / 2;
                    if (up[t[i + k]] == wp[0] && matches(i + k)) return i + k;
                    mask &= ~(3u << (2 * k));
                }
            }
        }
#endif
        for (; i <= last; ++i)
            if (up[t[i]] == wp[0] && matches(i)) return i;
        return -1;
    };
    qsizetype at = find(0);
    if (at < 0) return text;
    // The places first, then the result made at its final size in one go.
    std::vector<qsizetype> places;
    while (at >= 0) {
        places.push_back(at);
        at = find(at + m);
    }
    const qsizetype n = text.size();
    QString out(n + qsizetype(places.size()) * (with.size() - m), Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    const char16_t* wd = reinterpret_cast<const char16_t*>(with.constData());
    const size_t wbytes = size_t(with.size()) * sizeof(char16_t);
    qsizetype from = 0;
    for (const qsizetype place : places) {
        std::memcpy(o, t + from, size_t(place - from) * sizeof(char16_t));
        o += place - from;
        if (wbytes) std::memcpy(o, wd, wbytes);
        o += with.size();
        from = place + m;
    }
    std::memcpy(o, t + from, size_t(n - from) * sizeof(char16_t));
    return out;
}

} // namespace hv
