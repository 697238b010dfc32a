#pragma once
// The template stage of a content run: a document's filled output template passes through the
// macro expanders one after another, always in the same order, the result of one step being
// the input of the next. The order lives only here, as the table `templatesteps()`.
//
// Steps that belong to the engine (its "[INT_ID]" counter, the further-content macros, the
// finishing and naming of the document, its keyword and picture steps) and to the request
// layer (script posts, file download, picture search) are hooks: named slots the engine fills.
// An empty slot is skipped. The table says which steps run under the run's `thread_lock`;
// consecutive locked steps share one hold of it, and a hook that is not marked locked is
// called without it (the download and naming steps take the lock themselves).
//
// How the engine uses it, per document: fill a TemplateDocument (text = the filled template,
// or the joined boundary texts with `template_stage` false), call TemplateExpansion::expand,
// then save `text` unless `end_code` is set. The expanders let hv::RegexError through (a
// "re:" rule that does not compile); the lock is released on the way out. Within a
// MarkedOpeners scope (user_marks.h) every step takes only the openers the user's texts
// brought in, so page text that the steps put together is never a macro.

#include "text/macros/macro_random.h"
#include "text/run_context.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace hv {

// Result codes of the items that the template stage ends.
inline constexpr int digifilter_result_code = 12;
inline constexpr int mustbe_result_code = 26;

// One document on its way through the template stage.
struct TemplateDocument {
    // The page text, changed by each step.
    QString text;
    // The downloaded page's code and the document's address ("[EXTURLS]", the further-content
    // and download hooks).
    QString page_code;
    QString page_url;
    // The document line number of "<FILE=" (RunContext::takedocumentlinenumber).
    std::int64_t line_number = 0;
    // The text is a filled template (or the fallback text standing in for it): the steps of
    // the template itself run, not only the late ones that every document gets.
    bool template_stage = true;
    // What the routines leave about this document ("[DIGIFILTER]", pictures).
    DocumentValues values;
    // Set by the step that ends the item (12 "[DIGIFILTER]", 26 "[MUSTBE]", or a hook's own
    // code); no later step runs and the document is not saved. 0 while it goes on.
    int end_code = 0;
    // Set by a step whose requests the run's stop may have cut short: what such a request
    // would have brought in is missing without a trace, so the document is not whole. No later
    // step runs and the document is not saved; its item is made again by the next run.
    bool cut_short = false;
};

using TemplateHook = std::function<void(TemplateDocument&)>;

struct TemplateHooks {
    TemplateHook int_id;                 // "[INT_ID]"
    TemplateHook get_more_cycle_content; // "[GETMORECYCLECONTENT]"
    TemplateHook get_more_content;       // "<GETMORECONTENT>"
    TemplateHook image_search;           // "<GETGOOGLEIMAGE"
    TemplateHook get_pkey;               // "[GETPKEY]"
    TemplateHook php_script;             // "<PHP_SCRIPT="
    TemplateHook php_script_2;           // "<PHP_SCRIPT_2="
    // The engine's own tag and file-name steps: finishing the document, naming it, length
    // limits. Runs for every document.
    TemplateHook document_finishing;
    TemplateHook download_files; // "<DOWNLOADFILE>"
    TemplateHook php_script_3;   // "<PHP_SCRIPT_3="
    TemplateHook php_script_4;   // "<PHP_SCRIPT_4="
    // The keyword filters and the pictures of the document. Runs for every document.
    TemplateHook keywords_and_pictures;
};

class TemplateExpansion;

struct TemplateStep {
    // The macro's tag, or the hook's name.
    const char* name;
    // The step runs only when the text holds this (exact case); empty: always.
    QString trigger;
    // Only for a filled template (TemplateDocument::template_stage).
    bool template_only;
    // Whether the step applies under the run's settings; nullptr: always.
    bool (*applies)(const RunOptions&);
    // Whether it runs under `thread_lock`; nullptr: never.
    bool (*locked)(const RunOptions&);
    // The expander; nullptr for a hook.
    void (*expand)(TemplateDocument&, const TemplateExpansion&);
    // The hook slot; nullptr for an expander.
    TemplateHook TemplateHooks::*hook;
};

// The steps in the order a content run applies them.
const std::vector<TemplateStep>& templatesteps();

// The steps' triggers, for a caller that reads a text itself and finds them on its way (the
// engine's fill reads the template and the item's texts once).
// The characters the triggers of the steps from `first` up to `stop` (empty: to the end) begin
// with; the empty text when they are more than four.
QString triggerfirsts(std::string_view first, std::string_view stop);
// Marks present[k] for every step k whose trigger begins at `at` in `text`; `present` has a
// place per step of the table.
void marktriggersat(QStringView text, qsizetype at, std::vector<char>& present);
// The length of the longest trigger.
qsizetype longesttrigger();
// Per step of the table: its trigger stands in the text.
std::vector<char> triggerspresent(QStringView text);

class TemplateExpansion {
public:
    explicit TemplateExpansion(RunContext& run, TemplateHooks hooks = {});

    // Runs every step in order until one ends the item.
    void expand(TemplateDocument& doc) const;
    // Runs the steps from the one named `first` up to, not including, the one named `stop`
    // (empty: to the end), for callers that run their own stages between parts of the table.
    void expand(TemplateDocument& doc, std::string_view first, std::string_view stop) const;
    // The same for a caller that knows which triggers stand in the text: `present` holds a
    // place per step of the table and says whether the step's trigger stands in `doc.text` as
    // it is given (empty: the steps look for themselves). It is left saying the same of the
    // text as the steps leave it, or empty when they changed it after their last look.
    void expand(TemplateDocument& doc, std::string_view first, std::string_view stop,
                std::vector<char>& present) const;

    RunContext& run;
    TemplateHooks hooks;
    // Chance and time as the macros see them; tests put their own.
    RandomSource* random = &programrandom();
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
};

} // namespace hv
