#pragma once
// Line and text routines: trimming texts and lines, blank lines, line lengths, sorted unique
// lines, comma lists, occurrence counts and words.

#include <QString>

namespace hv {

QString trimtext(const QString& text);
// trimtext(text).isEmpty(), without the trimmed copy: nothing but blanks and line breaks before
// the first U+0000.
bool isblanktext(QStringView text);
QString deleteleadingblanklines(const QString& text);
QString deletetrailingblanklines(const QString& text);
QString trimlinesleft(const QString& text);
QString trimlinesright(const QString& text);
QString dropfinalcrlf(const QString& text);
QString deleteblanklines(const QString& text);
QString deletelinesbylength(const QString& text, int minlength, int maxlength);
QString sortuniquelines(const QString& text);
QString normalizecommalist(const QString& list);
int containstext(const QString& part, const QString& text);
QString getnthword(const QString& text, int index);
bool isletter(const QString& ch);
bool isdigitchar(const QString& ch);
bool isletter(QChar c);
bool isdigitchar(QChar c);

// The ordering behind sortuniquelines: the Russian locale's collation, case ignored. Exposed so
// that every sorted, case-blind list of the program orders the same way.
int comparetextci(const QString& a, const QString& b);

} // namespace hv
