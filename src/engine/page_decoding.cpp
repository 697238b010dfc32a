#include "engine/page_decoding.h"

#include "text/core/codec1251.h"
#include "text/core/codepage_repair.h"
#include "text/core/text_core.h"
#include "text/core/wide_scan.h"
#include "text/files/text_files.h"
#include "text/macros/user_marks.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#include <tmmintrin.h>
#endif

namespace hv::engine {

namespace {

bool iscontinuation(unsigned char b)
{
    return b >= 0x80 && b <= 0xBF;
}

} // namespace

bool isutf8(const QByteArray& bytes)
{
    bool high = false;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        high = true;
        // Bounds of the second byte and the number of continuation bytes after the lead.
        unsigned char lo = 0x80, hi = 0xBF;
        int follow = 0;
        if (b >= 0xC2 && b <= 0xDF)
            follow = 1;
        else if (b == 0xE0) {
            follow = 2;
            lo = 0xA0;
        } else if (b >= 0xE1 && b <= 0xEF)
            follow = 2;
        else if (b == 0xF0) {
            follow = 3;
            lo = 0x90;
        } else if (b >= 0xF1 && b <= 0xF3)
            follow = 3;
        else if (b == 0xF4) {
            follow = 3;
            hi = 0x8F;
        } else
            return false;
        if (i + follow >= n) return false;
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        if (second < lo || second > hi) return false;
        for (int k = 2; k <= follow; ++k)
            if (!iscontinuation(static_cast<unsigned char>(bytes[i + k]))) return false;
        i += follow + 1;
    }
    return high;
}

namespace {

enum class Utf8Result { decoded, surrogates, notutf8 };

#if defined(__SSE2__)
// How many of the sixteen bytes are plain ASCII before the first byte of 0x80 or above.
inline qsizetype asciirun(__m128i chunk)
{
    const unsigned mask = unsigned(_mm_movemask_epi8(chunk));
    return mask ? __builtin_ctz(mask) : 16;
}

// The same, stopping also at a CR, an LF or a NUL.
inline qsizetype plainasciirun(__m128i chunk)
{
    const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r')),
                                                      _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n'))),
                                         _mm_cmpeq_epi8(chunk, _mm_setzero_si128()));
    return asciirun(_mm_or_si128(chunk, special));
}

// How many of the eight byte pairs are, from the first on, two-byte sequences (a lead byte
// C2-DF and a continuation byte), each decoded into its place; all eight places are written.
inline qsizetype twobyterun(__m128i chunk, char16_t* o)
{
    const __m128i lead = _mm_and_si128(chunk, _mm_set1_epi16(0x00FF));
    const __m128i cont = _mm_srli_epi16(chunk, 8);
    const __m128i ok = _mm_and_si128(
        _mm_and_si128(_mm_cmpgt_epi16(lead, _mm_set1_epi16(0xC1)),
                      _mm_cmplt_epi16(lead, _mm_set1_epi16(0xE0))),
        _mm_cmpeq_epi16(_mm_and_si128(cont, _mm_set1_epi16(0xC0)), _mm_set1_epi16(0x80)));
    const unsigned mask = unsigned(_mm_movemask_epi8(ok));
    if (mask == 0) return 0;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                     _mm_or_si128(_mm_slli_epi16(_mm_and_si128(lead, _mm_set1_epi16(0x1F)), 6),
                                  _mm_and_si128(cont, _mm_set1_epi16(0x3F))));
    return mask == 0xFFFF ? 8 : __builtin_ctz(~mask) / 2;
}

// The sixteen bytes widened into sixteen places.
inline void widen(__m128i chunk, char16_t* o)
{
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(chunk, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(chunk, zero));
}
#endif

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define HV_MIXED_UTF8 1
// Where the pieces of eight places go when a mask of eight keeps some of them: for each mask,
// the byte pairs of the kept places in order, the rest zero.
struct CompactTable {
    alignas(16) unsigned char shuffle[256][16];
    unsigned char count[256];
};

constexpr CompactTable makecompacttable()
{
    CompactTable t{};
    for (int m = 0; m < 256; ++m) {
        int k = 0;
        for (int lane = 0; lane < 8; ++lane)
            if (m & (1 << lane)) {
                t.shuffle[m][2 * k] = static_cast<unsigned char>(2 * lane);
                t.shuffle[m][2 * k + 1] = static_cast<unsigned char>(2 * lane + 1);
                ++k;
            }
        for (int r = 2 * k; r < 16; ++r) t.shuffle[m][r] = 0x80;
        t.count[m] = static_cast<unsigned char>(k);
    }
    return t;
}

constexpr CompactTable compacttable = makecompacttable();

// Eight places of bytes widened, each ASCII byte as it is, each lead byte decoded with the
// byte after it; the places `keep` marks are written at `o`, in order. Returns where they end.
[[gnu::target("ssse3"), gnu::always_inline]] inline char16_t*
compacthalf(char16_t* o, __m128i units, __m128i following, __m128i ascii, unsigned keep)
{
    const __m128i two = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(units, _mm_set1_epi16(0x1F)), 6),
                                     _mm_and_si128(following, _mm_set1_epi16(0x3F)));
    const __m128i value = _mm_or_si128(_mm_and_si128(ascii, units), _mm_andnot_si128(ascii, two));
    const __m128i shuffle =
        _mm_load_si128(reinterpret_cast<const __m128i*>(compacttable.shuffle[keep]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(value, shuffle));
    return o + compacttable.count[keep];
}

// Sixteen bytes that are all plain ASCII or two-byte sequences (Russian text mixed with Latin
// and markup, as most pages are), validated and decoded at once: each place is the byte or
// the pair decoded, and the places of continuation bytes are squeezed out. A lead byte in the
// last place is left for the next step. With `breaks`, only the bytes before a CR, LF or NUL
// are taken, and that byte is left to the step by step decoder. Returns how many bytes were taken
// (0 for none) and moves `o` past the places written; it writes sixteen places at most.
[[gnu::target("ssse3"), gnu::always_inline]] inline qsizetype mixedchunk(const unsigned char* b,
                                                                         char16_t*& o, bool breaks)
{
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i asciibytes = _mm_cmpgt_epi8(chunk, _mm_set1_epi8(-1));
    const __m128i cont = _mm_cmplt_epi8(chunk, _mm_set1_epi8(char(0xC0)));
    const __m128i lead = _mm_and_si128(_mm_cmpgt_epi8(chunk, _mm_set1_epi8(char(0xC1))),
                                       _mm_cmplt_epi8(chunk, _mm_set1_epi8(char(0xE0))));
    const unsigned ma = unsigned(_mm_movemask_epi8(asciibytes));
    const unsigned mc = unsigned(_mm_movemask_epi8(cont));
    const unsigned ml = unsigned(_mm_movemask_epi8(lead));
    // With `breaks`, only the bytes before the first CR, LF or NUL are taken.
    int limit = 16;
    unsigned take = 0xFFFF;
    if (breaks) {
        const __m128i special =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r')),
                                      _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n'))),
                         _mm_cmpeq_epi8(chunk, _mm_setzero_si128()));
        if (const unsigned ms = unsigned(_mm_movemask_epi8(special)); ms != 0) {
            limit = __builtin_ctz(ms);
            if (limit == 0) return 0;
            take = (1u << limit) - 1;
            // A lead byte right before it has no continuation.
            if ((ml >> (limit - 1)) & 1) return 0;
        }
    }
    // Every byte one of the three kinds, and a continuation byte exactly after each lead.
    if (((ma | mc | ml) & take) != take || (mc & take) != ((ml << 1) & take)) return 0;
    const __m128i zero = _mm_setzero_si128();
    if ((ml & take) == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(chunk, zero));
        o += limit;
        return limit;
    }
    const __m128i next = _mm_srli_si128(chunk, 1);
    const unsigned keep = ~mc & take;
    o = compacthalf(o, _mm_unpacklo_epi8(chunk, zero), _mm_unpacklo_epi8(next, zero),
                    _mm_unpacklo_epi8(asciibytes, asciibytes), keep & 0xFF);
    // A lead byte in the last place waits for its continuation.
    const bool lastlead = limit == 16 && (ml & 0x8000) != 0;
    o = compacthalf(o, _mm_unpackhi_epi8(chunk, zero), _mm_unpackhi_epi8(next, zero),
                    _mm_unpackhi_epi8(asciibytes, asciibytes),
                    (keep >> 8) & (lastlead ? 0x7F : 0xFF));
    return lastlead ? 15 : limit;
}

// Chunk after chunk while sixteen of the `n` bytes are left and each is such a chunk; how many
// bytes were taken.
[[gnu::target("ssse3")]] qsizetype mixedrun(const unsigned char* b, qsizetype n, char16_t*& out,
                                            bool breaks)
{
    char16_t* o = out;
    qsizetype i = 0;
    while (i + 16 <= n) {
        const qsizetype took = mixedchunk(b + i, o, breaks);
        if (took == 0) break;
        i += took;
    }
    out = o;
    return i;
}

// The same thirty-two bytes a step while thirty-three are left (the byte after a step is read
// for its last place), with AVX2.
[[gnu::target("avx2")]] qsizetype mixedrunwide(const unsigned char* b, qsizetype n, char16_t*& out,
                                               bool breaks)
{
    char16_t* o = out;
    qsizetype i = 0;
    while (i + 33 <= n) {
        const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const __m256i asciibytes = _mm256_cmpgt_epi8(chunk, _mm256_set1_epi8(-1));
        const __m256i cont = _mm256_cmpgt_epi8(_mm256_set1_epi8(char(0xC0)), chunk);
        const __m256i lead =
            _mm256_and_si256(_mm256_cmpgt_epi8(chunk, _mm256_set1_epi8(char(0xC1))),
                             _mm256_cmpgt_epi8(_mm256_set1_epi8(char(0xE0)), chunk));
        const quint32 ma = quint32(_mm256_movemask_epi8(asciibytes));
        const quint32 mc = quint32(_mm256_movemask_epi8(cont));
        const quint32 ml = quint32(_mm256_movemask_epi8(lead));
        // With `breaks`, the bytes before the first CR, LF or NUL are taken, and the step ends
        // the run there: the line end goes to the step by step decoder.
        int limit = 32;
        quint32 take = 0xFFFFFFFFu;
        if (breaks) {
            const __m256i special =
                _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(chunk, _mm256_set1_epi8('\r')),
                                                _mm256_cmpeq_epi8(chunk, _mm256_set1_epi8('\n'))),
                                _mm256_cmpeq_epi8(chunk, _mm256_setzero_si256()));
            if (const quint32 ms = quint32(_mm256_movemask_epi8(special)); ms != 0) {
                limit = __builtin_ctz(ms);
                if (limit == 0) break;
                take = (quint32(1) << limit) - 1;
                // A lead byte right before it has no continuation.
                if ((ml >> (limit - 1)) & 1) break;
            }
        }
        if (((ma | mc | ml) & take) != take || (mc & take) != (quint32(ml << 1) & take)) break;
        const __m128i c0 = _mm256_castsi256_si128(chunk), c1 = _mm256_extracti128_si256(chunk, 1);
        if ((ml & take) == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_cvtepu8_epi16(c0));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 16), _mm256_cvtepu8_epi16(c1));
            o += limit;
            i += limit;
            if (limit < 32) break;
            continue;
        }
        const __m128i n0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i + 1));
        const __m128i n1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i + 17));
        const __m128i a0 = _mm256_castsi256_si128(asciibytes);
        const __m128i a1 = _mm256_extracti128_si256(asciibytes, 1);
        const __m128i zero = _mm_setzero_si128();
        const quint32 keep = ~mc & take;
        // A lead byte in the last place waits for its continuation.
        const bool lastlead = limit == 32 && (ml >> 31) != 0;
        o = compacthalf(o, _mm_unpacklo_epi8(c0, zero), _mm_unpacklo_epi8(n0, zero),
                        _mm_unpacklo_epi8(a0, a0), keep & 0xFF);
        o = compacthalf(o, _mm_unpackhi_epi8(c0, zero), _mm_unpackhi_epi8(n0, zero),
                        _mm_unpackhi_epi8(a0, a0), (keep >> 8) & 0xFF);
        o = compacthalf(o, _mm_unpacklo_epi8(c1, zero), _mm_unpacklo_epi8(n1, zero),
                        _mm_unpacklo_epi8(a1, a1), (keep >> 16) & 0xFF);
        o = compacthalf(o, _mm_unpackhi_epi8(c1, zero), _mm_unpackhi_epi8(n1, zero),
                        _mm_unpackhi_epi8(a1, a1), (keep >> 24) & (lastlead ? 0x7F : 0xFF));
        if (limit < 32) {
            i += limit;
            break;
        }
        i += lastlead ? 31 : 32;
    }
    out = o;
    return i;
}

const bool hasssse3 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}();
#endif

// Hands the sink the ASCII byte at `i`, or the run of plain ASCII starting there sixteen bytes
// at a time where the sink takes it so; how many bytes were taken.
template <class Sink>
[[gnu::always_inline]] inline qsizetype takeascii(const unsigned char* b, qsizetype i, qsizetype n,
                                                  Sink& sink, [[maybe_unused]] bool narrow)
{
#if defined(__SSE2__)
    if (narrow && i + 16 <= n) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        if (const qsizetype run = sink.run(chunk); run > 0) {
            sink.ascii(chunk, run);
            return run;
        }
    }
#endif
    sink.put(char16_t(b[i]), n - i - 1);
    return 1;
}

// Validates the bytes as isutf8 does and decodes them in the same pass, handing the characters
// to the sink: runs of plain ASCII sixteen bytes at a time where the sink takes them so, other
// characters one by one with how many bytes follow. Bytes below 0x80 alone decode as
// Windows-1251 would decode them; a lead byte 0xED with a second byte above 0x9F (a surrogate,
// which isutf8 lets through) is left to the general decoder.
template <class Sink> Utf8Result decodeutf8(const QByteArray& bytes, Sink& sink)
{
    const qsizetype n = bytes.size();
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    // The way is chosen once a page.
    [[maybe_unused]] const bool wide = scanlevel() == ScanLevel::wide;
    const bool narrow = hasnarrowscan();
#if defined(HV_MIXED_UTF8)
    const bool mixed = narrow && hasssse3;
#endif
    for (qsizetype i = 0; i < n;) {
#if defined(HV_MIXED_UTF8)
        if (mixed && i + 16 <= n) {
            char16_t* o = sink.cursor();
            qsizetype took = wide ? mixedrunwide(b + i, n - i, o, Sink::breaks) : 0;
            took += mixedrun(b + i + took, n - i - took, o, Sink::breaks);
            if (took > 0) {
                sink.wrote(o);
                i += took;
                continue;
            }
        }
#endif
        const unsigned char c = b[i];
        if (c < 0x80) {
            i += takeascii(b, i, n, sink, narrow);
            continue;
        }
        // Two-byte sequences (Cyrillic letters) straight away, a word's run at once: none is a
        // line end or a mark, and two bytes give one place.
        if (c >= 0xC2 && c <= 0xDF && i + 1 < n && (b[i + 1] & 0xC0) == 0x80) {
            char16_t* o = sink.cursor();
#if defined(__SSE2__)
            // Eight at a time while sixteen bytes are left: the eight places written fit, as
            // the bytes left could give sixteen.
            while (narrow && i + 16 <= n) {
                const qsizetype pairs =
                    twobyterun(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)), o);
                o += pairs;
                i += 2 * pairs;
                if (pairs < 8) break;
            }
#endif
            while (i + 1 < n && b[i] >= 0xC2 && b[i] <= 0xDF && (b[i + 1] & 0xC0) == 0x80) {
                *o++ = char16_t(((b[i] & 0x1F) << 6) | (b[i + 1] & 0x3F));
                i += 2;
            }
            sink.wrote(o);
            continue;
        }
        unsigned char lo = 0x80, hi = 0xBF;
        int follow = 0;
        char32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            cp = c & 0x0F;
            if (c == 0xE0) lo = 0xA0;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            cp = c & 0x07;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return Utf8Result::notutf8;
        }
        if (i + follow >= n) return Utf8Result::notutf8;
        const unsigned char second = b[i + 1];
        if (second < lo || second > hi) return Utf8Result::notutf8;
        if (c == 0xED && second >= 0xA0) {
            // Still well-formed by the test, so the general decoder has its say.
            for (qsizetype k = i + 2; k <= i + follow; ++k)
                if (!iscontinuation(b[k])) return Utf8Result::notutf8;
            return isutf8(bytes) ? Utf8Result::surrogates : Utf8Result::notutf8;
        }
        cp = (cp << 6) | (second & 0x3F);
        for (int k = 2; k <= follow; ++k) {
            if (!iscontinuation(b[i + k])) return Utf8Result::notutf8;
            cp = (cp << 6) | (b[i + k] & 0x3F);
        }
        if (cp >= 0x10000) {
            sink.plain(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            sink.plain(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            sink.put(char16_t(cp), n - i - follow - 1);
        }
        i += follow + 1;
    }
    return Utf8Result::decoded;
}

// The decoded characters as they are. A byte gives at most one place.
class TextSink {
public:
    static constexpr bool breaks = false;
    explicit TextSink(qsizetype inputsize)
        : out_(inputsize, Qt::Uninitialized), o_(reinterpret_cast<char16_t*>(out_.data()))
    {
    }
    void plain(char16_t c) { o_[w_++] = c; }
    void put(char16_t c, qsizetype) { o_[w_++] = c; }
    // Where plain characters go, and where they ended.
    char16_t* cursor() { return o_ + w_; }
    void wrote(char16_t* end) { w_ = end - o_; }
#if defined(__SSE2__)
    static qsizetype run(__m128i chunk)
    {
        return asciirun(chunk);
    }
    // All sixteen are widened, and as many as are ASCII count (the rest is written again by
    // what follows); sixteen bytes are left, so there is room.
    void ascii(__m128i chunk, qsizetype count)
    {
        widen(chunk, o_ + w_);
        w_ += count;
    }
#endif
    QString finish()
    {
        out_.truncate(w_);
        return std::move(out_);
    }

private:
    QString out_;
    char16_t* o_;
    qsizetype w_ = 0;
};

// The text of joinlines(splitlines(...)) of the characters put in, made inert (a NUL or a user
// mark becomes U+FFFD), written as they are decoded: one pass over the page instead of
// decoding, making inert, measuring the lines and joining them one after another. A byte gives
// at most one place, except a line end standing alone, which takes two; the buffer grows only
// there, and always has room for what the bytes left can give plus the last line end.
class LineJoiner {
public:
    // Line ends and NULs take the step by step way.
    static constexpr bool breaks = true;
    explicit LineJoiner(qsizetype inputsize, QString& room)
    {
        const qsizetype size = inputsize + inputsize / 16 + 2;
        // A buffer of the caller's that no one else holds is written over within its
        // capacity; growing the size there allocates nothing.
        if (room.isDetached() && room.capacity() >= size) {
            out_ = std::move(room);
            out_.resize(size);
        } else {
            out_ = QString(size, Qt::Uninitialized);
        }
        o_ = reinterpret_cast<char16_t*>(out_.data());
        capacity_ = out_.size();
    }

    // A character that is neither CR, LF, NUL nor a user mark.
    void plain(char16_t c)
    {
        o_[w_++] = c;
        lastcr_ = false;
        endedline_ = false;
    }
    // Where such characters go, no more of them than bytes are left, and where they ended.
    char16_t* cursor() { return o_ + w_; }
    void wrote(char16_t* end)
    {
        w_ = end - o_;
        lastcr_ = false;
        endedline_ = false;
    }
    // Any character; `left` is how many bytes follow the ones it came from.
    void put(char16_t c, qsizetype left)
    {
        if (c == u'\n' || c == u'\r') {
            // The LF of a CR LF is already written with its CR.
            const bool secondhalf = c == u'\n' && lastcr_;
            lastcr_ = c == u'\r';
            if (!secondhalf) linebreak(left);
            return;
        }
        if (c == 0 || c == user_mark.unicode()) c = QChar::ReplacementCharacter;
        plain(c);
    }
#if defined(__SSE2__)
    static qsizetype run(__m128i chunk)
    {
        return plainasciirun(chunk);
    }
    // As TextSink::ascii; the room is there as the bytes left can give at least sixteen places.
    void ascii(__m128i chunk, qsizetype count)
    {
        widen(chunk, o_ + w_);
        w_ += count;
        lastcr_ = false;
        endedline_ = false;
    }
#endif

    QString finish()
    {
        // The last line ends too, unless the text ended with a line end.
        if (w_ > 0 && !endedline_) linebreak(0);
        out_.truncate(w_);
        return std::move(out_);
    }

private:
    void linebreak(qsizetype left)
    {
        if (w_ + 2 + left + 2 > capacity_) {
            capacity_ = std::max(capacity_ + capacity_ / 2, w_ + 2 + left + 2);
            out_.resize(capacity_);
            o_ = reinterpret_cast<char16_t*>(out_.data());
        }
        o_[w_++] = u'\r';
        o_[w_++] = u'\n';
        endedline_ = true;
    }

    QString out_;
    char16_t* o_ = nullptr;
    qsizetype capacity_ = 0;
    qsizetype w_ = 0;
    bool lastcr_ = false;
    bool endedline_ = false;
};

// Windows-1251 into the joiner.
void join1251(const QByteArray& bytes, LineJoiner& j)
{
    const qsizetype n = bytes.size();
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const bool narrow = hasnarrowscan();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = b[i];
        if (c >= 0x80) {
            // Letters a word's run at once; none is a line end or a mark.
            static const std::array<char16_t, 128> high = [] {
                std::array<char16_t, 128> t{};
                for (int k = 0; k < 128; ++k) t[size_t(k)] = char1251(uchar(0x80 + k)).unicode();
                return t;
            }();
            char16_t* o = j.cursor();
            do {
                *o++ = high[size_t(b[i] - 0x80)];
                ++i;
            } while (i < n && b[i] >= 0x80);
            j.wrote(o);
            continue;
        }
        i += takeascii(b, i, n, j, narrow);
    }
}

QString decodebytes(const QByteArray& bytes, InputEncoding encoding)
{
    if (detectbom(bytes) != TextEncoding::Ansi) return decodebybom(bytes);
    switch (encoding) {
    case InputEncoding::Auto: {
        TextSink text(bytes.size());
        switch (decodeutf8(bytes, text)) {
        case Utf8Result::decoded:
            return text.finish();
        case Utf8Result::surrogates:
            return QString::fromUtf8(bytes);
        case Utf8Result::notutf8:
            break;
        }
        return decode1251(bytes);
    }
    case InputEncoding::Utf8:
        return QString::fromUtf8(bytes);
    case InputEncoding::Ansi:
        return decode1251(bytes);
    case InputEncoding::Koi:
        return koitowin(decode1251(bytes));
    case InputEncoding::Iso:
        return isotowin(decode1251(bytes));
    }
    return decode1251(bytes);
}

} // namespace

QString decodepage(const QByteArray& bytes, InputEncoding encoding)
{
    // Page text is data from here on: it can carry no user mark, and a NUL in it (which would
    // end the text at the line split) becomes U+FFFD as in a browser.
    return inerttext(decodebytes(bytes, encoding));
}

QString pagetext(const QByteArray& bytes, InputEncoding encoding, QString room)
{
    // The two encodings nearly every page comes in are decoded and joined in one pass.
    if (detectbom(bytes) == TextEncoding::Ansi) {
        if (encoding == InputEncoding::Auto) {
            LineJoiner utf8(bytes.size(), room);
            switch (decodeutf8(bytes, utf8)) {
            case Utf8Result::decoded:
                return utf8.finish();
            case Utf8Result::surrogates:
                break;
            case Utf8Result::notutf8: {
                QString none;
                LineJoiner ansi(bytes.size(), none);
                join1251(bytes, ansi);
                return ansi.finish();
            }
            }
        } else if (encoding == InputEncoding::Ansi) {
            LineJoiner ansi(bytes.size(), room);
            join1251(bytes, ansi);
            return ansi.finish();
        }
    }
    // joinlines(splitlines(...)) built at once, without a string per line.
    const QString text = decodepage(bytes, encoding);
    QString out;
    out.reserve(joinedlinelength(text));
    forjoinedlines(text, [&](QStringView piece) { out.append(piece); });
    return out;
}

} // namespace hv::engine
