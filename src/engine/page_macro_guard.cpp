#include "engine/page_macro_guard.h"

#include "text/core/text_core.h"

#include <array>

namespace hv::engine {

namespace {

// A noncharacter after an opener's first character: no trigger of the template steps matches
// across it, and no page can lose a character to it when it is taken out again.
constexpr QChar inert = QChar(0xFDD0);

constexpr std::array<const char16_t*, 12> openers = {
    u"<FILE=",           u"<FILE_RANDOM=",        u"<PHP_SCRIPT",          u"<DOWNLOADFILE",
    u"<GETMORECONTENT>", u"<GETMORECYCLECONTENT", u"[GETMORECYCLECONTENT", u"<GETGOOGLEIMAGE",
    u"DOCSNAMES_",       u"IMAGESPATH_",          u"IMAGESNAMES_",         u"DOWNLOADFILENAMES_",
};

QString inertform(const QString& opener)
{
    return opener.left(1) + inert + opener.mid(1);
}

} // namespace

QString disarmpagemacros(const QString& text)
{
    QString out = text;
    for (const char16_t* o : openers) {
        const QString opener = QString::fromUtf16(o);
        if (out.contains(opener)) out = replaceall(out, opener, inertform(opener));
    }
    return out;
}

QString disarmaddedpagemacros(const QString& before, const QString& after)
{
    QString out = after;
    for (const char16_t* o : openers) {
        const QString opener = QString::fromUtf16(o);
        if (out.contains(opener) && out.count(opener) > before.count(opener))
            out = replaceall(out, opener, inertform(opener));
    }
    return out;
}

QString rearmpagemacros(const QString& text)
{
    if (!text.contains(inert)) return text;
    // A mark goes where it stands inside an opener, in any letter case, since the boundary
    // options may have changed the case in between. From the end, so a mark inside an opener
    // that was disarmed before it is gone when that opener is looked at.
    QString out = text;
    for (qsizetype i = out.lastIndexOf(inert); i >= 1; i = out.lastIndexOf(inert, i - 1)) {
        for (const char16_t* o : openers) {
            const QStringView opener(o);
            if (QStringView(out).mid(i - 1, 1).compare(opener.left(1), Qt::CaseInsensitive) == 0 &&
                QStringView(out)
                        .mid(i + 1, opener.size() - 1)
                        .compare(opener.mid(1), Qt::CaseInsensitive) == 0) {
                out.remove(i, 1);
                break;
            }
        }
    }
    return out;
}

} // namespace hv::engine
