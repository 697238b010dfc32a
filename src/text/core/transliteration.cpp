/*
 * Turns Russian text into Latin letters by fixed tables and builds file names and slugs from
 * titles. The transliterating loops hand each character to appendrussian first, and its result
 * tells them whether the character is dealt with or still has to pass their own filter. Replacing
 * blanks and dashes and lower-casing come after that, on the filtered text. The only shared data
 * are the constant tables.
 */
#include "text/core/transliteration.h"

#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"

#include <array>

namespace hv {

namespace {

enum class Scheme { main, kh, simple };

// Latin texts of the small letters а..я (U+0430..U+044F) in each scheme; a capital takes the
// same text with its first letter in capitals.
using LetterTexts = std::array<const char*, 32>;
// Indexed by the letter's distance from U+0430, so the order and all 32 entries matter. The empty
// texts belong to ъ and ь; ё lies outside the range and is left to yotext.
constexpr LetterTexts kMain = {"a",  "b",  "v",  "g",  "d", "e", "zh", "z", "i",  "j", "k",
                               "l",  "m",  "n",  "o",  "p", "r", "s",  "t", "u",  "f", "h",
                               "ts", "ch", "sh", "sh", "",  "i", "",   "e", "ju", "ja"};
// Differs from kMain only in х, "kh" instead of "h".
constexpr LetterTexts kKh = {"a",  "b",  "v",  "g",  "d", "e", "zh", "z", "i",  "j", "k",
                             "l",  "m",  "n",  "o",  "p", "r", "s",  "t", "u",  "f", "kh",
                             "ts", "ch", "sh", "sh", "",  "i", "",   "e", "ju", "ja"};
// Differs from kMain in ж, й, ц, ю and я.
constexpr LetterTexts kSimple = {"a", "b",  "v",  "g",  "d", "e", "j", "z", "i",  "i", "k",
                                 "l", "m",  "n",  "o",  "p", "r", "s", "t", "u",  "f", "h",
                                 "c", "ch", "sh", "sh", "",  "i", "",  "e", "yu", "ya"};

const char* yotext(Scheme s)
{
    return s == Scheme::simple ? "e" : "jo";
}

// Appends the scheme's text of a Russian letter; false for any other character.
bool appendrussian(QString& out, QChar c, Scheme scheme)
{
    const char16_t u = c.unicode();
    const LetterTexts& table = scheme == Scheme::main ? kMain
                               : scheme == Scheme::kh ? kKh
                                                      : kSimple;
    const char* latin = nullptr;
    bool capital = false;
    // Both ranges run in the same order, so one table serves both: Ж is U+0416, 0x0416 - 0x0410 =
    // 6, entry "zh", written "Zh".
    if (u >= 0x0430 && u <= 0x044F)
        latin = table[u - 0x0430];
    else if (u >= 0x0410 && u <= 0x042F)
        latin = table[u - 0x0410], capital = true;
    else if (u == 0x0451)
        latin = yotext(scheme);
    else if (u == 0x0401)
        latin = yotext(scheme), capital = true;
    else
        return false;
    // Taking 32 from an ASCII small letter gives its capital. An empty text adds nothing, yet the
    // result is still true, so callers drop ъ and ь instead of keeping them.
    for (const char* p = latin; *p; ++p)
        out += QChar(char16_t(capital && p == latin ? *p - 32 : *p));
    return true;
}

bool islatinrange(QChar c)
{
    // Also takes in the six characters between Z and a, "\" among them, which is why the file name
    // builders skip that one first.
    return c.unicode() >= 0x41 && c.unicode() <= 0x7A;
}
bool iscyrillicrange(QChar c)
{
    return c.unicode() >= 0x0410 && c.unicode() <= 0x044F;
}
bool isukrainian(QChar c)
{
    // These letters are in neither the tables nor iscyrillicrange, so translitfilename keeps them
    // unchanged even when it transliterates.
    switch (c.unicode()) {
    case u'і':
    case u'ї':
    case u'є':
    case u'І':
    case u'Ї':
    case u'Є':
        return true;
    default:
        return false;
    }
}
bool isslugchar(QChar c)
{
    return isletter(c) || isdigitchar(c) || c == u'-' || c == u'_';
}

QString keepslugchars(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (isslugchar(c)) out += c;
    return out;
}

QString removechars(QString s, const QString& chars)
{
    for (QChar c : chars) s.remove(c);
    return s;
}

} // namespace

QString translitsimple(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 4);
    for (QChar c : text)
        if (!appendrussian(out, c, Scheme::simple)) out += c;
    return out;
}

QString translit(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 4);
    for (QChar c : text) {
        if (appendrussian(out, c, Scheme::main)) continue;
        if (c == u'-' || c == u'(' || c == u')' || c == u' ' || islatinrange(c) || isdigitchar(c))
            out += c;
    }
    return lowercasetext(out);
}

QString safefilename(const QString& text, bool transliterate, bool blankstodash, bool lowercase)
{
    QString out;
    // The cut counts source characters, before transliteration: 107 times "ж" becomes a name of
    // 214.
    for (QChar c : text.left(107)) {
        if (transliterate) {
            if (appendrussian(out, c, Scheme::kh)) continue;
        } else if (iscyrillicrange(c)) {
            out += c;
            continue;
        }
        // "\" lies in the Latin range but would make the name a path.
        if (c == u'\\') continue;
        if (c == u'-' || c == u')' || c == u'(' || c == u' ' || islatinrange(c) || isdigitchar(c))
            out += c;
    }
    if (blankstodash) out.replace(u' ', u'-');
    if (lowercase) out = lowercasetext(out);
    return out;
}

QString translitfilename(const QString& title, const QString& dashreplacement,
                         const QString& blankreplacement, bool transliterate, bool lowercase)
{
    // Trimming comes before the replacements, so blanks at the ends don't turn into
    // `blankreplacement`.
    const QString source = trimtext(replaceall(title.left(107), CRLF, QStringLiteral(" ")));
    QString out;
    for (QChar c : source) {
        if (transliterate) {
            if (appendrussian(out, c, Scheme::main)) continue;
        } else if (iscyrillicrange(c)) {
            out += c;
            continue;
        }
        if (c == u'\\') continue; // in the Latin range, but a path separator
        if (c == u'-' || c == u' ' || islatinrange(c) || isdigitchar(c) || isukrainian(c)) out += c;
    }
    // Dashes go first, so those brought in by `blankreplacement` stay: with "_" for dashes and "-"
    // for blanks, "a-b c" becomes "a_b-c".
    if (!dashreplacement.isEmpty()) out = replaceall(out, QStringLiteral("-"), dashreplacement);
    if (!blankreplacement.isEmpty()) out = replaceall(out, QStringLiteral(" "), blankreplacement);
    if (lowercase) out = lowercasetext(out);
    // One replaceall pass only halves a run, so three passes bring up to eight dashes down to one:
    // 8, 4, 2, 1.
    for (int pass = 0; pass < 3; ++pass)
        out = replaceall(out, QStringLiteral("--"), QStringLiteral("-"));
    // What the replacement texts may have brought in; "\" as well, so no name is a path.
    out = removechars(out, QStringLiteral("/:*?\"<>|\\"));
    return trimtext(out);
}

QString makecategoryslug(const QString& text)
{
    // Blanks must become dashes before keepslugchars, which would drop them: "Новая книга" gives
    // "novaja-kniga".
    const QString slug = keepslugchars(translit(trimtext(text)).replace(u' ', u'-'));
    return slug.isEmpty() ? QStringLiteral("category") : slug;
}

QString makefilenameslug(const QString& text)
{
    QString slug = keepslugchars(QString(text).replace(u' ', u'_'));
    slug = replaceall(slug, QStringLiteral("--"), QStringLiteral("-"));
    slug = replaceall(slug, QStringLiteral("__"), QStringLiteral("_"));
    // Cut last, so the limit counts the characters left after filtering and collapsing.
    return slug.left(57);
}

} // namespace hv
