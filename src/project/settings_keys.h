/*
 * Ties C++ names to the text keys under which settings are stored. One macro list holds a use, a
 * name and a slot per row; expanding it here yields a constexpr constant for each row, and the
 * same rows can be expanded again with another macro. The use becomes part of the constant's type,
 * so a function that takes one key type rejects the others at compile time. Settings that repeat
 * per numbered boundary come instead as structs of keys, from lookup functions that take the
 * boundary's number.
 */
#pragma once
// Named, typed constants for the settings that headless code reads: the run snapshot, the store
// listeners, the engine and the Session read the store through these instead of window and
// control strings. Each names a catalogue slot (or one of its radio buttons) by the key the
// catalogue, the binder and the project files use; its type says how it is read, so a text
// field cannot be read as a flag. A test checks every constant against the catalogue.

#include <QStringView>
#include <QtGlobal>

#include <span>

namespace hv::project {

// How a key is read: flag, text (text, lines and path slots), number, one radio button, the
// choice of a radio group or page, or a list.
enum class KeyUse : quint8 { flag, text, number, button, choice, list };

// Use appears in no member; it makes the six aliases below distinct types. There is no conversion
// between them, so a TextKey passed where a FlagKey is expected does not compile, although both
// hold the same kind of pointer. Keep this an aggregate: the macro below fills it with braces from
// the slot literal alone.
template <KeyUse Use> struct SlotKey {
    // Not owned. The constants below point at string literals, which live as long as the program;
    // a key built over a temporary buffer would be left dangling.
    const char16_t* slot;
    // The length is found by scanning to the terminating null, so u"TForm1.Edit20" gives a view of
    // 13 characters. Nothing is copied, and the view may outlive the key object.
    constexpr QStringView view() const { return QStringView(slot); }
};
using FlagKey = SlotKey<KeyUse::flag>;
using TextKey = SlotKey<KeyUse::text>;
using NumberKey = SlotKey<KeyUse::number>;
using ButtonKey = SlotKey<KeyUse::button>;
using ChoiceKey = SlotKey<KeyUse::choice>;
using ListKey = SlotKey<KeyUse::list>;

// X(use, name, slot) for every named key.
// clang-format off
#define HV_SETTINGS_KEYS(X) \
    X(flag, title_enabled, u"TForm1.CheckBox12") \
    X(text, title_start, u"TForm1.Edit20") \
    X(text, title_end, u"TForm1.Edit22") \
    X(text, title_start_occurrence, u"TForm1.Edit19") \
    X(text, title_end_occurrence, u"TForm1.Edit21") \
    X(flag, title_into_text, u"TForm1.CheckBox13") \
    X(text, title_open_tag, u"TForm1.Edit23") \
    X(text, title_close_tag, u"TForm1.Edit24") \
    X(flag, title_auto, u"TForm1.CheckBox37") \
    X(flag, title_fix_case, u"TForm1.CheckBox80") \
    X(flag, title_in_file_names, u"TForm1.CheckBox49") \
    X(flag, title_name_translit, u"TForm51.CheckBox1") \
    X(flag, title_name_lowercase, u"TForm51.CheckBox3") \
    X(text, title_name_dash_text, u"TForm51.Edit1") \
    X(text, title_name_space_text, u"TForm51.Edit2") \
    X(text, cycle_separator, u"TForm50.Edit5") \
    X(text, cycle_all_separator, u"TForm50.Edit6") \
    X(button, parse_parts, u"TForm1.RadioButton1") \
    X(button, parse_whole, u"TForm1.RadioButton2") \
    X(button, find_article, u"TForm1.RadioButton4") \
    X(flag, article_div_search, u"TForm49.CheckBox1") \
    X(text, article_div_attributes, u"TForm49.Memo1") \
    X(flag, htm_to_txt, u"TForm1.CheckBox22") \
    X(text, kept_tags, u"TForm39.Memo1") \
    X(flag, keep_listed_tags, u"TForm39.CheckBox1") \
    X(flag, drop_extra_newlines, u"TForm39.CheckBox2") \
    X(flag, trim_line_spaces, u"TForm39.CheckBox3") \
    X(flag, drop_empty_lines, u"TForm39.CheckBox4") \
    X(flag, trim_document, u"TForm1.CheckBox36") \
    X(flag, one_line, u"TForm1.CheckBox39") \
    X(text, oneline_newline_text, u"TForm56.Edit1") \
    X(flag, oneline_replace_semicolon, u"TForm56.CheckBox1") \
    X(text, oneline_semicolon_text, u"TForm56.Edit2") \
    X(flag, oneline_drop_empty_paragraphs, u"TForm56.CheckBox2") \
    X(flag, replace_enabled, u"TForm1.CheckBox79") \
    X(text, replace_rules, u"TForm61.RichEdit1") \
    X(flag, replace_case_sensitive, u"TForm61.CheckBox1") \
    X(button, replace_everywhere, u"TForm61.RadioButton1") \
    X(text, main_code_rules, u"TForm84.Memo1") \
    X(flag, required_all, u"TForm1.CheckBox78") \
    X(text, word_chars, u"TForm92.Memo1") \
    X(flag, use_template, u"TForm1.CheckBox35") \
    X(text, output_template, u"TForm46.SynEdit1") \
    X(text, header_line, u"TForm46.Edit1") \
    X(text, extension, u"TForm1.ComboBox1") \
    X(flag, one_file, u"TForm1.CheckBox38") \
    X(text, documents_per_file, u"TForm1.ComboBox5") \
    X(flag, document_separator_on, u"TForm40.CheckBox1") \
    X(text, document_separator, u"TForm40.Edit1") \
    X(button, save_utf8, u"TForm1.RadioButton11") \
    X(button, save_utf8_no_bom, u"TForm1.RadioButton12") \
    X(flag, folders_by_first_lines, u"TForm1.CheckBox62") \
    X(flag, images_only, u"TForm1.CheckBox63") \
    X(flag, folders_by_param, u"TForm64.CheckBox2") \
    X(flag, save_loaded_links, u"TForm70.CheckBox3") \
    X(flag, min_length_on, u"TForm40.CheckBox24") \
    X(text, min_length, u"TForm40.Edit33") \
    X(flag, max_length_on, u"TForm40.CheckBox11") \
    X(text, max_length, u"TForm40.Edit3") \
    X(flag, synonymize, u"TForm40.CheckBox4") \
    X(flag, remove_link_tags, u"TForm40.CheckBox3") \
    X(flag, source_link, u"TForm40.CheckBox2") \
    X(flag, skip_broken_images, u"TForm40.CheckBox9") \
    X(flag, skip_without_images, u"TForm40.CheckBox10") \
    X(text, fallback_text, u"TForm83.Memo1") \
    X(flag, load_pictures, u"TForm1.CheckBox1") \
    X(text, images_folder, u"TForm1.Edit12") \
    X(number, images_per_folder, u"TForm1.SpinEdit1") \
    X(flag, image_absolute_paths, u"TForm1.CheckBox61") \
    X(flag, image_names_only, u"TForm1.CheckBox81") \
    X(flag, keep_image_names, u"TForm24.CheckBox2") \
    X(flag, image_names_from_boundary, u"TForm24.CheckBox3") \
    X(flag, image_names_translit, u"TForm24.CheckBox4") \
    X(flag, image_names_lowercase, u"TForm24.CheckBox6") \
    X(text, image_names_dash_text, u"TForm24.Edit3") \
    X(text, image_names_space_text, u"TForm24.Edit4") \
    X(button, image_prefix_auto, u"TForm24.RadioButton1") \
    X(text, image_prefix, u"TForm24.Edit1") \
    X(flag, php_images, u"TForm24.CheckBox1") \
    X(text, php_image_extension, u"TForm24.Edit2") \
    X(text, request_pause, u"TForm1.Edit13") \
    X(flag, use_proxies, u"TForm54.CheckBox1") \
    X(flag, ban_pause, u"TForm1.CheckBox94") \
    X(text, filter1_where1, u"TForm67.ComboBox1") \
    X(text, filter1_where2, u"TForm67.ComboBox2") \
    X(text, filter1_where3, u"TForm67.ComboBox3") \
    X(text, filter1_words, u"TForm67.RichEdit1") \
    X(button, filter1_keep, u"TForm67.RadioButton1") \
    X(text, filter2_where1, u"TForm67.ComboBox4") \
    X(text, filter2_where2, u"TForm67.ComboBox5") \
    X(text, filter2_where3, u"TForm67.ComboBox6") \
    X(text, filter2_words, u"TForm67.Memo1") \
    X(button, filter2_keep, u"TForm67.RadioButton6") \
    X(button, file_lines_in_order, u"TForm60.RadioButton1") \
    X(number, file_lines_count, u"TForm60.SpinEdit1") \
    X(flag, file_lines_increment, u"TForm60.CheckBox1") \
    X(flag, one_line_number_per_document, u"TForm60.CheckBox2") \
    X(text, php_line_break, u"TForm62.Edit1") \
    X(flag, php_one_line, u"TForm62.CheckBox1") \
    X(flag, php_single_thread, u"TForm62.CheckBox2") \
    X(flag, getmorecontent_single_thread, u"TForm69.CheckBox1") \
    X(text, files_folder, u"TForm68.Edit1") \
    X(text, files_prefix, u"TForm68.Edit2") \
    X(text, files_extension, u"TForm68.Edit3") \
    X(text, files_path_prefix, u"TForm68.Edit4") \
    X(flag, files_in_preview, u"TForm68.CheckBox1") \
    X(flag, files_one_per_document, u"TForm68.CheckBox2") \
    X(flag, files_post, u"TForm68.CheckBox3") \
    X(number, int_id_start, u"TForm76.SpinEdit1") \
    X(flag, int_id_increment, u"TForm76.CheckBox1") \
    X(flag, random_text, u"TForm81.CheckBox1") \
    X(number, count_start, u"TForm87.SpinEdit1") \
    X(number, count_step, u"TForm87.SpinEdit2") \
    X(button, input_utf8, u"TForm1.RadioButton6") \
    X(button, input_ansi, u"TForm1.RadioButton5") \
    X(button, input_koi, u"TForm1.RadioButton3") \
    X(button, input_iso, u"TForm1.RadioButton14") \
    X(text, save_folder, u"TForm1.Edit7") \
    X(text, loaded_links_file, u"TForm1.Edit95") \
    X(choice, filter1_method, u"TForm67.RadioButton3") \
    X(choice, filter2_method, u"TForm67.RadioButton8") \
    X(text, current_project_path, u"current_project_path") \
    X(list, link_list, u"TForm1.ListBox1") \
    X(text, thread_count, u"TForm1.Edit35") \
    X(flag, keep_run_report, u"TForm70.CheckBox2") \
    X(text, scripts_before, u"TForm40.Memo3") \
    X(text, scripts_after, u"TForm40.Memo4") \
    X(list, proxy_list, u"TForm54.ListBox1") \
    X(text, link_list_undo_text, u"link_list_undo_text") \
    X(text, cookie_memo, u"TForm40.Memo2") \
    X(text, header_memo, u"TForm40.Memo5") \
    X(text, proxy_timeout_field, u"TForm54.Edit1") \
    X(button, indy_http, u"TForm82.RadioButton1") \
    X(number, http_timeout, u"TForm82.SpinEdit1") \
    X(text, user_agents, u"TForm40.edit2") \
    X(flag, drop_links_ending_in_slash, u"TForm9.CheckBox3") \
    X(flag, keep_only_links_ending_in_slash, u"TForm9.CheckBox5") \
    X(flag, link_boundary_enabled, u"TForm1.CheckBox9") \
    X(text, link_boundary_start, u"TForm1.Edit8") \
    X(text, link_boundary_end, u"TForm1.Edit9") \
    X(text, link_boundary_start_occurrence, u"TForm1.Edit16") \
    X(text, link_boundary_end_occurrence, u"TForm1.Edit17") \
    X(text, link_output_path, u"TForm1.Edit10") \
    X(flag, link_open_output, u"TForm1.CheckBox7") \
    X(flag, link_replace_list, u"TForm1.CheckBox15") \
    X(flag, link_start_content_run, u"TForm1.CheckBox23") \
    X(button, link_pages_utf8, u"TForm1.RadioButton10") \
    X(text, link_request_pause, u"TForm1.Edit18") \
    X(text, link_filter_depth_from, u"TForm9.Edit13") \
    X(text, scanner_depth_from, u"TForm48.Edit3") \
    X(text, scanner_depth_to, u"TForm48.Edit4") \
    X(text, cookie_string, u"cookie_string") \
    X(text, extra_header_string, u"extra_header_string") \
    X(number, http_timeout_ms, u"http_timeout_ms") \
    X(flag, use_clever_http, u"use_clever_http") \
    X(number, proxy_timeout_ms, u"proxy_timeout_ms") \
    X(number, request_pause_ms, u"request_pause_ms") \
    X(number, opened_cycle_window, u"opened_cycle_window")

// clang-format on

namespace keys {
// The first column is pasted after KeyUse::, so it must be spelled exactly like an enumerator: the
// row for title_enabled becomes a FlagKey holding u"TForm1.CheckBox12". With inline, many source
// files can include the header and still share one object per constant. The semicolon sits here
// because the list puts no separator between rows.
#define HV_DECLARE_KEY(use, name, slot) inline constexpr SlotKey<KeyUse::use> name{slot};
// A new row in the list is enough to declare a new constant. Two rows with one name fail to
// compile here, but two rows with one slot compile and give a setting two names. HV_SETTINGS_KEYS
// stays defined afterwards, unlike the helper macro.
HV_SETTINGS_KEYS(HV_DECLARE_KEY)
#undef HV_DECLARE_KEY
} // namespace keys

// Every named key, for the check against the catalogue.
struct KeyInfo {
    // The use as a run-time value: constants of different uses have different types and cannot
    // share one array, so a record carries here what SlotKey carries in its type.
    KeyUse use;
    const char* name;
    const char16_t* slot;
};
// Hands out a view, not a copy: the caller can read the records but neither changes nor frees
// them.
std::span<const KeyInfo> allkeys();

// Ordinary boundary n (1..20) on the main window.
struct BoundaryKeys {
    // No field has a default slot, so whoever fills the struct supplies all seven; one left out of
    // a braced initialiser holds a null pointer and names no setting.
    FlagKey enable;
    // These four share a type, so the compiler cannot notice two of them swapped in a positional
    // initialiser. The occurrence fields are text too: a reader that wants a number converts the
    // string itself and decides what an empty or non-numeric one means.
    TextKey start, end, start_occurrence, end_occurrence;
    FlagKey keep_markers, wait_closing_tag;
};
// n counts from 1, so a loop runs from 1 through 20 and a zero-based index needs 1 added first.
// The struct is returned by reference and is read-only.
const BoundaryKeys& boundarykeys(int n);

// Boundary n's tab of the per-boundary options window (TForm57) and its box of the
// search-replace window (TForm61).
struct BoundaryOptionKeys {
    // Not the same setting as keys::htm_to_txt in spite of the name: that constant is one fixed
    // slot, while this one belongs to boundary n. The same goes for one_line below.
    FlagKey htm_to_txt;
    // A NumberKey, so it pairs with the store's number and setnumber; the reader gets an int and
    // has no text to parse.
    NumberKey cut_chars;
    TextKey empty_text;
    FlagKey required, one_line, translit, lowercase;
    TextKey prefix, suffix;
    FlagKey shuffle_lines;
    TextKey rules;
    FlagKey replace_in_boundary;
};
// Takes the same 1-based n as boundarykeys, so one counter serves for a boundary's main controls
// and its options.
const BoundaryOptionKeys& boundaryoptionkeys(int n);

// Repeating boundary n (1..5): its main-window controls and its template and count on TForm50.
struct CycleKeys {
    FlagKey enable;
    TextKey start, end;
    FlagKey keep_markers;
    TextKey templ;
    NumberKey max_count;
    TextKey source_boundary;
};
// The range ends at 5 here, not at 20 as for boundarykeys, so a counter shared with ordinary
// boundaries must be checked before it is passed.
const CycleKeys& cyclekeys(int n);

} // namespace hv::project
