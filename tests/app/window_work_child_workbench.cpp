// The helper program's operations of the content workbench's windows and the export windows
// beside the CSV editor. Each opens the workbench from the main window's toolbar, takes the
// project's documents from the folder "docs" of the program folder and its pictures from the
// folder "pictures" (in name order; the test puts pipes among them to hold the run), and starts
// the window's run as a user does.

#include "window_work_child.h"

#include "../workbench/pipe_hold.h"

#include "app/function_windows.h"
#include "app/link_input_windows.h"
#include "app/main_window.h"
#include "app/session.h"
#include "documents/workbench_project.h"
#include "export/import_export_window.h"
#include "export/site_window.h"
#include "ui_add_files_window.h"
#include "ui_bulk_window.h"
#include "ui_highlight_window.h"
#include "ui_import_export_window.h"
#include "ui_mass_resize_window.h"
#include "ui_picture_copy_window.h"
#include "ui_picture_window.h"
#include "ui_project_tags_window.h"
#include "ui_site_window.h"
#include "ui_workbench_window.h"
#include "widgets/code_edit_adapter.h"
#include "widgets/folder_tree.h"
#include "workbench/add_files_window.h"
#include "workbench/bulk_frame.h"
#include "workbench/bulk_window.h"
#include "workbench/highlight_window.h"
#include "workbench/mass_resize_window.h"
#include "workbench/picture_copy_window.h"
#include "workbench/picture_folder_window.h"
#include "workbench/picture_window.h"
#include "workbench/project_tags_window.h"
#include "workbench/workbench_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <functional>

#include <unistd.h>

namespace hv::test::windowwork {

namespace {

// The files of a folder of the program folder in name order, pipes among them.
QStringList filesin(Context& c, const QString& folder)
{
    QStringList out;
    const QDir dir(c.home + folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::System, QDir::Name))
        out << dir.filePath(name);
    return out;
}

// The window on the screen and painted once, before its run begins: a run held inside the
// picture reader would hold every other picture read too, the first paint's among them.
bool shown(QWidget& window)
{
    return QTest::qWaitForWindowExposed(&window) || fail("a window did not show");
}

workbench::TForm12* openworkbench(Context& c)
{
    documents::WorkbenchProject& project = c.session.workbenchproject();
    for (const QString& path : filesin(c, QStringLiteral("docs")))
        project.adddocument(project.nodeat(0), path);
    project.setpicturelist(filesin(c, QStringLiteral("pictures")));
    auto* command = c.form.findChild<QAction*>(QStringLiteral("ToolButton10"));
    if (!command) return fail("no workbench command"), nullptr;
    command->trigger();
    auto* window = c.form.findChild<workbench::TForm12*>();
    if (!window || !shown(*window)) return fail("the workbench did not open"), nullptr;
    return window;
}

// A hold of the program's own: a thread reading this file of the program folder waits until
// the test lets it go (the test puts a pipe there).
std::function<void(const std::atomic<bool>&)> holdat(Context& c, const QString& name)
{
    return [path = QString(c.home + name)](const std::atomic<bool>&) { readthrough(path); };
}

// Before the picture of a row whose pipe "hold<row>" stands in the program folder, the run waits
// on it (a hold inside the picture reader would hold every picture read of the program).
std::function<void(int)> holdbeforerow(Context& c)
{
    return [home = c.home](int row) {
        const QString path = home + QStringLiteral("hold") + QString::number(row);
        if (QFile::exists(path)) readthrough(path);
    };
}

bool starthighlight(Context& c)
{
    workbench::TForm12* window = openworkbench(c);
    if (!window) return false;
    window->ui->N8->trigger();
    workbench::TForm38& form = window->highlightwindow();
    if (!shown(form)) return false;
    form.ui->Edit1->setText(QStringLiteral("10"));
    QTest::mouseClick(form.ui->Button1, Qt::LeftButton);
    return form.running() || fail("the highlight did not start");
}

bool starttags(Context& c)
{
    workbench::TForm12* window = openworkbench(c);
    if (!window) return false;
    window->tagswindowclick();
    workbench::TForm53& form = window->tagswindow();
    if (!shown(form)) return false;
    QTest::mouseClick(form.ui->Button1, Qt::LeftButton);
    return form.running() || fail("the collection did not start");
}

bool startexport(Context& c)
{
    workbench::TForm12* window = openworkbench(c);
    if (!window) return false;
    window->ui->ToolButton19->trigger();
    exporting::TForm15& form = window->importwindow();
    if (!shown(form)) return false;
    form.ui->ComboBox1->setCurrentText(QStringLiteral("Zerber"));
    form.ui->Edit16->setText(c.home + QStringLiteral("zerber"));
    QTest::mouseClick(form.ui->Button5, Qt::LeftButton);
    return true;
}

bool startsite(Context& c)
{
    workbench::TForm12* window = openworkbench(c);
    if (!window) return false;
    window->ui->ToolButton18->trigger();
    exporting::TForm31& form = window->sitewindow();
    if (!shown(form)) return false;
    QDir().mkpath(c.home + QStringLiteral("site"));
    form.choosefolder(c.home + QStringLiteral("site"));
    QTest::mouseClick(form.ui->Button1, Qt::LeftButton);
    return form.running() || fail("the site run did not start");
}

workbench::TForm26* openpictures(Context& c)
{
    workbench::TForm12* window = openworkbench(c);
    if (!window) return nullptr;
    window->ui->ToolButton20->trigger();
    workbench::TForm26& pictures = window->picturewindow();
    if (!shown(pictures)) return nullptr;
    return &pictures;
}

bool startthumbnails(Context& c)
{
    // The list reads the thumbnails of the rows it shows on its own.
    return openpictures(c) != nullptr;
}

bool startresize(Context& c)
{
    workbench::TForm26* pictures = openpictures(c);
    if (!pictures) return false;
    QTest::mouseClick(pictures->ui->Button1, Qt::LeftButton);
    workbench::TForm25& form = pictures->massresizewindow();
    if (!shown(form)) return false;
    form.beforepicture = holdbeforerow(c);
    form.ui->CheckBox2->setChecked(true);
    QTest::mouseClick(form.ui->Button1, Qt::LeftButton);
    return form.running() || fail("the resize did not start");
}

bool startcopy(Context& c)
{
    workbench::TForm26* pictures = openpictures(c);
    if (!pictures) return false;
    QTest::mouseClick(pictures->ui->Button6, Qt::LeftButton);
    workbench::TForm30& form = pictures->copywindow();
    if (!shown(form)) return false;
    form.beforecopy = holdbeforerow(c);
    QDir().mkpath(c.home + QStringLiteral("copies"));
    if (!form.tree().selectfolder(c.home + QStringLiteral("copies")))
        return fail("no folder for the copies");
    QTest::mouseClick(form.ui->Button4, Qt::LeftButton);
    QTest::mouseClick(form.ui->Button1, Qt::LeftButton);
    return form.copying() || fail("the copy did not start");
}

bool startsearch(Context& c)
{
    workbench::TForm26* pictures = openpictures(c);
    if (!pictures) return false;
    if (auto* window = c.form.findChild<workbench::TForm12*>())
        window->last_folder_addimages = c.home + QStringLiteral("pictures");
    workbench::TForm22& form = pictures->folderwindow();
    form.searchstart = holdat(c, QStringLiteral("hold"));
    QTest::mouseClick(pictures->ui->Button4, Qt::LeftButton);
    return form.isVisible() || fail("the folder window did not open");
}

bool startlisting(Context& c)
{
    workbench::TForm12* window = openworkbench(c);
    if (!window) return false;
    window->ui->ToolButton2->trigger();
    workbench::TForm18& form = window->addfileswindow();
    if (!shown(form)) return false;
    form.listingstart = holdat(c, QStringLiteral("hold"));
    form.choosefolder(c.home + QStringLiteral("files"));
    return form.listing() || fail("the listing did not start");
}

// The main window's " Добавление файлов с диска" reads the folder "files" the same way.
bool startdiskfiles(Context& c)
{
    if (QAction* open = c.form.findChild<QAction*>(QStringLiteral("N65"))) open->trigger();
    app::TForm71& form = c.form.functionwindows().tform71();
    if (!shown(form)) return false;
    form.listingstart = holdat(c, QStringLiteral("hold"));
    form.selectfolder(c.home + QStringLiteral("files"));
    return form.listing() || fail("the listing did not start");
}

// Blocks until the test writes "quit" on standard input, then quits the way the helper was
// started with, from where it stands.
void quithere(app::TForm1& form)
{
    QByteArray got;
    char ch = 0;
    while (!got.endsWith("quit\n") && ::read(STDIN_FILENO, &ch, 1) == 1) got.append(ch);
    const QString way = QCoreApplication::arguments().value(2);
    if (way == u"signal") {
        // Caught before the call returns: the program hears of it at its next events.
        ::kill(::getpid(), SIGTERM);
    } else if (way == u"menu") {
        if (auto* exit = form.findChild<QAction*>(QStringLiteral("N2"))) exit->trigger();
    } else if (way == u"close") {
        form.close();
    }
    // "desk": the test has sent its signals itself.
}

// "удалить" over the documents; once the run lets the window's events run inside the first
// long one, the helper says "held" and quits there when the test says so. The run's end is said
// ("bulk stopped" or "bulk done").
bool runbulk(Context& c, workbench::TForm12* window)
{
    window->ui->ToolButton17->trigger();
    workbench::TForm17& bulk = window->bulkwindow();
    if (!shown(bulk)) return false;
    bulk.ui->PageControl1->setCurrentWidget(bulk.ui->TabSheet2);
    bulk.ui->Edit4->setText(QStringLiteral("extra"));
    QLabel* panel1 = bulk.ui->StatusBar1->findChildren<QLabel*>().value(1);
    if (!panel1) return fail("no progress panel");
    QObject::connect(&bulk.frame(), &workbench::BulkFrame::finished,
                     [](bool stopped) { say(stopped ? "bulk stopped" : "bulk done"); });
    QTest::mouseClick(bulk.ui->Button3, Qt::LeftButton);
    if (!bulk.frame().running()) return fail("the bulk run did not start");
    // A look at the panel at every turn of the event loop (each look queues the next).
    auto look = std::make_shared<std::function<void()>>();
    app::TForm1* form = &c.form;
    *look = [&bulk, panel1, look, form] {
        if (!bulk.frame().running()) return;
        if (panel1->text().isEmpty()) {
            QTimer::singleShot(0, &bulk, *look);
            return;
        }
        std::puts("held");
        std::fflush(stdout);
        quithere(*form);
    };
    QTimer::singleShot(0, &bulk, *look);
    return true;
}

bool startbulk(Context& c)
{
    workbench::TForm12* window = openworkbench(c);
    return window && runbulk(c, window);
}

// Types into the workbench's editor as a user does.
void type(workbench::TForm12& window, const QString& text)
{
    QTest::keyClicks(window.ui->SynEdit1, text);
}

// The workbench with "docs/a.htm" open in its editor and "typed " typed at its start, not yet
// parked in its cache file. The line "type" types "more " after it ("typed").
workbench::TForm12* openedited(Context& c)
{
    workbench::TForm12* window = openworkbench(c);
    if (!window) return nullptr;
    documents::WorkbenchProject& project = c.session.workbenchproject();
    int a = documents::nonode;
    for (int i = 0; i < project.nodecount(); ++i)
        if (project.text(project.nodeat(i)).endsWith(QStringLiteral("/a.htm")))
            a = project.nodeat(i);
    if (a == documents::nonode) return fail("no a.htm"), nullptr;
    window->selectnode(a);
    window->switchtoselected();
    window->editor().setselection(0, 0);
    type(*window, QStringLiteral("typed "));
    if (project.state(a) != documents::ChangedState)
        return fail("the typing did not change a.htm"), nullptr;
    c.command = [window](const QByteArray& line) {
        if (line != "type") return;
        type(*window, QStringLiteral("more "));
        say("typed");
    };
    return window;
}

bool startedited(Context& c)
{
    return openedited(c) != nullptr;
}

bool startbulkedited(Context& c)
{
    workbench::TForm12* window = openedited(c);
    return window && runbulk(c, window);
}

bool startopened(Context& c)
{
    return openworkbench(c) != nullptr;
}

[[maybe_unused]] const int workbenchoperations = registeroperations({
    {"workbench-bulk", startbulk},
    {"workbench-opened", startopened},
    {"workbench-edited", startedited},
    {"workbench-bulk-edited", startbulkedited},
    {"workbench-highlight", starthighlight},
    {"workbench-tags", starttags},
    {"workbench-listing", startlisting},
    {"disk-files-listing", startdiskfiles},
    {"workbench-thumbnails", startthumbnails},
    {"workbench-search", startsearch},
    {"workbench-resize", startresize},
    {"workbench-copy", startcopy},
    {"workbench-export", startexport},
    {"workbench-site", startsite},
});

} // namespace

} // namespace hv::test::windowwork
