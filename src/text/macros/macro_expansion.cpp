/*
 * Takes a document through a fixed table of steps, each a text macro expander or a hook filled in
 * by the engine. The table is built once, and a scanner indexes its triggers, so a single pass
 * over a text tells which steps have work there. The expansion loop walks the table in order,
 * passes over steps that do not apply, and takes or drops the run's lock as each step asks. Steps
 * change the document in place, and a changed text is scanned again before the next trigger is
 * tested. Presence vectors are indexed by table position, so they fit only this table and this
 * order.
 */
#include "text/macros/macro_expansion.h"
#include "text/core/wide_scan.h"

#include "text/core/text_core.h"
#include "text/macros/macro_file_lines.h"
#include "text/macros/macro_short_text.h"
#include "text/macros/macro_text_blocks.h"
#include "text/macros/macro_values.h"
#include "text/tools/synonymizer.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hv {

namespace {

using Doc = TemplateDocument;
using X = TemplateExpansion;

// Serves as the `locked` predicate of steps that hold the run's lock whatever the settings; a null
// predicate there means the opposite, never locked.
bool always(const RunOptions&)
{
    return true;
}
bool usetemplate(const RunOptions& o)
{
    return o.opt_use_template;
}
// Needs both options: with either one off the step is passed over, its tag stays in the text and
// no end code is set by it.
bool digifilterapplies(const RunOptions& o)
{
    return o.opt_use_template && o.opt_parse_parts;
}
bool randomtext(const RunOptions& o)
{
    return o.opt_random_text;
}
// Decides only about the lock, not whether the step runs: with the option off the PHP hooks are
// still called, but without `thread_lock`.
bool phpsinglethread(const RunOptions& o)
{
    return o.opt_php_single_thread;
}
bool getmoresinglethread(const RunOptions& o)
{
    return o.opt_getmorecontent_single_thread;
}

// The parameters take `locked` before `applies`, while TemplateStep stores `applies` first. Both
// are pointers of the same type, so the compiler would not notice a swap.
TemplateStep macro(const char* name, const char16_t* trigger, bool templateonly,
                   void (*expand)(Doc&, const X&), bool (*locked)(const RunOptions&) = nullptr,
                   bool (*applies)(const RunOptions&) = nullptr)
{
    return TemplateStep{name,   QString::fromUtf16(trigger), templateonly, applies, locked, expand,
                        nullptr};
}

// Hooks get no `applies` predicate, so settings alone never skip them here; an unfilled slot or an
// absent trigger does. The slot is a pointer to member, because the table is shared while each
// TemplateExpansion has its own hooks.
TemplateStep hook(const char* name, const char16_t* trigger, bool templateonly,
                  TemplateHook TemplateHooks::*slot, bool (*locked)(const RunOptions&) = nullptr)
{
    return TemplateStep{name, QString::fromUtf16(trigger), templateonly, nullptr, locked, nullptr,
                        slot};
}

// The order is behaviour: a step sees what earlier steps wrote and nothing expands what later ones
// write. A line put in by "<FILE=" may hold "[SYN]", which is still to come, but a "[HV_DATE_" in
// it stays as it is, since that step has already run. The names also serve callers as range limits
// for expand, so renaming a step can break a range.
std::vector<TemplateStep> buildsteps()
{
    constexpr bool tmpl = true;   // only for a filled template
    constexpr bool every = false; // for every document
    return {
        // The template itself.
        macro("[HV_DATE_", u"[HV_DATE_", tmpl,
              [](Doc& d, const X& x) { d.text = expanddatemacros(d.text, x.clock()); }),
        macro(
            "[EXTURLS]", u"[EXTURLS]", tmpl,
            [](Doc& d, const X&) { d.text = expandexturlsmacro(d.page_code, d.text, d.page_url); }),
        macro("[FIRST_REPLACE(", u"[FIRST_REPLACE(", tmpl,
              [](Doc& d, const X&) { d.text = expandfirstreplacemacro(d.text); }),
        hook("int_id", u"[INT_ID]", tmpl, &TemplateHooks::int_id, always),
        macro(
            "<FILE=", u"<FILE=", tmpl,
            [](Doc& d, const X& x) {
                d.text = expandfilemacro(d.text, FileLineCounter::output_template, d.line_number,
                                         x.run, *x.random);
            },
            always),
        macro(
            "<FILE_RANDOM=", u"<FILE_RANDOM=", tmpl,
            [](Doc& d, const X& x) {
                d.text = expandfilerandommacro(d.text, FileLineCounter::output_template, x.run,
                                               *x.random);
            },
            always),
        hook("get_more_cycle_content", u"[GETMORECYCLECONTENT]", tmpl,
             &TemplateHooks::get_more_cycle_content, getmoresinglethread),
        hook("get_more_content", u"<GETMORECONTENT>", tmpl, &TemplateHooks::get_more_content,
             getmoresinglethread),
        macro("[COUNT]", u"[COUNT]", tmpl,
              [](Doc& d, const X& x) {
                  d.text = expandcountmacro(d.text, x.run.opt->opt_count_start,
                                            x.run.opt->opt_count_step);
              }),
        // Without a "{" the choice leaves the text as it is, so the step runs only where there
        // is one.
        macro(
            "{|}", u"{", tmpl,
            [](Doc& d, const X& x) { d.text = expandrandomalternatives(d.text, *x.random); },
            nullptr, randomtext),
        macro("<SHAKESTRINGS>", u"<SHAKESTRINGS>", tmpl,
              [](Doc& d, const X& x) { d.text = expandshakestringsmacro(d.text, *x.random); }),
        macro("<SHAKE(", u"<SHAKE(", tmpl,
              [](Doc& d, const X& x) { d.text = expandshakemacro(d.text, *x.random); }),
        macro("<TOPRICE", u"<TOPRICE", tmpl,
              [](Doc& d, const X&) { d.text = expandtopricemacro(d.text); }),
        macro("<STRTOINTID>", u"<STRTOINTID>", tmpl,
              [](Doc& d, const X&) { d.text = expandstrtointidmacro(d.text); }),
        hook("image_search", u"<GETGOOGLEIMAGE", tmpl, &TemplateHooks::image_search, always),
        macro(
            "[SYN]", u"[SYN]", tmpl,
            [](Doc& d, const X& x) { d.text = expandsynmacro(d.text, *x.run.synonyms); }, always),
        macro(
            "[ONELINE:", u"[ONELINE:", tmpl,
            [](Doc& d, const X&) { d.text = expandonelinemacro(d.text); }, always),
        hook("get_pkey", u"[GETPKEY]", tmpl, &TemplateHooks::get_pkey, always),
        hook("php_script", u"<PHP_SCRIPT=", tmpl, &TemplateHooks::php_script, phpsinglethread),
        hook("php_script_2", u"<PHP_SCRIPT_2=", tmpl, &TemplateHooks::php_script_2,
             phpsinglethread),
        macro("[DELTAGS:", u"[DELTAGS:", tmpl,
              [](Doc& d, const X& x) { d.text = expanddeltagsmacro(d.text, *x.run.opt); }),
        macro("[HTMTOTXT:", u"[HTMTOTXT:", tmpl,
              [](Doc& d, const X& x) { d.text = expandhtmtotxtmacro(d.text, *x.run.opt); }),
        macro("<SHORT", u"<SHORT", tmpl,
              [](Doc& d, const X& x) { d.text = expandshortmacro(d.text, *x.run.opt); }),
        macro("<IMORE", u"<IMORE", tmpl,
              [](Doc& d, const X& x) { d.text = expandimoremacro(d.text, *x.run.opt); }),

        // Every document, after it has been finished and named.
        hook("document_finishing", u"", every, &TemplateHooks::document_finishing),
        hook("download_files", u"<DOWNLOADFILE>", every, &TemplateHooks::download_files),
        macro("[BEFORE_IMG_REPLACE(", u"[BEFORE_IMG_REPLACE(", every,
              [](Doc& d, const X&) { d.text = expandbeforeimgreplacemacro(d.text); }),
        hook("php_script_3", u"<PHP_SCRIPT_3=", every, &TemplateHooks::php_script_3,
             phpsinglethread),
        hook("php_script_4", u"<PHP_SCRIPT_4=", every, &TemplateHooks::php_script_4,
             phpsinglethread),
        macro(
            "[IFNIL]", u"[IFNIL]", every,
            [](Doc& d, const X&) { d.text = expandifnilmacro(d.text); }, nullptr, usetemplate),
        macro(
            "[DIGIFILTER]", u"[DIGIFILTER]", every,
            [](Doc& d, const X&) {
                // The expander leaves its verdict in `d.values`, so the text is stored first and
                // the verdict read afterwards. A failed filter ends the item with code 12, and the
                // loop in expand stops there.
                d.text = expanddigifiltermacro(d.text, d.values);
                if (!d.values.digifilter_passed) d.end_code = digifilter_result_code;
            },
            always, digifilterapplies),
        macro(
            "[REGUPFIRST]", u"[REGUPFIRST]", every,
            [](Doc& d, const X&) { d.text = expandregupfirstmacro(d.text); }, nullptr, usetemplate),
        macro(
            "[REGUPALL]", u"[REGUPALL]", every,
            [](Doc& d, const X&) { d.text = expandregupallmacro(d.text); }, nullptr, usetemplate),
        hook("keywords_and_pictures", u"", every, &TemplateHooks::keywords_and_pictures),
        macro("<NIMG>", u"NIMG>", every,
              [](Doc& d, const X&) {
                  // The trigger "NIMG>" has no "<" in front, so it is found in both "<NIMG>" and
                  // "</NIMG>", and a text holding just the closing tag is cleaned too. Only the
                  // tags go; what stands between them stays.
                  d.text = replaceall(replaceall(d.text, QStringLiteral("<NIMG>"), QString()),
                                      QStringLiteral("</NIMG>"), QString());
              }),
        macro("[REPLACE(", u"[REPLACE(", every,
              [](Doc& d, const X&) { d.text = expandreplacemacro(d.text); }),
        macro("[DEL_NIL_STRINGS]", u"[DEL_NIL_STRINGS]", every,
              [](Doc& d, const X&) { d.text = expanddelnilstringsmacro(d.text); }),
        macro("[DEL_EMPTY_STRINGS]", u"[DEL_EMPTY_STRINGS]", every,
              [](Doc& d, const X&) { d.text = expanddelemptystringsmacro(d.text); }),
        macro("[ALLSPACESCLEAR]", u"[ALLSPACESCLEAR]", every,
              [](Doc& d, const X&) { d.text = expandallspacesclearmacro(d.text); }),
        macro("[MUSTBE]", u"[MUSTBE]", every,
              [](Doc& d, const X&) {
                  // An empty optional means the item is given up: the text stays as it was and
                  // code 26 stops the remaining steps.
                  if (auto kept = expandmustbemacro(d.text))
                      d.text = std::move(*kept);
                  else
                      d.end_code = mustbe_result_code;
              }),
        macro("[WEBASYSTIMG(", u"[WEBASYSTIMG(", every,
              [](Doc& d, const X&) { d.text = expandwebasystimgmacro(d.text); }),
    };
}

} // namespace

const std::vector<TemplateStep>& templatesteps()
{
    // Built at the first call, and by the language's rules just once even when threads arrive
    // together. References into the table stay good until program exit, which TriggerScan relies
    // on.
    static const std::vector<TemplateStep> steps = buildsteps();
    return steps;
}

// `run` is kept as a reference, so the RunContext must outlive this object; the hooks are moved in
// and owned.
TemplateExpansion::TemplateExpansion(RunContext& run, TemplateHooks hooks)
    : run(run), hooks(std::move(hooks))
{
}

namespace {

// The triggers of all steps, found in a text in one pass instead of one search per step. The
// pass jumps from one character that begins a trigger to the next; a place is looked at only
// when the next character also follows that first one in some trigger.
class TriggerScan {
public:
    TriggerScan()
    {
        const std::vector<TemplateStep>& steps = templatesteps();
        for (size_t i = 0; i < steps.size(); ++i) {
            const QString& trigger = steps[i].trigger;
            if (trigger.isEmpty()) continue;
            // Counts steps, not distinct strings, to match the marks lookat can make; present
            // stops early once that many are found.
            ++triggers_;
            longest_ = std::max(longest_, trigger.size());
            const QChar first = trigger.front();
            auto group = std::find_if(groups_.begin(), groups_.end(),
                                      [&](const Group& g) { return g.first == first; });
            if (group == groups_.end()) {
                groups_.push_back(Group{first, {}, {}, false});
                group = groups_.end() - 1;
                // The table's triggers begin with "[", "<", "{" and "N", which is exactly the four
                // the set can hold. A trigger with a fifth first character would empty the set and
                // make present look at every character.
                firsts_.append(first);
            }
            group->steps.push_back(i);
            // Second characters below 128 go into a 128-bit map: "I" is 73, so "[INT_ID]" sets bit
            // 9 of word 1. A one-character trigger such as "{" has no second character, so its
            // whole group must do without this filter.
            const char16_t second = trigger.size() > 1 ? trigger[1].unicode() : 0;
            if (trigger.size() > 1 && second < 128)
                group->seconds[second / 64] |= quint64(1) << (second % 64);
            else
                group->anysecond = true;
        }
        // More first characters than one pass can look for at once: every character is a start.
        if (firsts_.size() > 4) firsts_.clear();
    }
    // Marks every step whose trigger begins at `i`; the number of steps newly marked.
    size_t lookat(QStringView text, qsizetype i, std::vector<char>& found) const
    {
        const std::vector<TemplateStep>& steps = steps_;
        const qsizetype n = text.size();
        const char16_t* t = reinterpret_cast<const char16_t*>(text.data());
        const QChar c(t[i]);
        size_t marked = 0;
        for (const Group& g : groups_) {
            if (g.first != c) continue;
            if (!g.anysecond) {
                // At the last character there is no second one; the 0 used instead has no bit in
                // the map, so the place is rejected without reading past the end.
                const char16_t second = i + 1 < n ? t[i + 1] : 0;
                // Returning at once is enough, because a first character belongs to one group
                // only.
                if (second >= 128 || !(g.seconds[second / 64] & (quint64(1) << (second % 64))))
                    return 0;
            }
            for (const size_t k : g.steps) {
                // A step already marked is not counted again. The caller subtracts the result from
                // the number still missing, and a second count would end its scan too early.
                if (found[k]) continue;
                if (text.mid(i).startsWith(steps[k].trigger, Qt::CaseSensitive)) {
                    found[k] = 1;
                    ++marked;
                }
            }
            return marked;
        }
        return 0;
    }
    qsizetype longest() const { return longest_; }
    // Per step: its trigger stands in the text (steps without a trigger: false).
    std::vector<char> present(QStringView text) const
    {
        const std::vector<TemplateStep>& steps = templatesteps();
        std::vector<char> found(steps.size(), 0);
        size_t left = triggers_;
        const qsizetype n = text.size();
        const char16_t* t = reinterpret_cast<const char16_t*>(text.data());
        // The place `i` holds a first character of some trigger (or any, without a set).
        const auto look = [&](qsizetype i) { left -= lookat(text, i, found); };
        if (firsts_.isEmpty()) {
            for (qsizetype i = 0; i < n && left > 0; ++i) look(i);
            return found;
        }
        // Unused slots repeat the first character.
        std::array<char16_t, 4> set;
        // Filling all four slots first keeps the comparisons free of stray values: a repeated
        // character merely matches the same places again.
        set.fill(firsts_[0].unicode());
        for (qsizetype k = 1; k < firsts_.size(); ++k) set[size_t(k)] = firsts_[k].unicode();
        // The loops below share `i`, each taking up where the one before stopped. With both scans
        // available and 61 characters, the blocks cover 0 to 31, 32 to 47 and 48 to 55, and the
        // last loop reads 56 to 60.
        qsizetype i = 0;
#if defined(HV_WIDE_SCAN)
        // Many places at a time; each that may begin a trigger is looked at, without a call
        // per place (markup has a "<" every few characters).
        if (hasnarrowscan()) {
            if (haswidescan()) {
                for (; i + 32 <= n && left > 0; i += 32) {
                    quint32 mask = placesofany(t + i, set.data());
                    while (mask && left > 0) {
                        look(i + __builtin_ctz(mask));
                        // Clears the lowest set bit, so places are looked at from left to right.
                        mask &= mask - 1;
                    }
                }
            }
            // Sixteen places a step, one bit a place.
            const NarrowAnyOf any(set.data());
            for (; i + 16 <= n && left > 0; i += 16) {
                unsigned mask = any.sixteen(t + i);
                while (mask && left > 0) {
                    look(i + __builtin_ctz(mask));
                    mask &= mask - 1;
                }
            }
            for (; i + 8 <= n && left > 0; i += 8) {
                unsigned mask = unsigned(_mm_movemask_epi8(
                    any.eight(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i)))));
                while (mask && left > 0) {
                    // This mask has one bit per byte, so two per character: a match at place 3
                    // sets bits 6 and 7, 6 / 2 gives 3, and both bits must be cleared before the
                    // next round.
                    const int k = __builtin_ctz(mask) / 2;
                    look(i + k);
                    mask &= ~(3u << (2 * k));
                }
            }
        }
#endif
        // Handles the tail, or the whole text when no block scan is available.
        for (; i < n && left > 0; ++i)
            if (t[i] == set[0] || t[i] == set[1] || t[i] == set[2] || t[i] == set[3]) look(i);
        return found;
    }

private:
    // The steps whose triggers share a first character, with the filter on their second one.
    // `steps` holds table positions, the same index that presence vectors use.
    struct Group {
        QChar first;
        std::vector<size_t> steps;
        std::array<quint64, 2> seconds;
        bool anysecond;
    };
    std::vector<Group> groups_;
    QString firsts_;
    size_t triggers_ = 0;
    qsizetype longest_ = 0;
    const std::vector<TemplateStep>& steps_ = templatesteps();
};

const TriggerScan& triggerscan()
{
    static const TriggerScan scan;
    return scan;
}

} // namespace

// Walks the range as expand does but ignores stage and settings, so it covers steps that may later
// be skipped. From "document_finishing" to the end it gives "<[N". An unknown `first` also gives
// the empty text, so that result does not mean there are no triggers.
QString triggerfirsts(std::string_view first, std::string_view stop)
{
    QString firsts;
    bool started = first.empty();
    for (const TemplateStep& step : templatesteps()) {
        if (!started && step.name != first) continue;
        started = true;
        if (!stop.empty() && step.name == stop) break;
        if (!step.trigger.isEmpty() && !firsts.contains(step.trigger.front()))
            firsts.append(step.trigger.front());
    }
    return firsts.size() > 4 ? QString() : firsts;
}

// Nothing is checked here: `at` must be a valid index in `text`, and `present` must have a place
// for each step. Marks are only added, so one vector can collect them over many calls.
void marktriggersat(QStringView text, qsizetype at, std::vector<char>& present)
{
    triggerscan().lookat(text, at, present);
}

// Now 21, from "[GETMORECYCLECONTENT]". A caller that reads a text in pieces must carry 20
// characters over a joint to miss no trigger.
qsizetype longesttrigger()
{
    return triggerscan().longest();
}

std::vector<char> triggerspresent(QStringView text)
{
    return triggerscan().present(text);
}

void TemplateExpansion::expand(TemplateDocument& doc) const
{
    expand(doc, {}, {});
}

void TemplateExpansion::expand(TemplateDocument& doc, std::string_view first,
                               std::string_view stop) const
{
    // Starts empty, so the steps scan for themselves, and what they learn is dropped at the end.
    std::vector<char> present;
    expand(doc, first, stop, present);
}

void TemplateExpansion::expand(TemplateDocument& doc, std::string_view first, std::string_view stop,
                               std::vector<char>& known) const
{
    const RunOptions& o = *run.opt;
    // Not taken yet; the loop locks it for the first step that needs it. The destructor releases
    // it if an expander or hook throws.
    std::unique_lock lock(run.thread_lock, std::defer_lock);
    bool started = first.empty();
    // Which triggers stand in the document: found in one pass, and again only after a step has
    // changed the document. The scanned text is held, so that a step cannot change it in place
    // unseen (it would copy it first) nor a new text take its place in memory.
    std::vector<char> present = std::move(known);
    QString scanned;
    bool scannedonce = !present.empty();
    // A vector handed in must describe this very text, since it is trusted without a scan. Holding
    // a copy shares the string's data, which is what makes the pointer comparison below
    // meaningful.
    if (scannedonce) scanned = doc.text;
    const std::vector<TemplateStep>& steps = templatesteps();
    for (size_t index = 0; index < steps.size(); ++index) {
        const TemplateStep& step = steps[index];
        if (!started && step.name != first) continue;
        started = true;
        // Tested after the start, so equal `first` and `stop` run nothing. A `stop` that stands
        // before `first` is never met, and the steps run to the end of the table.
        if (!stop.empty() && step.name == stop) break;
        if (step.template_only && !doc.template_stage) continue;
        if (step.applies && !step.applies(o)) continue;
        if (!step.trigger.isEmpty()) {
            // Compares address and length, not content. A step that assigns an equal text in new
            // memory costs one more scan but gives no wrong answer.
            if (!scannedonce || doc.text.constData() != scanned.constData() ||
                doc.text.size() != scanned.size()) {
                scanned = QString();
                present = triggerscan().present(doc.text);
                scanned = doc.text;
                scannedonce = true;
            }
            if (!present[index]) continue;
        }
        const TemplateHook* slot = step.hook ? &(hooks.*step.hook) : nullptr;
        if (slot && !*slot) continue;
        const bool locked = step.locked && step.locked(o);
        if (locked && !lock.owns_lock()) lock.lock();
        // Reached only by steps that really run, so skipped ones leave the lock as it is: if
        // "[ONELINE:" is absent, one hold passes from "[SYN]" to a filled "[GETPKEY]" hook. An
        // unlocked step must release it first, as its hook may take the lock itself.
        if (!locked && lock.owns_lock()) lock.unlock();
        if (slot)
            (*slot)(doc);
        else
            step.expand(doc, *this);
        // Checked after each step, so a document that arrives with `end_code` already set still
        // gets its first applicable step.
        if (doc.end_code != 0 || doc.cut_short) break;
    }
    const bool unchanged = scannedonce && doc.text.constData() == scanned.constData() &&
                           doc.text.size() == scanned.size();
    // The marks go back only if the text is still the one last scanned. If a later step changed
    // it, or no scan was made or given, the caller gets an empty vector, which makes the next call
    // scan afresh.
    known = unchanged ? std::move(present) : std::vector<char>();
}

} // namespace hv
