#pragma once
// The state that the boundary editor and the windows that open it share for the program's life:
// the boundary being edited, the editor's user agent and load state, the cycle-mode input and
// where the editor was opened from.

#include <QString>

namespace hv::setup {

struct SetupState {
    // boundaryslot: the slot code of the boundary the editor works on (0 until a setter ran).
    int boundaryslot = 0;
    // editor_ready: no page load is running.
    bool editor_ready = true;
    int editor_link_index = -1;
    int editor_boundary_index = 0;
    int editor_cycle_index = 1;

    // Cycle mode, set by the repeating-boundary window before it opens the editor.
    bool cycle_mode_flag = false;
    int cycle_number = 1;
    QString cycle_start;
    QString cycle_end;
    QString cycle_full_page;
    int cycle_block_count = 0;
    QString cycle_gran_tags;
    bool cycle_view_pending = false;

    bool opened_from_template_editor = false;
    bool browser_navigation_allowed = false;
    bool browser_opened = false;
};

} // namespace hv::setup
