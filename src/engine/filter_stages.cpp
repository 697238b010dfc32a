// The keyword filters of an item.

#include "engine/item_stages.h"
#include "engine/result_codes.h"
#include "engine/run.h"
#include "text/macros/user_marks.h"
#include "text/rules/keyword_filters.h"

#include <QStringList>

namespace hv::engine {

namespace {

// Compared exactly with the stored choice, like the target names below, so a changed spelling here
// would no longer match the settings.
const QString offchoice = QStringLiteral("отключено");

// `words` refers to the snapshot's string, so a filter must not outlive the snapshot it was built
// from.
struct KeywordFilter {
    QStringList where;
    const QString& words;
    bool keep;
    int method;
    int resultcode;
};

// True when the filter rejects the document: the first target it names, in the fixed order of
// the targets, that decides against it.
bool rejects(const KeywordFilter& f, const RunSnapshot& o, const ItemRecord& it)
{
    bool active = false;
    // One choice other than this word makes the filter active; without words it still rejects
    // nothing.
    for (const QString& w : f.where) active = active || w != offchoice;
    if (!active || f.words.isEmpty()) return false;
    const auto named = [&](const QString& target) { return f.where.contains(target); };
    const auto decides = [&](const QString& text) {
        const bool found = matchkeywords(withoutmarks(text), f.words, o.opt_word_chars, f.method);
        // With `keep` a text without the words rejects the document, otherwise a text with them
        // does. One deciding target is enough, so a keep filter passes only when each named target
        // that is tested has a match.
        return f.keep ? !found : found;
    };
    for (size_t n = 0; n < it.boundarytexts.size(); ++n)
        if (named(QStringLiteral("границы парсинга %1").arg(n + 1)) && decides(it.boundarytexts[n]))
            return true;
    for (size_t k = 0; k < it.cycletexts.size(); ++k)
        if (named(QStringLiteral("повторяющиеся границы %1").arg(k + 1)) &&
            decides(it.cycletexts[k]))
            return true;
    // An empty page text or source text decides nothing, whereas the boundary and cycle texts
    // above are tested even when empty.
    if (named(QStringLiteral("весь документ (сохраняемый)")) && !it.pagetext.isEmpty() &&
        decides(it.pagetext))
        return true;
    if (named(QStringLiteral("весь web-документ (загружаемый)")) && !it.sourcetext.isEmpty() &&
        decides(it.sourcetext))
        return true;
    return false;
}

} // namespace

// The first filter that rejects sets the result code and ends the item, so when both would reject,
// the code is that of filter 1.
StageEnd filterkeywords(ItemContext& c)
{
    const RunSnapshot& o = c.run.opt();
    ItemRecord& it = c.item;
    const KeywordFilter filters[] = {
        {{o.opt_filter1_where1, o.opt_filter1_where2, o.opt_filter1_where3},
         o.opt_filter1_words,
         o.opt_filter1_keep,
         o.opt_filter1_method,
         code::filter1},
        {{o.opt_filter2_where1, o.opt_filter2_where2, o.opt_filter2_where3},
         o.opt_filter2_words,
         o.opt_filter2_keep,
         o.opt_filter2_method,
         code::filter2},
    };
    for (const KeywordFilter& f : filters) {
        if (rejects(f, o, it)) {
            it.resultcode = f.resultcode;
            return StageEnd::enditem;
        }
    }
    return StageEnd::next;
}

} // namespace hv::engine
