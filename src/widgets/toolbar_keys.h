#pragma once
// The keyboard's way to the commands of tool bars and menus, as in the desktop's own programs.
//
// A tool bar is one stop of Tab: the button last used there, or its first enabled one. Left and
// Right (Home and End) move along the bar, Enter or Space presses the button, and Down, Alt+Down
// or F4 open the button's menu (F4 only where the window gives it no command of its own). F10
// opens the first menu of a window's menu bar and Shift+F10 the context menu of the focused
// control, where the window system's menu key is not at hand.

class QMenu;
class QObject;
class QToolButton;
class QWidget;

namespace hv::widgets {

// The tool buttons of `bar` (a QToolBar, or any row of tool buttons laid out in a widget of
// their own) become one stop of Tab, walked with the keys above.
void keyboardtoolbar(QWidget& bar);
// The row of buttons is a keyboard tool bar.
bool iskeyboardtoolbar(const QWidget* bar);

// The button's menu: its own, or that of its command; null when it has none.
QMenu* toolbuttonmenu(const QToolButton& button);
// Shows the button's menu under it, its first item chosen, and returns at once: the menu runs in
// the program's own event loop, not in one of its own, so that whoever opened it (a key, a
// screen reader's action) is answered while it shows. False when the button has no menu or is
// disabled.
bool opentoolbuttonmenu(QToolButton& button);

// F10 and Shift+F10 in every window of the program, for as long as `owner` lives.
void installdesktopkeys(QObject& owner);

} // namespace hv::widgets
