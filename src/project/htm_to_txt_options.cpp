/*
 * Copies five stored settings into a new options value on each call, so a result already taken
 * does not follow later changes of the store.
 */
#include "project/htm_to_txt_options.h"

namespace hv::project {

HtmlToTextOptions htmtotxtoptions(const SettingsStore& store)
{
    HtmlToTextOptions o;
    o.kept_tags = store.text(keys::kept_tags);
    o.keep_listed_tags = store.flag(keys::keep_listed_tags);
    o.join_source_lines = store.flag(keys::drop_extra_newlines);
    o.trim_lines = store.flag(keys::trim_line_spaces);
    o.delete_blank_lines = store.flag(keys::drop_empty_lines);
    return o;
}

} // namespace hv::project
