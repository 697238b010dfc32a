/*
 * Works out the link-list editor's line commands as plain functions: lines come in, a new list
 * goes out, and no state is kept between calls. Apart from the duplicate removal, each command
 * hands a small change to eachline, which applies it line by line, so the number and order of
 * lines stay as they were. Text is matched in its exact case, except where a step goes through
 * replaceallci.
 */
#include "links/link_list_editing.h"

#include "text/core/text_core.h"

#include <QSet>

namespace hv::links {

namespace {

template <class Change> QStringList eachline(const QStringList& lines, Change change)
{
    QStringList result;
    result.reserve(lines.size());
    for (const QString& line : lines) result.append(change(line));
    return result;
}

QString withoutprefix(const QString& line, const QString& prefix)
{
    return line.startsWith(prefix) ? line.mid(prefix.size()) : line;
}

} // namespace

QStringList removehttpprefix(const QStringList& lines)
{
    return eachline(lines,
                    [](const QString& l) { return withoutprefix(l, QStringLiteral("http://")); });
}

QStringList removehttpwwwprefix(const QStringList& lines)
{
    return eachline(lines, [](const QString& l) {
        return withoutprefix(withoutprefix(l, QStringLiteral("http://")), QStringLiteral("www."));
    });
}

QStringList addtolines(const QStringList& lines, const QString& text, bool atstart)
{
    return eachline(lines, [&](const QString& l) { return atstart ? text + l : l + text; });
}

QStringList replaceinlines(const QStringList& lines, const QString& what, const QString& with)
{
    if (what.isEmpty()) return lines;
    return eachline(lines, [&](const QString& l) {
        return l.contains(what) ? replaceallci(l, what, with) : l;
    });
}

QStringList removeduplicatelines(const QStringList& lines)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString& line : lines)
        if (!seen.contains(line)) {
            seen.insert(line);
            result.append(line);
        }
    return result;
}

QStringList cutlinestarts(const QStringList& lines, const QString& marker, bool withmarker)
{
    if (marker.isEmpty()) return lines;
    return eachline(lines, [&](const QString& l) {
        const qsizetype at = l.indexOf(marker);
        if (at < 0) return l;
        return l.mid(withmarker ? at + marker.size() : at);
    });
}

QStringList cutlineends(const QStringList& lines, const QString& marker, bool withmarker)
{
    // An empty marker would be found at 0, and left(0) would then blank every line.
    if (marker.isEmpty()) return lines;
    return eachline(lines, [&](const QString& l) {
        const qsizetype at = l.indexOf(marker);
        if (at < 0) return l;
        return l.left(withmarker ? at : at + marker.size());
    });
}

QStringList removelinkparameter(const QStringList& lines, const QString& name)
{
    const QString amp = QStringLiteral("&") + name + u'=';
    const QString query = QStringLiteral("?") + name + u'=';
    return eachline(lines, [&](const QString& original) {
        // Converted before the search so that "&amp;a=1" is found as "&a=1"; a line without the
        // parameter still comes back with its "&amp;" converted.
        QString l = replaceallci(original, QStringLiteral("&amp;"), QStringLiteral("&"));
        const qsizetype a = l.indexOf(amp);
        const qsizetype q = l.indexOf(query);
        if (a < 0 && q < 0) return l;
        // Whichever form stands first in the line is removed, and only that one; a second
        // occurrence needs another call.
        if (a >= 0 && (q < 0 || q > a)) {
            const qsizetype next = l.indexOf(u'&', a + 1);
            return next < 0 ? l.left(a) : l.left(a) + l.mid(next);
        }
        const qsizetype next = l.indexOf(u'&', q + 1);
        // The "?" is kept and the next "&" dropped, so the following parameter becomes the first:
        // in "x?a=1&b=2" q is 1 and next is 5, giving "x?" + "b=2".
        return next < 0 ? l.left(q) : l.left(q + 1) + l.mid(next + 1);
    });
}

} // namespace hv::links
