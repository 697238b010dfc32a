#pragma once
// Every window of the program, each opened as a user opens it from the main window, and what a
// keyboard user meets in it: the controls Tab must reach, the editors where a tab is content,
// and the window's accessible inputs.

#include "app/main_window.h"
#include "app/session.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace hv::test {

struct WindowCase {
    const char* window;
    // Opens the window the way the program does (a command, a button, a menu item).
    std::function<void()> open;
    bool maximised = false;
    // Esc closes it.
    bool escape = true;
};

// The table of every window, for a main window made over a Session of its own. The preview
// window is made beside the main window, as the program makes it; `openpreview` shows it.
std::vector<WindowCase> everywindow(app::TForm1& form, std::function<void()> openpreview);

// The window of that object name among the program's windows (the preview's included).
QWidget* findwindow(const char* name, app::TForm1& form, QWidget& preview);

// The controls a keyboard user must be able to reach in `window`: shown, enabled inputs and
// buttons, outside tool bars, status bars, browser pages and the inner parts of compound
// controls (a spin box's or a combo box's edit field, an item view's editors).
QList<QWidget*> keyboardcontrols(QWidget* window);
// Every input of `window`, shown or not, with the same exceptions.
QList<QWidget*> inputs(QWidget* window);
// The control lies in a scroll area of the window.
bool insidescrollarea(const QWidget* control, const QWidget* window);
// The nearest control of `controls` that holds `w` (w itself or a parent), or null.
QWidget* owningcontrol(QWidget* w, const QList<QWidget*>& controls);
// A control where the Tab key is content (code and template editors, web pages), left with
// Ctrl+Tab.
bool tabiscontent(const QWidget* w);
// The input has no name of its own and no label, and borrows the title of the group box around
// it, which names other inputs as well.
bool borrowsgrouptitle(QWidget* input, const QList<QWidget*>& inputs);
// What a screen reader hears as the control's name.
QString accessiblename(QWidget* w);

} // namespace hv::test
