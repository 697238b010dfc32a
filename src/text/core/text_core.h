#pragma once
// The small primitives every ported routine is written with: the one line-split rule,
// 1-based search, Delphi-style copy and the one-pass replace-all.

#include <QString>
#include <QStringList>

namespace hv {

inline constexpr QChar CR = QChar(0x0D);
inline constexpr QChar LF = QChar(0x0A);
inline const QString CRLF = QStringLiteral("\r\n");

// The first occurrence of `needle` in `hay` at or after `from` (0-based, not negative); -1 for
// none. What QString::indexOf answers, found by testing the needle's first and last characters
// at eight places at a time, so that texts whose letters share bytes with the needle's (Cyrillic
// text against HTML markers) are read at the speed of memory. An empty needle is found at `from`.
qsizetype findtext(QStringView hay, QStringView needle, qsizetype from = 0);

// The first place at or after `from` that holds one of `chars` (one to four characters); the
// size of the text when none does.
qsizetype findanyof(QStringView hay, qsizetype from, QStringView chars);

// Splits by the one rule used throughout the program: CR LF, lone CR or lone LF end a line
// (LF followed by CR is two ends), the text ends at its first U+0000, a break at the very end
// opens no further line and the empty text has no lines.
QStringList splitlines(const QString& text);

// Every line followed by CR LF, the last included; the empty list gives the empty text.
QString joinlines(const QStringList& lines);

// The length joinlines(splitlines(text)) would have, without building either.
qsizetype joinedlinelength(QStringView text);

// Calls `piece` with the text of joinlines(splitlines(text)) in order, in pieces of the text and
// line breaks, without building it.
template <class Piece> void forjoinedlines(QStringView text, Piece&& piece)
{
    qsizetype n = text.indexOf(QChar(0));
    if (n < 0) n = text.size();
    const QStringView t = text.left(n);
    static constexpr char16_t crlf[] = u"\r\n";
    for (qsizetype start = 0; start < n;) {
        const qsizetype i = findanyof(t, start, u"\r\n");
        piece(t.mid(start, i - start));
        piece(QStringView(crlf, 2));
        if (i >= n) break;
        start = i + ((t[i] == QChar(0x0D) && i + 1 < n && t[i + 1] == QChar(0x0A)) ? 2 : 1);
    }
}

// Calls `line` with each line of splitlines(text) in order, as a view into the text.
template <class Line> void forlines(QStringView text, Line&& line)
{
    qsizetype n = text.indexOf(QChar(0));
    if (n < 0) n = text.size();
    const QStringView t = text.left(n);
    for (qsizetype start = 0; start < n;) {
        const qsizetype i = findanyof(t, start, u"\r\n");
        line(t.mid(start, i - start));
        if (i >= n) break;
        start = i + ((t[i] == QChar(0x0D) && i + 1 < n && t[i + 1] == QChar(0x0A)) ? 2 : 1);
    }
}

// The text cut at its first U+0000, as every line routine reads it.
QString uptonul(const QString& text);

// Blank characters of the line routines: space and tab (CR and LF cannot occur inside a line).
inline bool isblankchar(QChar c)
{
    return c == u' ' || c == u'\t' || c == CR || c == LF;
}
bool isblankline(const QString& line);

// 1-based position of needle in hay, searching from position `from` (1-based); 0 when not
// found. An empty needle is never found.
int pos1(const QString& needle, const QString& hay, int from = 1);

// Delphi's Copy: 1-based index, a start before 1 counts as 1, the count is clipped.
QString copy1(const QString& s, int index, int count);
// Delphi's Copy to the end of the text.
QString copyfrom1(const QString& s, int index);
// Delphi's Delete: removes count characters from the 1-based index; out of range does nothing.
void delete1(QString& s, int index, int count);

// One left-to-right pass over non-overlapping occurrences; inserted text is never looked at
// again; an empty search text replaces nothing.
QString replaceall(const QString& text, const QString& what, const QString& with);

// The case-insensitive form: occurrences are found in upper-cased copies (one character to one
// character, so positions agree) and the unmatched parts are copied from the text itself.
QString replaceallci(const QString& text, const QString& what, const QString& with);

// The platform's full per-character upper-casing (Windows CharUpperBuff maps one UTF-16 unit
// to one unit); used only where a routine asks for the platform's case mapping, never for the
// program's own Russian and Latin case table.
QString platformupper(const QString& text);
// The table behind platformupper: the upper case of every UTF-16 unit, for scanners that compare
// one unit at a time.
const char16_t* platformuppertable();

} // namespace hv
