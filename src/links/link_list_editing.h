#pragma once
// The line tools of the link-list editor: each takes the editor's lines and gives them back
// changed; nothing here touches the main list.

#include <QString>
#include <QStringList>

namespace hv::links {

// "убрать http://": a line beginning with "http://" loses it.
QStringList removehttpprefix(const QStringList& lines);
// "убрать http://www.": "http://" as above, then a leading "www.".
QStringList removehttpwwwprefix(const QStringList& lines);
// "добавить": the text put before (atstart) or after every line.
QStringList addtolines(const QStringList& lines, const QString& text, bool atstart);
// "заменить": in a line that holds `what` in its exact case, every occurrence of it in any
// letter case becomes `with`.
QStringList replaceinlines(const QStringList& lines, const QString& what, const QString& with);
// The editor's "удалить дубли": exact repeats removed, the first kept, order kept.
QStringList removeduplicatelines(const QStringList& lines);
// "удалить" (start): in a line holding the marker, everything before its first occurrence goes,
// the marker too when withmarker.
QStringList cutlinestarts(const QStringList& lines, const QString& marker, bool withmarker);
// "удалить" (end): in a line holding the marker, everything after its first occurrence goes,
// the marker too when withmarker.
QStringList cutlineends(const QStringList& lines, const QString& marker, bool withmarker);
// "удалить указанный параметр ссылки": every "&amp;" (any case) as "&", then the first
// "&P=..." or "?P=..." of each line removed up to the next "&" («x?a=1&b=2» → «x?b=2»,
// «x?b=2&a=1» → «x?b=2», «x?a=1» → «x»).
QStringList removelinkparameter(const QStringList& lines, const QString& name);

} // namespace hv::links
