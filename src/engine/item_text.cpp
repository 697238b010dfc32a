/*
 * Binds the shared text routines to the run's settings, so that stages calling them treat text
 * alike.
 */
#include "engine/item_text.h"

#include "engine/boundary_cutter.h"
#include "engine/run_snapshot.h"
#include "text/html/html_tag_extraction.h"
#include "text/html/html_to_text.h"
#include "text/rules/regex_dialect.h"
#include "text/rules/rule_engine.h"

namespace hv::engine {

QString applyrules(const QString& text, const QString& rules, bool ignorecase)
{
    try {
        return searchreplace(text, rules, ignorecase);
    } catch (const RegexError&) {
        // One invalid expression drops the whole result, including that of valid rules before it.
        // Exceptions of other types still reach the caller.
        return text;
    }
}

QString applyreplacerules(const RunSnapshot& o, const QString& text)
{
    // Goes through applyrules, so an invalid expression in the user's list leaves the text
    // unchanged here too.
    return applyrules(text, o.opt_replace_rules, o.opt_replace_ignore_case);
}

QString converttext(const RunSnapshot& o, const QString& text)
{
    return htmltotext(text, converteroptions(o));
}

QString convertoneline(const RunSnapshot& o, const QString& text)
{
    return linebreakstohtml(text, o.opt_oneline_newline_text, o.opt_oneline_semicolon_text,
                            o.opt_oneline_replace_semicolon, o.opt_oneline_drop_empty_paragraphs);
}

} // namespace hv::engine
