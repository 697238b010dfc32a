#include "workbench/project_tags.h"

#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/rounding.h"

#include <QHash>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace hv::workbench {

namespace {

// Tried in this order; only the first ending a word ends with is cut.
const QStringList endings = {
    QStringLiteral("ыми"), QStringLiteral("ому"), QStringLiteral("ьев"), QStringLiteral("ого"),
    QStringLiteral("ить"), QStringLiteral("ыть"), QStringLiteral("ать"), QStringLiteral("ять"),
    QStringLiteral("ые"),  QStringLiteral("ие"),  QStringLiteral("ии"),  QStringLiteral("ых"),
    QStringLiteral("ым"),  QStringLiteral("ое"),  QStringLiteral("ой"),  QStringLiteral("ов"),
    QStringLiteral("ая"),  QStringLiteral("ую"),  QStringLiteral("ий"),  QStringLiteral("ия"),
    QStringLiteral("ый"),  QStringLiteral("ью"),  QStringLiteral("s"),   QStringLiteral("ь"),
    QStringLiteral("ы"),   QStringLiteral("а"),   QStringLiteral("у"),   QStringLiteral("е"),
    QStringLiteral("и")};

int titlerepeats(qsizetype length, bool weighting)
{
    const int k = weighting ? roundhalfeven(double(length) / 1500.0) : 0;
    return std::min(k + 1, 30);
}

QString documenttitletext(const TagDocument& d, const QString& programfolder)
{
    return documents::loadnodetext(d.node, programfolder);
}

// How often the (lower-case) part occurs in the (lower-case) text, as containstext counts it;
// the quick search first, since most items of a pool are not in most documents.
int occurrences(const QString& part, const QString& text)
{
    if (part.isEmpty() || !text.contains(part)) return 0;
    return containstext(part, text);
}

template <class T, class Count> void sortbycount(std::vector<T>& items, Count count)
{
    std::stable_sort(items.begin(), items.end(),
                     [&](const T& a, const T& b) { return count(a) > count(b); });
}

} // namespace

QString cutending(const QString& word)
{
    for (const QString& e : endings) {
        if (word.size() >= e.size() && word.endsWith(e)) return word.left(word.size() - e.size());
    }
    return word;
}

QString weightedtext(const QString& text, const QString& title, bool weighting, bool front)
{
    if (title.isEmpty()) return text;
    const QString t = QLatin1Char(' ') + title + QLatin1Char(' ');
    const int repeats = titlerepeats(text.size(), weighting);
    QString out;
    out.reserve(text.size() + t.size() * (repeats + 2));
    if (front) out += t + t;
    out += text;
    for (int i = 0; i < repeats; ++i) out += t;
    return out;
}

std::vector<WordCount> rankedwords(const QString& text, const TagCollectionOptions& options,
                                   const QStringList& badwords)
{
    std::vector<WordCount> words;
    QHash<QString, size_t> at;
    const qsizetype n = text.size();
    bool intag = false;
    qsizetype i = 0;
    while (i < n) {
        if (i > 0 && text[i - 1] == u'>') intag = false;
        if (text[i] == u'<') intag = true;
        if (intag || !isletter(text[i])) {
            ++i;
            continue;
        }
        // The word's end is looked for up to the second-to-last character; a word running
        // into the end is not taken, and neither is any later one (all letters up to there).
        qsizetype j = i + 1;
        while (j <= n - 2 && isletter(text[j])) ++j;
        if (j > n - 2) break;
        QString word = lowercasetext(text.mid(i, j - i));
        if (options.cutendings) word = cutending(word);
        if (!word.isEmpty() && word.size() >= options.minlength) {
            const auto found = at.constFind(word);
            if (found != at.constEnd()) {
                ++words[*found].count;
            } else {
                at.insert(word, words.size());
                words.push_back({word, 1});
            }
        }
        i = j;
    }
    if (!badwords.isEmpty()) {
        const QSet<QString> bad(badwords.begin(), badwords.end());
        std::erase_if(
            words, [&](const WordCount& w) { return w.word.size() < 3 || bad.contains(w.word); });
    }
    sortbycount(words, [](const WordCount& w) { return w.count; });
    return words;
}

TagCollector::TagCollector(TagCollectionOptions options, QStringList badwords)
    : options_(options), badwords_(std::move(badwords))
{
}

QString TagCollector::collect(const QString& text, const QString& title)
{
    return take(
        rankedwords(weightedtext(text, title, options_.titleweight, true), options_, badwords_));
}

QString TagCollector::take(const std::vector<WordCount>& words)
{
    QStringList taken;
    for (const WordCount& w : words) {
        if (seen_.contains(w.word)) continue;
        seen_.insert(w.word);
        if (taken.size() < options_.perdocument) taken << w.word;
    }
    return taken.join(QStringLiteral(", "));
}

QString appendtotaglist(const QString& list, const QString& words)
{
    if (words.isEmpty()) return list;
    return list.isEmpty() ? words : list + QStringLiteral(", ") + words;
}

QString collecttags(const std::vector<TagDocument>& documents, const QString& programfolder,
                    const TagCollectionOptions& options, const QStringList& badwords,
                    const QString& list, const std::atomic<bool>* stop)
{
    // Ranking a document's words needs nothing of the others, so it runs on every core in
    // blocks; only the run-wide seen set is applied in document order.
    TagCollector collector(options, badwords);
    QString out = list;
    const size_t block = 256;
    for (size_t from = 0; from < documents.size(); from += block) {
        if (stop && *stop) break;
        const size_t to = std::min(documents.size(), from + block);
        std::vector<size_t> indexes(to - from);
        for (size_t k = 0; k < indexes.size(); ++k) indexes[k] = from + k;
        const std::vector<std::vector<WordCount>> ranked =
            QtConcurrent::blockingMapped<std::vector<std::vector<WordCount>>>(
                indexes, [&](size_t k) {
                    const TagDocument& d = documents[k];
                    const QString text = documenttitletext(d, programfolder);
                    return rankedwords(weightedtext(text, d.title, options.titleweight, true),
                                       options, badwords);
                });
        for (const std::vector<WordCount>& words : ranked)
            out = appendtotaglist(out, collector.take(words));
    }
    return out;
}

QStringList tagpool(const QString& list)
{
    QStringList pool;
    for (const QString& item : list.split(QLatin1Char(','))) {
        const QString t = trimtext(item);
        if (!t.isEmpty()) pool << t;
    }
    return pool;
}

namespace {

QString choosefromlowered(const QString& lowered, const QStringList& pool,
                          const QStringList& loweredpool, const TagAssignOptions& options)
{
    struct Kept {
        qsizetype index;
        int count;
    };
    std::vector<Kept> kept;
    for (qsizetype i = 0; i < pool.size(); ++i) {
        const int n = occurrences(loweredpool[i], lowered);
        if (n >= options.minoccurrences) kept.push_back({i, n});
    }
    sortbycount(kept, [](const Kept& k) { return k.count; });
    QStringList chosen;
    for (const Kept& k : kept) {
        if (chosen.size() >= options.maxtags) break;
        chosen << pool[k.index];
    }
    return chosen.join(QLatin1Char(','));
}

QStringList lowered(const QStringList& pool)
{
    QStringList out;
    out.reserve(pool.size());
    for (const QString& item : pool) out << lowercasetext(item);
    return out;
}

} // namespace

QString choosetags(const QString& text, const QString& title, const QStringList& pool,
                   const TagAssignOptions& options)
{
    return choosefromlowered(lowercasetext(weightedtext(text, title, true, false)), pool,
                             lowered(pool), options);
}

QString combinetags(const QString& old, const QString& result, bool overwrite)
{
    if (overwrite || old.isEmpty()) return result;
    if (result.isEmpty()) return old;
    return old + QLatin1Char(',') + result;
}

std::vector<AssignedTags> assigntags(const std::vector<TagDocument>& documents,
                                     const QString& programfolder, const QStringList& pool,
                                     const TagAssignOptions& options, const std::atomic<bool>* stop)
{
    const QStringList loweredpool = lowered(pool);
    // Every document on its own: they run on every core.
    const std::vector<AssignedTags> all = QtConcurrent::blockingMapped<std::vector<AssignedTags>>(
        documents, [&](const TagDocument& d) {
            if (stop && *stop) return AssignedTags{d.id, d.slot, d.tags};
            const QString text = documenttitletext(d, programfolder);
            const QString chosen =
                choosefromlowered(lowercasetext(weightedtext(text, d.title, true, false)), pool,
                                  loweredpool, options);
            return AssignedTags{d.id, d.slot, combinetags(d.tags, chosen, options.overwrite)};
        });
    return all;
}

QString storedtaglist(const QString& list)
{
    QStringList items;
    for (const QString& item : list.split(QLatin1Char(','))) {
        const QString t = trimtext(lowercasetext(item));
        if (!t.isEmpty()) items << t;
    }
    return items.join(QLatin1Char(','));
}

QString showntaglist(const QString& list)
{
    QString out = list;
    return out.replace(QLatin1Char(','), QStringLiteral(", "));
}

QString withoutduplicatetags(const QString& list)
{
    QStringList items;
    QSet<QString> seen;
    for (const QString& item : list.split(QLatin1Char(','))) {
        const QString t = trimtext(lowercasetext(item));
        if (t.isEmpty()) continue;
        const QString key = lowercasetext(t);
        if (seen.contains(key)) continue;
        seen.insert(key);
        items << t;
    }
    return items.join(QStringLiteral(", "));
}

} // namespace hv::workbench
