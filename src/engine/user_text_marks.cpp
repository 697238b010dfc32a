#include "engine/user_text_marks.h"

#include "engine/run_snapshot.h"
#include "text/macros/user_marks.h"

namespace hv::engine {

void markusertexts(RunSnapshot& s)
{
    // The output template's own tags are filled as it writes them; it needs the openers only.
    const auto templ = [](QString& text) { text = markuseropeners(text); };
    // Texts that go into an item's texts: their tags too, so the fill tells them from the
    // page's.
    const auto whole = [](QString& text) { text = markusertags(markuseropeners(text)); };
    // The rules keep finding what they find in page text; only what they write is the user's.
    const auto rules = [](QString& text) { text = markruletags(markrulereplacements(text)); };
    templ(s.opt_template);
    templ(s.opt_fallback_text);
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
