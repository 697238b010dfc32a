/*
 * Does the work behind the commands that change the whole link list: reading and saving it, and
 * three passes that remove duplicates, trim and filter. Each pass sets the total, goes through the
 * entries in order, builds a new list and reports every entry through the progress object, where
 * it also looks for a stop. The input list is left unchanged, so the caller decides what to do
 * with the result.
 */
#include "links/link_list_tools.h"

#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"
#include "text/rules/rule_engine.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

#include <cmath>

namespace hv::links {

namespace {

const QString listparamtag = QStringLiteral("[PARAM]:");

} // namespace

int ListPassProgress::percent() const
{
    const qint64 all = total.load();
    // Covers an empty list and the time before a pass has set its total, when the division would
    // have a zero below it.
    if (all <= 0) return 0;
    // With 1 of 8 done the value is 12.5, which becomes 12.
    return int(std::nearbyint(double(done.load()) / double(all) * 100.0));
}

std::optional<QStringList> readlinklistfile(const QString& path)
{
    bool ok = false;
    const QString text = readsidefile(path, &ok);
    if (!ok) return std::nullopt;
    QStringList lines = splitlines(text);
    // A file that holds nothing but empty lines gives an empty list, not nullopt.
    lines.removeIf([](const QString& line) { return line.isEmpty(); });
    return lines;
}

bool savelinklistfile(const QString& path, const QStringList& items)
{
    return writesidelines(path, items);
}

QString duplicatekey(const QString& entry)
{
    const qsizetype at = entry.indexOf(listparamtag);
    // The "[" stays in the key, so "a[PARAM]:1" and "A[PARAM]:2" share the key "a[", while a bare
    // "a" has the key "a" and is not their duplicate.
    return lowercasetext(at < 0 ? entry : entry.left(at + 1));
}

ListPassResult removeduplicatelinks(const QStringList& items, ListPassProgress& progress)
{
    ListPassResult result;
    progress.total = items.size();
    QSet<QString> kept;
    kept.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (progress.stopped()) {
            // The items gathered so far are only part of the list; the caller must check stopped
            // before using them.
            result.stopped = true;
            return result;
        }
        const QString& entry = items.at(i);
        const QString key = duplicatekey(entry);
        if (!kept.contains(key)) {
            kept.insert(key);
            result.items.append(entry);
        }
        progress.advance(i + 1);
    }
    return result;
}

ListPassResult trimlinks(const QStringList& items, ListPassProgress& progress)
{
    ListPassResult result;
    progress.total = items.size();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (progress.stopped()) {
            result.stopped = true;
            return result;
        }
        const QString entry = trimtext(items.at(i));
        if (!entry.isEmpty()) result.items.append(entry);
        // Counts entries looked at, not entries kept, so the gauge reaches 100 even when many are
        // dropped.
        progress.advance(i + 1);
    }
    return result;
}

QString linklistrules(const LinkFilterSettings& filters)
{
    return filters.rules.contains(u'|') ? filters.rules : QString();
}

ListPassResult filterlinklist(const QStringList& items, const LinkFilterSettings& filters,
                              const QString& rules, ListPassProgress& progress)
{
    ListPassResult result;
    progress.total = items.size();
    for (qsizetype i = 0; i < items.size(); ++i) {
        QString entry = performfilters(items.at(i), filters);
        // The rules work on what performfilters has left of the entry, not on its original text.
        if (!rules.isEmpty()) entry = searchreplace(entry, rules, true);
        if (!entry.isEmpty()) result.items.append(entry);
        progress.advance(i + 1);
        // Checked after the step, so at least one entry is filtered in a list that is not empty. A
        // stop seen at the last entry does not count as one, because nothing is left undone.
        if (progress.stopped() && i + 1 < items.size()) {
            result.items.append(items.mid(i + 1));
            result.stopped = true;
            break;
        }
    }
    return result;
}

} // namespace hv::links
