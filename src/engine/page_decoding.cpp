#include "engine/page_decoding.h"

#include "text/core/codec1251.h"
#include "text/core/codepage_repair.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"
#include "text/macros/user_marks.h"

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

QString decodebytes(const QByteArray& bytes, InputEncoding encoding)
{
    if (detectbom(bytes) != TextEncoding::Ansi) return decodebybom(bytes);
    switch (encoding) {
    case InputEncoding::Auto:
        return isutf8(bytes) ? QString::fromUtf8(bytes) : decode1251(bytes);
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

QString pagetext(const QByteArray& bytes, InputEncoding encoding)
{
    return joinlines(splitlines(decodepage(bytes, encoding)));
}

} // namespace hv::engine
