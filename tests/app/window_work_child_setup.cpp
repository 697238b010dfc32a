// The helper program's operations of the boundary and template editors, the preview and the
// built-in browser: each started through its window as a user starts it, against the test's
// server, whose "/page" and "/next" are pages and "/a.png" and "/b.png" pictures.

#include "window_work_child.h"

#include "app/main_window.h"
#include "app/session.h"
#include "project/settings_keys.h"
#include "project/settings_store.h"
#include "setup/boundaries_tab.h"
#include "setup/boundary_editor_window.h"
#include "setup/browser_window.h"
#include "setup/preview_window.h"
#include "setup/repeating_boundaries_window.h"
#include "setup/template_editor.h"
#include "support/wait_until.h"
#include "ui_boundary_editor_window.h"
#include "ui_browser_window.h"
#include "ui_preview_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>

namespace hv::test::windowwork {

namespace {

// The helpers have a namespace of their own: the operation files are compiled together.
namespace setupwindows {

QString page(const Context& c, const char* path)
{
    return c.server + QLatin1String(path);
}

QListView* mainlist(Context& c)
{
    for (QListView* list : c.form.findChildren<QListView*>(QStringLiteral("ListBox1")))
        if (list->window() == &c.form) return list;
    return nullptr;
}

// The main link list holds `entries`; a click selects entry `row`, as a user selects it.
bool selectlink(Context& c, const QStringList& entries, int row)
{
    c.session.store().list(project::keys::link_list)->setitems(entries);
    QListView* list = mainlist(c);
    if (!list) return fail("no main link list");
    const QRect at = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    return list->currentIndex().row() == row || fail("the link was not selected");
}

bool trigger(Context& c, const char* action)
{
    auto* command = c.form.findChild<QAction*>(QString::fromLatin1(action));
    if (!command) return fail("no such command on the main window");
    command->trigger();
    return true;
}

template <class Window> Window* shownwindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(w); window && window->isVisible()) return window;
    return nullptr;
}

// The boundaries tab's "..." of boundary 1: the boundary editor opens on the selected link.
setup::TForm5* openboundaryeditor(Context& c)
{
    auto* tab = c.form.findChild<setup::BoundariesTab*>();
    auto* setter = tab ? tab->findChild<QAbstractButton*>(QStringLiteral("Button10")) : nullptr;
    if (!setter) return fail("no setter of boundary 1"), nullptr;
    setter->click();
    auto* editor = shownwindow<setup::TForm5>();
    if (!editor) return fail("the boundary editor did not open"), nullptr;
    return editor;
}

// Its first load, held at the server.
bool startboundaryload(Context& c)
{
    if (!selectlink(c, {page(c, "/page")}, 0)) return false;
    return openboundaryeditor(c) != nullptr;
}

// The first load shown, then the browser panel opened on the page, whose load is held.
bool startboundarybrowser(Context& c)
{
    if (!selectlink(c, {page(c, "/page")}, 0)) return false;
    bool shown = false;
    QObject::connect(&c.form.boundaryeditor(), &setup::TForm5::pageshown, &c.form,
                     [&shown] { shown = true; });
    setup::TForm5* editor = openboundaryeditor(c);
    if (!editor) return false;
    if (!waituntil([&] { return shown; })) return fail("the page did not load");
    editor->ui->Button6->click();
    return editor->PageView1() != nullptr || fail("the browser panel did not open");
}

// "задать" in the repeating-boundary window: the boundary editor shows the blocks of repeating
// boundary 1, its first load held.
bool startboundarycycle(Context& c)
{
    project::SettingsStore& store = c.session.store();
    store.setflag(u"TForm1.CheckBox18", true);
    store.settext(u"TForm1.Edit31", QStringLiteral("<p>"));
    store.settext(u"TForm1.Edit32", QStringLiteral("</p>"));
    if (!selectlink(c, {page(c, "/page")}, 0)) return false;
    auto* tab = c.form.findChild<setup::BoundariesTab*>();
    auto* settings = tab ? tab->findChild<QAbstractButton*>(QStringLiteral("Button45")) : nullptr;
    if (!settings) return fail("no repeating-boundary command");
    settings->click();
    auto* repeating = shownwindow<setup::TForm50>();
    if (!repeating) return fail("the repeating-boundary window did not open");
    auto* edit = repeating->findChild<QLabel*>(QStringLiteral("Label1"));
    auto* set = repeating->findChild<QAbstractButton*>(QStringLiteral("Button9"));
    if (!edit || !set) return fail("no template label or \"задать\"");
    emit edit->linkActivated(QString());
    set->click();
    setup::TForm5* editor = shownwindow<setup::TForm5>();
    if (!editor) return fail("the boundary editor did not open");
    // The cycle panel shows as the first load starts.
    return waituntil([&] { return editor->ui->Panel7->isVisible(); }) ||
           fail("the boundary editor did not open in cycle mode");
}

// The previews of the main list's selected link and then, from the preview window, of the next
// one, which the server holds.
bool startpreviewwindow(Context& c)
{
    project::SettingsStore& store = c.session.store();
    store.settext(u"TForm1.Edit7", c.home + QStringLiteral("out"));
    store.setflag(u"TForm1.CheckBox1", true);
    if (!selectlink(c, {page(c, "/page"), page(c, "/next")}, 0)) return false;
    if (!trigger(c, "ToolButton7")) return false;
    setup::TForm42* preview = nullptr;
    if (!waituntil([&] { return (preview = shownwindow<setup::TForm42>()) != nullptr; }))
        return fail("the preview window did not open");
    if (!waituntil([&] { return preview->ui->ListBox1->isEnabled(); }))
        return fail("the preview did not end");
    QListView* links = preview->ui->ListBox1;
    const QPoint at = links->visualRect(links->model()->index(1, 0)).center();
    QTest::mouseClick(links->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(links->viewport(), Qt::LeftButton, {}, at);
    return !links->isEnabled() || fail("the second preview did not start");
}

// "предпросмотр результата парсинга контента" of the output template editor.
bool starttemplatepreview(Context& c)
{
    if (!selectlink(c, {page(c, "/page")}, 0)) return false;
    if (!trigger(c, "ToolButton35")) return false;
    auto* editor = shownwindow<setup::TForm46>();
    if (!editor) return fail("the template editor did not open");
    QAction* preview = editor->command(QStringLiteral("предпросмотр результата парсинга контента"));
    if (!preview) return fail("no preview command");
    preview->trigger();
    return editor->templatepreviewflag() || fail("the preview did not start");
}

// The semi-automatic browser on the selected link, whose page is held.
bool startbrowserpage(Context& c)
{
    if (!selectlink(c, {page(c, "/page")}, 0)) return false;
    if (!trigger(c, "ToolButton20")) return false;
    auto* browser = shownwindow<setup::TForm4>();
    return (browser && browser->activeview()) || fail("the browser did not open a tab");
}

// An article with two pictures saved from the semi-automatic browser (opened on an empty link
// list, so on a blank page); the second picture is held.
bool startarticlesave(Context& c)
{
    if (!trigger(c, "ToolButton20")) return false;
    auto* browser = shownwindow<setup::TForm4>();
    if (!browser) return fail("the browser did not open");
    browser->ui->synedit1->setPlainText(QStringLiteral("<p>статья</p><img src=\"") +
                                        page(c, "/a.png") + QStringLiteral("\"><img src=\"") +
                                        page(c, "/b.png") + QStringLiteral("\">"));
    browser->ui->Button9->click();
    return browser->ui->synedit1->toPlainText().isEmpty() || fail("the save did not start");
}

} // namespace setupwindows

[[maybe_unused]] const int setupoperations = registeroperations({
    {"boundary-load", setupwindows::startboundaryload},
    {"boundary-browser", setupwindows::startboundarybrowser},
    {"boundary-cycle", setupwindows::startboundarycycle},
    {"preview-window", setupwindows::startpreviewwindow},
    {"template-preview", setupwindows::starttemplatepreview},
    {"browser-page", setupwindows::startbrowserpage},
    {"article-save", setupwindows::startarticlesave},
});

} // namespace

} // namespace hv::test::windowwork
