#include "workbench/project_tags.h"

#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/rounding.h"

#include <QHash>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <optional>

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

// The documents are read on threads of the run's own (a pool per run), never on Qt's global
// pool: Qt paints on that one too, and a read that waits (a slow disk, a network folder) would
// hold the windows' painting, and with it the program and its signals, where there is one core.
QString documenttitletext(const TagDocument& d, const QString& programfolder)
{
    return documents::loadnodetext(d.node, programfolder);
}

} // namespace

int countoccurrences(const QString& part, const QString& text)
{
    // containstext's count (the first occurrence removed and the search begun again, so a
    // removal may join two pieces into a new occurrence), in one pass: the text streams through
    // a stack that keeps, for every character on it, how much of the part the stack then ends
    // with; an occurrence completed is popped and the match goes on from the state below it.
    const qsizetype m = part.size();
    if (m == 0 || text.size() < m) return 0;
    qsizetype at = text.indexOf(part);
    if (at < 0) return 0;
    // A removal can join the text around it into a new occurrence only when the character left
    // before it could end the beginning of one. Without that, the count is the plain count of
    // occurrences, found by the quick search.
    {
        const QStringView head = QStringView(part).left(m - 1);
        int plain = 0;
        qsizetype end = -1;
        bool joinable = false;
        while (at >= 0) {
            if (at > 0 && (end == at || head.contains(text[at - 1]))) {
                joinable = true;
                break;
            }
            ++plain;
            end = at + m;
            at = text.indexOf(part, end);
        }
        if (!joinable) return plain;
    }
    const char16_t* p = reinterpret_cast<const char16_t*>(part.constData());
    std::vector<int> border(size_t(m), 0);
    for (qsizetype i = 1, k = 0; i < m; ++i) {
        while (k > 0 && p[i] != p[k]) k = border[size_t(k - 1)];
        if (p[i] == p[k]) ++k;
        border[size_t(i)] = int(k);
    }
    std::vector<int> states;
    states.reserve(size_t(text.size()) + 1);
    states.push_back(0);
    int count = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        int q = states.back();
        while (q > 0 && p[q] != c) q = border[size_t(q - 1)];
        if (p[q] == c) ++q;
        if (q == m) {
            ++count;
            states.resize(states.size() - size_t(m - 1));
        } else {
            states.push_back(q);
        }
    }
    return count;
}

namespace {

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
    QThreadPool readers;
    const size_t block = 256;
    for (size_t from = 0; from < documents.size(); from += block) {
        if (stop && *stop) break;
        const size_t to = std::min(documents.size(), from + block);
        std::vector<size_t> indexes(to - from);
        for (size_t k = 0; k < indexes.size(); ++k) indexes[k] = from + k;
        // A document not ranked when the stop came has no words; the run ends before it, so
        // what it keeps is what the documents before it gave.
        const std::vector<std::optional<std::vector<WordCount>>> ranked =
            QtConcurrent::blockingMapped<std::vector<std::optional<std::vector<WordCount>>>>(
                &readers, indexes, [&](size_t k) -> std::optional<std::vector<WordCount>> {
                    if (stop && *stop) return std::nullopt;
                    const TagDocument& d = documents[k];
                    const QString text = documenttitletext(d, programfolder);
                    // A slow read may end after the stop.
                    if (stop && *stop) return std::nullopt;
                    return rankedwords(weightedtext(text, d.title, options.titleweight, true),
                                       options, badwords);
                });
        for (const std::optional<std::vector<WordCount>>& words : ranked) {
            if (!words) return out;
            out = appendtotaglist(out, collector.take(*words));
        }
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

// The lower-cased pool items by their first character, so that one pass over a document finds
// every item's occurrences.
struct PoolIndex {
    QStringList items;
    std::vector<std::vector<int>> byfirst;

    explicit PoolIndex(const QStringList& pool) : byfirst(65536)
    {
        items.reserve(pool.size());
        for (const QString& item : pool) {
            items << lowercasetext(item);
            if (!items.last().isEmpty())
                byfirst[items.last()[0].unicode()].push_back(int(items.size() - 1));
        }
    }
};

// How often each item occurs in the (lower-case) text, as countoccurrences counts.
std::vector<int> countitems(const PoolIndex& index, const QString& text)
{
    const qsizetype n = text.size();
    const size_t count = size_t(index.items.size());
    std::vector<int> plain(count, 0);
    std::vector<qsizetype> end(count, -1);
    std::vector<char> joinable(count, 0);
    const QChar* t = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        for (int j : index.byfirst[t[i].unicode()]) {
            const QString& item = index.items[j];
            const qsizetype m = item.size();
            if (i < end[size_t(j)] || i + m > n || QStringView(t + i, m) != item) continue;
            // An occurrence after which a removal could join the text into a new one: the
            // count is then made the long way.
            if (i > 0 && (end[size_t(j)] == i || QStringView(item).left(m - 1).contains(t[i - 1])))
                joinable[size_t(j)] = 1;
            ++plain[size_t(j)];
            end[size_t(j)] = i + m;
        }
    }
    for (size_t j = 0; j < count; ++j)
        if (joinable[j]) plain[j] = countoccurrences(index.items[qsizetype(j)], text);
    return plain;
}

QString choosefromlowered(const QString& lowered, const QStringList& pool, const PoolIndex& index,
                          const TagAssignOptions& options)
{
    struct Kept {
        qsizetype index;
        int count;
    };
    std::vector<Kept> kept;
    const std::vector<int> counts = countitems(index, lowered);
    for (qsizetype i = 0; i < pool.size(); ++i) {
        const int n = counts[size_t(i)];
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

} // namespace

QString choosetags(const QString& text, const QString& title, const QStringList& pool,
                   const TagAssignOptions& options)
{
    return choosefromlowered(lowercasetext(weightedtext(text, title, true, false)), pool,
                             PoolIndex(pool), options);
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
    const PoolIndex index(pool);
    // Every document on its own: they run on every core.
    QThreadPool readers;
    const std::vector<AssignedTags> all = QtConcurrent::blockingMapped<std::vector<AssignedTags>>(
        &readers, documents, [&](const TagDocument& d) {
            if (stop && *stop) return AssignedTags{d.id, d.slot, d.tags};
            const QString text = documenttitletext(d, programfolder);
            if (stop && *stop) return AssignedTags{d.id, d.slot, d.tags};
            const QString chosen = choosefromlowered(
                lowercasetext(weightedtext(text, d.title, true, false)), pool, index, options);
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
