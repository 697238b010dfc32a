#include "text/core/codec1251.h"
#include "text/core/wide_scan.h"

#include <algorithm>
#include <array>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hv {

namespace {

// 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr char16_t kHigh[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

struct ReverseTable {
    // Characters below U+0500 by direct index; the few punctuation marks above it by search.
    std::array<unsigned char, 0x500> low{};
    ReverseTable()
    {
        for (int b = 0; b < 0x80; ++b) low[b] = static_cast<unsigned char>(b);
        for (int b = 0x80; b < 0x100; ++b) {
            const char16_t u = char1251(static_cast<unsigned char>(b)).unicode();
            if (u < low.size()) low[u] = static_cast<unsigned char>(b);
        }
    }
};

const ReverseTable& reverse()
{
    static const ReverseTable table;
    return table;
}

} // namespace

QChar char1251(unsigned char byte)
{
    if (byte < 0x80) return QChar(char16_t(byte));
    if (byte >= 0xC0) return QChar(char16_t(0x0410 + (byte - 0xC0)));
    return QChar(kHigh[byte - 0x80]);
}

QString decode1251(const QByteArray& bytes)
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[size_t(b)] = char1251(static_cast<unsigned char>(b)).unicode();
        return t;
    }();
    const qsizetype n = bytes.size();
    QString out(n, Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(out.data());
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    qsizetype i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time when each is below 0x80 (its own character) or one of the letters
    // 0xC0..0xFF (U+0410..U+044F in order), as Russian text mostly is; others one by one.
    const __m128i top = _mm_set1_epi8(char(0xC0)), other = _mm_set1_epi8(char(0x80));
    const __m128i zero = _mm_setzero_si128(), lettershift = _mm_set1_epi16(0x0410 - 0xC0);
    const __m128i lastother = _mm_set1_epi16(0xBF);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, top), other)) != 0) {
            for (int k = 0; k < 16; ++k) p[i + k] = table[b[i + k]];
            continue;
        }
        const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(p + i),
            _mm_add_epi16(lo, _mm_and_si128(_mm_cmpgt_epi16(lo, lastother), lettershift)));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(p + i + 8),
            _mm_add_epi16(hi, _mm_and_si128(_mm_cmpgt_epi16(hi, lastother), lettershift)));
    }
#endif
    for (; i < n; ++i) p[i] = table[b[i]];
    return out;
}

namespace {

// The byte of every UTF-16 unit, "?" for those the code page lacks: one look-up per character.
const unsigned char* encodetable()
{
    static const std::unique_ptr<unsigned char[]> table = [] {
        const ReverseTable& rev = reverse();
        auto t = std::make_unique<unsigned char[]>(0x10000);
        // Every unit "?" first, then the code page's own characters over it: looking each
        // unit up among the 64 marks instead cost the first document of a run millions of steps.
        std::fill_n(t.get(), 0x10000, static_cast<unsigned char>('?'));
        for (char32_t u = 0; u < rev.low.size(); ++u)
            if (u < 0x80 || rev.low[u] != 0)
                t[u] = u < 0x80 ? static_cast<unsigned char>(u) : rev.low[u];
        // The first of equal marks wins, as the search from the start found it.
        for (int k = 63; k >= 0; --k)
            if (kHigh[k] >= rev.low.size()) t[kHigh[k]] = static_cast<unsigned char>(0x80 + k);
        return t;
    }();
    return table.get();
}

#if defined(HV_WIDE_SCAN)
// The same sixteen characters a step with AVX2, while sixteen are left and each is such a
// character; how many were taken.
[[gnu::target("avx2")]] qsizetype widerun1251(const char16_t* t, qsizetype n, char* p)
{
    const __m256i high = _mm256_set1_epi16(short(0xFF80));
    const __m256i letters = _mm256_set1_epi16(0x0410), notletter = _mm256_set1_epi16(short(0xFFC0));
    const __m256i lettershift = _mm256_set1_epi16(0x0410 - 0xC0);
    const __m256i zero = _mm256_setzero_si256();
    qsizetype i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i units = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i));
        const __m256i ascii = _mm256_cmpeq_epi16(_mm256_and_si256(units, high), zero);
        const __m256i letter =
            _mm256_cmpeq_epi16(_mm256_and_si256(_mm256_sub_epi16(units, letters), notletter), zero);
        if (quint32(_mm256_movemask_epi8(_mm256_or_si256(ascii, letter))) != 0xFFFFFFFFu) break;
        const __m256i bytes = _mm256_sub_epi16(units, _mm256_and_si256(letter, lettershift));
        // The packing works within each half: the two halves' eight bytes are brought together.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(bytes, bytes), 0b1000);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm256_castsi256_si128(packed));
    }
    return i;
}
#endif

} // namespace

void append1251(QByteArray& out, QStringView text)
{
    const unsigned char* table = encodetable();
    const qsizetype n = text.size();
    const qsizetype at = out.size();
    out.resize(at + n);
    char* p = out.data() + at;
    const char16_t* t = reinterpret_cast<const char16_t*>(text.data());
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight characters at a time when each is below U+0080 (its own byte) or one of the letters
    // U+0410..U+044F (0xC0..0xFF in order), as Russian text mostly is; others one by one.
    if (hasnarrowscan()) {
        const __m128i high = _mm_set1_epi16(short(0xFF80));
        const __m128i letters = _mm_set1_epi16(0x0410), notletter = _mm_set1_epi16(short(0xFFC0));
        const __m128i lettershift = _mm_set1_epi16(0x0410 - 0xC0);
        const __m128i zero = _mm_setzero_si128();
        [[maybe_unused]] const bool wide = haswidescan();
        for (; i + 8 <= n; i += 8) {
#if defined(HV_WIDE_SCAN)
            // Sixteen at a time where the step of sixteen takes them all.
            if (wide && i + 16 <= n) {
                i += widerun1251(t + i, n - i, p + i);
                if (i + 8 > n) break;
            }
#endif
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
            const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, high), zero);
            const __m128i letter =
                _mm_cmpeq_epi16(_mm_and_si128(_mm_sub_epi16(units, letters), notletter), zero);
            if (_mm_movemask_epi8(_mm_or_si128(ascii, letter)) != 0xFFFF) {
                for (int k = 0; k < 8; ++k) p[i + k] = static_cast<char>(table[t[i + k]]);
                continue;
            }
            const __m128i bytes = _mm_sub_epi16(units, _mm_and_si128(letter, lettershift));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p + i), _mm_packus_epi16(bytes, bytes));
        }
    }
#endif
    for (; i < n; ++i) p[i] = static_cast<char>(table[t[i]]);
}

QByteArray encode1251(QStringView text)
{
    QByteArray out;
    append1251(out, text);
    return out;
}

QByteArray encode1251(const QString& text)
{
    return encode1251(QStringView(text));
}

} // namespace hv
