#pragma once
// The template stage's steps that go to the network, ready to plug into its hooks: the four
// script-post macros, the file-download macro and the image search.
//
// The engine, once per run:
//     TemplateHooks hooks;                 // with its own hooks filled
//     NetworkMacroSetup setup;
//     setup.download_target = [](const TemplateDocument& d) { return DownloadFileTarget{...}; };
//     installnetworkmacros(hooks, run, services, setup);
//     TemplateExpansion expansion(run, hooks);
// The hooks read the run's settings (`run.opt`), its stop flag and, for the file download, its
// `thread_lock`, and make their requests with the run's request services; the template stage holds
// the lock around the image search, and around the script posts when they are to run one at a time.

#include "net/macros/image_search_macro.h"
#include "net/request_services.h"
#include "text/macros/macro_expansion.h"
#include "text/run_context.h"

#include <QString>

#include <functional>

namespace hv {

// What the engine knows about a document that its file downloads need.
struct DownloadFileTarget {
    // The folder of the document's output file.
    QString save_folder;
    // The name the template gave the document's files ("DOWNLOADFILENAMES_"), empty for none.
    QString file_name;
};

struct NetworkMacroSetup {
    // Where a document's files go; without it the download step stays the engine's to fill.
    std::function<DownloadFileTarget(const TemplateDocument&)> download_target;
    // The pause before each image search.
    int image_search_pause_ms = hv::image_search_pause_ms;
};

// Fills the hooks php_script .. php_script_4, image_search and (with a download target)
// download_files. `run` and the services must outlive the hooks.
void installnetworkmacros(TemplateHooks& hooks, RunContext& run, const RequestServices& services,
                          NetworkMacroSetup setup = {});

} // namespace hv
