/*
 * Fills a RunSnapshot from the settings store in one pass, so that the rest of the run need not go
 * back to the store. Boundaries come first, because the whole-document rule needs to know which of
 * them are on; the other groups follow. The pass also writes to the store in a few places, and
 * every read goes to the live store, so a value read after such a write can differ from one read
 * before it: the order of the steps matters. Small helpers turn field text into numbers, line
 * breaks and separators. Filter methods are kept in the caller's FilterMethods, which outlives the
 * snapshot.
 */
#include "engine/run_snapshot.h"

#include "platform/program_folder.h"
#include "project/settings_store.h"
#include "project/store_listeners.h"
#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"

namespace hv::engine {

namespace {

namespace keys = project::keys;

// Reads slots through the catalogue's typed keys.
class Reader {
public:
    // Keeps a reference and caches nothing, so the store must outlive the Reader, and a read that
    // follows a write in takesnapshot asks the store again.
    explicit Reader(project::SettingsStore& store) : store_(store) {}

    bool flag(project::FlagKey k) const { return store_.flag(k); }
    QString text(project::TextKey k) const { return store_.text(k); }
    int number(project::NumberKey k) const { return store_.number(k); }
    bool button(project::ButtonKey k) const { return store_.buttonchecked(k); }

private:
    project::SettingsStore& store_;
};

// Both occurrence numbers, or both 0 when either field is no integer.
void occurrences(const QString& starttext, const QString& endtext, int& start, int& end)
{
    // Both fields are parsed before either result is set, since one bad field discards the good
    // one too: "2" and "3" give 2 and 3, but "2" and "x" give 0 and 0.
    const std::optional<int> s = project::integerfield(starttext);
    const std::optional<int> e = project::integerfield(endtext);
    start = s && e ? *s : 0;
    end = s && e ? *e : 0;
}

// Every ";" carried as "{tandz}" so that it survives the one-line ";" replacement.
QString protectsemicolons(const QString& text)
{
    // "a;b" becomes "a{tandz}b"; nothing here turns the tag back, so whoever uses the text has to.
    return replaceall(text, QStringLiteral(";"), QStringLiteral("{tandz}"));
}

// A separator field as the run uses it: "#13" becomes a lone CR with no LF, and semicolons are
// protected. "#13;#13" gives CR, "{tandz}", CR.
QString separator(const QString& text)
{
    return replaceall(protectsemicolons(text), QStringLiteral("#13"), QString(CR));
}

// For fields where 0 can stand for "not set": the caller cannot tell a typed 0 from text that is
// no integer.
int integerorzero(const QString& text)
{
    return project::integerfield(text).value_or(0);
}

// Title and ordinary boundaries are on only with their box ticked and both markers and both
// occurrence fields filled; a repeating boundary needs just its box and markers. "Filled" means
// not empty, not valid: with occurrences "1" and "x" the boundary is still on, with both numbers
// 0.
void takeboundaries(const Reader& r, RunSnapshot& s)
{
    // Title.
    s.opt_title_on = false;
    if (r.flag(keys::title_enabled)) {
        const QString start = r.text(keys::title_start), end = r.text(keys::title_end);
        const QString so = r.text(keys::title_start_occurrence),
                      eo = r.text(keys::title_end_occurrence);
        // A title that fails this test leaves its markers empty and its numbers 0 in the new
        // snapshot, unlike an ordinary boundary, whose markers are copied even when it is off.
        if (!start.isEmpty() && !end.isEmpty() && !so.isEmpty() && !eo.isEmpty()) {
            s.opt_title_on = true;
            s.opt_title_start = expandbreaks(start);
            s.opt_title_end = expandbreaks(end);
            occurrences(so, eo, s.opt_title_start_occurrence, s.opt_title_end_occurrence);
        }
    }
    s.opt_title_into_text = r.flag(keys::title_into_text);
    s.opt_title_open_tag = r.text(keys::title_open_tag);
    s.opt_title_close_tag = r.text(keys::title_close_tag);
    s.opt_title_auto = r.flag(keys::title_auto);
    s.opt_title_fix_case = r.flag(keys::title_fix_case);
    // Depends on the title's enable box, not on opt_title_on: with the box ticked and a marker
    // empty, opt_title_on is false while this can still be true.
    s.opt_title_in_file_names = r.flag(keys::title_in_file_names) && r.flag(keys::title_enabled);
    s.opt_title_name_translit = r.flag(keys::title_name_translit);
    s.opt_title_name_lowercase = r.flag(keys::title_name_lowercase);
    s.opt_title_name_dash_text = r.text(keys::title_name_dash_text);
    s.opt_title_name_space_text = r.text(keys::title_name_space_text);

    // Ordinary boundaries.
    for (int i = 0; i < 20; ++i) {
        // The key tables count boundaries from 1 and the array from 0, so boundary 1 goes to index
        // 0 and boundary 20 to index 19.
        const project::BoundaryKeys& c = project::boundarykeys(i + 1);
        const project::BoundaryOptionKeys& o = project::boundaryoptionkeys(i + 1);
        BoundaryOptions& b = s.boundaries[size_t(i)];
        const QString start = r.text(c.start), end = r.text(c.end);
        const QString so = r.text(c.start_occurrence);
        const QString eo = r.text(c.end_occurrence);
        // The raw field texts are tested, before "{br}" is expanded.
        b.opt_boundary_on = r.flag(c.enable) && !start.isEmpty() && !end.isEmpty() &&
                            !so.isEmpty() && !eo.isEmpty();
        // Copied for a boundary that is off too: the "[GRANn]" tags of the repeating blocks
        // cut with it, and they must see what the window shows now.
        b.opt_boundary_start = expandbreaks(start);
        b.opt_boundary_end = expandbreaks(end);
        occurrences(so, eo, b.opt_boundary_start_occurrence, b.opt_boundary_end_occurrence);
        b.opt_boundary_keep_markers = r.flag(c.keep_markers);
        b.opt_boundary_wait_closing_tag = r.flag(c.wait_closing_tag);
        b.opt_boundary_htm_to_txt = r.flag(o.htm_to_txt);
        b.opt_boundary_cut_chars = r.number(o.cut_chars);
        b.opt_boundary_empty_text = r.text(o.empty_text);
        b.opt_boundary_required = r.flag(o.required);
        b.opt_boundary_one_line = r.flag(o.one_line);
        b.opt_boundary_translit = r.flag(o.translit);
        b.opt_boundary_lowercase = r.flag(o.lowercase);
        b.opt_boundary_prefix = r.text(o.prefix);
        b.opt_boundary_suffix = r.text(o.suffix);
        b.opt_boundary_shuffle_lines = r.flag(o.shuffle_lines);
        b.opt_boundary_rules = r.text(o.rules);
        b.opt_replace_in_boundary = r.flag(o.replace_in_boundary);
    }

    // Repeating boundaries. The content sources are all 0 when any of the five is no integer.
    bool allsources = true;
    // All five fields are parsed before any cycle is filled, because a bad one also affects those
    // ahead of it: "1", "2", "x", "4", "5" clears allsources at the third, and the second loop
    // then gives every cycle source 0.
    std::array<int, 5> sources{};
    for (int k = 0; k < 5; ++k) {
        const std::optional<int> source =
            project::integerfield(r.text(project::cyclekeys(k + 1).source_boundary));
        sources[size_t(k)] = source.value_or(0);
        allsources = allsources && source;
    }
    for (int k = 0; k < 5; ++k) {
        const project::CycleKeys& c = project::cyclekeys(k + 1);
        CycleOptions& cy = s.cycles[size_t(k)];
        cy.opt_cycle_on = false;
        const QString start = r.text(c.start), end = r.text(c.end);
        if (r.flag(c.enable) && !start.isEmpty() && !end.isEmpty()) {
            cy.opt_cycle_on = true;
            cy.opt_cycle_start = expandbreaks(start);
            cy.opt_cycle_end = expandbreaks(end);
            cy.opt_cycle_keep_markers = r.flag(c.keep_markers);
        }
        // Template, maximum count and source are copied whether or not the cycle is on; only the
        // markers and the keep-markers flag depend on that.
        cy.opt_cycle_template = protectsemicolons(r.text(c.templ));
        cy.opt_cycle_max_count = r.number(c.max_count);
        cy.opt_cycle_source_boundary = allsources ? sources[size_t(k)] : 0;
    }
    s.opt_cycle_separator = separator(r.text(keys::cycle_separator));
    s.opt_cycle_all_separator = separator(r.text(keys::cycle_all_separator));
}

} // namespace

// "a{br}b" becomes "a", CRLF, "b", so a marker typed in a one-line field can span a line end of
// the document.
QString expandbreaks(const QString& marker)
{
    return replaceall(marker, QStringLiteral("{br}"), CRLF);
}

// The result is filled by position, and all five fields are QString, so a change in the order of
// the struct's fields would mix up the keys without a compile error. n is passed on unchecked and
// must be 1..20.
BoundaryControlKeys boundarycontrolkeys(int n)
{
    const project::BoundaryKeys& c = project::boundarykeys(n);
    const auto key = [](auto k) { return k.view().toString(); };
    return {key(c.enable), key(c.start), key(c.end), key(c.start_occurrence),
            key(c.end_occurrence)};
}

// Changes the store and `methods` as well as returning the snapshot, and does so for a preview
// too. Here `preview` affects only preview_flag and opt_images_only.
RunSnapshot takesnapshot(project::SettingsStore& store, bool preview, FilterMethods& methods,
                         const QString& programfolder)
{
    const Reader r(store);
    RunSnapshot s;
    s.preview_flag = preview;

    takeboundaries(r, s);

    // Whole-document rule: parts mode with no ordinary or repeating boundary on takes the
    // whole document, in the window too. The title does not count.
    bool anyon = false;
    for (const BoundaryOptions& b : s.boundaries) anyon = anyon || b.opt_boundary_on;
    for (const CycleOptions& c : s.cycles) anyon = anyon || c.opt_cycle_on;
    // Must come before the mode buttons are read below, so that the snapshot takes the choice as
    // changed here. One repeating boundary that is on is enough to keep the parts mode.
    if (r.button(keys::parse_parts) && !anyon) store.checkbutton(keys::parse_whole);

    // Content choice and text cleaning.
    s.opt_parse_parts = r.button(keys::parse_parts);
    s.opt_parse_whole = r.button(keys::parse_whole);
    s.opt_find_article = r.button(keys::find_article);
    s.opt_article_div_search = r.flag(keys::article_div_search);
    s.opt_article_div_attributes = r.text(keys::article_div_attributes);
    s.opt_htm_to_txt = r.flag(keys::htm_to_txt);
    s.opt_kept_tags = r.text(keys::kept_tags);
    s.opt_keep_listed_tags = r.flag(keys::keep_listed_tags);
    s.opt_drop_extra_newlines = r.flag(keys::drop_extra_newlines);
    s.opt_trim_line_spaces = r.flag(keys::trim_line_spaces);
    s.opt_drop_empty_lines = r.flag(keys::drop_empty_lines);
    s.opt_trim_document = r.flag(keys::trim_document);
    s.opt_one_line = r.flag(keys::one_line);
    s.opt_oneline_newline_text = r.text(keys::oneline_newline_text);
    s.opt_oneline_replace_semicolon = r.flag(keys::oneline_replace_semicolon);
    s.opt_oneline_semicolon_text = r.text(keys::oneline_semicolon_text);
    s.opt_oneline_drop_empty_paragraphs = r.flag(keys::oneline_drop_empty_paragraphs);
    s.opt_replace_enabled = r.flag(keys::replace_enabled);
    s.opt_replace_rules = r.text(keys::replace_rules);
    // The store holds the opposite sense: a ticked case-sensitive box gives false here.
    s.opt_replace_ignore_case = !r.flag(keys::replace_case_sensitive);
    s.opt_replace_everywhere = r.button(keys::replace_everywhere);
    s.opt_main_code_rules = r.text(keys::main_code_rules);
    s.opt_required_all = r.flag(keys::required_all);
    s.opt_word_chars = r.text(keys::word_chars);

    // Output.
    s.opt_use_template = r.flag(keys::use_template);
    s.opt_template = r.text(keys::output_template);
    {
        // Trimming only reaches the ends, so line breaks inside the text are removed as well, with
        // nothing put in their place: "a", CRLF, "b" becomes "ab". The header thus stays a single
        // line.
        QString header = trimtext(r.text(keys::header_line));
        header.remove(LF);
        header.remove(CR);
        s.opt_header_line = header;
    }
    s.opt_extension = r.text(keys::extension);
    // "htm" becomes ".htm", while ".csv" stays as it is. The dot has to be there before the CSV
    // test on the next line, which compares in lower case, so "CSV" counts as CSV too.
    if (!s.opt_extension.startsWith(u'.')) s.opt_extension.prepend(u'.');
    s.output_is_csv = lowercasetext(s.opt_extension) == QStringLiteral(".csv");
    s.opt_one_file = r.flag(keys::one_file);
    s.opt_documents_per_file = integerorzero(r.text(keys::documents_per_file));
    // With the box off the separator is empty whatever the field holds, so users of the snapshot
    // need no second flag.
    s.opt_document_separator =
        r.flag(keys::document_separator_on) ? r.text(keys::document_separator) : QString();
    // True for both UTF-8 buttons; the next flag tells them apart, so with the no-BOM button
    // chosen both are true.
    s.opt_save_utf8 = r.button(keys::save_utf8) || r.button(keys::save_utf8_no_bom);
    s.opt_save_utf8_no_bom = r.button(keys::save_utf8_no_bom);
    // No "/" is added between the two, so the folder must end with one: "C:/app/" gives
    // "C:/app/preview_files".
    s.opt_preview_folder = (programfolder.isEmpty() ? getexefolder() : programfolder) +
                           QStringLiteral("preview_files");
    s.opt_folders_by_first_lines = r.flag(keys::folders_by_first_lines);
    s.opt_images_only = !preview && r.flag(keys::images_only);
    s.opt_folders_by_param = r.flag(keys::folders_by_param);
    s.opt_save_loaded_links = r.flag(keys::save_loaded_links);
    // For both length limits, 0 means that the box is off, the field is no integer, or 0 was
    // typed.
    s.opt_min_length = r.flag(keys::min_length_on) ? integerorzero(r.text(keys::min_length)) : 0;
    s.opt_max_length = r.flag(keys::max_length_on) ? integerorzero(r.text(keys::max_length)) : 0;
    s.opt_synonymize = r.flag(keys::synonymize);
    s.opt_remove_link_tags = r.flag(keys::remove_link_tags);
    s.opt_source_link = r.flag(keys::source_link);
    s.opt_skip_broken_images = r.flag(keys::skip_broken_images);
    s.opt_skip_without_images = r.flag(keys::skip_without_images);
    s.opt_fallback_text = r.text(keys::fallback_text);

    // Pictures. The folder field loses every separator, in the window too.
    s.opt_load_images = r.flag(keys::load_pictures);
    {
        QString folder = r.text(keys::images_folder);
        // With the separators gone the field is one folder name, not a path: "a/b\c" becomes
        // "abc".
        folder.remove(u'/');
        folder.remove(u'\\');
        // Written back before the default is applied, so an empty field stays empty in the window
        // while the run uses "images".
        store.settext(keys::images_folder, folder);
        s.opt_images_folder = folder.isEmpty() ? QStringLiteral("images") : folder;
        s.opt_images_folder_base = s.opt_images_folder;
    }
    s.opt_images_per_folder = r.number(keys::images_per_folder);
    s.opt_image_absolute_paths = r.flag(keys::image_absolute_paths);
    s.opt_image_names_only = r.flag(keys::image_names_only);
    s.opt_keep_image_names = r.flag(keys::keep_image_names);
    // A template that names its pictures switches the renaming boxes over; this run keeps the
    // old renaming choice and already takes the names from the template.
    if (s.opt_use_template && s.opt_template.contains(QStringLiteral("IMAGESNAMES_"))) {
        // These writes must stay between the reads of opt_keep_image_names above and
        // opt_image_names_from_boundary below. Moving either read across them would change which
        // naming choice this run sees.
        store.setflag(keys::keep_image_names, false);
        store.setflag(keys::image_names_from_boundary, true);
    }
    s.opt_image_names_from_boundary = r.flag(keys::image_names_from_boundary);
    s.opt_image_names_translit = r.flag(keys::image_names_translit);
    s.opt_image_names_lowercase = r.flag(keys::image_names_lowercase);
    s.opt_image_names_dash_text = r.text(keys::image_names_dash_text);
    s.opt_image_names_space_text = r.text(keys::image_names_space_text);
    s.opt_image_prefix_auto = r.button(keys::image_prefix_auto);
    s.opt_image_prefix = r.text(keys::image_prefix);
    s.opt_php_images = r.flag(keys::php_images);
    s.opt_php_image_extension = r.text(keys::php_image_extension);

    // Requests and run control.
    s.request_pause_ms = project::requestpausems(r.text(keys::request_pause));
    s.opt_use_proxies = r.flag(keys::use_proxies);
    s.opt_ban_pause = r.flag(keys::ban_pause);

    // Keyword filters; a method group with no button chosen keeps the last run's method.
    s.opt_filter1_where1 = r.text(keys::filter1_where1);
    s.opt_filter1_where2 = r.text(keys::filter1_where2);
    s.opt_filter1_where3 = r.text(keys::filter1_where3);
    s.opt_filter1_words = r.text(keys::filter1_words);
    s.opt_filter1_keep = r.button(keys::filter1_keep);
    // The store counts the buttons from 0 and the methods count from 1, so the first button gives
    // method 1. A negative choice leaves `methods` alone: if the last run used 3, this one gets 3
    // again.
    if (const int c = store.choice(keys::filter1_method); c >= 0) methods.filter1 = c + 1;
    s.opt_filter1_method = methods.filter1;
    s.opt_filter2_where1 = r.text(keys::filter2_where1);
    s.opt_filter2_where2 = r.text(keys::filter2_where2);
    s.opt_filter2_where3 = r.text(keys::filter2_where3);
    s.opt_filter2_words = r.text(keys::filter2_words);
    s.opt_filter2_keep = r.button(keys::filter2_keep);
    if (const int c = store.choice(keys::filter2_method); c >= 0) methods.filter2 = c + 1;
    s.opt_filter2_method = methods.filter2;

    // Macros and their settings windows.
    s.opt_file_lines_random = !r.button(keys::file_lines_in_order);
    s.opt_file_lines_count = r.number(keys::file_lines_count);
    s.opt_file_lines_increment = r.flag(keys::file_lines_increment);
    s.opt_one_line_number_per_document = r.flag(keys::one_line_number_per_document);
    s.opt_php_line_break = r.text(keys::php_line_break);
    s.opt_php_one_line = r.flag(keys::php_one_line);
    s.opt_php_single_thread = r.flag(keys::php_single_thread);
    s.opt_getmorecontent_single_thread = r.flag(keys::getmorecontent_single_thread);
    s.opt_files_folder = r.text(keys::files_folder);
    s.opt_files_prefix = r.text(keys::files_prefix);
    s.opt_files_extension = r.text(keys::files_extension);
    s.opt_files_path_prefix = r.text(keys::files_path_prefix);
    s.opt_files_in_preview = r.flag(keys::files_in_preview);
    s.opt_files_one_per_document = r.flag(keys::files_one_per_document);
    s.opt_files_post = r.flag(keys::files_post);
    s.opt_int_id_start = r.number(keys::int_id_start);
    s.opt_int_id_increment = r.flag(keys::int_id_increment);
    s.opt_random_text = r.flag(keys::random_text);
    s.opt_count_start = r.number(keys::count_start);
    s.opt_count_step = r.number(keys::count_step);

    // What the workers used to read from the main window while the run went on.
    if (r.button(keys::input_utf8))
        s.input_encoding = InputEncoding::Utf8;
    else if (r.button(keys::input_ansi))
        s.input_encoding = InputEncoding::Ansi;
    else if (r.button(keys::input_koi))
        s.input_encoding = InputEncoding::Koi;
    else if (r.button(keys::input_iso))
        s.input_encoding = InputEncoding::Iso;
    else
        s.input_encoding = InputEncoding::Auto;
    // Backslashes are turned first, so that a trailing one is seen as the ending "/" and not
    // doubled: "C:\out" and "C:\out\" both give "C:/out/". The store keeps the text as typed.
    QString folder = r.text(keys::save_folder);
    folder.replace(u'\\', u'/');
    if (!folder.endsWith(u'/')) folder += u'/';
    s.save_folder = folder;
    const QString loadedlinks = r.text(keys::loaded_links_file);
    // An empty field skips the path mapping, so that an empty path still means that no file is
    // set.
    s.loaded_links_path = loadedlinks.isEmpty() ? QString() : platform::mapwindowspath(loadedlinks);
    s.current_project_path = store.text(keys::current_project_path);
    return s;
}

} // namespace hv::engine
