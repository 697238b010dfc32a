#include "app/every_window.h"

#include "app/folder_windows.h"
#include "app/function_settings_windows.h"
#include "app/function_windows.h"
#include "app/main_window_linklist.h"
#include "app/proxy_window.h"
#include "app/report_window.h"
#include "app/scheduler_window.h"
#include "app/small_windows.h"
#include "export/import_export_window.h"
#include "export/site_window.h"
#include "links/scanner_window.h"
#include "setup/address_rules_windows.h"
#include "setup/boundary_editor_window.h"
#include "setup/boundary_options_window.h"
#include "widgets/code_edit.h"
#include "workbench/highlight_window.h"
#include "workbench/list_file_windows.h"
#include "workbench/picture_editor_window.h"
#include "workbench/picture_window.h"
#include "workbench/project_tags_window.h"
#include "workbench/tag_options_windows.h"
#include "workbench/workbench_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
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
#include <QScrollArea>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>

#include <gtest/gtest.h>

namespace hv::test {

namespace {

// The main window's command or button of that name.
void trigger(app::TForm1& form, const char* name)
{
    QObject* opener = form.findChild<QMenu*>(QStringLiteral("PopupMenu1"))
                          ->findChild<QAction*>(QString::fromLatin1(name));
    if (!opener) opener = form.findChild<QObject*>(QString::fromLatin1(name));
    if (auto* a = qobject_cast<QAction*>(opener))
        a->trigger();
    else if (auto* b = qobject_cast<QAbstractButton*>(opener))
        b->click();
    else
        ADD_FAILURE() << name << " is neither a command nor a button";
}

void click(QWidget& window, const char* button)
{
    auto* b = window.findChild<QAbstractButton*>(QString::fromLatin1(button));
    if (b)
        b->click();
    else
        ADD_FAILURE() << button << " not found";
}

bool isinput(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

// Inside a compound control, a bar or a browser page: not a control of its own.
bool insidepart(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QToolBar*>(p) ||
            qobject_cast<const QStatusBar*>(p) || qobject_cast<const QMenuBar*>(p) ||
            qobject_cast<const QTabBar*>(p) || qobject_cast<const QTextEdit*>(p) ||
            qobject_cast<const QPlainTextEdit*>(p))
            return true;
        if (p->inherits("QWebEngineView")) return true;
        if (p->isWindow()) return true; // another window made as a child
    }
    return false;
}

QList<QWidget*> controls(QWidget* window, bool buttons)
{
    QList<QWidget*> found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || insidepart(w, window)) continue;
        if (isinput(w) || (buttons && qobject_cast<QAbstractButton*>(w))) found << w;
    }
    return found;
}

} // namespace

std::vector<WindowCase> everywindow(app::TForm1& f, std::function<void()> openpreview)
{
    const auto fw = [&f]() -> app::FunctionWindows& { return f.functionwindows(); };
    const auto wb = [&f]() -> workbench::TForm12& { return f.workbenchwindow(); };
    const auto pictures = [&f]() -> workbench::TForm26& {
        return f.workbenchwindow().picturewindow();
    };
    const auto t = [&f](const char* name) { return [&f, name] { trigger(f, name); }; };
    return {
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
        {"TForm65", [fw] { app::FunctionWindows::openmodal(fw().tform65()); }},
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
        {"TForm54", [&f] { f.proxywindow().show(); }, false, false},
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
        {"TForm90", [&f] { f.scannerwindow().Label6Click(); }, false, false},
        // The workbench and its windows.
        {"TForm12", [&f] { f.ToolButton10Click(); }, true},
        {"TForm18", [wb] { wb().addfilesclick(); }},
        {"TForm53", [wb] { wb().tagswindowclick(); }},
        {"TForm33", [wb] { wb().tagswindow().tform33().openwindow(); }},
        {"TForm35", [wb] { wb().rubricwindow().openwindow(); }},
        {"TForm38", [wb] { wb().highlightwindow().openwindow(); }},
        {"TForm21", [wb] { wb().pictureoptions().openwindow(); }},
        {"TForm23", [wb] { wb().linkoptions().openwindow(); }},
        {"TForm17", [wb] { wb().bulkprocessingclick(); }},
        {"TForm26", [wb] { wb().showpicturewindow(); }},
        {"TForm22", [pictures] { pictures().Button4Click(); }},
        {"TForm30", [pictures] { pictures().Button6Click(); }},
        {"TForm25", [pictures] { pictures().Button1Click(); }},
        {"TForm28",
         [pictures] {
             workbench::TForm28& editor = pictures().editorwindow();
             editor.setentries({}, 0);
             editor.openwindow();
         },
         true},
        // Export and publishing.
        {"TForm15", [wb] { wb().importfileclick(); }},
        {"TForm44", [wb] { click(wb().importwindow(), "Button8"); }},
        {"TForm45", [wb] { click(wb().importwindow(), "Button13"); }},
        {"TForm31", [wb] { wb().siteclick(); }, false, false},
        {"TForm32", [wb] { click(wb().sitewindow(), "Button2"); }, false, false},
        {"TForm78", t("ToolButton33")},
        // The windows the Parts open maximised.
        {"TForm34", [&f] { f.Button21Click(); }, true, false},
        {"TForm46", [&f] { f.Image6Click(); }, true},
        {"TForm4", [&f] { f.N49Click(); }, true},
        {"TForm5",
         [&f] {
             // The editor reads its first page a moment after it shows and moves the focus
             // then; the window is looked at once it has.
             QSignalSpy shown(&f.boundaryeditor(), &setup::TForm5::pageshown);
             f.boundaryeditor().openeditor();
             EXPECT_TRUE(!shown.isEmpty() || shown.wait(10000)) << "the editor shows no page";
         },
         true},
        {"TForm42", std::move(openpreview), true},
    };
}

QWidget* findwindow(const char* name, app::TForm1& form, QWidget& preview)
{
    const QString wanted = QString::fromLatin1(name);
    if (wanted == u"TForm1") return &form;
    if (preview.objectName() == wanted) return &preview;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == wanted) return top;
    for (QWidget* w : form.findChildren<QWidget*>(wanted))
        if (w->isWindow()) return w;
    return nullptr;
}

QList<QWidget*> keyboardcontrols(QWidget* window)
{
    QList<QWidget*> found;
    for (QWidget* w : controls(window, true))
        if (w->isVisible() && w->isEnabled()) found << w;
    return found;
}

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

QWidget* owningcontrol(QWidget* w, const QList<QWidget*>& controls)
{
    for (; w; w = w->parentWidget()) {
        if (controls.contains(w)) return w;
        if (w->isWindow()) break;
    }
    return nullptr;
}

bool tabiscontent(const QWidget* w)
{
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        if (p->inherits("QWebEngineView")) return true;
    const auto* editor = qobject_cast<const widgets::CodeEdit*>(w);
    return editor && !editor->isReadOnly() && !editor->tabChangesFocus();
}

bool borrowsgrouptitle(QWidget* input, const QList<QWidget*>& inputs)
{
    if (!input->accessibleName().isEmpty()) return false;
    auto* group = qobject_cast<QGroupBox*>(input->parentWidget());
    if (!group) return false;
    for (QLabel* label : group->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->buddy() == input) return false;
    return std::count_if(inputs.begin(), inputs.end(),
                         [group](QWidget* other) { return other->parentWidget() == group; }) > 1;
}

QString accessiblename(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

} // namespace hv::test
