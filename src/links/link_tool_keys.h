/*
 * Names each setting slot once as a typed compile-time constant for a text, a flag or a list. The
 * type of a constant tells which kind of value its slot holds, and the table at the end repeats
 * name, kind and slot for a check that walks all of them. The table takes each slot from its
 * constant, so a changed slot string needs one edit. A new constant is checked only once it has a
 * row of its own, with the KeyUse that fits its type.
 */
#pragma once
// The settings the list tools, the sitemap loader and the address generators read: the
// generator panel of the main window, the keyword window TForm64 and the scanner's queue.

#include "project/settings_keys.h"

namespace hv::links::keys {

using project::FlagKey;
using project::ListKey;
using project::TextKey;

inline constexpr TextKey sitemap_address{u"TForm1.Edit30"};
inline constexpr TextKey sitemap_start_marker{u"TForm1.Edit113"};
inline constexpr TextKey sitemap_end_marker{u"TForm1.Edit118"};
inline constexpr FlagKey sitemap_apply_filters{u"TForm1.CheckBox17"};
inline constexpr TextKey generator_template{u"TForm1.Edit1"};
inline constexpr TextKey generator_from{u"TForm1.Edit2"};
inline constexpr TextKey generator_to{u"TForm1.Edit3"};
inline constexpr TextKey generator_step{u"TForm1.Edit4"};
inline constexpr FlagKey generator_zeros{u"TForm1.CheckBox103"};
inline constexpr TextKey generator_keywords{u"TForm64.RichEdit1"};
inline constexpr FlagKey generator_keyword_param{u"TForm64.CheckBox1"};
inline constexpr FlagKey generator_keyword_folders{u"TForm64.CheckBox2"};
// The one list key among the constants, so its row in the table carries KeyUse::list rather than
// text or flag.
inline constexpr ListKey scanner_queue{u"TForm48.ListBox2"};

// Every key above, for the check against the catalogue.
inline constexpr project::KeyInfo all[] = {
    {project::KeyUse::text, "sitemap_address", sitemap_address.slot},
    {project::KeyUse::text, "sitemap_start_marker", sitemap_start_marker.slot},
    {project::KeyUse::text, "sitemap_end_marker", sitemap_end_marker.slot},
    {project::KeyUse::flag, "sitemap_apply_filters", sitemap_apply_filters.slot},
    {project::KeyUse::text, "generator_template", generator_template.slot},
    {project::KeyUse::text, "generator_from", generator_from.slot},
    {project::KeyUse::text, "generator_to", generator_to.slot},
    {project::KeyUse::text, "generator_step", generator_step.slot},
    {project::KeyUse::flag, "generator_zeros", generator_zeros.slot},
    {project::KeyUse::text, "generator_keywords", generator_keywords.slot},
    {project::KeyUse::flag, "generator_keyword_param", generator_keyword_param.slot},
    {project::KeyUse::flag, "generator_keyword_folders", generator_keyword_folders.slot},
    {project::KeyUse::list, "scanner_queue", scanner_queue.slot},
};

} // namespace hv::links::keys
