// The title, the ordinary and repeating boundaries, the article search and the boundary
// finishing of an item.

#include "engine/boundary_cutter.h"
#include "engine/cycle_boundaries.h"
#include "engine/item_stages.h"
#include "engine/item_text.h"
#include "engine/result_codes.h"
#include "engine/run.h"
#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/core/transliteration.h"
#include "text/html/html_page_analysis.h"
#include "text/html/html_to_text.h"
#include "text/macros/macro_random.h"
#include "text/macros/user_marks.h"

#include <mutex>

namespace hv::engine {

namespace {

const QString autoheadermacro = QStringLiteral("<HV_AUTO_HEADER!>");
const QString allcyclesmacro = QStringLiteral("<HV_CYCLE_GRAN_ALL!>");

// Applies `step` to every boundary text that is not empty, by boundary index.
template <class Step> void foreachtext(ItemRecord& it, Step&& step)
{
    // The index also serves for o.boundaries, so both must be in the same order. Emptiness is
    // tested in each pass, so a text that one step empties is left out of the later ones.
    for (size_t i = 0; i < it.boundarytexts.size(); ++i)
        if (!it.boundarytexts[i].isEmpty()) step(i, it.boundarytexts[i]);
}

// The first boundary that is on, must have a text (by `required`) and has none ends the item.
template <class Required>
bool missingrequired(const RunSnapshot& o, const ItemRecord& it, Required&& required)
{
    for (size_t i = 0; i < o.boundaries.size(); ++i)
        if (o.boundaries[i].opt_boundary_on && required(o.boundaries[i]) &&
            it.boundarytexts[i].isEmpty())
            return true;
    return false;
}

// Whether a repeating boundary's rendering can come to hold a file-line macro.
bool cyclesreadfiles(const RunSnapshot& o)
{
    const QString file = QStringLiteral("<FILE");
    for (const CycleOptions& cy : o.cycles)
        if (cy.opt_cycle_on && cy.opt_cycle_template.contains(file, Qt::CaseInsensitive))
            return true;
    // These texts count even when their boundary is off: a needless yes only costs waiting for the
    // lock, while a wrong no would let the shared counter be used without it.
    for (const BoundaryOptions& b : o.boundaries)
        if (b.opt_boundary_prefix.contains(file, Qt::CaseInsensitive) ||
            b.opt_boundary_suffix.contains(file, Qt::CaseInsensitive) ||
            b.opt_boundary_empty_text.contains(file, Qt::CaseInsensitive))
            return true;
    return false;
}

StageEnd endwith(ItemRecord& it, int resultcode)
{
    it.resultcode = resultcode;
    return StageEnd::enditem;
}

} // namespace

// Sets titletext from the page's own title or from a marker cut. A title that is not found is
// stored as an empty text and does not end the item.
StageEnd cuttitle(ItemContext& c)
{
    const RunSnapshot& o = c.run.opt();
    ItemRecord& it = c.item;
    // The macro in the template asks for a title even when the title option is off, and it
    // overrides the title markers.
    const bool autoheader = o.opt_use_template && it.templ.contains(autoheadermacro);
    if (!o.opt_title_on && !autoheader) return StageEnd::next;
    QString title;
    if (o.opt_title_auto || autoheader)
        title = getpagetitle(it.pagetext);
    else
        title = cutgran(it.pagetext, o.opt_title_start, o.opt_title_end,
                        o.opt_title_start_occurrence, o.opt_title_end_occurrence);
    // Tags go first, so the replacement rules see plain text; trimming comes after the rules and
    // also removes spaces that they leave at the ends.
    title = htmltotext(title, QString(), false, false, true, true);
    if (o.opt_replace_enabled && o.opt_replace_everywhere) title = applyreplacerules(o, title);
    if (!title.isEmpty()) title = trimtext(title);
    if (o.opt_title_fix_case) title = lowerandcapitalize(title);
    it.titletext = title;
    return StageEnd::next;
}

// Cuts the boundaries that are on, puts in the texts for empty ones, then checks, trims, applies
// rules, changes letters and adds the texts before and after, in that order. A missing required
// text ends the item midway, with the later steps not done.
StageEnd cutboundaries(ItemContext& c)
{
    const RunSnapshot& o = c.run.opt();
    ItemRecord& it = c.item;
    const auto& bs = o.boundaries;
    // An item with a fallback text is not ended by either check for required boundaries.
    const bool fallback = !it.fallbacktext.isEmpty();

    // The boundaries of the page share their marker searches: the plain markers that the cuts
    // will look for are found in one walk per beginning they share.
    MarkerIndex markers(it.pagetext);
    std::vector<QString> plain;
    const QString skip = QStringLiteral("{skip}");
    for (const BoundaryOptions& b : bs) {
        if (!b.opt_boundary_on) continue;
        // Only markers that the cut will ask the index for are collected. A negative occurrence
        // needs no search, and a wildcard marker gets its concrete text only during the cut.
        if (b.opt_boundary_start_occurrence >= 0 && !b.opt_boundary_start.contains(skip))
            plain.push_back(b.opt_boundary_start);
        // With a closing tag the end marker is a tag name, which the index is not asked for.
        if (b.opt_boundary_end_occurrence >= 0 && !b.opt_boundary_wait_closing_tag &&
            !b.opt_boundary_end.contains(skip))
            plain.push_back(b.opt_boundary_end);
    }
    markers.prepare(plain);
    for (size_t i = 0; i < bs.size(); ++i) {
        const BoundaryOptions& b = bs[i];
        if (!b.opt_boundary_on) continue;
        it.boundarytexts[i] = cutboundary(markers, o, b).text;
    }
    // The flags are cleared before the loop sets them, so they speak of this cut only.
    it.emptytextflags.fill(false);
    for (size_t i = 0; i < bs.size(); ++i) {
        if (bs[i].opt_boundary_on && it.boundarytexts[i].isEmpty() &&
            !bs[i].opt_boundary_empty_text.isEmpty()) {
            // The replacement text counts as present in the checks below and passes through the
            // same trimming, rules and letter changes as a cut text. The flag only keeps the texts
            // before and after away from it.
            it.boundarytexts[i] = bs[i].opt_boundary_empty_text;
            it.emptytextflags[i] = true;
        }
    }
    // This check sees the texts before trimming and rules, so one made of spaces alone still
    // passes it.
    if (o.opt_required_all && o.opt_parse_parts && !fallback &&
        missingrequired(o, it, [](const BoundaryOptions&) { return true; }))
        return endwith(it, code::requiredempty);
    if (o.opt_trim_document && o.opt_parse_parts)
        foreachtext(it, [](size_t, QString& text) { text = trimtext(text); });
    if (o.opt_parse_parts)
        foreachtext(it, [&](size_t i, QString& text) {
            if (!bs[i].opt_boundary_rules.isEmpty())
                text = applyrules(text, bs[i].opt_boundary_rules, true);
        });
    // Checked again because trimming or rules may have emptied a text: one of two spaces passes
    // the check above, becomes empty and ends the item here if its boundary is required.
    if (!fallback && o.opt_parse_parts &&
        missingrequired(o, it, [](const BoundaryOptions& b) { return b.opt_boundary_required; }))
        return endwith(it, code::requiredempty);
    foreachtext(it, [&](size_t i, QString& text) {
        if (bs[i].opt_boundary_on && bs[i].opt_boundary_translit) text = translitsimple(text);
    });
    foreachtext(it, [&](size_t i, QString& text) {
        if (bs[i].opt_boundary_on && bs[i].opt_boundary_lowercase) text = lowercasetext(text);
    });
    // The texts before and after know only their own boundary's macro, so they cannot name
    // each other. They carry it marked (a run marks the user's texts at its start; marking
    // again changes nothing), as the template's fill takes the other tags they carry.
    foreachtext(it, [&](size_t i, QString& text) {
        if (!bs[i].opt_boundary_on || it.emptytextflags[i]) return;
        // Macro numbers start at 1, so the boundary at index 0 answers to number 1.
        const QString own = markedtag(QStringLiteral("<HV_GRAN_%1!>").arg(i + 1));
        // The three uses of text on the right all read the old value. With "A" as the text, a
        // prefix of the macro and a colon and a suffix of "." give "A:A.".
        text = replaceallci(markusertags(bs[i].opt_boundary_prefix), own, text) + text +
               replaceallci(markusertags(bs[i].opt_boundary_suffix), own, text);
    });
    return StageEnd::next;
}

// Gives each repeating boundary its source, the page or one ordinary boundary's text, and renders
// the ones that are on. The fixed arrays need at most 5 cycles.
StageEnd cutcycles(ItemContext& c)
{
    const RunSnapshot& o = c.run.opt();
    ItemRecord& it = c.item;
    std::array<QString, 5> contents;
    std::array<bool, 20> usedassource{};
    bool anyon = false;
    for (size_t k = 0; k < o.cycles.size(); ++k) {
        const CycleOptions& cy = o.cycles[k];
        anyon = anyon || cy.opt_cycle_on;
        contents[k] = it.pagetext;
        const int n = cy.opt_cycle_source_boundary;
        // Boundary numbers start at 1, so 3 means index 2. A number outside 1 to 20, or a boundary
        // that is off, leaves the whole page as the source.
        if (cy.opt_cycle_on && n >= 1 && n <= 20 && o.boundaries[size_t(n - 1)].opt_boundary_on) {
            contents[k] = it.boundarytexts[size_t(n - 1)];
            usedassource[size_t(n - 1)] = true;
        }
    }
    // Cleared only after all sources are copied, since two cycles may name the same boundary. The
    // source text then no longer appears as a boundary of its own.
    for (size_t i = 0; i < usedassource.size(); ++i)
        if (usedassource[i]) it.boundarytexts[i].clear();
    if (!anyon) return StageEnd::next;

    const CycleEnvironment env{o, c.run.context, it.documentlinenumber};
    // The blocks of one document take their "<FILE=" lines from the run's shared counter one
    // after another, under the run-wide lock; blocks that cannot hold such a macro (it comes
    // only from the user's own cycle templates and boundary texts, page text being inert) are
    // cut without it, so the workers do not wait for each other here.
    std::unique_lock lock(c.run.context.thread_lock, std::defer_lock);
    // The lock object stands outside the condition, so once taken it is held until the function
    // returns and also covers the combined block below.
    if (cyclesreadfiles(o)) lock.lock();
    for (size_t k = 0; k < o.cycles.size(); ++k)
        if (o.cycles[k].opt_cycle_on)
            it.cycletexts[k] = parsecyclegran(env, contents[k], o.cycles[k]);
    // Rendered after the single blocks, from the same contents. A cycle that is off leaves its
    // column empty.
    if (o.opt_use_template && it.templ.contains(allcyclesmacro)) {
        std::array<QStringList, 5> columns;
        for (size_t k = 0; k < o.cycles.size(); ++k)
            if (o.cycles[k].opt_cycle_on)
                columns[k] = collectcyclegranall(env, contents[k], o.cycles[k]);
        it.allcyclestext = assemblecyclegranall(o, columns);
    }
    return StageEnd::next;
}

// Narrows pagetext to the article if asked, and separately processes the whole text if asked. The
// second part works on whatever the first has left in pagetext.
StageEnd choosearticle(ItemContext& c)
{
    const RunSnapshot& o = c.run.opt();
    ItemRecord& it = c.item;
    if (o.opt_find_article && it.fallbacktext.isEmpty()) {
        c.run.previewstep(QStringLiteral("поиск текста статьи в коде"));
        it.pagetext =
            detectarticletext(it.pagetext, o.opt_article_div_attributes, o.opt_article_div_search);
        if (o.opt_replace_enabled && o.opt_replace_everywhere)
            it.pagetext = applyreplacerules(o, it.pagetext);
        // Tested after the replacements, so an article that the rules empty counts as not found
        // too. Only the code is set; the stage still returns next.
        if (it.pagetext.isEmpty()) it.resultcode = code::noarticle;
        c.run.previewstep(QStringLiteral("обработка кода"));
        if (o.opt_htm_to_txt) it.pagetext = converttext(o, it.pagetext);
        if (o.opt_one_line) it.pagetext = convertoneline(o, it.pagetext);
    }
    if (o.opt_parse_whole) {
        if (o.opt_replace_enabled && o.opt_replace_everywhere)
            it.pagetext = applyreplacerules(o, it.pagetext);
        if (o.opt_htm_to_txt) it.pagetext = converttext(o, it.pagetext);
        if (o.opt_one_line) it.pagetext = convertoneline(o, it.pagetext);
    }
    return StageEnd::next;
}

// Finishes the boundary texts and the automatic article text. The cycle texts count when it
// decides whether anything was found, but the steps below do not touch them.
StageEnd finishboundaries(ItemContext& c)
{
    const RunSnapshot& o = c.run.opt();
    ItemRecord& it = c.item;
    const bool fallback = !it.fallbacktext.isEmpty();
    if (!o.opt_parse_parts && !fallback && !o.opt_use_template) return StageEnd::next;

    if (o.opt_use_template && it.templ.contains(QStringLiteral("<HV_AUTO!>"))) {
        c.run.previewstep(QStringLiteral("поиск текста статьи в коде"));
        // Searched in pagecode, because choosearticle may have overwritten pagetext.
        it.autotext =
            detectarticletext(it.pagecode, o.opt_article_div_attributes, o.opt_article_div_search);
        c.run.previewstep(QStringLiteral("обработка кода"));
        // The same trimming that cutboundaries gives the boundary texts, done here because this
        // text is only now found.
        if (o.opt_trim_document && o.opt_parse_parts && !it.autotext.isEmpty())
            it.autotext = trimtext(it.autotext);
    }

    bool nothing = it.allcyclestext.isEmpty() && it.autotext.isEmpty();
    for (const QString& t : it.boundarytexts) nothing = nothing && t.isEmpty();
    for (const QString& t : it.cycletexts) nothing = nothing && t.isEmpty();
    // With a template in use the item goes on even when all these texts are empty.
    if (nothing && !fallback && !o.opt_use_template) {
        // The document finishing follows directly; the template stage sees the code.
        it.resultcode = code::allempty;
        it.pagetext.clear();
        return StageEnd::next;
    }

    const auto& bs = o.boundaries;
    // The automatic text has no boundary, so its step gets an index that is out of range; a step
    // passed here must not use the index.
    const auto alsoauto = [&](auto&& step) {
        foreachtext(it, step);
        if (!it.autotext.isEmpty()) step(size_t(-1), it.autotext);
    };
    // Without the everywhere option only boundaries that ask for it get the rules, and the
    // automatic text gets none.
    if (o.opt_replace_enabled && !o.opt_replace_everywhere)
        foreachtext(it, [&](size_t i, QString& text) {
            if (bs[i].opt_replace_in_boundary) text = applyreplacerules(o, text);
        });
    if (o.opt_replace_enabled && o.opt_replace_everywhere)
        alsoauto([&](size_t, QString& text) { text = applyreplacerules(o, text); });
    // Comes after the replacements, so the rules can still match tags.
    if (o.opt_htm_to_txt) alsoauto([&](size_t, QString& text) { text = converttext(o, text); });
    // Placed after the conversion to text, whose lines it shuffles, and before the one-line steps,
    // which would leave it no lines to reorder.
    foreachtext(it, [&](size_t i, QString& text) {
        if (bs[i].opt_boundary_shuffle_lines) text = shufflelines(text);
    });
    // CSV output forces this step even when the one-line option is off.
    if (o.opt_one_line || o.output_is_csv)
        alsoauto([&](size_t, QString& text) { text = convertoneline(o, text); });
    foreachtext(it, [&](size_t i, QString& text) {
        if (bs[i].opt_boundary_one_line) text = convertoneline(o, text);
    });
    return StageEnd::next;
}

} // namespace hv::engine
