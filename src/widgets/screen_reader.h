#pragma once
// What a screen reader needs from a window beyond its captions. A screen reader names a control
// by its accessible name, not by its hint, so a button captioned by a symbol or a Latin letter
// ("...", "X", "B", "⤒") would be heard as that symbol; a drop-down is heard by the value it
// shows, and the text field inside an editable one, where the focus goes, has no name at all; a
// scroll area that takes the focus is a stop with nothing to say; a window made of a plain
// widget would be announced as a filler, not as a window that opened; a tool bar's button whose
// command has a menu would offer no way to open it; and a table would offer the headers it hides.

#include <QString>
#include <QStringList>

class QWidget;

namespace hv::widgets {

// Sets the program's windows up for a screen reader, each time one shows (controls made after
// the window, such as a browser's tabs, are met at its next showing):
// - a button whose caption holds no Russian letter and whose hint does is named by its hint (the
//   caption stays as it is; a name the form gave is kept);
// - a drop-down with a name but with neither a label beside it nor a hint is described by its
//   name (on Linux a reader hears a drop-down's value as its name, and what it is from its label
//   or its description); the text field of an editable drop-down, where the focus lands, is named
//   after its drop-down (its name, its label, or a hint in Russian; a name the form gave the
//   field is kept); both also when the drop-down takes the focus later than its window showed;
// - a scroll area is no Tab stop of its own, and a control inside it that takes the focus
//   scrolls into view, however the focus came;
// - a top-level window made of a plain widget is announced as a window;
// - a single-line field or a spin box read by words or sentences answers at the start and the
//   end of its text too (where Qt's own reading never returns);
// - a tool button with a menu (its own or its command's) offers the action that opens the menu,
//   first among its actions, and is said to have one;
// - a table made from the program's table views (table_views.h) offers only the headers it
//   draws: no row header where the row numbers are hidden, no column header where the captions
//   are, neither among its children nor as the header a cell names.
// Called once the application object exists and before the first window is made; calling it
// again does nothing.
void speakablewindows();

// The text holds a letter of the Russian alphabet.
bool hascyrillic(const QString& text);

// What a reader is given as the name of a list row that its delegate draws as several texts:
// those texts in the order they show, the empty ones left out, a space between. A row read
// by any other text (the full path where the name shows, a count left out) makes a screen
// reader's user hear another list than the one on the screen.
QString spokenrow(const QStringList& texts);

} // namespace hv::widgets
