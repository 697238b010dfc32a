#pragma once
// The script-post macros of the output template: the text between "<PHP_SCRIPT=" + address +
// ">" and "</PHP_SCRIPT>" (and the three numbered forms) is posted to a web script of the
// user's as form lines, and the script's trimmed answer takes the place of the whole macro.
//
// Each use makes its own request with the run's request services (time-outs, cookies, custom
// header, the next user agent of the rotation); no proxy, no redirects. A request
// that fails, or is answered with a status of 400 or more, gives the empty text. Answers are
// expanded again where they hold a further macro of the same form, down to
// max_script_answer_depth answers below the use written in the document; deeper answers go in
// as they are, so a script that keeps answering with its own macro ends.
//
// Worker threads call these at the same time on their own documents; with the single-thread
// script option on, the template stage calls them under the run's `thread_lock`. The run's
// stop flag aborts a request in progress. The rule engine's RegexError passes through (the
// answer's search-and-replace rules).

#include "net/request_services.h"
#include "text/run_context.h"

#include <QString>

namespace hv {

inline constexpr int max_script_answer_depth = 10;

// "<PHP_SCRIPT=" ... "</PHP_SCRIPT>": "{linebreak}" in the text (any letter case) becomes a
// line break before the post.
QString expandphpscriptmacro(const QString& text, const QString& linebreak, bool oneline,
                             RunContext& run, const RequestServices& services);
// "<PHP_SCRIPT_2=" ... "</PHP_SCRIPT_2>" and likewise 3 and 4: "{linebreak}" is posted as it is.
QString expandphpscript2macro(const QString& text, const QString& linebreak, bool oneline,
                              RunContext& run, const RequestServices& services);
QString expandphpscript3macro(const QString& text, const QString& linebreak, bool oneline,
                              RunContext& run, const RequestServices& services);
QString expandphpscript4macro(const QString& text, const QString& linebreak, bool oneline,
                              RunContext& run, const RequestServices& services);

} // namespace hv
