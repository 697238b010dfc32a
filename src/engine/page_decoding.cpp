#include "engine/page_decoding.h"

#include "text/core/codec1251.h"
#include "text/core/codepage_repair.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"
#include "text/macros/user_marks.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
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

// Validates the bytes as isutf8 does and decodes them in the same pass. Bytes below 0x80 alone
// decode as Windows-1251 would decode them; a lead byte 0xED with a second byte above 0x9F (a
// surrogate, which isutf8 lets through) is left to the general decoder.
Utf8Result decodeifutf8(const QByteArray& bytes, QString& out)
{
    const qsizetype n = bytes.size();
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    out = QString(n, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    qsizetype w = 0;
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = b[i];
        if (c < 0x80) {
#if defined(__SSE2__)
            // A run of plain ASCII sixteen bytes at a time: all sixteen are widened, and as many
            // as are ASCII count (the rest is written again by what follows).
            if (i + 16 <= n) {
                const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + w), _mm_unpacklo_epi8(chunk, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + w + 8),
                                 _mm_unpackhi_epi8(chunk, zero));
                const unsigned mask = unsigned(_mm_movemask_epi8(chunk));
                const qsizetype ascii = mask ? __builtin_ctz(mask) : 16;
                i += ascii;
                w += ascii;
                continue;
            }
#endif
            o[w++] = c;
            ++i;
            continue;
        }
        // Two-byte sequences (Cyrillic letters) straight away.
        if (c >= 0xC2 && c <= 0xDF && i + 1 < n && (b[i + 1] & 0xC0) == 0x80) {
            o[w++] = char16_t(((c & 0x1F) << 6) | (b[i + 1] & 0x3F));
            i += 2;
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
            o[w++] = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            o[w++] = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            o[w++] = char16_t(cp);
        }
        i += follow + 1;
    }
    out.truncate(w);
    return Utf8Result::decoded;
}

QString decodebytes(const QByteArray& bytes, InputEncoding encoding)
{
    if (detectbom(bytes) != TextEncoding::Ansi) return decodebybom(bytes);
    switch (encoding) {
    case InputEncoding::Auto: {
        QString text;
        switch (decodeifutf8(bytes, text)) {
        case Utf8Result::decoded:
            return text;
        case Utf8Result::surrogates:
            return QString::fromUtf8(bytes);
        case Utf8Result::notutf8:
            text = QString();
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

namespace {

// Writes the text of joinlines(splitlines(...)) of the characters put in, made inert (a NUL or
// a user mark becomes U+FFFD), into one buffer as they are decoded: one pass over the page
// instead of decoding, making inert, measuring the lines and joining them one after another.
// A byte gives at most one place, except a line end standing alone, which takes two; the
// buffer grows only there, and always has room for what the bytes left can give plus the
// last line end.
class LineJoiner {
public:
    explicit LineJoiner(qsizetype inputsize)
        : out_(inputsize + inputsize / 16 + 2, Qt::Uninitialized),
          o_(reinterpret_cast<char16_t*>(out_.data())), capacity_(out_.size())
    {
    }

    // A character that is neither CR, LF, NUL nor a user mark.
    void plain(char16_t c)
    {
        o_[w_++] = c;
        lastcr_ = false;
        endedline_ = false;
    }
#if defined(__SSE2__)
    // Sixteen bytes are widened at once, of which the first `count` (plain ASCII) are kept;
    // there are at least sixteen bytes left, so there is room for all sixteen.
    void plainascii(__m128i chunk, qsizetype count)
    {
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o_ + w_), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o_ + w_ + 8), _mm_unpackhi_epi8(chunk, zero));
        w_ += count;
        lastcr_ = false;
        endedline_ = false;
    }
#endif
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
    char16_t* o_;
    qsizetype capacity_;
    qsizetype w_ = 0;
    bool lastcr_ = false;
    bool endedline_ = false;
};

#if defined(__SSE2__)
// How many of the sixteen bytes from `b` are plain ASCII before the first byte of 0x80 or
// above, CR, LF or NUL.
inline qsizetype plainasciirun(const unsigned char* b, __m128i& chunk)
{
    chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r')),
                                                      _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n'))),
                                         _mm_cmpeq_epi8(chunk, _mm_setzero_si128()));
    const unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(chunk, special)));
    return mask ? __builtin_ctz(mask) : 16;
}
#endif

// Windows-1251 into the joiner.
void join1251(const QByteArray& bytes, LineJoiner& j)
{
    const qsizetype n = bytes.size();
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = b[i];
        if (c >= 0x80) {
            j.plain(char1251(c).unicode());
            ++i;
            continue;
        }
#if defined(__SSE2__)
        if (i + 16 <= n) {
            __m128i chunk;
            if (const qsizetype run = plainasciirun(b + i, chunk); run > 0) {
                j.plainascii(chunk, run);
                i += run;
                continue;
            }
        }
#endif
        j.put(c, n - i - 1);
        ++i;
    }
}

// UTF-8 into the joiner, validated as decodeifutf8 validates it.
Utf8Result joinutf8(const QByteArray& bytes, LineJoiner& j)
{
    const qsizetype n = bytes.size();
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = b[i];
        if (c < 0x80) {
#if defined(__SSE2__)
            if (i + 16 <= n) {
                __m128i chunk;
                if (const qsizetype run = plainasciirun(b + i, chunk); run > 0) {
                    j.plainascii(chunk, run);
                    i += run;
                    continue;
                }
            }
#endif
            j.put(c, n - i - 1);
            ++i;
            continue;
        }
        // Two-byte sequences (Cyrillic letters) straight away: none is a line end or a mark.
        if (c >= 0xC2 && c <= 0xDF && i + 1 < n && (b[i + 1] & 0xC0) == 0x80) {
            j.plain(char16_t(((c & 0x1F) << 6) | (b[i + 1] & 0x3F)));
            i += 2;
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
            j.plain(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            j.plain(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            j.put(char16_t(cp), n - i - follow - 1);
        }
        i += follow + 1;
    }
    return Utf8Result::decoded;
}

} // namespace

QString pagetext(const QByteArray& bytes, InputEncoding encoding)
{
    // The two encodings nearly every page comes in are decoded and joined in one pass.
    if (detectbom(bytes) == TextEncoding::Ansi) {
        if (encoding == InputEncoding::Auto) {
            LineJoiner utf8(bytes.size());
            switch (joinutf8(bytes, utf8)) {
            case Utf8Result::decoded:
                return utf8.finish();
            case Utf8Result::surrogates:
                break;
            case Utf8Result::notutf8: {
                LineJoiner ansi(bytes.size());
                join1251(bytes, ansi);
                return ansi.finish();
            }
            }
        } else if (encoding == InputEncoding::Ansi) {
            LineJoiner ansi(bytes.size());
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
