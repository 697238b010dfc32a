/*
 * Fills a template in one left-to-right pass. The scan folds the tags to upper case once, then
 * gives the hits one after another. The filler copies the text between hits and appends the values
 * to a separate output, so the search only ever reads the template.
 */
#include "text/macros/tag_fill.h"

#include "text/core/text_core.h"

namespace hv {

TagScan::TagScan(QStringView text, const std::vector<QString>& tags)
    : text_(text), present_(tags.size(), 0), folded_(tags.size())
{
    const char16_t* up = platformuppertable();
    for (size_t k = 0; k < tags.size(); ++k) {
        const QString& tag = tags[k];
        // A tag left out keeps its empty slot, so the index in a hit still fits the caller's list.
        if (tag.isEmpty() || !text.contains(tag)) continue;
        present_[k] = 1;
        for (const QChar c : tag) folded_[k].push_back(up[c.unicode()]);
        // Only places whose upper case is some tag's first character are compared.
        if (!firsts_.contains(QChar(folded_[k][0]))) firsts_.append(QChar(folded_[k][0]));
    }
}

TagScan::Hit TagScan::next(qsizetype from) const
{
    const char16_t* up = platformuppertable();
    const qsizetype n = text_.size();
    const char16_t* d = reinterpret_cast<const char16_t*>(text_.data());
    for (qsizetype at = std::max<qsizetype>(from, 0); at < n; ++at) {
        if (!firsts_.contains(QChar(up[d[at]]))) continue;
        Hit best;
        for (size_t k = 0; k < folded_.size(); ++k) {
            const std::vector<char16_t>& f = folded_[k];
            const qsizetype m = qsizetype(f.size());
            // A tag must be strictly longer to displace the best one, so of two tags with equal
            // folded spelling the earlier in the list wins.
            if (!present_[k] || m > n - at || m <= best.length) continue;
            qsizetype i = 0;
            while (i < m && up[d[at + i]] == f[size_t(i)]) ++i;
            if (i == m) best = {at, m, int(k)};
        }
        if (best.tag >= 0) return best;
    }
    return {};
}

QString filltags(QStringView text, const std::vector<TagValue>& tags)
{
    std::vector<QString> names;
    names.reserve(tags.size());
    for (const TagValue& t : tags) names.push_back(t.tag);
    const TagScan scan(text, names);
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    for (TagScan::Hit hit = scan.next(0); hit.tag >= 0; hit = scan.next(at)) {
        out += text.sliced(at, hit.at - at);
        out += tags[size_t(hit.tag)].value;
        // In "a<X>b" the hit is at 1 with length 3, so the walk goes on at 4.
        at = hit.at + hit.length;
    }
    out += text.sliced(at);
    return out;
}

} // namespace hv
