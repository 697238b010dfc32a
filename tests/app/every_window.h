#pragma once
// Every window of the program, each opened as a user opens it from the main window, and what a
// keyboard user meets in it: the controls Tab must reach, the editors where a tab is content,
// and the window's accessible inputs.

#include "app/main_window.h"
#include "app/session.h"
#include "setup/preview_window.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"

#include <QAccessible>
#include <QKeyCombination>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hv::test {

// The program as the window tests make it: a Session over a temporary program folder with the
// scripted message service, its main window shown, and the preview window made beside it.
struct ProgramUnderTest {
    TempDir home;
    std::shared_ptr<platform::FakeMessages> fake = std::make_shared<platform::FakeMessages>();
    std::unique_ptr<app::Session> session;
    std::unique_ptr<app::TForm1> form;
    std::unique_ptr<setup::TForm42> preview;

    void makesession();
    // The main window, shown, and the preview window (after makesession).
    void makewindows();
    // Both.
    void makeprogram();
    void closeprogram();
};

// One step of a keyboard user's way to a window, from the main window. Controls, tool bars and
// menu items are named by their object names; a tool bar's button by its action or its own name.
struct KeyStep {
    enum Kind {
        after,       // the window `name` opened first, by its own way
        press,       // Tab (Ctrl+Tab out of an editor) to the control `name`, then Space
        focus,       // Tab to the control `name`, nothing pressed
        page,        // Tab to the tab bar of the tab widget `name`, the arrows to page `index`
        row,         // in the focused list or combo box, the arrows to the row that reads `name`
        button,      // Tab into the tool bar `name`, the arrows to the button `choice`, Enter
        buttonmenu,  // the same, then Down: the button's menu opens
        menubar,     // F10, the arrows to the menu `name` of the menu bar
        contextmenu, // Shift+F10: the focused control's context menu opens
        item,        // in the open menu the arrows to the item `name` (Right into a submenu), Enter
        keys,        // the key `key` at the focused control
    };
    Kind kind;
    const char* name = nullptr;
    const char* choice = nullptr;
    int index = 0;
    QKeyCombination key{};
};
using KeyPath = std::vector<KeyStep>;

struct WindowCase {
    const char* window;
    // Opens the window the way the program does (a command, a button, a menu item).
    std::function<void()> open;
    bool maximised = false;
    // Esc closes it; the main window, the workbench and the scheduler stay.
    bool escape = true;
    // How a keyboard user opens it from the main window, and when no key reaches it, why not
    // (it shows during a run, or its opener is a control that stays hidden).
    KeyPath keys = {};
    const char* nokeys = nullptr;
};

// The table of every window, for a main window made over a Session of its own. The preview
// window is made beside the main window, as the program makes it; `openpreview` shows it. The
// keyboard's ways into the workbench's document and picture tools want its project to hold a
// document and a picture, and the boundary editor's a link in the main list.
std::vector<WindowCase> everywindow(app::TForm1& form, std::function<void()> openpreview);

// The object names of the table's windows, known before any window is made (for tests
// parameterised by window).
std::vector<const char*> everywindowname();
// The windows a test program parameterised by window tries: those that show a web page where it
// is built with HV_BROWSER_WINDOWS (it takes turns with the browser tests), the others else.
std::vector<const char*> testedwindownames();

// The table's case of the window of that name for the program, its preview window opened by a
// preview that found no page (none when the table has no such window).
std::optional<WindowCase> windowcase(ProgramUnderTest& program, const char* name);
// Opens the window of the case as the program does and waits until it shows, its web pages
// have loaded and the application has it as its active window; null, with a failure, when it
// does not open or become active.
QWidget* openactive(ProgramUnderTest& program, const WindowCase& c);
// The window of that name shows a web page, so that it starts the browser engine: tests of it
// take turns with the other browser tests.
bool browserwindow(const char* name);

// The pages of tab controls and stacks that hold the widget become their current ones.
void showpage(QWidget* w);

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
// Every web view shown in `window` has loaded its page and loads nothing now: the widget the
// browser engine made for the page, which takes the page's focus, is the one that stays (a
// page that goes to another site gets a widget of its own while it loads).
bool pagesloaded(QWidget* window);
// What a screen reader hears as the control's name.
QString accessiblename(QWidget* w);

// The places where Tab stops in `window`: shown, enabled widgets that take the focus by Tab, a
// part of a compound control (a spin box's or a combo box's edit field) counted as its control. A
// web view's stop is the browser engine's own widget inside it, which takes the focus.
QList<QWidget*> focusstops(QWidget* window);
// What a screen reader says as the focus reaches the stop: its name, for a tab bar the name of
// each of its tabs, for a drop-down what it is (not the value it shows) and, when it is
// editable, the name of its text field too.
QStringList spokennames(QWidget* stop);
// The name is Russian: it holds a Russian letter, or it is made of words a Russian interface
// writes in Latin letters (a code page, a file format, a product: "utf-8", "htm to txt").
bool russianname(const QString& name);
// A scroll area or a picture area with nothing of its own to say: a view port for other controls,
// not a control (text fields and item views scroll too but are controls).
bool barescrollarea(const QWidget* w);
// The part of the control that shows: its rectangle in the window's coordinates, cut by every
// widget around it and by the window.
QRect shownrect(const QWidget* control, const QWidget* window);
// The role the window exposes on the accessibility bus.
QAccessible::Role accessiblerole(QWidget* window);

} // namespace hv::test
