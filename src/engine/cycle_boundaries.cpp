/*
 * Finds the blocks between a start and an end marker, renders each through a template and joins or
 * collects the results. foreachblock walks the blocks; parsecyclegran and collectcyclegranall hand
 * each one to renderblock, which fills the template's tags by way of cutgranincycle. There
 * cutnested and fillnested call each other, and the chain of open boundary numbers ends circular
 * references. assemblecyclegranall then joins the columns that collectcyclegranall gave. The tag
 * tables are built once and only read; what changes between blocks is the state behind env.run and
 * env.random.
 */
#include "engine/cycle_boundaries.h"

#include "engine/boundary_cutter.h"
#include "engine/item_text.h"
#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/core/transliteration.h"
#include "text/macros/macro_file_lines.h"
#include "text/macros/user_marks.h"
#include "text/rules/regex_dialect.h"

#include <array>
#include <bitset>
#include <functional>

namespace hv::engine {

namespace {

const QString cycleskipword = QStringLiteral("{skip}");

// Nested placeholders stop here even when each names a new boundary.
constexpr int nesting_limit = 20;

// Tags 1 to 20 of a form ("<HV_GRAN_%1!>"), as the user's texts carry them (marked,
// user_marks.h): page text that names them is never filled. Built once; every worker reads them.
using NumberedTags = std::array<QString, 21>;
// Index 0 stays empty, so a tag's index is its boundary number and no call has to subtract one.
NumberedTags markedtags(const char16_t* form)
{
    NumberedTags tags;
    for (int n = 1; n <= 20; ++n) tags[size_t(n)] = markedtag(QString::fromUtf16(form).arg(n));
    return tags;
}

// The number is not checked here: callers pass 1 to 20, as cutgranincycle turns other numbers away
// first.
const QString& placeholder(int n)
{
    static const NumberedTags tags = markedtags(u"<HV_GRAN_%1!>");
    return tags[size_t(n)];
}

// The boundaries being filled in one chain of nested placeholders, by number.
using Chain = std::bitset<21>;

QString cutnested(const CycleEnvironment& env, const QString& block, int n, Chain chain, int depth);

// Fills the placeholders of a value from the same block. The chain is passed by value, so only the
// boundaries above this one count as open: boundaries 1 and 2 may both name 3, but when 1 names 2
// and 2 names 1, the inner 1 becomes empty text.
QString fillnested(const CycleEnvironment& env, const QString& block, QString value, Chain chain,
                   int depth)
{
    static const QString anyplaceholder = markedtag(u"<HV_GRAN_");
    // One search for the common beginning spares most values the twenty searches below.
    if (!value.contains(anyplaceholder)) return value;
    for (int m = 1; m <= 20; ++m) {
        const QString& tag = placeholder(m);
        if (!value.contains(tag)) continue;
        const QString inner = chain.test(size_t(m)) || depth >= nesting_limit
                                  ? QString()
                                  : cutnested(env, block, m, chain, depth + 1);
        value = replaceall(value, tag, inner);
    }
    return value;
}

// Cuts one boundary and treats its value. The order of the steps matters: each works on what the
// one before left, and a nested value, already through its own steps, passes the replacing,
// shuffling and line joining of the outer boundary as well.
QString cutnested(const CycleEnvironment& env, const QString& block, int n, Chain chain, int depth)
{
    const RunSnapshot& o = env.o;
    const BoundaryOptions& b = o.boundaries[size_t(n - 1)];
    // Set before anything is filled, so that an empty text naming its own boundary ends in empty
    // text rather than in endless recursion.
    chain.set(size_t(n));
    const CutResult cut = cutboundary(block, o, b);
    if (cut.outcome == CutOutcome::abandoned) return {};
    // The boundary's own texts may name boundaries; a run has marked their tags already, and
    // marking again changes nothing.
    const QString emptytext = markusertags(b.opt_boundary_empty_text);
    // When the markers are not found, the empty text gets its placeholders filled and nothing
    // else. A boundary that was found but came out empty goes on through the steps below with the
    // same text.
    if (cut.outcome == CutOutcome::notfound) return fillnested(env, block, emptytext, chain, depth);

    QString value = trimtext(cut.text);
    if (!b.opt_boundary_rules.isEmpty() && !value.isEmpty())
        value = applyrules(value, b.opt_boundary_rules, true);
    // Remembers that the value is the user's substitute, which gets no prefix or suffix.
    bool isemptytext = false;
    if (value.isEmpty() && !emptytext.isEmpty()) {
        value = emptytext;
        isemptytext = true;
    }
    // Transliteration and lower case come before the prefix and suffix are joined, so those keep
    // the letters the user typed.
    if (!value.isEmpty() && b.opt_boundary_translit) value = translitsimple(value);
    if (!value.isEmpty() && b.opt_boundary_lowercase) value = lowercasetext(value);
    if (!value.isEmpty() && !isemptytext) {
        // The boundary's own placeholder in its prefix or suffix stands for the value just cut. It
        // must be filled here, since fillnested finds this number in the chain and would empty it.
        // With the value "abc" and a prefix of the own placeholder and "-", the result begins
        // "abc-abc".
        const QString& own = placeholder(n);
        value = replaceallci(markusertags(b.opt_boundary_prefix), own, value) + value +
                replaceallci(markusertags(b.opt_boundary_suffix), own, value);
    }
    value = fillnested(env, block, value, chain, depth);
    // Runs after the filling, so the rules also see the nested values, the prefix and the suffix.
    if (o.opt_replace_enabled && !value.isEmpty() &&
        (o.opt_replace_everywhere || b.opt_replace_in_boundary))
        value = applyreplacerules(o, value);
    // Shuffling needs separate lines, so it comes before the two steps that make one line of the
    // value.
    if (b.opt_boundary_shuffle_lines && !value.isEmpty()) value = shufflelines(value, env.random);
    if ((o.opt_one_line || o.output_is_csv) && !value.isEmpty()) value = convertoneline(o, value);
    if (b.opt_boundary_one_line && !value.isEmpty()) value = convertoneline(o, value);
    return value;
}

// The block rendered through the repeating boundary's template, given with its tags marked:
// the template's "[GRANn]" and "[VALUE]", and those the user's texts that go in with them
// carry (texts before and after a boundary, a file's lines), are filled; the same tags in
// the block's text are text.
QString renderblock(const CycleEnvironment& env, const QString& block, const QString& templ)
{
    const RunSnapshot& o = env.o;
    static const QString anygran = markedtag(u"[GRAN");
    static const QString valuetag = markedtag(u"[VALUE]");
    static const NumberedTags grantags = markedtags(u"[GRAN%1]");
    QString rendering = templ;
    if (rendering.contains(anygran)) {
        for (int n = 1; n <= 20; ++n) {
            const QString& tag = grantags[size_t(n)];
            // Only boundaries the template names are cut, each once per block however often its
            // tag stands there.
            if (rendering.contains(tag))
                rendering = replaceall(rendering, tag, cutgranincycle(env, block, n));
        }
    }
    if (rendering.contains(QStringLiteral("<FILE="))) {
        // A search-replace rule that does not compile leaves the file macros as they are.
        try {
            rendering = expandfilemacro(rendering, FileLineCounter::cycle, env.documentline,
                                        env.run, env.random);
        } catch (const RegexError&) {
        }
    }
    // The block goes in last, so file macros in its text are not expanded, while a value tag that
    // came in with a file's line is still filled.
    rendering = replaceall(rendering, valuetag, block);
    if (o.opt_replace_enabled && o.opt_replace_everywhere)
        rendering = applyreplacerules(o, rendering);
    if (o.opt_htm_to_txt) rendering = converttext(o, rendering);
    return rendering;
}

// A repeating boundary's template as the blocks are rendered through it: "[VALUE]" when it is
// empty, its tags marked as the user's.
QString rendertemplate(const CycleOptions& cycle)
{
    return cycle.opt_cycle_template.isEmpty() ? markedtag(u"[VALUE]")
                                              : markusertags(cycle.opt_cycle_template);
}

} // namespace

// For example "a{skip}b" gives head "a" and tail "b", "{skip}a{skip}b" gives head "ab" and no
// tail, and "a{skip}b{skip}c" gives the tail "b{skip}c", whose second word is then searched for
// literally.
SplitMarker splitmarker(QString marker)
{
    if (marker.startsWith(cycleskipword)) marker.remove(cycleskipword, Qt::CaseInsensitive);
    const qsizetype at = marker.indexOf(cycleskipword);
    if (at < 0) return {marker, {}};
    return {marker.left(at), marker.mid(at + cycleskipword.size())};
}

// With head "[b" and tail "]", the text "x[b 1]y" matches from 1 to 6. An empty head would match
// at `from` itself, so callers turn such markers away first.
MarkerMatch findmarker(const QString& text, const SplitMarker& m, qsizetype from)
{
    const qsizetype head = text.indexOf(m.head, from);
    if (head < 0) return {};
    const qsizetype afterhead = head + m.head.size();
    if (m.tail.isEmpty()) return {head, afterhead};
    const qsizetype tail = text.indexOf(m.tail, afterhead);
    if (tail < 0) return {};
    return {head, tail + m.tail.size()};
}

void foreachblock(const QString& source, const CycleOptions& cycle, int maxcount,
                  const std::function<bool(const QString&)>& use)
{
    const SplitMarker start = splitmarker(cycle.opt_cycle_start);
    const SplitMarker end = splitmarker(cycle.opt_cycle_end);
    // A marker of nothing but "{skip}" words also has an empty head and ends here, before `use` is
    // called.
    if (start.head.isEmpty() || end.head.isEmpty()) return;
    qsizetype from = 0;
    int count = 0;
    for (;;) {
        const MarkerMatch s = findmarker(source, start, from);
        if (s.begin < 0) return;
        // The search starts behind the start marker, so the two cannot share characters, and the
        // nearest end closes the block.
        const MarkerMatch e = findmarker(source, end, s.end);
        if (e.begin < 0) return;
        const QString block = cycle.opt_cycle_keep_markers ? source.mid(s.begin, e.end - s.begin)
                                                           : source.mid(s.end, e.begin - s.end);
        if (!use(trimtext(block))) return;
        // Empty blocks are passed on and counted too, so they use up `maxcount`.
        ++count;
        if (maxcount > 0 && count >= maxcount) return;
        // Going on behind the end marker keeps blocks from overlapping; a start marker inside a
        // block is part of its text. As both heads are non-empty, the position grows on every
        // turn.
        from = e.end;
    }
}

QString cutgranincycle(const CycleEnvironment& env, const QString& block, int n)
{
    if (n < 1 || n > 20) return {};
    return cutnested(env, block, n, Chain(), 1);
}

QString parsecyclegran(const CycleEnvironment& env, const QString& source,
                       const CycleOptions& cycle)
{
    QString result;
    const QString templ = rendertemplate(cycle);
    foreachblock(source, cycle, cycle.opt_cycle_max_count, [&](const QString& block) {
        if (block.isEmpty()) {
            // An empty block inside the result leaves its separator, one before any content leaves
            // nothing: the blocks "", "a", "", "b" with the separator "," give "a,,b".
            if (!result.isEmpty()) result += env.o.opt_cycle_separator;
            return true;
        }
        const QString rendering = renderblock(env, block, templ);
        if (result.isEmpty())
            result = rendering;
        else
            result += env.o.opt_cycle_separator + rendering;
        return true;
    });
    return result;
}

QStringList collectcyclegranall(const CycleEnvironment& env, const QString& source,
                                const CycleOptions& cycle)
{
    const RunSnapshot& o = env.o;
    QStringList blocks;
    const QString templ = rendertemplate(cycle);
    foreachblock(source, cycle, cycle.opt_cycle_max_count, [&](const QString& block) {
        // An empty block keeps its place as an empty entry, as assemblecyclegranall pairs the
        // columns by index.
        QString entry = block.isEmpty() ? QString() : trimtext(renderblock(env, block, templ));
        if (o.opt_one_line || o.output_is_csv) entry = convertoneline(o, entry);
        blocks << entry;
        return blocks.size() < cycle_all_block_limit;
    });
    return blocks;
}

QString assemblecyclegranall(const RunSnapshot& o, const std::array<QStringList, 5>& columns)
{
    qsizetype rows = 0;
    for (const QStringList& column : columns) rows = std::max(rows, column.size());
    QString result;
    for (qsizetype i = 0; i < rows; ++i) {
        // Columns may differ in length; value() gives empty text past the end of a shorter one.
        QString row = columns[0].value(i);
        // Whether a boundary before column k is on. If so, a separator is written even after an
        // empty entry, which keeps the columns in place: with 1 and 2 on, "" and "b" give the
        // separator and "b"; with 1 off, just "b".
        bool earlieron = o.cycles[0].opt_cycle_on;
        for (size_t k = 1; k < 5; ++k) {
            const QString entry = columns[k].value(i);
            const bool on = o.cycles[k].opt_cycle_on;
            if (!entry.isEmpty() || on) {
                if (row.isEmpty() && !earlieron)
                    row = entry;
                else
                    row += o.opt_cycle_separator + entry;
            }
            earlieron = earlieron || on;
        }
        // Drops rows without any text. A row of two empty entries still holds its separator and
        // stays, unless the separator is empty.
        if (row.isEmpty()) continue;
        if (!result.isEmpty()) result += o.opt_cycle_all_separator;
        result += row;
    }
    return result;
}

} // namespace hv::engine
