#pragma once
// The template editor's insertion commands as data: the formatting toolbar's tags, the colour
// and size boxes, the word a colour or size tag wraps, the boundary-macro menu's captions and
// the additional-macros menu. Pure values; the window puts them into its editors.

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace hv::setup {

// A wrap: opening + selection + closing replace the selection; the caret then stands
// `caretfromend` positions before the end of what went in (0: at the end).
struct TagWrap {
    QString opening, closing;
    int caretfromend = 0;
};

// The colour box's entries, in the toolkit's order, and the text a colour tag gets for each:
// the names HTML does not know are written as their numbers.
QStringList colourboxnames();
QString htmlcolour(const QString& boxname);
// The size box's items, and the size a tag gets from the box's text (up to its first space).
QStringList sizeboxitems();
QString fontsize(const QString& boxtext);

TagWrap colourtag(const QString& boxname);
TagWrap sizetag(const QString& boxtext);

// Where the caret places the selection's length into the caret rule: a wrap whose caret stands
// `back` positions before the end of its opening text, with `selected` positions of selection.
TagWrap caretinopening(const QString& opening, const QString& closing, int selected, int back);

// F1/F2 with nothing selected: the word around the caret (start, length), when the characters
// on both sides of the caret are word characters.
struct WordRange {
    int start = 0;
    int length = 0;
    bool operator==(const WordRange&) const = default;
};
std::optional<WordRange> wordatcaret(const QString& text, int caret);
bool iswordcharacter(QChar c);

// The caption of boundary n's item in the boundary-macro menu: the name and its accelerator.
QString boundarymenucaption(int n, const QString& name);

// The additional-macros menu (Ctrl+2), in menu order.
enum class ExtraAction : quint8 {
    insert,         // replace the template's selection with `opening`
    wrap,           // wrap it; the caret `back` positions before the end of the opening
    wrapatend,      // wrap it; the caret at the end
    builderpanel,   // "<GETMORECONTENT>" → "вставить макрос"
    settingswindow, // "настроить макрос": `opening` names the window
    headermacro,    // find or insert "<HV_HEADER!>"
    help,           // "справка по макросам"
    separator,
};
struct ExtraMacro {
    const char16_t* submenu; // empty: an item of the menu itself
    const char16_t* caption;
    ExtraAction action;
    const char16_t* opening;
    const char16_t* closing;
    int back; // wrap: how far before the end of the opening text the caret goes
};
std::span<const ExtraMacro> extramacros();

} // namespace hv::setup
