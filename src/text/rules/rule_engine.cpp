#include "text/rules/rule_engine.h"

#include "text/core/letter_case.h"
#include "text/core/text_core.h"

#include <vector>

namespace hv {

namespace {

const QString kGet = QStringLiteral("{get}");
const QString kSkip = QStringLiteral("{skip}");

// A what part with its leading and trailing marker taken off.
struct MarkedWhat {
    QString rest;
    bool leading = false;
    bool trailing = false;
};

MarkedWhat stripmarkers(const QString& what, const QString& marker)
{
    MarkedWhat m{what};
    if (m.rest.startsWith(marker)) {
        m.rest.remove(0, marker.size());
        m.leading = true;
    }
    if (m.rest.endsWith(marker)) {
        m.rest.chop(marker.size());
        m.trailing = true;
    }
    return m;
}

// The text the wildcard and capture steps search in: lower-cased by the program's own table
// when letters are compared without regard to case. The table maps one unit to one unit, so
// positions found here cut the unchanged text.
QString searchable(const QString& s, bool ignorecase)
{
    return ignorecase ? lowercasetext(s) : s;
}

// Whether the lower-cased text would hold the (lower-cased) piece, without lower-casing the
// text: a rule that does not match costs one scan of the text, not a copy of it. An empty piece
// stands everywhere.
bool holdspiece(const QString& text, const QString& piece, bool ignorecase)
{
    if (piece.isEmpty()) return true;
    if (!ignorecase) return text.contains(piece, Qt::CaseSensitive);
    const qsizetype m = piece.size();
    for (qsizetype i = 0; i + m <= text.size(); ++i) {
        if (lowerchar(text[i]) != piece[0]) continue;
        qsizetype k = 1;
        while (k < m && lowerchar(text[i + k]) == piece[k]) ++k;
        if (k == m) return true;
    }
    return false;
}

// The pieces of a what part between its markers, ready to search for.
QStringList piecesof(const QString& rest, const QString& marker, bool ignorecase)
{
    QStringList pieces = rest.split(marker, Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (ignorecase)
        for (QString& p : pieces) p = lowercasetext(p);
    return pieces;
}

// The first occurrence of a piece at or after `from` (0-based), or -1. An empty piece (two
// markers side by side, or nothing after a trailing marker) matches right where the search
// stands, as a piece is found at the lowest position from there at which it matches.
qsizetype firstoccurrence(const QString& hay, const QString& piece, qsizetype from)
{
    if (piece.isEmpty()) return from <= hay.size() ? from : -1;
    return hay.indexOf(piece, from, Qt::CaseSensitive);
}

// Finds the pieces one after another from `from` (0-based), each after the end of the one
// before; false when one is missing.
bool matchpieces(const QString& hay, const QStringList& pieces, qsizetype from,
                 std::vector<qsizetype>& starts)
{
    starts.clear();
    for (const QString& piece : pieces) {
        const qsizetype at = firstoccurrence(hay, piece, from);
        if (at < 0) return false;
        starts.push_back(at);
        from = at + piece.size();
    }
    return !starts.empty();
}

// The last occurrence of a piece, or -1; an empty piece is found at the end of the text.
qsizetype lastoccurrence(const QString& hay, const QString& piece)
{
    if (piece.isEmpty()) return hay.size();
    if (piece.size() > hay.size()) return -1;
    return hay.lastIndexOf(piece, hay.size() - piece.size(), Qt::CaseSensitive);
}

// Start of the gap between the second-last and the last piece of a match.
qsizetype lastgapstart(const std::vector<qsizetype>& starts, const QStringList& pieces)
{
    const size_t k = starts.size();
    if (k < 2) return starts.back();
    return starts[k - 2] + pieces[qsizetype(k - 2)].size();
}

// "{sep}" and "{br}" in one part of a rule.
QString resolvepartmarkers(const QString& part)
{
    QString s = replaceallci(part, QStringLiteral("{sep}"), QStringLiteral("|"));
    // Only a lower-case "{br}" switches the part's line breaks on; then every spelling counts.
    if (s.contains(QStringLiteral("{br}"), Qt::CaseSensitive))
        s = replaceallci(s, QStringLiteral("{br}"), CRLF);
    return s;
}

void applyrule(QString& text, const QString& line, bool ignorecase)
{
    const qsizetype bar = line.indexOf(u'|');
    if (bar < 0) return;
    const QString what = resolvepartmarkers(line.left(bar));
    const QString with = resolvepartmarkers(line.mid(bar + 1));
    if (what.isEmpty()) return;

    if (what.startsWith(QStringLiteral("re:"), Qt::CaseSensitive)) {
        text = regexreplaceall(text, what.mid(3), with);
        return;
    }
    if (what.contains(kGet, Qt::CaseSensitive)) text = replacewithget(text, what, with, ignorecase);
    if (what.contains(kSkip, Qt::CaseSensitive) && what != kSkip)
        text = replacewithskip(text, what, with, ignorecase);
    else
        text = ignorecase ? replaceallci(text, what, with) : replaceall(text, what, with);
}

} // namespace

QString replacewithget(const QString& text, const QString& what, const QString& with,
                       bool ignorecase)
{
    if (what == kGet) return replaceall(with, kGet, text);

    const MarkedWhat m = stripmarkers(what, kGet);
    const QStringList pieces = piecesof(m.rest, kGet, ignorecase);
    if (!holdspiece(text, pieces.value(0), ignorecase)) return QString();
    const QString hay = searchable(text, ignorecase);
    QString capture;
    if (m.trailing) {
        const QString piece = searchable(m.rest, ignorecase);
        const qsizetype at = lastoccurrence(hay, piece);
        if (at < 0) return QString();
        capture = text.mid(at + piece.size());
    } else {
        std::vector<qsizetype> starts;
        if (!matchpieces(hay, pieces, 0, starts)) return QString();
        const qsizetype last = starts.back();
        if (m.leading) {
            capture = text.left(last);
        } else {
            const qsizetype gap = lastgapstart(starts, pieces);
            capture = text.mid(gap, last - gap);
        }
    }
    return replaceall(with, kGet, capture);
}

QString replacewithskip(const QString& text, const QString& what, const QString& with,
                        bool ignorecase)
{
    const MarkedWhat m = stripmarkers(what, kSkip);
    const QStringList pieces = piecesof(m.rest, kSkip, ignorecase);
    if (!holdspiece(text, pieces.value(0), ignorecase)) return text;
    const QString hay = searchable(text, ignorecase);

    if (m.trailing) {
        const QString piece = searchable(m.rest, ignorecase);
        const qsizetype at = lastoccurrence(hay, piece);
        if (at < 0) return text;
        return text.left(at) + replaceall(with, kSkip, text.mid(at + piece.size()));
    }

    std::vector<qsizetype> starts;
    if (m.leading) {
        if (!matchpieces(hay, pieces, 0, starts)) return text;
        const qsizetype last = starts.back();
        return replaceall(with, kSkip, text.left(last)) + text.mid(last + pieces.back().size());
    }

    // Every match from left to right; the search goes on after the end of each match, which in
    // the changed text is right after the inserted with part, so nothing inserted is searched.
    QString out;
    qsizetype copied = 0;
    while (matchpieces(hay, pieces, copied, starts)) {
        const qsizetype last = starts.back();
        const qsizetype gap = lastgapstart(starts, pieces);
        if (out.isNull()) out.reserve(text.size());
        out += QStringView(text).mid(copied, starts.front() - copied);
        out += replaceall(with, kSkip, text.mid(gap, last - gap));
        copied = last + pieces.back().size();
    }
    if (copied == 0) return text;
    out += QStringView(text).mid(copied);
    return out;
}

QString searchreplace(const QString& text, const QString& rules, bool ignorecase)
{
    const QString list =
        replaceallci(joinlines(splitlines(rules)), QStringLiteral("{break}"), CRLF);
    QString result = text;
    for (const QString& line : splitlines(list)) applyrule(result, line, ignorecase);
    return result;
}

} // namespace hv
