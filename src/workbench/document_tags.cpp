#include "workbench/document_tags.h"

#include "documents/workbench_project.h"
#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace hv::workbench {

bool AllowAddTag(const QString& tag, const QString& list)
{
    const QString item = QLatin1Char(',') + lowercasetext(tag) + QLatin1Char(',');
    const QString items = QLatin1Char(',') + lowercasetext(list) + QLatin1Char(',');
    return !items.contains(item);
}

void cleartags(documents::WorkbenchProject& project)
{
    for (int slot = 0; slot < project.doc_slot_counter(); ++slot) {
        if (!project.attributes(slot).tags.isEmpty())
            project.setattribute(slot, documents::TagsField, QString());
    }
}

QString addtag(const QString& field, const QString& tag, bool* added)
{
    if (added) *added = true;
    if (field.isEmpty()) return tag;
    if (AllowAddTag(tag, field)) return field + QLatin1Char(',') + tag;
    if (added) *added = false;
    return field;
}

std::vector<TagSuggestion> tagsuggestions(const QString& projecttags, const QString& documenttext,
                                          const documents::DocumentSource& project)
{
    QString lines = projecttags;
    lines.replace(QLatin1Char(','), QLatin1Char('\n'));
    lines = lowercasetext(lines);
    std::vector<TagSuggestion> tags;
    const QString text = lowercasetext(documenttext);
    // Where each tag stands in the list; a tag listed twice is counted for both entries.
    QHash<QString, std::vector<int>> positions;
    for (const QString& line : splitlines(lines)) {
        const QString tag = trimtext(line);
        if (tag.isEmpty()) continue;
        positions[tag].push_back(int(tags.size()));
        // Cutting occurrences out can make new ones only where there was one: most tags do not
        // occur at all, and a plain search says so quickly.
        tags.push_back({tag, text.contains(tag) ? containstext(tag, text) : 0, 0});
    }
    if (tags.empty()) return tags;

    // Each document's tag list lower-cased once; a document counts once for each of its items.
    QHash<QString, int> uses;
    for (int i = 0; i < project.nodecount(); ++i) {
        const int id = project.nodeat(i);
        if (project.isgroup(id)) continue;
        const QString list = project.attributes(project.slot(id)).tags;
        if (list.isEmpty()) continue;
        const QStringList items = lowercasetext(list).split(QLatin1Char(','));
        QSet<QString> counted;
        for (const QString& item : items) {
            if (item.isEmpty() || !positions.contains(item) || counted.contains(item)) continue;
            counted.insert(item);
            ++uses[item];
        }
    }
    for (auto it = uses.cbegin(); it != uses.cend(); ++it) {
        for (int j : positions.value(it.key())) tags[j].uses = it.value();
    }

    std::stable_sort(tags.begin(), tags.end(), [](const TagSuggestion& a, const TagSuggestion& b) {
        return a.occurrences > b.occurrences;
    });
    return tags;
}

} // namespace hv::workbench
