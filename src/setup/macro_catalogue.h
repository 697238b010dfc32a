#pragma once
// The macro catalogue of the output template editor: every macro the tree offers, in tree order,
// with the texts its insertion writes and the texts its information panel shows.

#include <QList>
#include <QString>

#include <span>

namespace hv::setup {

// How a macro goes into the template: in place of the selected text, or around it.
enum class MacroKind : quint8 { replace, wrap };

struct MacroEntry {
    int code;                 // the leaf's state index
    const char16_t* group;    // top-level group
    const char16_t* subgroup; // empty for a leaf right under its group
    const char16_t* caption;  // the leaf's caption (boundaries 1 to 20 show their names instead)
    // The insertion: opening + selected text + closing for a wrapping macro, the opening alone
    // otherwise. Code 102 puts the chosen file's path between its opening and closing; code 34
    // inserts nothing.
    const char16_t* opening;
    const char16_t* closing;
    MacroKind kind;
    const char16_t* written; // the written form, `Label3`
    const char16_t* purpose; // `Label10`
    const char* options_link; // the "опции макроса" label shown for this macro, or nullptr
    const char* options_window; // the macro settings window that link opens, or nullptr
};

// All 82 macros in tree order (depth first; a group's own leaves after its subgroups).
std::span<const MacroEntry> macrocatalogue();
// The entry of a macro code, or nullptr (a group, code 26 and unknown codes).
const MacroEntry* findmacro(int code);

// The two texts of the information panel's `Label8`.
QString insertionmethod(MacroKind kind);

// One node of the catalogue tree: a group or subgroup (code -1) or a macro leaf.
struct MacroTreeNode {
    int depth; // 0 for a top-level group
    QString caption;
    int code;
};
// The tree in depth-first order, so that a node's place in the list is its absolute index.
QList<MacroTreeNode> macrotree();

// The text a macro puts in place of the selection: a macro with a closing text keeps `inner`
// (the selected text, or the chosen file for code 102) between its two parts; any other
// macro replaces the selection with its opening text.
QString macrotext(const MacroEntry& macro, const QString& inner);

// CSV column mode: inserting boundary macro `macro` also makes a column named `caption` in the
// header line. `caret` counts the characters before the template's caret; a drop has already
// put it at the drop point, any other insertion starts from the end of the template.
enum class InsertVia { command, drop };
struct CsvColumnInsertion {
    QString header; // the new header line
    int caret = 0;  // where the text goes: the caret never stays inside a macro
    QString text;   // the macro with the separators it needs around it
};
CsvColumnInsertion csvcolumninsertion(const QString& header, const QString& body, int caret,
                                      InsertVia via, const QString& caption, const QString& macro);

// `CheckBox5` "создавать колонку CSV" is offered for these codes only.
inline bool offerscsvcolumn(int code)
{
    return code >= 1 && code <= 25;
}

} // namespace hv::setup
