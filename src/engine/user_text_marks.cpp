#include "engine/user_text_marks.h"

#include "engine/run_snapshot.h"
#include "text/macros/user_marks.h"

namespace hv::engine {

void markusertexts(RunSnapshot& s)
{
    const auto whole = [](QString& text) { text = markuseropeners(text); };
    // The rules keep finding what they find in page text; only what they write is the user's.
    const auto rules = [](QString& text) { text = markrulereplacements(text); };
    whole(s.opt_template);
    whole(s.opt_fallback_text);
    whole(s.opt_title_open_tag);
    whole(s.opt_title_close_tag);
    rules(s.opt_replace_rules);
    rules(s.opt_main_code_rules);
    for (BoundaryOptions& b : s.boundaries) {
        whole(b.opt_boundary_prefix);
        whole(b.opt_boundary_suffix);
        whole(b.opt_boundary_empty_text);
        rules(b.opt_boundary_rules);
    }
    for (CycleOptions& c : s.cycles) whole(c.opt_cycle_template);
    s.user_openers_marked = true;
}

} // namespace hv::engine
