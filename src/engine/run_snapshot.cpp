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

// Controls of one ordinary boundary on the main window.
struct BoundaryControls {
    const char* enable;
    const char* start;
    const char* end;
    const char* startoccurrence;
    const char* endoccurrence;
    const char* keepmarkers;
    const char* waitclosingtag;
};

// clang-format off
constexpr BoundaryControls boundarycontrols[20] = {
    {"CheckBox11", "Edit5", "Edit6", "Edit14", "Edit15", "CheckBox26", "CheckBox48"},
    {"CheckBox16", "Edit27", "Edit29", "Edit26", "Edit28", "CheckBox25", "CheckBox2"},
    {"CheckBox3", "Edit38", "Edit40", "Edit11", "Edit39", "CheckBox4", "CheckBox50"},
    {"CheckBox31", "Edit54", "Edit56", "Edit53", "Edit55", "CheckBox32", "CheckBox51"},
    {"CheckBox5", "Edit42", "Edit44", "Edit41", "Edit43", "CheckBox14", "CheckBox52"},
    {"CheckBox27", "Edit46", "Edit48", "Edit45", "Edit47", "CheckBox28", "CheckBox53"},
    {"CheckBox29", "Edit50", "Edit52", "Edit49", "Edit51", "CheckBox30", "CheckBox54"},
    {"CheckBox33", "Edit58", "Edit60", "Edit57", "Edit59", "CheckBox34", "CheckBox55"},
    {"CheckBox40", "Edit64", "Edit67", "Edit61", "Edit70", "CheckBox41", "CheckBox56"},
    {"CheckBox42", "Edit65", "Edit68", "Edit62", "Edit71", "CheckBox43", "CheckBox57"},
    {"CheckBox44", "Edit66", "Edit69", "Edit63", "Edit72", "CheckBox45", "CheckBox58"},
    {"CheckBox46", "Edit74", "Edit75", "Edit73", "Edit76", "CheckBox47", "CheckBox59"},
    {"CheckBox66", "Edit80", "Edit82", "Edit79", "Edit81", "CheckBox67", "CheckBox68"},
    {"CheckBox69", "Edit84", "Edit86", "Edit83", "Edit85", "CheckBox70", "CheckBox71"},
    {"CheckBox72", "Edit88", "Edit90", "Edit87", "Edit89", "CheckBox73", "CheckBox74"},
    {"CheckBox75", "Edit92", "Edit94", "Edit91", "Edit93", "CheckBox76", "CheckBox77"},
    {"CheckBox82", "Edit97", "Edit99", "Edit96", "Edit98", "CheckBox83", "CheckBox84"},
    {"CheckBox85", "Edit101", "Edit103", "Edit100", "Edit102", "CheckBox86", "CheckBox87"},
    {"CheckBox88", "Edit105", "Edit107", "Edit104", "Edit106", "CheckBox89", "CheckBox90"},
    {"CheckBox91", "Edit109", "Edit111", "Edit108", "Edit110", "CheckBox92", "CheckBox93"},
};

// Controls of one boundary's tab of the per-boundary options window (TForm57) and its box of
// the search-replace window (TForm61).
struct BoundaryOptionControls {
    const char* htmtotxt;
    const char* cutchars;
    const char* emptytext;
    const char* required;
    const char* oneline;
    const char* translit;
    const char* lowercase;
    const char* prefix;
    const char* suffix;
    const char* shuffle;
    const char* rules;
    const char* replacebox;
};

constexpr BoundaryOptionControls optioncontrols[20] = {
    {"CheckBox1", "SpinEdit1", "Edit1", "CheckBox17", "CheckBox81", "CheckBox41", "CheckBox42", "Edit7", "Edit8", "CheckBox107", "Memo1", "CheckBox2"},
    {"CheckBox2", "SpinEdit2", "Edit2", "CheckBox18", "CheckBox94", "CheckBox43", "CheckBox44", "Edit9", "Edit10", "CheckBox108", "Memo2", "CheckBox3"},
    {"CheckBox3", "SpinEdit3", "Edit3", "CheckBox19", "CheckBox95", "CheckBox45", "CheckBox46", "Edit11", "Edit12", "CheckBox109", "Memo3", "CheckBox4"},
    {"CheckBox4", "SpinEdit4", "Edit4", "CheckBox20", "CheckBox96", "CheckBox47", "CheckBox48", "Edit13", "Edit14", "CheckBox110", "Memo4", "CheckBox5"},
    {"CheckBox5", "SpinEdit5", "Edit5", "CheckBox21", "CheckBox106", "CheckBox49", "CheckBox50", "Edit15", "Edit16", "CheckBox111", "Memo5", "CheckBox6"},
    {"CheckBox6", "SpinEdit6", "Edit6", "CheckBox22", "CheckBox97", "CheckBox51", "CheckBox52", "Edit17", "Edit18", "CheckBox112", "Memo6", "CheckBox7"},
    {"CheckBox7", "SpinEdit7", "Edit19", "CheckBox23", "CheckBox24", "CheckBox53", "CheckBox54", "Edit59", "Edit60", "CheckBox113", "Memo7", "CheckBox8"},
    {"CheckBox8", "SpinEdit8", "Edit20", "CheckBox26", "CheckBox25", "CheckBox55", "CheckBox56", "Edit33", "Edit34", "CheckBox114", "Memo8", "CheckBox9"},
    {"CheckBox9", "SpinEdit9", "Edit21", "CheckBox28", "CheckBox27", "CheckBox57", "CheckBox58", "Edit35", "Edit36", "CheckBox115", "Memo9", "CheckBox10"},
    {"CheckBox10", "SpinEdit10", "Edit22", "CheckBox34", "CheckBox29", "CheckBox59", "CheckBox60", "Edit37", "Edit38", "CheckBox116", "Memo10", "CheckBox11"},
    {"CheckBox11", "SpinEdit11", "Edit23", "CheckBox31", "CheckBox30", "CheckBox61", "CheckBox62", "Edit39", "Edit40", "CheckBox117", "Memo11", "CheckBox12"},
    {"CheckBox12", "SpinEdit12", "Edit24", "CheckBox33", "CheckBox32", "CheckBox63", "CheckBox64", "Edit41", "Edit42", "CheckBox118", "Memo12", "CheckBox13"},
    {"CheckBox13", "SpinEdit13", "Edit25", "CheckBox86", "CheckBox105", "CheckBox65", "CheckBox66", "Edit43", "Edit44", "CheckBox119", "Memo13", "CheckBox14"},
    {"CheckBox14", "SpinEdit14", "Edit26", "CheckBox87", "CheckBox98", "CheckBox67", "CheckBox68", "Edit45", "Edit46", "CheckBox120", "Memo14", "CheckBox15"},
    {"CheckBox15", "SpinEdit15", "Edit27", "CheckBox88", "CheckBox99", "CheckBox69", "CheckBox70", "Edit47", "Edit48", "CheckBox121", "Memo15", "CheckBox16"},
    {"CheckBox16", "SpinEdit16", "Edit28", "CheckBox93", "CheckBox100", "CheckBox71", "CheckBox72", "Edit49", "Edit50", "CheckBox122", "Memo16", "CheckBox17"},
    {"CheckBox82", "SpinEdit17", "Edit29", "CheckBox89", "CheckBox101", "CheckBox73", "CheckBox74", "Edit51", "Edit52", "CheckBox123", "Memo17", "CheckBox18"},
    {"CheckBox83", "SpinEdit18", "Edit30", "CheckBox90", "CheckBox102", "CheckBox75", "CheckBox76", "Edit53", "Edit54", "CheckBox124", "Memo18", "CheckBox19"},
    {"CheckBox84", "SpinEdit19", "Edit31", "CheckBox91", "CheckBox103", "CheckBox77", "CheckBox78", "Edit55", "Edit56", "CheckBox125", "Memo19", "CheckBox20"},
    {"CheckBox85", "SpinEdit20", "Edit32", "CheckBox92", "CheckBox104", "CheckBox79", "CheckBox80", "Edit57", "Edit58", "CheckBox126", "Memo20", "CheckBox21"},
};

// clang-format on

struct CycleControls {
    const char* enable;
    const char* start;
    const char* end;
    const char* keepmarkers;
    const char* templ;     // TForm50
    const char* maxcount;  // TForm50
    const char* sourcebox; // TForm1
};

constexpr CycleControls cyclecontrols[5] = {
    {"CheckBox18", "Edit31", "Edit32", "CheckBox20", "Edit1", "SpinEdit1", "ComboBox2"},
    {"CheckBox8", "Edit33", "Edit34", "CheckBox24", "Edit3", "SpinEdit2", "ComboBox3"},
    {"CheckBox64", "Edit77", "Edit78", "CheckBox65", "RichEdit1", "SpinEdit3", "ComboBox4"},
    {"CheckBox98", "Edit112", "Edit115", "CheckBox99", "RichEdit3", "SpinEdit4", "ComboBox6"},
    {"CheckBox100", "Edit116", "Edit117", "CheckBox101", "RichEdit5", "SpinEdit5", "ComboBox7"},
};

// Reads slots by window and control name.
class Reader {
public:
    explicit Reader(project::SettingsStore& store) : store_(store) {}

    bool flag(const char* window, const char* control) const
    {
        return store_.flag(key(window, control));
    }
    QString text(const char* window, const char* control) const
    {
        return store_.text(key(window, control));
    }
    int number(const char* window, const char* control) const
    {
        return store_.number(key(window, control));
    }
    bool button(const char* window, const char* control) const
    {
        return store_.buttonchecked(key(window, control));
    }
    static QString key(const char* window, const char* control)
    {
        return QLatin1String(window) + u'.' + QLatin1String(control);
    }

private:
    project::SettingsStore& store_;
};

// Both occurrence numbers, or both 0 when either field is no integer.
void occurrences(const QString& starttext, const QString& endtext, int& start, int& end)
{
    const std::optional<int> s = project::integerfield(starttext);
    const std::optional<int> e = project::integerfield(endtext);
    start = s && e ? *s : 0;
    end = s && e ? *e : 0;
}

// Every ";" carried as "{tandz}" so that it survives the one-line ";" replacement.
QString protectsemicolons(const QString& text)
{
    return replaceall(text, QStringLiteral(";"), QStringLiteral("{tandz}"));
}

QString separator(const QString& text)
{
    return replaceall(protectsemicolons(text), QStringLiteral("#13"), QString(CR));
}

int integerorzero(const QString& text)
{
    return project::integerfield(text).value_or(0);
}

void takeboundaries(const Reader& r, RunSnapshot& s)
{
    // Title.
    s.opt_title_on = false;
    if (r.flag("TForm1", "CheckBox12")) {
        const QString start = r.text("TForm1", "Edit20"), end = r.text("TForm1", "Edit22");
        const QString so = r.text("TForm1", "Edit19"), eo = r.text("TForm1", "Edit21");
        if (!start.isEmpty() && !end.isEmpty() && !so.isEmpty() && !eo.isEmpty()) {
            s.opt_title_on = true;
            s.opt_title_start = expandbreaks(start);
            s.opt_title_end = expandbreaks(end);
            occurrences(so, eo, s.opt_title_start_occurrence, s.opt_title_end_occurrence);
        }
    }
    s.opt_title_into_text = r.flag("TForm1", "CheckBox13");
    s.opt_title_open_tag = r.text("TForm1", "Edit23");
    s.opt_title_close_tag = r.text("TForm1", "Edit24");
    s.opt_title_auto = r.flag("TForm1", "CheckBox37");
    s.opt_title_fix_case = r.flag("TForm1", "CheckBox80");
    s.opt_title_in_file_names = r.flag("TForm1", "CheckBox49") && r.flag("TForm1", "CheckBox12");
    s.opt_title_name_translit = r.flag("TForm51", "CheckBox1");
    s.opt_title_name_lowercase = r.flag("TForm51", "CheckBox3");
    s.opt_title_name_dash_text = r.text("TForm51", "Edit1");
    s.opt_title_name_space_text = r.text("TForm51", "Edit2");

    // Ordinary boundaries.
    for (int i = 0; i < 20; ++i) {
        const BoundaryControls& c = boundarycontrols[i];
        const BoundaryOptionControls& o = optioncontrols[i];
        BoundaryOptions& b = s.boundaries[size_t(i)];
        const QString start = r.text("TForm1", c.start), end = r.text("TForm1", c.end);
        const QString so = r.text("TForm1", c.startoccurrence);
        const QString eo = r.text("TForm1", c.endoccurrence);
        b.opt_boundary_on = r.flag("TForm1", c.enable) && !start.isEmpty() && !end.isEmpty() &&
                            !so.isEmpty() && !eo.isEmpty();
        // Copied for a boundary that is off too: the "[GRANn]" tags of the repeating blocks
        // cut with it, and they must see what the window shows now.
        b.opt_boundary_start = expandbreaks(start);
        b.opt_boundary_end = expandbreaks(end);
        occurrences(so, eo, b.opt_boundary_start_occurrence, b.opt_boundary_end_occurrence);
        b.opt_boundary_keep_markers = r.flag("TForm1", c.keepmarkers);
        b.opt_boundary_wait_closing_tag = r.flag("TForm1", c.waitclosingtag);
        b.opt_boundary_htm_to_txt = r.flag("TForm57", o.htmtotxt);
        b.opt_boundary_cut_chars = r.number("TForm57", o.cutchars);
        b.opt_boundary_empty_text = r.text("TForm57", o.emptytext);
        b.opt_boundary_required = r.flag("TForm57", o.required);
        b.opt_boundary_one_line = r.flag("TForm57", o.oneline);
        b.opt_boundary_translit = r.flag("TForm57", o.translit);
        b.opt_boundary_lowercase = r.flag("TForm57", o.lowercase);
        b.opt_boundary_prefix = r.text("TForm57", o.prefix);
        b.opt_boundary_suffix = r.text("TForm57", o.suffix);
        b.opt_boundary_shuffle_lines = r.flag("TForm57", o.shuffle);
        b.opt_boundary_rules = r.text("TForm57", o.rules);
        b.opt_replace_in_boundary = r.flag("TForm61", o.replacebox);
    }

    // Repeating boundaries. The content sources are all 0 when any of the five is no integer.
    bool allsources = true;
    std::array<int, 5> sources{};
    for (int k = 0; k < 5; ++k) {
        const std::optional<int> source =
            project::integerfield(r.text("TForm1", cyclecontrols[k].sourcebox));
        sources[size_t(k)] = source.value_or(0);
        allsources = allsources && source;
    }
    for (int k = 0; k < 5; ++k) {
        const CycleControls& c = cyclecontrols[k];
        CycleOptions& cy = s.cycles[size_t(k)];
        cy.opt_cycle_on = false;
        const QString start = r.text("TForm1", c.start), end = r.text("TForm1", c.end);
        if (r.flag("TForm1", c.enable) && !start.isEmpty() && !end.isEmpty()) {
            cy.opt_cycle_on = true;
            cy.opt_cycle_start = expandbreaks(start);
            cy.opt_cycle_end = expandbreaks(end);
            cy.opt_cycle_keep_markers = r.flag("TForm1", c.keepmarkers);
        }
        cy.opt_cycle_template = protectsemicolons(r.text("TForm50", c.templ));
        cy.opt_cycle_max_count = r.number("TForm50", c.maxcount);
        cy.opt_cycle_source_boundary = allsources ? sources[size_t(k)] : 0;
    }
    s.opt_cycle_separator = separator(r.text("TForm50", "Edit5"));
    s.opt_cycle_all_separator = separator(r.text("TForm50", "Edit6"));
}

} // namespace

QString expandbreaks(const QString& marker)
{
    return replaceall(marker, QStringLiteral("{br}"), CRLF);
}

BoundaryControlKeys boundarycontrolkeys(int n)
{
    const BoundaryControls& c = boundarycontrols[n - 1];
    const auto key = [](const char* control) {
        return QString(QStringLiteral("TForm1.") + QLatin1String(control));
    };
    return {key(c.enable), key(c.start), key(c.end), key(c.startoccurrence), key(c.endoccurrence)};
}

RunSnapshot takesnapshot(project::SettingsStore& store, bool preview, FilterMethods& methods)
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
    if (r.button("TForm1", "RadioButton1") && !anyon)
        store.checkbutton(QStringLiteral("TForm1.RadioButton2"));

    // Content choice and text cleaning.
    s.opt_parse_parts = r.button("TForm1", "RadioButton1");
    s.opt_parse_whole = r.button("TForm1", "RadioButton2");
    s.opt_find_article = r.button("TForm1", "RadioButton4");
    s.opt_article_div_search = r.flag("TForm49", "CheckBox1");
    s.opt_article_div_attributes = r.text("TForm49", "Memo1");
    s.opt_htm_to_txt = r.flag("TForm1", "CheckBox22");
    s.opt_kept_tags = r.text("TForm39", "Memo1");
    s.opt_keep_listed_tags = r.flag("TForm39", "CheckBox1");
    s.opt_drop_extra_newlines = r.flag("TForm39", "CheckBox2");
    s.opt_trim_line_spaces = r.flag("TForm39", "CheckBox3");
    s.opt_drop_empty_lines = r.flag("TForm39", "CheckBox4");
    s.opt_trim_document = r.flag("TForm1", "CheckBox36");
    s.opt_one_line = r.flag("TForm1", "CheckBox39");
    s.opt_oneline_newline_text = r.text("TForm56", "Edit1");
    s.opt_oneline_replace_semicolon = r.flag("TForm56", "CheckBox1");
    s.opt_oneline_semicolon_text = r.text("TForm56", "Edit2");
    s.opt_oneline_drop_empty_paragraphs = r.flag("TForm56", "CheckBox2");
    s.opt_replace_enabled = r.flag("TForm1", "CheckBox79");
    s.opt_replace_rules = r.text("TForm61", "RichEdit1");
    s.opt_replace_ignore_case = !r.flag("TForm61", "CheckBox1");
    s.opt_replace_everywhere = r.button("TForm61", "RadioButton1");
    s.opt_main_code_rules = r.text("TForm84", "Memo1");
    s.opt_required_all = r.flag("TForm1", "CheckBox78");
    s.opt_word_chars = r.text("TForm92", "Memo1");

    // Output.
    s.opt_use_template = r.flag("TForm1", "CheckBox35");
    s.opt_template = r.text("TForm46", "SynEdit1");
    {
        QString header = trimtext(r.text("TForm46", "Edit1"));
        header.remove(LF);
        header.remove(CR);
        s.opt_header_line = header;
    }
    s.opt_extension = r.text("TForm1", "ComboBox1");
    if (!s.opt_extension.startsWith(u'.')) s.opt_extension.prepend(u'.');
    s.output_is_csv = lowercasetext(s.opt_extension) == QStringLiteral(".csv");
    s.opt_one_file = r.flag("TForm1", "CheckBox38");
    s.opt_documents_per_file = integerorzero(r.text("TForm1", "ComboBox5"));
    s.opt_document_separator =
        r.flag("TForm40", "CheckBox1") ? r.text("TForm40", "Edit1") : QString();
    s.opt_save_utf8 = r.button("TForm1", "RadioButton11") || r.button("TForm1", "RadioButton12");
    s.opt_save_utf8_no_bom = r.button("TForm1", "RadioButton12");
    s.opt_preview_folder = getexefolder() + QStringLiteral("preview_files");
    s.opt_folders_by_first_lines = r.flag("TForm1", "CheckBox62");
    s.opt_images_only = !preview && r.flag("TForm1", "CheckBox63");
    s.opt_folders_by_param = r.flag("TForm64", "CheckBox2");
    s.opt_save_loaded_links = r.flag("TForm70", "CheckBox3");
    s.opt_min_length =
        r.flag("TForm40", "CheckBox24") ? integerorzero(r.text("TForm40", "Edit33")) : 0;
    s.opt_max_length =
        r.flag("TForm40", "CheckBox11") ? integerorzero(r.text("TForm40", "Edit3")) : 0;
    s.opt_synonymize = r.flag("TForm40", "CheckBox4");
    s.opt_remove_link_tags = r.flag("TForm40", "CheckBox3");
    s.opt_source_link = r.flag("TForm40", "CheckBox2");
    s.opt_skip_broken_images = r.flag("TForm40", "CheckBox9");
    s.opt_skip_without_images = r.flag("TForm40", "CheckBox10");
    s.opt_fallback_text = r.text("TForm83", "Memo1");

    // Pictures. The folder field loses every separator, in the window too.
    s.opt_load_images = r.flag("TForm1", "CheckBox1");
    {
        QString folder = r.text("TForm1", "Edit12");
        folder.remove(u'/');
        folder.remove(u'\\');
        store.settext(QStringLiteral("TForm1.Edit12"), folder);
        s.opt_images_folder = folder.isEmpty() ? QStringLiteral("images") : folder;
        s.opt_images_folder_base = s.opt_images_folder;
    }
    s.opt_images_per_folder = r.number("TForm1", "SpinEdit1");
    s.opt_image_absolute_paths = r.flag("TForm1", "CheckBox61");
    s.opt_image_names_only = r.flag("TForm1", "CheckBox81");
    s.opt_keep_image_names = r.flag("TForm24", "CheckBox2");
    // A template that names its pictures switches the renaming boxes over; this run keeps the
    // old renaming choice and already takes the names from the template.
    if (s.opt_use_template && s.opt_template.contains(QStringLiteral("IMAGESNAMES_"))) {
        store.setflag(QStringLiteral("TForm24.CheckBox2"), false);
        store.setflag(QStringLiteral("TForm24.CheckBox3"), true);
    }
    s.opt_image_names_from_boundary = r.flag("TForm24", "CheckBox3");
    s.opt_image_names_translit = r.flag("TForm24", "CheckBox4");
    s.opt_image_names_lowercase = r.flag("TForm24", "CheckBox6");
    s.opt_image_names_dash_text = r.text("TForm24", "Edit3");
    s.opt_image_names_space_text = r.text("TForm24", "Edit4");
    s.opt_image_prefix_auto = r.button("TForm24", "RadioButton1");
    s.opt_image_prefix = r.text("TForm24", "Edit1");
    s.opt_php_images = r.flag("TForm24", "CheckBox1");
    s.opt_php_image_extension = r.text("TForm24", "Edit2");

    // Requests and run control.
    s.request_pause_ms = project::requestpausems(r.text("TForm1", "Edit13"));
    s.opt_use_proxies = r.flag("TForm54", "CheckBox1");
    s.opt_ban_pause = r.flag("TForm1", "CheckBox94");

    // Keyword filters; a method group with no button chosen keeps the last run's method.
    s.opt_filter1_where1 = r.text("TForm67", "ComboBox1");
    s.opt_filter1_where2 = r.text("TForm67", "ComboBox2");
    s.opt_filter1_where3 = r.text("TForm67", "ComboBox3");
    s.opt_filter1_words = r.text("TForm67", "RichEdit1");
    s.opt_filter1_keep = r.button("TForm67", "RadioButton1");
    if (const int c = store.choice(QStringLiteral("TForm67.RadioButton3")); c >= 0)
        methods.filter1 = c + 1;
    s.opt_filter1_method = methods.filter1;
    s.opt_filter2_where1 = r.text("TForm67", "ComboBox4");
    s.opt_filter2_where2 = r.text("TForm67", "ComboBox5");
    s.opt_filter2_where3 = r.text("TForm67", "ComboBox6");
    s.opt_filter2_words = r.text("TForm67", "Memo1");
    s.opt_filter2_keep = r.button("TForm67", "RadioButton6");
    if (const int c = store.choice(QStringLiteral("TForm67.RadioButton8")); c >= 0)
        methods.filter2 = c + 1;
    s.opt_filter2_method = methods.filter2;

    // Macros and their settings windows.
    s.opt_file_lines_random = !r.button("TForm60", "RadioButton1");
    s.opt_file_lines_count = r.number("TForm60", "SpinEdit1");
    s.opt_file_lines_increment = r.flag("TForm60", "CheckBox1");
    s.opt_one_line_number_per_document = r.flag("TForm60", "CheckBox2");
    s.opt_php_line_break = r.text("TForm62", "Edit1");
    s.opt_php_one_line = r.flag("TForm62", "CheckBox1");
    s.opt_php_single_thread = r.flag("TForm62", "CheckBox2");
    s.opt_getmorecontent_single_thread = r.flag("TForm69", "CheckBox1");
    s.opt_files_folder = r.text("TForm68", "Edit1");
    s.opt_files_prefix = r.text("TForm68", "Edit2");
    s.opt_files_extension = r.text("TForm68", "Edit3");
    s.opt_files_path_prefix = r.text("TForm68", "Edit4");
    s.opt_files_in_preview = r.flag("TForm68", "CheckBox1");
    s.opt_files_one_per_document = r.flag("TForm68", "CheckBox2");
    s.opt_files_post = r.flag("TForm68", "CheckBox3");
    s.opt_int_id_start = r.number("TForm76", "SpinEdit1");
    s.opt_int_id_increment = r.flag("TForm76", "CheckBox1");
    s.opt_random_text = r.flag("TForm81", "CheckBox1");
    s.opt_count_start = r.number("TForm87", "SpinEdit1");
    s.opt_count_step = r.number("TForm87", "SpinEdit2");

    // What the workers used to read from the main window while the run went on.
    if (r.button("TForm1", "RadioButton6"))
        s.input_encoding = InputEncoding::Utf8;
    else if (r.button("TForm1", "RadioButton5"))
        s.input_encoding = InputEncoding::Ansi;
    else if (r.button("TForm1", "RadioButton3"))
        s.input_encoding = InputEncoding::Koi;
    else if (r.button("TForm1", "RadioButton14"))
        s.input_encoding = InputEncoding::Iso;
    else
        s.input_encoding = InputEncoding::Auto;
    QString folder = r.text("TForm1", "Edit7");
    folder.replace(u'\\', u'/');
    if (!folder.endsWith(u'/')) folder += u'/';
    s.save_folder = folder;
    const QString loadedlinks = r.text("TForm1", "Edit95");
    s.loaded_links_path = loadedlinks.isEmpty() ? QString() : platform::mapwindowspath(loadedlinks);
    s.current_project_path = store.text(QStringLiteral("current_project_path"));
    return s;
}

} // namespace hv::engine
