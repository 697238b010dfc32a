/*
 * Maps case one UTF-16 unit at a time by fixed offsets, so a result has its argument's length.
 * lowerchar and upperchar hold the rules, and the whole-text functions build on them. Where SSE2
 * is available, lowercasetext repeats lowerchar's rule in vector form, so the two must change
 * together or a letter's result would depend on its position.
 */
#include "text/core/letter_case.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hv {

QChar lowerchar(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z') return QChar(char16_t(u + 32));
    if (u >= 0x0410 && u <= 0x042F) return QChar(char16_t(u + 0x20));
    if (u == 0x0401) return QChar(char16_t(0x0451));
    return c;
}

QChar upperchar(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z') return QChar(char16_t(u - 32));
    if (u >= 0x0430 && u <= 0x044F) return QChar(char16_t(u - 0x20));
    if (u == 0x0451) return QChar(char16_t(0x0401));
    return c;
}

QString lowercasetext(const QString& text)
{
    const qsizetype n = text.size();
    if (n == 0) return text;
    QString out(n, Qt::Uninitialized);
    const char16_t* t = reinterpret_cast<const char16_t*>(text.constData());
    char16_t* p = reinterpret_cast<char16_t*>(out.data());
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight characters at a time: A..Z and А..Я move by 0x20, Ё by 0x50, the rest stay.
    const __m128i sign = _mm_set1_epi16(short(0x8000));
    // SSE2 compares 16-bit units only as signed, so flipping the top bit keeps unsigned order.
    // Units below `first` wrap to large offsets and fail the same test: for 'A', '@' gives 0xFFFF,
    // then 32767, not below 26 - 32768.
    const auto within = [&](__m128i u, char16_t first, int count) {
        const __m128i offset = _mm_sub_epi16(u, _mm_set1_epi16(short(first)));
        return _mm_cmplt_epi16(_mm_xor_si128(offset, sign), _mm_set1_epi16(short(count - 0x8000)));
    };
    const __m128i letter = _mm_set1_epi16(0x20), yo = _mm_set1_epi16(0x50);
    for (; i + 8 <= n; i += 8) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const __m128i capital = _mm_or_si128(within(u, u'A', 26), within(u, 0x0410, 0x20));
        const __m128i shift =
            _mm_or_si128(_mm_and_si128(capital, letter),
                         _mm_and_si128(_mm_cmpeq_epi16(u, _mm_set1_epi16(0x0401)), yo));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_add_epi16(u, shift));
    }
#endif
    // Takes the last n % 8 characters, or the whole text without SSE2.
    for (; i < n; ++i) p[i] = lowerchar(QChar(t[i])).unicode();
    return out;
}

QString touppercase(const QString& text)
{
    QString out = text;
    for (QChar& c : out) c = upperchar(c);
    return out;
}

QString upperfirstletter(const QString& text)
{
    // An empty text has no out[0] to write.
    if (text.isEmpty()) return text;
    QString out = text;
    out[0] = upperchar(out[0]);
    return out;
}

QString capitalizefirst(const QString& text)
{
    return upperfirstletter(text);
}

QString lowerandcapitalize(const QString& text)
{
    return upperfirstletter(lowercasetext(text));
}

} // namespace hv
