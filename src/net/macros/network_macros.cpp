/*
 * Connects the network macros to the template stage by filling its hooks with lambdas. Each one
 * rewrites the document's text in place and marks the document as cut short when the run's stop
 * may have cost it a result. The lambdas hold references to the run and the services and read the
 * settings when called, not when installed.
 */
#include "net/macros/network_macros.h"

#include "net/macros/download_file_macro.h"
#include "net/macros/image_search_macro.h"
#include "net/macros/script_post_macros.h"

#include <utility>

namespace hv {

namespace {

using ScriptExpander = QString (*)(const QString&, const QString&, bool, RunContext&,
                                   const RequestServices&);

// A script's answer or a search's result that the stop cut short is just empty in the text:
// a document whose step ran while the stop came may lack one.
void cutshortbystop(TemplateDocument& d, const RunContext& run)
{
    // Read after the expansion, so a stop that arrives while the step is running is still noticed.
    if (run.run_stop_flag.load()) d.cut_short = true;
}

TemplateHook scripthook(ScriptExpander expand, RunContext& run, const RequestServices& services)
{
    return [expand, &run, &services](TemplateDocument& d) {
        d.text =
            expand(d.text, run.opt->opt_php_line_break, run.opt->opt_php_one_line, run, services);
        cutshortbystop(d, run);
    };
}

} // namespace

void installnetworkmacros(TemplateHooks& hooks, RunContext& run, const RequestServices& services,
                          NetworkMacroSetup setup)
{
    hooks.php_script = scripthook(&expandphpscriptmacro, run, services);
    hooks.php_script_2 = scripthook(&expandphpscript2macro, run, services);
    hooks.php_script_3 = scripthook(&expandphpscript3macro, run, services);
    hooks.php_script_4 = scripthook(&expandphpscript4macro, run, services);
    hooks.image_search = [pause = setup.image_search_pause_ms, &run,
                          &services](TemplateDocument& d) {
        d.text = expandgetgoogleimagemacro(d.text, services, pause, &run.run_stop_flag);
        cutshortbystop(d, run);
    };
    // An empty function would throw when called, so without a target the hook keeps what it held.
    if (setup.download_target) {
        hooks.download_files = [target = std::move(setup.download_target), &run,
                                &services](TemplateDocument& d) {
            // Asked anew for each document, as folder and file name may differ between them.
            const DownloadFileTarget t = target(d);
            DownloadFileOutcome outcome;
            d.text = expanddownloadfilemacro(
                d.text, downloadfileoptions(*run.opt, t.save_folder, t.file_name, d.page_url), run,
                services, &outcome);
            // The outcome tells whether a download was really cut short, so a stop arriving after
            // the last one leaves the document whole, unlike in the other hooks.
            if (outcome.stopped) d.cut_short = true;
        };
    }
}

} // namespace hv
