#pragma once
// The project tag pool: collecting tags from the documents' most frequent words, giving every
// document the pool's tags that occur in it most, and the pool's stored and shown forms. The
// runs work over plain copies of what they read (paths, states, titles), so they may run in a
// worker thread; the caller applies their results to the project.

#include "documents/node_text.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

namespace hv::workbench {

// The settings of the collection (the upper group of the tags window).
struct TagCollectionOptions {
    // "обрезать окончания"
    bool cutendings = false;
    // "увеличивать вес меток из заголовка"
    bool titleweight = true;
    // "минимальная длина метки"
    int minlength = 3;
    // "количество меток с каждого документа"
    int perdocument = 5;
};

// The settings of the assignment (the lower group).
struct TagAssignOptions {
    // "минимальное число вхождений метки"
    int minoccurrences = 1;
    // "максимальное количество меток на один документ"
    int maxtags = 5;
    // "перезаписывать существующие метки"
    bool overwrite = true;
};

// A document as the runs read it: taken from the project on the GUI thread at the start.
struct TagDocument {
    int id = 0;
    int slot = 0;
    documents::WorkbenchNode node;
    QString title;
    QString tags;
};

// The word with its ending cut: the first of the known endings it ends with is removed.
QString cutending(const QString& word);

// The text with the title counted more: " title " appended min(k + 1, 30) times, k being the
// text's length / 1500 rounded (0 without weighting); `front` puts it twice before the text too.
QString weightedtext(const QString& text, const QString& title, bool weighting, bool front);

// A word and how often it occurs.
struct WordCount {
    QString word;
    int count = 0;
};

// The words of a text outside its tags, lower-cased (ending cut when asked), at least
// `minlength` long, counted in order of first appearance; then the invalid words and words
// under 3 characters dropped (only when `badwords` has an entry) and the rest ordered by count,
// highest first, equal counts in order of first appearance.
std::vector<WordCount> rankedwords(const QString& text, const TagCollectionOptions& options,
                                   const QStringList& badwords);

// One collection run: the seen set lives for the whole run, so a word collected (or merely
// found) in an earlier document is never collected again.
class TagCollector {
public:
    TagCollector(TagCollectionOptions options, QStringList badwords);
    // The words taken from one document (its text and title), joined by ", "; empty when none.
    QString collect(const QString& text, const QString& title);
    // The same for a document whose words were ranked already (rankedwords of its weighted text).
    QString take(const std::vector<WordCount>& ranked);

private:
    TagCollectionOptions options_;
    QStringList badwords_;
    QSet<QString> seen_;
};

// The list with `words` appended after ", " (the words alone when the list is empty).
QString appendtotaglist(const QString& list, const QString& words);

// The whole collection over the documents, reading each one's text as the workbench does;
// returns the tag list with the collected words appended. `stop` (may be null) ends it early:
// the words of the documents before the first one it left out are kept.
QString collecttags(const std::vector<TagDocument>& documents, const QString& programfolder,
                    const TagCollectionOptions& options, const QStringList& badwords,
                    const QString& list, const std::atomic<bool>* stop = nullptr);

// containstext(part, text) in one linear pass (its count of occurrences, where removing one may
// join the text around it into another).
int countoccurrences(const QString& part, const QString& text);

// The pool: the list split at ",", items trimmed, empty items dropped, case kept.
QStringList tagpool(const QString& list);

// The pool items occurring at least `minoccurrences` times in the text (letter case ignored,
// substrings counted), most frequent first, equal counts in pool order, at most `maxtags` of
// them, joined by ",". The title is appended as the collection weights it, never in front.
QString choosetags(const QString& text, const QString& title, const QStringList& pool,
                   const TagAssignOptions& options);

// A document's tags after the assignment: the result, or the old tags with a non-empty result
// appended after "," when overwriting is off.
QString combinetags(const QString& old, const QString& result, bool overwrite);

// The new tags of one document.
struct AssignedTags {
    int id = 0;
    int slot = 0;
    QString tags;
};

// The whole assignment over the documents; one entry per document, and after `stop` (may be
// null) a document not processed yet keeps its tags.
std::vector<AssignedTags> assigntags(const std::vector<TagDocument>& documents,
                                     const QString& programfolder, const QStringList& pool,
                                     const TagAssignOptions& options,
                                     const std::atomic<bool>* stop = nullptr);

// The stored form: split at ",", lower-cased, trimmed, empty items dropped, joined by ",".
QString storedtaglist(const QString& list);
// The shown form: every "," followed by a blank.
QString showntaglist(const QString& list);
// "удалить дубли": as the stored form, repeats (letter case ignored) dropped, joined by ", ".
QString withoutduplicatetags(const QString& list);

} // namespace hv::workbench
