#pragma once
// The documents' tags: whether a tag is already an item of a comma list, clearing every
// document's tags, and the suggestion list of the project's tags ranked by how often they occur
// in the open document, each with the number of documents that carry it.

#include "documents/document_source.h"

#include <QString>

#include <vector>

namespace hv::documents {
class WorkbenchProject;
}

namespace hv::workbench {

// TForm12.AllowAddTag: true while the tag (letter case ignored) is not yet an item of the comma
// list. Blanks are not removed, so an item written as ", дом" is not "дом".
bool AllowAddTag(const QString& tag, const QString& list);

// The tags of every slot from 0 to doc_slot_counter - 1 emptied (no document becomes changed).
void cleartags(documents::WorkbenchProject& project);

// The field text after adding one tag: the tag alone in an empty field, else "," + tag appended
// when it is not yet an item; `added` tells whether it went in.
QString addtag(const QString& field, const QString& tag, bool* added = nullptr);

// One entry of the suggestion list.
struct TagSuggestion {
    // The tag in lower case.
    QString tag;
    // tag_occurrences: how often it occurs in the open document's text (as a substring).
    int occurrences = 0;
    // tag_uses: how many documents of the project carry it as an item.
    int uses = 0;
};

// The project's tags (the tags window's text: "," or line breaks between them) lower-cased and
// trimmed, empty ones dropped, ranked by their occurrences in the text, highest first, equal
// counts in the project list's order; each counted over the documents' tag lists in one pass.
std::vector<TagSuggestion> tagsuggestions(const QString& projecttags, const QString& documenttext,
                                          const documents::DocumentSource& project);

// The single entry of an empty suggestion list, which opens the project tags window.
inline const QString emptytagsentry = QStringLiteral("добавить метки в проект...");

} // namespace hv::workbench
