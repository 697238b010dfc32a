#pragma once
// The settings catalogue: every entry of a project file in file order, with the control that
// holds it, its value kind and its default, plus the radio groups, spin-edit bounds and the
// settings that live beside the controls without being stored.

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

// The path written for an untitled project.
inline const QString untitledproject = QStringLiteral("безымянный.hvp");

} // namespace hv::project
