/*
 * Builds the relative path part by part, refusing the whole text for an absolute form or a control
 * character but dropping only the part itself for "." and "..".
 */
#include "engine/safe_paths.h"

#include <QStringList>

namespace hv::engine {

QString safesubpath(const QString& text)
{
    if (text.startsWith(u'/') || text.startsWith(u'\\')) return QString();
    if (text.size() >= 2 && text[1] == u':') return QString();
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return QString();
    QStringList kept;
    QString part;
    const auto flush = [&] {
        if (!part.isEmpty() && part != QStringLiteral(".") && part != QStringLiteral(".."))
            kept.append(part);
        part.clear();
    };
    for (const QChar c : text) {
        if (c == u'/' || c == u'\\')
            flush();
        else
            part += c;
    }
    // The last part has no separator after it to flush it. "a/../b" gives "a/b": ".." does not
    // remove the part before it.
    flush();
    return kept.join(u'/');
}

} // namespace hv::engine
