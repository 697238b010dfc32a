#pragma once
// The settings catalogue: every entry of a project file in file order, with the control that
// holds it, its value kind and its default, plus the radio groups, spin-edit bounds and the
// settings that live beside the controls without being stored.

#include "project/settings_keys.h"

#include <QString>
#include <QtGlobal>

#include <limits>
#include <span>

namespace hv::project {

enum class Kind : quint8 { flag, caption, text, lines, list, number, code, pair, page, path };

QString kindname(Kind kind);

struct CatalogueEntry {
    int no;           // place in the file, 1 to 667
    const char* tag;  // written exactly as given, irregular forms included
    const char* slot; // "TForm57.CheckBox1"; a radio group by its first button;
                      // the project path by "current_project_path"
    Kind kind;
    const char16_t* value; // the value written at defaults (a code or pair as written); the
                           // path is empty, which the writer stores as untitled
    bool reset;            // false: the reset leaves this control as it is
};

// All 667 entries in file order; entries 1 to block1count form the first block.
std::span<const CatalogueEntry> catalogue();
inline constexpr int block1count = 273;

// The scanner queue entry, written only while the scanner's "start content parsing" box is on.
inline constexpr const char* scannerqueueslot = "TForm48.ListBox2";
inline constexpr const char* scannerqueueswitch = "TForm48.CheckBox3";

// A radio group. For a code group, each button with its code, in the order written. For a pair,
// the stored button with the value written when it is on, then its partner with the value
// written when the stored button is off.
struct GroupButton {
    const char* name; // object name inside the window
    const char16_t* code;
};
struct RadioGroup {
    const char* slot; // window and first button, as the catalogue names the group
    Kind kind;        // code or pair
    int count;
    GroupButton buttons[5];
};
std::span<const RadioGroup> radiogroups();
const RadioGroup* findradiogroup(QStringView slot);

// Bounds of a spin edit and the number that an unreadable stored value falls back to.
struct NumberBounds {
    const char* slot;
    int min;
    int max;
    int fallback;
};
inline constexpr int nolimitmin = std::numeric_limits<int>::min();
inline constexpr int nolimitmax = std::numeric_limits<int>::max();
std::span<const NumberBounds> numberbounds();
const NumberBounds* findnumberbounds(QStringView slot);

// Settings the project file does not store that the reset or a run still reads or sets:
// hidden controls and the request state kept in step with the controls.
struct ExtraSlot {
    const char* slot;
    Kind kind;
    const char16_t* value;
};
std::span<const ExtraSlot> extraslots();

// The tool windows of the workbench keep their settings in a file of their own
// ("mass_values.txt"), not in the project file: the bulk processing window (TForm17), the
// export window (TForm15) and the project picture window (TForm26). Each entry is the file's tag
// name (without brackets), the slot, its kind (text for edits, lines for memos and rich edits,
// flag, code for a radio group whose codes are the positions "1" to "n", number for a spin
// edit without bounds) and the value before the file is first read. The project file's reader,
// writer and reset never touch these slots.
struct ToolSlot {
    const char* tag;
    const char* slot;
    Kind kind;
    const char16_t* value;
};
// All 82 entries in the file's order.
std::span<const ToolSlot> toolslots();
inline constexpr int toolslotcount = 82;
// The radio groups of the tool windows.
std::span<const RadioGroup> toolradiogroups();

// Typed keys of the tool slots that headless code reads.
namespace toolkeys {
// Bulk processing window: pictures.
inline constexpr TextKey img_prefix{u"TForm17.Edit1"};
inline constexpr TextKey img_attribute{u"TForm17.Edit11"};
inline constexpr FlagKey img_title{u"TForm17.CheckBox4"};
inline constexpr FlagKey img_alt{u"TForm17.CheckBox5"};
// Cutting and lines.
inline constexpr TextKey cut_start_bound{u"TForm17.edit2"};
inline constexpr TextKey cut_end_bound{u"TForm17.edit3"};
inline constexpr FlagKey cut_with_bounds{u"TForm17.CheckBox1"};
inline constexpr TextKey delete_lines_pattern{u"TForm17.Edit4"};
inline constexpr TextKey cut_from_start_bound{u"TForm17.Memo1"};
inline constexpr TextKey cut_to_end_bound{u"TForm17.Memo2"};
inline constexpr FlagKey cut_with_bound{u"TForm17.CheckBox10"};
inline constexpr NumberKey shorter_than{u"TForm17.SpinEdit1"};
inline constexpr NumberKey longer_than{u"TForm17.SpinEdit2"};
// Inserting text.
inline constexpr TextKey insert_snippet{u"TForm17.Edit5"};
inline constexpr ButtonKey insert_by_chars{u"TForm17.RadioButton13"};
inline constexpr ButtonKey insert_at_tag{u"TForm17.RadioButton14"};
inline constexpr TextKey insert_after_chars{u"TForm17.Edit6"};
inline constexpr FlagKey insert_after_sentence{u"TForm17.CheckBox6"};
inline constexpr TextKey insert_tag_name{u"TForm17.Edit33"};
inline constexpr TextKey insert_tag_number{u"TForm17.Edit34"};
inline constexpr FlagKey insert_before_tag{u"TForm17.CheckBox19"};
inline constexpr TextKey heading_open{u"TForm17.Edit23"};
inline constexpr TextKey heading_close{u"TForm17.Edit24"};
inline constexpr TextKey add_text{u"TForm17.Memo3"};
inline constexpr ButtonKey add_at_start{u"TForm17.RadioButton4"};
inline constexpr ButtonKey add_at_end{u"TForm17.RadioButton5"};
inline constexpr ButtonKey add_at_line{u"TForm17.RadioButton6"};
inline constexpr ButtonKey add_after_lines_with{u"TForm17.RadioButton7"};
inline constexpr TextKey add_line_index{u"TForm17.Edit14"};
inline constexpr TextKey add_after_text{u"TForm17.Edit15"};
inline constexpr FlagKey add_from_file{u"TForm17.CheckBox12"};
inline constexpr TextKey add_file{u"TForm17.Edit17"};
inline constexpr FlagKey add_shuffled{u"TForm17.CheckBox13"};
inline constexpr TextKey add_line_count{u"TForm17.Edit18"};
inline constexpr TextKey replace_what{u"TForm17.Memo4"};
inline constexpr TextKey replace_with{u"TForm17.Memo5"};
// Titles, tags and descriptions.
inline constexpr ButtonKey title_from_line{u"TForm17.RadioButton1"};
inline constexpr ButtonKey title_from_h{u"TForm17.RadioButton2"};
inline constexpr ButtonKey title_from_chars{u"TForm17.RadioButton3"};
inline constexpr TextKey title_line{u"TForm17.Edit8"};
inline constexpr FlagKey title_line_remove{u"TForm17.CheckBox3"};
inline constexpr FlagKey title_h_remove{u"TForm17.CheckBox2"};
inline constexpr TextKey title_chars{u"TForm17.Edit7"};
inline constexpr ButtonKey tags_analyse{u"TForm17.RadioButton8"};
inline constexpr ButtonKey tags_from_title{u"TForm17.RadioButton9"};
inline constexpr ButtonKey tags_from_line{u"TForm17.RadioButton10"};
inline constexpr TextKey tags_from{u"TForm17.Edit10"};
inline constexpr TextKey tags_to{u"TForm17.Edit19"};
inline constexpr TextKey tags_title_word{u"TForm17.Edit20"};
inline constexpr TextKey tags_prefix{u"TForm17.Edit21"};
inline constexpr TextKey tags_suffix{u"TForm17.Edit22"};
inline constexpr TextKey tags_line{u"TForm17.Edit25"};
inline constexpr FlagKey tags_line_remove{u"TForm17.CheckBox16"};
inline constexpr FlagKey tags_overwrite{u"TForm17.CheckBox14"};
inline constexpr FlagKey tags_lowercase{u"TForm17.CheckBox15"};
inline constexpr ButtonKey desc_from_chars{u"TForm17.RadioButton11"};
inline constexpr ButtonKey desc_from_line{u"TForm17.RadioButton12"};
inline constexpr TextKey desc_chars{u"TForm17.Edit9"};
inline constexpr TextKey desc_skip_lines{u"TForm17.Edit16"};
inline constexpr FlagKey desc_to_sentence{u"TForm17.CheckBox11"};
inline constexpr TextKey desc_line{u"TForm17.Edit26"};
inline constexpr FlagKey desc_line_remove{u"TForm17.CheckBox17"};
// HTML and links.
inline constexpr TextKey delete_tag_name{u"TForm17.Edit27"};
inline constexpr TextKey attribute_tag_name{u"TForm17.Edit28"};
inline constexpr TextKey attribute_text{u"TForm17.Edit29"};
inline constexpr FlagKey links_filtered{u"TForm17.CheckBox18"};
inline constexpr TextKey collected_links{u"TForm17.RichEdit1"};
inline constexpr TextKey link_mapping{u"TForm17.RichEdit2"};
// Project pictures.
inline constexpr TextKey pictures_start_line{u"TForm17.Edit12"};
inline constexpr FlagKey pictures_every_n{u"TForm17.CheckBox7"};
inline constexpr TextKey pictures_interval{u"TForm17.Edit13"};
inline constexpr FlagKey pictures_skip_with_img{u"TForm17.CheckBox8"};
inline constexpr FlagKey pictures_skip_img_before_more{u"TForm17.CheckBox9"};
// Project picture window: how a picture tag is made.
inline constexpr FlagKey picture_float{u"TForm26.CheckBox1"};
inline constexpr ButtonKey picture_left{u"TForm26.RadioButton1"};
inline constexpr ButtonKey picture_right{u"TForm26.RadioButton2"};
inline constexpr ButtonKey picture_centre{u"TForm26.RadioButton3"};
inline constexpr FlagKey picture_margins{u"TForm26.CheckBox2"};
inline constexpr TextKey picture_margin_left{u"TForm26.Edit1"};
inline constexpr TextKey picture_margin_right{u"TForm26.Edit2"};
inline constexpr TextKey picture_margin_top{u"TForm26.Edit3"};
inline constexpr TextKey picture_margin_bottom{u"TForm26.Edit4"};
inline constexpr FlagKey picture_prefix_on{u"TForm26.CheckBox3"};
inline constexpr TextKey picture_prefix{u"TForm26.Edit5"};
inline constexpr FlagKey picture_extra_on{u"TForm26.CheckBox4"};
inline constexpr TextKey picture_extra{u"TForm26.Edit6"};
inline constexpr FlagKey picture_code_around{u"TForm26.CheckBox5"};
inline constexpr TextKey picture_code_before{u"TForm26.Edit7"};
inline constexpr TextKey picture_code_after{u"TForm26.Edit8"};
inline constexpr FlagKey picture_new_line{u"TForm26.CheckBox6"};
} // namespace toolkeys

// The path written for an untitled project.
inline const QString untitledproject = QStringLiteral("безымянный.hvp");

} // namespace hv::project
