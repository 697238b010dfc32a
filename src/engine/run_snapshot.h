#pragma once
// The settings a content run works with, copied from the settings store once at its start and
// never written again while the run lasts. The values the text routines read are those of
// RunOptions; everything else the engine's stages read is added here.

#include "text/run_context.h"

#include <QString>

#include <array>

namespace hv::project {
class SettingsStore;
}

namespace hv::engine {

// The input-encoding choice of the main window.
enum class InputEncoding { Auto, Utf8, Ansi, Koi, Iso };

// One ordinary boundary (n = 1..20).
struct BoundaryOptions {
    bool opt_boundary_on = false;
    QString opt_boundary_start, opt_boundary_end;
    int opt_boundary_start_occurrence = 0, opt_boundary_end_occurrence = 0;
    bool opt_boundary_keep_markers = false;
    bool opt_boundary_wait_closing_tag = false;
    bool opt_boundary_htm_to_txt = false;
    int opt_boundary_cut_chars = 0;
    QString opt_boundary_empty_text;
    bool opt_boundary_required = false;
    bool opt_boundary_one_line = false;
    bool opt_boundary_translit = false;
    bool opt_boundary_lowercase = false;
    QString opt_boundary_prefix, opt_boundary_suffix;
    bool opt_boundary_shuffle_lines = false;
    QString opt_boundary_rules;
    bool opt_replace_in_boundary = false;
};

// One repeating boundary (k = 1..5).
struct CycleOptions {
    bool opt_cycle_on = false;
    QString opt_cycle_start, opt_cycle_end;
    bool opt_cycle_keep_markers = false;
    QString opt_cycle_template;
    int opt_cycle_max_count = 0;
    int opt_cycle_source_boundary = 0;
};

struct RunSnapshot : RunOptions {
    // Title boundary.
    bool opt_title_on = false;
    QString opt_title_start, opt_title_end;
    int opt_title_start_occurrence = 0, opt_title_end_occurrence = 0;
    bool opt_title_into_text = false;
    QString opt_title_open_tag, opt_title_close_tag;
    bool opt_title_auto = false;
    bool opt_title_fix_case = false;
    bool opt_title_in_file_names = false;
    bool opt_title_name_translit = false;
    bool opt_title_name_lowercase = false;
    QString opt_title_name_dash_text, opt_title_name_space_text;

    // Ordinary and repeating boundaries; index 0 is boundary 1.
    std::array<BoundaryOptions, 20> boundaries;
    std::array<CycleOptions, 5> cycles;
    QString opt_cycle_separator, opt_cycle_all_separator;

    // Content choice and text cleaning (the parts mode is RunOptions::opt_parse_parts, which the
    // template's "[DIGIFILTER]" reads too).
    bool opt_parse_whole = false;
    bool opt_find_article = false;
    bool opt_article_div_search = false;
    QString opt_article_div_attributes;
    bool opt_htm_to_txt = false;
    QString opt_kept_tags;
    bool opt_keep_listed_tags = false;
    bool opt_drop_extra_newlines = false;
    bool opt_trim_line_spaces = false;
    bool opt_drop_empty_lines = false;
    bool opt_trim_document = false;
    bool opt_one_line = false;
    QString opt_main_code_rules;
    bool opt_required_all = false;
    QString opt_word_chars;

    // Output.
    QString opt_template;
    QString opt_header_line;
    QString opt_extension = QStringLiteral(".htm");
    bool opt_one_file = false;
    int opt_documents_per_file = 0;
    QString opt_document_separator;
    bool opt_save_utf8 = false;
    bool opt_save_utf8_no_bom = false;
    QString opt_preview_folder;
    bool opt_folders_by_first_lines = false;
    bool opt_images_only = false;
    bool opt_folders_by_param = false;
    bool opt_save_loaded_links = false;
    int opt_min_length = 0;
    int opt_max_length = 0;
    bool opt_synonymize = false;
    bool opt_remove_link_tags = false;
    bool opt_source_link = false;
    bool opt_skip_broken_images = false;
    bool opt_skip_without_images = false;
    QString opt_fallback_text;

    // Pictures.
    bool opt_load_images = false;
    QString opt_images_folder = QStringLiteral("images");
    QString opt_images_folder_base = QStringLiteral("images");
    int opt_images_per_folder = 0;
    bool opt_image_absolute_paths = false;
    bool opt_image_names_only = false;
    bool opt_keep_image_names = false;
    bool opt_image_names_from_boundary = false;
    bool opt_image_names_translit = false;
    bool opt_image_names_lowercase = false;
    QString opt_image_names_dash_text, opt_image_names_space_text;
    QString opt_php_image_extension;

    // Requests and run control.
    int request_pause_ms = 0;
    bool opt_use_proxies = false;
    bool opt_ban_pause = false;

    // Keyword filters.
    QString opt_filter1_where1, opt_filter1_where2, opt_filter1_where3;
    QString opt_filter1_words;
    bool opt_filter1_keep = false;
    int opt_filter1_method = 1;
    QString opt_filter2_where1, opt_filter2_where2, opt_filter2_where3;
    QString opt_filter2_words;
    bool opt_filter2_keep = false;
    int opt_filter2_method = 1;

    // Workers read no window: what they used to read from the main window during a run is
    // taken here with the rest.
    InputEncoding input_encoding = InputEncoding::Auto;
    // The save folder as the run start left it (TForm1.Edit7), with "/" separators and a
    // trailing "/".
    QString save_folder;
    // The loaded-links file (TForm1.Edit95).
    QString loaded_links_path;
    // The project file whose name the loaded-links log takes.
    QString current_project_path;
};

// The filter methods a run keeps from the last one when no button of a group is chosen.
struct FilterMethods {
    int filter1 = 1;
    int filter2 = 1;
};

// Copies every value from the store: boundaries first, then the whole-document rule, then the
// other groups.
// Writes back what the run start changes in the windows: the whole-document choice, the
// picture folder field and the picture-name boxes. `methods` carries the filter methods from
// run to run.
// `programfolder` holds the preview files (the process's program folder when empty).
RunSnapshot takesnapshot(project::SettingsStore& store, bool preview, FilterMethods& methods,
                         const QString& programfolder = QString());

// The store keys ("TForm1.Edit5", ...) of ordinary boundary n (1..20) on the main window: its
// enable box, markers and occurrence fields.
struct BoundaryControlKeys {
    QString enable, start, end, startoccurrence, endoccurrence;
};
BoundaryControlKeys boundarycontrolkeys(int n);

// "{br}" as the line break it stands for in markers.
QString expandbreaks(const QString& marker);

} // namespace hv::engine
