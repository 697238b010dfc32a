/*
 * Opens windows of the running program by name and tells tests what a keyboard or screen-reader
 * user meets in them. Two tables are joined by window name: one holds the function that opens each
 * window, the other the key presses that lead there or the reason there are none. A test makes the
 * session, then the main window and the preview; windowcase picks a row, and openactive runs its
 * opener and waits until the window is found, loaded and active. The remaining functions take that
 * window and collect its controls, focus stops, spoken names and visible areas. They work on live
 * widgets, so the program must stay open while their results are in use.
 */
#include "app/every_window.h"

#include "app/authorization_window.h"
#include "app/folder_windows.h"
#include "app/function_settings_windows.h"
#include "app/function_windows.h"
#include "app/main_window_linklist.h"
#include "app/preview_wiring.h"
#include "app/proxy_window.h"
#include "app/report_window.h"
#include "app/scheduler_window.h"
#include "app/small_windows.h"
#include "engine/result_codes.h"
#include "export/import_export_window.h"
#include "export/site_window.h"
#include "links/scanner_window.h"
#include "setup/address_rules_windows.h"
#include "setup/boundary_editor_window.h"
#include "setup/boundary_options_window.h"
#include "support/wait_until.h"
#include "widgets/code_edit.h"
#include "widgets/page_view.h"
#include "widgets/toolbar_keys.h"
#include "workbench/highlight_window.h"
#include "workbench/list_file_windows.h"
#include "workbench/picture_editor_window.h"
#include "workbench/picture_folder_window.h"
#include "workbench/picture_window.h"
#include "workbench/project_tags_window.h"
#include "workbench/tag_options_windows.h"
#include "workbench/workbench_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace hv::test {

namespace {

// The main window's command or button of that name.
void trigger(app::TForm1& form, const char* name)
{
    // The popup menu is searched first because short names repeat: N21 is an item of the list's
    // context menu as well as one under the macro settings, and a plain search of the form could
    // return either. A name found in both places means the popup's. The form must own a menu
    // called PopupMenu1, as the result is used at once.
    QObject* opener = form.findChild<QMenu*>(QStringLiteral("PopupMenu1"))
                          ->findChild<QAction*>(QString::fromLatin1(name));
    // Names the popup does not have are looked up in the whole form as plain objects, since they
    // may belong to a menu command or to a button; the casts below decide which.
    if (!opener) opener = form.findChild<QObject*>(QString::fromLatin1(name));
    if (auto* a = qobject_cast<QAction*>(opener))
        a->trigger();
    else if (auto* b = qobject_cast<QAbstractButton*>(opener))
        b->click();
    else
        ADD_FAILURE() << name << " is neither a command nor a button";
}

// Presses a button of any window, where trigger serves the main window alone. A missing button is
// recorded as a test failure and the function returns normally, so the caller goes on with the
// window unopened.
void click(QWidget& window, const char* button)
{
    auto* b = window.findChild<QAbstractButton*>(QString::fromLatin1(button));
    if (b)
        b->click();
    else
        ADD_FAILURE() << button << " not found";
}

// Decides what counts as a field for entering or choosing a value. Buttons are left out; controls
// adds them on request. A null pointer gives false, since every cast of it is null.
bool isinput(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

// Inside a compound control, a bar or a browser page: not a control of its own.
bool insidepart(const QWidget* w, const QWidget* window)
{
    // The walk starts at the parent, so a combo box is not inside itself, but its line edit is
    // inside the combo box. It ends before the given window, whose own class therefore does not
    // matter.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QToolBar*>(p) ||
            qobject_cast<const QStatusBar*>(p) || qobject_cast<const QMenuBar*>(p) ||
            qobject_cast<const QTabBar*>(p) || qobject_cast<const QTextEdit*>(p) ||
            qobject_cast<const QPlainTextEdit*>(p))
            return true;
        // The test by class name also holds for classes derived from the web view.
        if (p->inherits("QWebEngineView")) return true;
        // The buttons of a row walked with the arrows are one stop, as a tool bar's are.
        if (widgets::iskeyboardtoolbar(p) && qobject_cast<const QToolButton*>(w)) return true;
        if (p->isWindow()) return true; // another window made as a child
    }
    return false;
}

// Collects the window's own controls in the order findChildren gives them, which need not be the
// Tab order. Hidden and disabled ones are included; keyboardcontrols filters them out.
QList<QWidget*> controls(QWidget* window, bool buttons)
{
    QList<QWidget*> found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // findChildren also descends into windows made as children of this one, so a widget whose
        // window differs is dropped. Parts of compound controls go too: a spin box is listed once,
        // without its line edit.
        if (w->window() != window || insidepart(w, window)) continue;
        if (isinput(w) || (buttons && qobject_cast<QAbstractButton*>(w))) found << w;
    }
    return found;
}

// Starts a row from another window than the main one. Such rows chain: TForm33 goes after TForm53,
// whose own row goes after TForm12.
KeyStep after(const char* window)
{
    return {KeyStep::after, window};
}
KeyStep press(const char* control)
{
    return {KeyStep::press, control};
}
KeyStep focus(const char* control)
{
    return {KeyStep::focus, control};
}
// The null fills the place of the second name, which this step does not use, so that the index
// lands in its own field.
KeyStep page(const char* tabs, int index)
{
    return {KeyStep::page, tabs, nullptr, index};
}
KeyStep row(const char* text)
{
    return {KeyStep::row, text};
}
// Carries the bar's name along with the button's, because bar names are not unique in the program:
// ToolBar1 is used for the main window and, after TForm12, for the workbench.
KeyStep button(const char* bar, const char* action)
{
    return {KeyStep::button, bar, action};
}
KeyStep buttonmenu(const char* bar, const char* action)
{
    return {KeyStep::buttonmenu, bar, action};
}
KeyStep menubar(const char* menu)
{
    return {KeyStep::menubar, menu};
}
KeyStep contextmenu()
{
    return {KeyStep::contextmenu};
}
KeyStep item(const char* name)
{
    return {KeyStep::item, name};
}
// Fills the fields before the key with their empty values, since the aggregate is initialised by
// position. A change in the order of KeyStep's fields has to be followed here and in page.
KeyStep keys(QKeyCombination key)
{
    return {KeyStep::keys, nullptr, nullptr, 0, key};
}

// One row of the keyboard table. A row has either steps or a reason in nokeys; TForm1 has neither,
// as the ways begin there.
struct KeyWay {
    const char* window;
    KeyPath keys;
    const char* nokeys = nullptr;
};

// The keyboard's way to each window, from the main window with its content page shown: a row
// for every window of the table.
const std::vector<KeyWay>& keyways()
{
    const KeyStep boundariespage = page("PageControl1", 2);
    // Home makes the first link the current row before the context menu is asked for, so the way
    // does not depend on which row was current earlier.
    const KeyStep firstlink[] = {focus("ListBox1"), keys(Qt::Key_Home)};
    // The workbench's tree on its document, which opens in the editor.
    const KeyStep document[] = {after("TForm12"), focus("tw1"), row("1.htm")};
    // Built on the first call and kept until the program ends, so the returned reference and the
    // names in it stay valid. The step arrays above are copied in element by element, since a
    // braced list cannot take a whole array as several steps.
    static const std::vector<KeyWay> ways{
        {"TForm1", {}},
        {"TForm49", {press("Image2")}},
        {"TForm24", {press("Image3")}},
        {"TForm51", {press("Image4")}},
        {"TForm39", {press("Image5")}},
        {"TForm56", {press("Image7")}},
        {"TForm61", {press("Image9")}},
        {"TForm10", {press("Button15")}},
        {"TForm6", {menubar("Synonymizer1"), item("N50")}},
        {"TForm36", {menubar("Help1"), item("N83")}},
        {"TForm3", {keys(Qt::Key_F8)}},
        {"TForm71", {buttonmenu("ToolBar1", "ToolButton1"), item("N65")}},
        {"TForm63", {}, "its opener, the translator's button, is never shown"},
        {"TForm67", {boundariespage, press("Button56")}},
        {"TForm92", {after("TForm67"), press("Image1")}},
        {"TForm65", {}, "it shows the progress of a long link-list command while it runs"},
        {"TForm72", {}, "it shows when a run meets a ban"},
        {"TForm11", {after("TForm10"), press("Button3")}},
        {"TForm60", {menubar("Settings1"), item("MacroSettings1"), item("N20")}},
        {"TForm62", {menubar("Settings1"), item("MacroSettings1"), item("N21")}},
        {"TForm69", {menubar("Settings1"), item("MacroSettings1"), item("N22")}},
        {"TForm68", {menubar("Settings1"), item("MacroSettings1"), item("N23")}},
        {"TForm76", {menubar("Settings1"), item("MacroSettings1"), item("N24")}},
        {"TForm87", {menubar("Settings1"), item("MacroSettings1"), item("N25")}},
        {"TForm81", {menubar("Settings1"), item("MacroSettings1"), item("N26")}},
        {"TForm40", {press("Button28")}},
        {"TForm82", {menubar("Settings1"), item("N34")}},
        {"TForm83", {boundariespage, press("Button57")}},
        {"TForm70", {menubar("Service1"), item("N41")}},
        {"TForm74", {button("ToolBar1", "ToolButton27")}},
        {"TForm54", {menubar("Proxy1"), item("N62")}},
        {"TForm43", {menubar("Service1"), item("N40")}},
        {"TForm50", {button("ToolBar1", "ToolButton30")}},
        {"TForm9", {button("ToolBar1", "ToolButton31")}},
        {"TForm57", {button("ToolBar1", "ToolButton29")}},
        {"TForm84", {boundariespage, press("Button58")}},
        // Enter on the catalogue's "<GETMORECONTENT>" shows the builder panel with its "...".
        {"TForm80",
         {after("TForm46"), focus("TW_46_1"), row("<GETMORECONTENT>"), keys(Qt::Key_Return),
          press("Button47")}},
        {"TForm7", {focus("ListBox1"), contextmenu(), item("N21")}},
        {"TForm64", {buttonmenu("ToolBar1", "ToolButton1"), item("N5"), press("Button55")}},
        {"TForm86", {keys(Qt::CTRL | Qt::Key_F)}},
        {"TForm85", {}, "it shows the links a link run or the browser collected"},
        {"TForm75", {}, "it shows the result of a link run's preview"},
        {"TForm47", {button("ToolBar1", "ToolButton14")}},
        {"TForm58", {button("ToolBar1", "ToolButton22")}},
        {"TForm48", {button("ToolBar1", "ToolButton16")}},
        {"TForm88", {after("TForm48"), press("Button17")}},
        {"TForm90", {after("TForm48"), press("Label6")}},
        {"TForm12", {button("ToolBar1", "ToolButton10")}},
        {"TForm18", {after("TForm12"), keys(Qt::CTRL | Qt::Key_O)}},
        {"TForm53", {after("TForm12"), button("ToolBar1", "ToolButton23")}},
        {"TForm33", {after("TForm53"), press("Button3")}},
        {"TForm35", {after("TForm12"), buttonmenu("ToolBar1", "ToolButton3"), item("N18")}},
        {"TForm38", {after("TForm12"), focus("tw1"), contextmenu(), item("N8")}},
        {"TForm21",
         {document[0], document[1], document[2], buttonmenu("ToolBar2", "ToolButton32"),
          item("N27")}},
        {"TForm23",
         {document[0], document[1], document[2], buttonmenu("ToolBar2", "ToolButton15"),
          item("N19")}},
        {"TForm17", {after("TForm12"), button("ToolBar1", "ToolButton17")}},
        {"TForm26", {after("TForm12"), button("ToolBar1", "ToolButton20")}},
        {"TForm22", {after("TForm26"), press("Button4")}},
        {"TForm30", {after("TForm26"), press("Button6")}},
        {"TForm25", {after("TForm26"), press("Button1")}},
        {"TForm28", {after("TForm26"), press("Button2")}},
        {"TForm15", {after("TForm12"), button("ToolBar1", "ToolButton19")}},
        {"TForm44", {after("TForm15"), focus("ComboBox1"), row("По шаблону"), press("Button8")}},
        {"TForm45", {after("TForm15"), focus("ComboBox1"), row("По шаблону"), press("Button13")}},
        {"TForm31", {after("TForm12"), button("ToolBar1", "ToolButton18")}},
        {"TForm32", {after("TForm31"), press("Button2")}},
        {"TForm78", {button("ToolBar1", "ToolButton33")}},
        {"TForm34", {press("Button21")}},
        {"TForm46", {press("Image6")}},
        {"TForm4", {keys(Qt::Key_F6)}},
        {"TForm5", {firstlink[0], firstlink[1], contextmenu(), item("N12")}},
        {"TForm42", {}, "it shows the result of a preview run"},
    };
    return ways;
}

// Joins the two tables by window name and copies the way into the case, leaving the static table
// as it is. A new window needs a row in both: one missing from keyways is reported here, while one
// missing from everywindow has a name but no case, and windowcase returns nothing for it.
void addkeypaths(std::vector<WindowCase>& cases)
{
    const std::vector<KeyWay>& ways = keyways();
    for (WindowCase& c : cases) {
        const auto way = std::find_if(ways.begin(), ways.end(), [&c](const KeyWay& w) {
            return qstrcmp(w.window, c.window) == 0;
        });
        // The failure does not end the loop, so one run names every window without a way. Such a
        // case keeps the key fields it came with.
        if (way == ways.end()) {
            ADD_FAILURE() << c.window << " has no way by the keyboard";
            continue;
        }
        c.keys = way->keys;
        c.nokeys = way->nokeys;
    }
}

} // namespace

void ProgramUnderTest::makesession()
{
    // The authorization window opens a web site as it shows; the windows under test show a
    // blank page of their own instead, which loads at once and never goes elsewhere by itself.
    app::TForm34::setstartpage(QStringLiteral("about:blank"));
    session = std::make_unique<app::Session>(home.path(), fake);
}

// Needs the session from makesession, which the form and the preview are built on.
void ProgramUnderTest::makewindows()
{
    form = std::make_unique<app::TForm1>(*session);
    form->show();
    // On failure ASSERT_TRUE leaves only this function, with the preview still unmade. A caller
    // that goes on has to check for a fatal failure before it uses the preview.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    preview = app::makepreviewwindow(*session, *form);
}

void ProgramUnderTest::makeprogram()
{
    makesession();
    makewindows();
}

// Takes things down in the reverse of the order they were made: the preview was built from the
// session and the form, and the form from the session. A second call does nothing, as the pointers
// are null by then.
void ProgramUnderTest::closeprogram()
{
    preview.reset();
    // Destroying a widget sends it no close event, so the form is closed first and its closing
    // code runs while the form and the session are both whole.
    if (form) form->close();
    form.reset();
    session.reset();
}

// Builds the table of openers without opening anything. The openers hold a reference to the form,
// so the table must not be used after the form is gone. The call that opens a window has to return
// while the window is still showing, because openactive looks for it afterwards.
std::vector<WindowCase> everywindow(app::TForm1& f, std::function<void()> openpreview)
{
    // These helpers ask the form for its window sets only when an opener runs, not while the table
    // is built. The written return types matter: with a deduced type the lambda would return by
    // value and not refer to the form's own object.
    const auto fw = [&f]() -> app::FunctionWindows& { return f.functionwindows(); };
    const auto wb = [&f]() -> workbench::TForm12& { return f.workbenchwindow(); };
    const auto pictures = [&f]() -> workbench::TForm26& {
        return f.workbenchwindow().picturewindow();
    };
    // Makes an opener that triggers a named command. It keeps the pointer and not a copy of the
    // text, so it is meant for string literals, as all the rows pass.
    const auto t = [&f](const char* name) { return [&f, name] { trigger(f, name); }; };
    std::vector<WindowCase> cases{
        {"TForm1", [] {}, false, false},
        // The function settings, link input and small windows.
        {"TForm49", t("Image2")},
        {"TForm24", t("Image3")},
        {"TForm51", t("Image4")},
        {"TForm39", t("Image5")},
        {"TForm56", t("Image7")},
        {"TForm61", t("Image9")},
        {"TForm10", t("Button15")},
        {"TForm6", t("N50")},
        {"TForm36", t("N83")},
        {"TForm3", t("N6")},
        {"TForm71", t("N65")},
        {"TForm63", [fw] { app::FunctionWindows::openmodal(fw().tform63()); }},
        {"TForm67", [fw] { app::FunctionWindows::openmodal(fw().tform67()); }},
        {"TForm92", [fw] { app::FunctionWindows::openmodal(fw().tform92()); }},
        // Shown beside the main window, as a long link-list command shows it while it runs.
        {"TForm65", [fw] { fw().tform65().show(); }},
        {"TForm72", [fw] { fw().tform72().show(); }},
        {"TForm11", [&f] { f.askfoldername([](bool, const QString&) {}); }},
        // The macro and request settings windows.
        {"TForm60", t("N20")},
        {"TForm62", t("N21")},
        {"TForm69", t("N22")},
        {"TForm68", t("N23")},
        {"TForm76", t("N24")},
        {"TForm87", t("N25")},
        {"TForm81", t("N26")},
        {"TForm40", t("Button28")},
        {"TForm82", t("N34")},
        {"TForm83", t("Button57")},
        // The windows the main window makes with itself or on first use.
        {"TForm70", [&f] { f.report().show(); }},
        {"TForm74", [&f] { f.scheduler().show(); }, false, false},
        {"TForm54", [&f] { f.proxywindow().show(); }},
        {"TForm43", t("N40")},
        {"TForm50", t("ToolButton30")},
        {"TForm9", [&f] { f.ToolButton31Click(); }},
        {"TForm57", [&f] { f.boundaryoptions().openwindow(); }},
        {"TForm84", [&f] { f.maincoderules().openwindow(); }},
        {"TForm80", [&f] { f.pageaddress().openwindow(); }},
        // The link tools.
        {"TForm7", [&f] { f.linklistcommands().N21Click(); }},
        {"TForm64", [&f] { f.linklistcommands().Button55Click(); }},
        {"TForm86", [&f] { f.linklistcommands().N86Click(); }},
        {"TForm85", [&f] { f.showcollectedlinks(QStringLiteral("http://a.test/\r\n")); }},
        {"TForm75", [&f] { f.showpreview(); }},
        {"TForm47", t("ToolButton14")},
        {"TForm58", t("ToolButton22")},
        {"TForm48", t("ToolButton16")},
        {"TForm88", [&f] { f.scannerwindow().Button17Click(); }},
        {"TForm90", [&f] { f.scannerwindow().Label6Click(); }},
        // The workbench and its windows.
        {"TForm12", [&f] { f.ToolButton10Click(); }, true, false},
        {"TForm18", [wb] { wb().addfilesclick(); }},
        {"TForm53", [wb] { wb().tagswindowclick(); }},
        {"TForm33", [wb] { wb().tagswindow().tform33().openwindow(); }},
        {"TForm35", [wb] { wb().rubricwindow().openwindow(); }},
        {"TForm38", [wb] { wb().highlightwindow().openwindow(); }},
        {"TForm21", [wb] { wb().pictureoptions().openwindow(); }},
        {"TForm23", [wb] { wb().linkoptions().openwindow(); }},
        {"TForm17", [wb] { wb().bulkprocessingclick(); }},
        {"TForm26", [wb] { wb().showpicturewindow(); }},
        {"TForm22",
         [pictures] {
             // The window looks for pictures in its first folder a moment after it shows, its
             // controls off meanwhile, and puts the focus in its tree when it is done; the
             // window is looked at once it has.
             QSignalSpy searched(&pictures().folderwindow(), &workbench::TForm22::runended);
             // The spy is connected before the click, so a search that ends during the click is
             // already counted. The check below looks at the count first, because wait only sees a
             // signal that comes after it is called.
             pictures().Button4Click();
             EXPECT_TRUE(!searched.isEmpty() || searched.wait(hv::test::kExpectMs))
                 << "the first search does not end";
         }},
        {"TForm30", [pictures] { pictures().Button6Click(); }},
        {"TForm25", [pictures] { pictures().Button1Click(); }},
        {"TForm28",
         [pictures] {
             // The editor is given an empty list before it opens, so the window can be looked at
             // without any picture in the project.
             workbench::TForm28& editor = pictures().editorwindow();
             editor.setentries({}, 0);
             editor.openwindow();
         },
         true},
        // Export and publishing.
        {"TForm15", [wb] { wb().importfileclick(); }},
        {"TForm44", [wb] { click(wb().importwindow(), "Button8"); }},
        {"TForm45", [wb] { click(wb().importwindow(), "Button13"); }},
        {"TForm31", [wb] { wb().siteclick(); }},
        {"TForm32", [wb] { click(wb().sitewindow(), "Button2"); }},
        {"TForm78", t("ToolButton33")},
        // The windows the Parts open maximised.
        {"TForm34", [&f] { f.Button21Click(); }, true},
        {"TForm46", [&f] { f.Image6Click(); }, true},
        {"TForm4", [&f] { f.N49Click(); }, true},
        {"TForm5",
         [&f] {
             // The editor reads its first page a moment after it shows and moves the focus
             // then; the window is looked at once it has.
             QSignalSpy shown(&f.boundaryeditor(), &setup::TForm5::pageshown);
             // As with the folder window, the spy exists before the editor opens, and a page
             // already shown passes without waiting.
             f.boundaryeditor().openeditor();
             EXPECT_TRUE(!shown.isEmpty() || shown.wait(hv::test::kExpectMs))
                 << "the editor shows no page";
         },
         true},
        {"TForm42", std::move(openpreview), true},
    };
    // Last, once all rows are in place, so that every case gets its way or is reported.
    addkeypaths(cases);
    return cases;
}

// Takes the names from the keyboard table and not from everywindow, so no form or session is
// needed to list them. The pointers are to string literals and stay valid.
std::vector<const char*> everywindowname()
{
    std::vector<const char*> names;
    for (const KeyWay& way : keyways()) names.push_back(way.window);
    return names;
}

// Splits the windows by a compile-time switch: with HV_BROWSER_WINDOWS defined only the names
// browserwindow accepts are given, without it only the others. A name is thus never in both
// builds.
std::vector<const char*> testedwindownames()
{
#ifdef HV_BROWSER_WINDOWS
    const bool browsers = true;
#else
    const bool browsers = false;
#endif
    std::vector<const char*> names;
    for (const char* name : everywindowname())
        if (browserwindow(name) == browsers) names.push_back(name);
    return names;
}

// Builds the whole table for a single row, so a window without a keyboard way is reported
// whichever name is asked for. The form and the preview must exist by the time the case is opened,
// and the case holds a reference to the program, which must outlive it. An unknown name gives an
// empty result.
std::optional<WindowCase> windowcase(ProgramUnderTest& program, const char* name)
{
    std::vector<WindowCase> table = everywindow(*program.form, [&program] {
        program.preview->finishpreview(engine::code::notloaded, QString(), {}, false,
                                       QStringLiteral(".htm"));
    });
    for (WindowCase& c : table)
        if (qstrcmp(c.window, name) == 0) return std::move(c);
    return std::nullopt;
}

// Returns the window only when it is visible and active, otherwise null with a failure recorded. A
// page that does not finish loading is recorded too, but the window is still returned if it
// becomes active.
QWidget* openactive(ProgramUnderTest& program, const WindowCase& c)
{
    c.open();
    QApplication::processEvents();
    QWidget* w = findwindow(c.window, *program.form, *program.preview);
    if (!w || !w->isVisible()) {
        ADD_FAILURE() << c.window << " did not open";
        return nullptr;
    }
    // A page still loading may yet get another widget from the browser engine, and with it the
    // focus a test has put in the page.
    if (!waituntil([w] { return pagesloaded(w); }))
        ADD_FAILURE() << c.window << " does not finish loading its page";
    w->activateWindow();
    // The window system may say the window is active before the application has heard.
    if (!waituntil([w] { return QApplication::activeWindow() == w; })) {
        // Read again after the wait, for the message alone; it may be null when no window of the
        // program is active.
        const QWidget* active = QApplication::activeWindow();
        ADD_FAILURE() << c.window << " does not become the active window; "
                      << (active ? active->objectName().toStdString() : std::string("none"))
                      << " is";
        return nullptr;
    }
    return w;
}

// Decides which of the two builds tests a window, so a name added here moves its tests from one to
// the other.
bool browserwindow(const char* name)
{
    for (const char* browser : {"TForm4", "TForm5", "TForm34", "TForm42", "TForm46", "TForm80"})
        if (qstrcmp(name, browser) == 0) return true;
    return false;
}

// Brings a control's page to the front through every level of nested tabs, the innermost first, so
// that isVisible can become true for it. It stops at the window and accepts null.
void showpage(QWidget* w)
{
    for (; w && !w->isWindow(); w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (!stack) continue;
        // A tab widget keeps its pages in a stack of its own. The change goes through the tab
        // widget so that its tab bar moves along with the page; a stack that stands alone is
        // switched directly.
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setCurrentWidget(w);
        else
            stack->setCurrentWidget(w);
    }
}

// The form and the preview passed in win over any other window with the same object name. Null
// means that no such window has been made yet; a window found may still be hidden, which
// openactive checks.
QWidget* findwindow(const char* name, app::TForm1& form, QWidget& preview)
{
    const QString wanted = QString::fromLatin1(name);
    if (wanted == u"TForm1") return &form;
    if (preview.objectName() == wanted) return &preview;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == wanted) return top;
    // Ordinary child widgets can carry the wanted name as well, so only one that is a window is
    // accepted.
    for (QWidget* w : form.findChildren<QWidget*>(wanted))
        if (w->isWindow()) return w;
    return nullptr;
}

// Lists what can be used at this moment. A control on a tab page that is not in front is not
// visible and is left out until showpage brings its page forward.
QList<QWidget*> keyboardcontrols(QWidget* window)
{
    QList<QWidget*> found;
    for (QWidget* w : controls(window, true))
        if (w->isVisible() && w->isEnabled()) found << w;
    return found;
}

// Unlike keyboardcontrols, this keeps hidden and disabled fields, so pages not in front are
// covered without switching to them.
QList<QWidget*> inputs(QWidget* window)
{
    return controls(window, false);
}

bool insidescrollarea(const QWidget* control, const QWidget* window)
{
    for (const QWidget* p = control->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QScrollArea*>(p)) return true;
    return false;
}

// Maps the widget that really has the focus to the listed control around it: from the line edit
// within a spin box the walk reaches the spin box. The widget itself is tried first, and the
// window is the last one tried.
QWidget* owningcontrol(QWidget* w, const QList<QWidget*>& controls)
{
    for (; w; w = w->parentWidget()) {
        if (controls.contains(w)) return w;
        if (w->isWindow()) break;
    }
    return nullptr;
}

// Tells where the Tab key is typed into the content and does not move the focus: anywhere in a web
// view, and in a code editor that can be written to and has not been set to pass Tab on.
bool tabiscontent(const QWidget* w)
{
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        if (p->inherits("QWebEngineView")) return true;
    const auto* editor = qobject_cast<const widgets::CodeEdit*>(w);
    return editor && !editor->isReadOnly() && !editor->tabChangesFocus();
}

// Finds a field that has nothing but the title of its group box to be named by, while other fields
// share that title. A name of its own, or a label in the same group with the field as its buddy,
// settles the matter.
bool borrowsgrouptitle(QWidget* input, const QList<QWidget*>& inputs)
{
    if (!input->accessibleName().isEmpty()) return false;
    auto* group = qobject_cast<QGroupBox*>(input->parentWidget());
    if (!group) return false;
    for (QLabel* label : group->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->buddy() == input) return false;
    // The count includes the field itself when it is in the list, so it must exceed one: two
    // fields in a group give 2 and true, while a single field gives 1 and may keep the title as
    // its name.
    return std::count_if(inputs.begin(), inputs.end(),
                         [group](QWidget* other) { return other->parentWidget() == group; }) > 1;
}

bool pagesloaded(QWidget* window)
{
    const QList<widgets::PageView*> views = window->findChildren<widgets::PageView*>();
    return std::all_of(views.begin(), views.end(), [](widgets::PageView* view) {
        // A view not yet told to load has an empty address and also reports that it is not
        // loading, so the address is checked too. The focus proxy is the widget the engine puts
        // inside the view to take the keys. Hidden views are not waited for, and a window without
        // views counts as loaded.
        return !view->isVisible() ||
               (!view->url().isEmpty() && !view->page()->isLoading() && view->focusProxy());
    });
}

QString accessiblename(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

} // namespace hv::test

namespace hv::test {

namespace {

// The control a part that takes the focus belongs to: the outermost compound control around it
// (a spin box, a combo box, an item view), or the part itself. A web view's page is a stop of
// its own: the focus goes to the widget the browser engine makes inside the view, and a screen
// reader names that widget, not the view.
QWidget* stopowner(QWidget* w, const QWidget* window)
{
    QWidget* owner = w;
    // The owner is overwritten on the way up, so the outermost compound control wins. At a web
    // view the walk returns what it has so far, which leaves the view itself out.
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (p->inherits("QWebEngineView")) return owner;
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p) ||
            qobject_cast<QAbstractItemView*>(p))
            owner = p;
    }
    return owner;
}

} // namespace

// Lists the places Tab can stop at, each once, in the order the widgets are found and not in the
// order Tab visits them.
QList<QWidget*> focusstops(QWidget* window)
{
    QList<QWidget*> stops;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled()) continue;
        // The policy is a set of bits: strong focus is 11 and contains the Tab bit 1, while click
        // focus is 2 and does not. A widget with a focus proxy hands its focus on, so the proxy is
        // the stop.
        if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) continue;
        QWidget* stop = stopowner(w, window);
        if (!stops.contains(stop)) stops << stop;
    }
    return stops;
}

// Gives one name for an ordinary control, one or two for a drop-down and one for each visible tab
// of a tab bar. A control without a name yields an empty string and not an empty list, so a caller
// can see that it is nameless.
QStringList spokennames(QWidget* stop)
{
    // On Linux a drop-down says its value as its name ("Black", "1 (8 пт)"), whatever name the
    // form gave it: what it is comes from the label Qt relates to it, or else from its
    // description (its hint). An editable one takes the focus in its text field, and a reader
    // speaks that field by the field's own name.
    if (auto* combo = qobject_cast<QComboBox*>(stop)) {
        QString what;
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(combo)) {
            // The first related label with a text wins; later ones are not read.
            for (const auto& [label, relation] : a->relations(QAccessible::Label))
                if (label && what.isEmpty()) what = label->text(QAccessible::Name);
            if (what.isEmpty()) what = a->text(QAccessible::Description);
        }
        QStringList names{what};
        if (combo->isEditable() && combo->lineEdit()) names << accessiblename(combo->lineEdit());
        return names;
    }
    auto* bar = qobject_cast<QTabBar*>(stop);
    if (!bar) return {accessiblename(stop)};
    QStringList names;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(bar);
    // The index stays below both counts, so accessible children beyond the last tab are not taken
    // for tabs.
    for (int i = 0; a && i < bar->count() && i < a->childCount(); ++i)
        if (bar->isTabVisible(i) && a->child(i)) names << a->child(i)->text(QAccessible::Name);
    return names;
}

// One Cyrillic letter anywhere is enough, so "1 (8 пт)" passes at once. Without one, the name must
// be a macro or consist wholly of the listed words.
bool russianname(const QString& name)
{
    // Words a Russian interface writes in Latin letters too: code pages, file formats, HTML
    // attributes, language codes, product names, and the few labels the program's design gives in
    // Latin. A name of symbols or single letters alone ("...", "<", "X", "h") says nothing.
    static const QStringList latin = {
        QStringLiteral("auto"),       QStringLiteral("ansi"),    QStringLiteral("koi"),
        QStringLiteral("utf-8"),      QStringLiteral("iso"),     QStringLiteral("htm"),
        QStringLiteral("txt"),        QStringLiteral("html"),    QStringLiteral("csv"),
        QStringLiteral("jpg"),        QStringLiteral("jpeg"),    QStringLiteral("png"),
        QStringLiteral("gif"),        QStringLiteral("noindex"), QStringLiteral("nofollow"),
        QStringLiteral("target"),     QStringLiteral("none"),    QStringLiteral("blank"),
        QStringLiteral("to"),         QStringLiteral("en"),      QStringLiteral("ru"),
        QStringLiteral("rus"),        QStringLiteral("ok"),      QStringLiteral("wordpress"),
        QStringLiteral("google"),     QStringLiteral("yandex"),  QStringLiteral("cookies"),
        QStringLiteral("readtimeout")};
    const QString n = name.trimmed();
    if (std::any_of(n.begin(), n.end(),
                    [](QChar c) { return c.isLetter() && c.script() == QChar::Script_Cyrillic; }))
        return true;
    // A macro of the program's templates, such as "{skip}" or "<HV_CUSTOM!>".
    static const QRegularExpression macro(QStringLiteral("^(\\{[a-z_]+\\}|<[A-Z_0-9]+!?>)$"));
    if (macro.match(n).hasMatch()) return true;
    // The hyphen is not a separator, so "UTF-8" stays one word and matches after lowering. "JPG,
    // PNG" becomes two listed words and passes, while "X" gives a word that is not listed and
    // fails.
    const QStringList words =
        n.toLower().split(QRegularExpression(QStringLiteral("[^a-z0-9-]+")), Qt::SkipEmptyParts);
    // The check for emptiness is needed because all_of is true for an empty list: "..." splits
    // into no words and would otherwise pass.
    return !words.isEmpty() && std::all_of(words.begin(), words.end(),
                                           [](const QString& w) { return latin.contains(w); });
}

// Text edits and item views are scroll areas by inheritance but have content of their own to work
// with, so they are excluded.
bool barescrollarea(const QWidget* w)
{
    return qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QTextEdit*>(w) &&
           !qobject_cast<const QPlainTextEdit*>(w) && !qobject_cast<const QAbstractItemView*>(w);
}

// Gives the part of a control that its ancestors do not cut off, in the window's coordinates. A
// control 20 high placed at 90 in a parent 100 high keeps 10. The result is empty when nothing
// shows; siblings lying over the control are not considered. The control must be a descendant of
// the window, as mapTo requires.
QRect shownrect(const QWidget* control, const QWidget* window)
{
    QRect shown(control->mapTo(window, QPoint(0, 0)), control->size());
    for (const QWidget* p = control->parentWidget(); p && p != window; p = p->parentWidget())
        shown &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return shown & window->rect();
}

QAccessible::Role accessiblerole(QWidget* window)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(window);
    return a ? a->role() : QAccessible::NoRole;
}

} // namespace hv::test
