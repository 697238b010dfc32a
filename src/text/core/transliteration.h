#pragma once
// Russian to Latin letters by the program's three fixed schemes, and the names built from titles
// (file and folder names, slugs).
//
// The name builders never let "/" or "\" through: a name made from a web page's title stays
// one name inside its target folder.

#include <QString>

namespace hv {

// Every Russian letter by the simple scheme ("ж" → "j", "ю" → "yu"); all else unchanged.
QString translitsimple(const QString& text);

// Latin-only text in lower case by the main scheme ("ж" → "zh", "х" → "h"); keeps "-", "(",
// ")", " ", digits and U+0041..U+007A, drops everything else.
QString translit(const QString& text);

// A name from the first 107 characters of `text`: Russian letters by the kh scheme when
// `transliterate` (else the Cyrillic letters А..я kept), "-", "(", ")", " ", digits and Latin
// letters kept.
QString safefilename(const QString& text, bool transliterate, bool blankstodash, bool lowercase);

// A file or folder name from a title: its first 107 characters, trimmed, transliterated by the
// main scheme on request, with `dashreplacement` put for "-" and `blankreplacement` for " "
// when they are not empty, runs of dashes collapsed, and no character a path cannot hold.
QString translitfilename(const QString& title, const QString& dashreplacement,
                         const QString& blankreplacement, bool transliterate, bool lowercase);

// A category slug by the main scheme; "category" when nothing is left.
QString makecategoryslug(const QString& text);

// A slug of at most 57 letters, digits, "-" and "_", Cyrillic letters kept.
QString makefilenameslug(const QString& text);

} // namespace hv
