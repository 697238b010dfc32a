// The helper program's operations of the link tools, the downloaders and the site scanner, each
// started through its window against the test's server (window_work_tools_test.cpp says what
// each asks for).

#include "window_work_child.h"

#include "app/main_window.h"
#include "app/session.h"
#include "links/file_downloader.h"
#include "links/file_downloader_window.h"
#include "links/image_search_window.h"
#include "links/link_tool_keys.h"
#include "links/scanner_window.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "ui_file_downloader_window.h"
#include "ui_image_search_window.h"
#include "ui_scanner_window.h"

#include <QAction>
#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace hv::test::windowwork {

namespace {

// Five listing pages for the link run and its preview, each with a link of its own.
QStringList listingpages(const Context& c)
{
    QStringList entries;
    for (int i = 1; i <= 5; ++i) entries << c.server + QStringLiteral("/list/%1.html").arg(i);
    return entries;
}

bool toolbarcommand(Context& c, const char* action)
{
    auto* a = c.form.findChild<QAction*>(QString::fromLatin1(action));
    if (!a || !a->isEnabled()) return fail("a toolbar command is missing or off");
    a->trigger();
    return true;
}

// The links tab chosen as a user chooses it, its list filled and its output in the home folder.
bool linkstab(Context& c)
{
    auto* tabs = c.form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    if (!tabs) return fail("no page control");
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    if (tabs->currentIndex() != 1) return fail("the links tab did not open");
    project::SettingsStore& store = c.session.store();
    store.settext(project::keys::link_output_path, c.home + QStringLiteral("out/links.txt"));
    store.list(project::keys::link_list)->setitems(listingpages(c));
    return true;
}

// F5 and the preview wait inside their handler until they end: the key is posted, so that the
// program says it started and goes on serving its events.
bool startlinkrun(Context& c)
{
    if (!linkstab(c)) return false;
    QTimer::singleShot(0, &c.form, [&c] { QTest::keyClick(&c.form, Qt::Key_F5); });
    return true;
}

bool startlinkpreview(Context& c)
{
    if (!linkstab(c)) return false;
    auto* list = c.form.findChild<QListView*>(QStringLiteral("ListBox1"));
    if (!list) return fail("no link list");
    list->setCurrentIndex(list->model()->index(0, 0));
    QTimer::singleShot(0, &c.form, [&c] { toolbarcommand(c, "ToolButton7"); });
    return true;
}

bool startsitemap(Context& c)
{
    c.session.store().settext(links::keys::sitemap_address,
                              c.server + QStringLiteral("/sitemap.xml"));
    auto* load = c.form.findChild<QPushButton*>(QStringLiteral("Button24"));
    if (!load) return fail("no sitemap button");
    QTimer::singleShot(0, load, [load] { QTest::mouseClick(load, Qt::LeftButton); });
    return true;
}

// The window a toolbar command opens, shown.
template <class Window> Window* openedby(Context& c, const char* action)
{
    if (!toolbarcommand(c, action)) return nullptr;
    auto* window = c.form.findChild<Window*>();
    if (!window || !window->isVisible()) return fail("the window did not open"), nullptr;
    return window;
}

// The window of a tool started, closed as its user closes it: its work goes on.
template <class Window, class Close> bool closedbyuser(Window* window, Close close)
{
    if (!window) return false;
    close(*window);
    return !window->isVisible() || fail("the window stayed");
}

links::TForm48* scanfanpage(Context& c)
{
    auto* scanner = openedby<links::TForm48>(c, "ToolButton16");
    if (!scanner) return nullptr;
    c.session.store().settext(QStringLiteral("TForm48.Edit1"),
                              c.server + QStringLiteral("/fan.html"));
    QTest::mouseClick(scanner->ui->Button1, Qt::LeftButton);
    if (!c.session.scanner().running()) return fail("the scan did not start"), nullptr;
    return scanner;
}

bool startscanner(Context& c)
{
    return scanfanpage(c) != nullptr;
}

// "свернуть" ("закрыть окно сканера без остановки процесса").
bool startscannerthenclose(Context& c)
{
    return closedbyuser(scanfanpage(c), [](links::TForm48& w) {
        QTest::mouseClick(w.ui->Button5, Qt::LeftButton);
    });
}

// Six files, three threads, into "save" of the home folder.
links::TForm47* downloadsixfiles(Context& c)
{
    auto* tool = openedby<links::TForm47>(c, "ToolButton14");
    if (!tool) return nullptr;
    QStringList files;
    for (int i = 1; i <= 6; ++i) files << c.server + QStringLiteral("/files/%1.bin").arg(i);
    c.session.massdownloads().queue().append(files);
    tool->ui->Edit1->setText(c.home + QStringLiteral("save"));
    tool->ui->Edit2->setText(QStringLiteral("3"));
    QTest::mouseClick(tool->ui->Button1, Qt::LeftButton);
    if (!c.session.massdownloads().busy()) return fail("the downloads did not start"), nullptr;
    return tool;
}

bool startfiledownloads(Context& c)
{
    return downloadsixfiles(c) != nullptr;
}

// Esc, in the window the user works in.
bool startfiledownloadsthenclose(Context& c)
{
    return closedbyuser(downloadsixfiles(c), [](links::TForm47& w) {
        QApplication::setActiveWindow(&w);
        QTest::keyClick(&w, Qt::Key_Escape);
    });
}

// Two queries of six pictures each, into "pictures" of the home folder, one folder a query.
bool startimagesearch(Context& c)
{
    auto* parser = openedby<links::TForm58>(c, "ToolButton22");
    if (!parser) return false;
    parser->ui->Edit1->setPlainText(QStringLiteral("cats\ndogs"));
    parser->ui->SpinEdit1->setValue(6);
    parser->ui->Edit2->setText(c.home + QStringLiteral("pictures"));
    QTimer::singleShot(0, parser,
                       [parser] { QTest::mouseClick(parser->ui->Button1, Qt::LeftButton); });
    return true;
}

[[maybe_unused]] const int toolsoperations = registeroperations({
    {"link-run", startlinkrun},
    {"link-preview", startlinkpreview},
    {"sitemap", startsitemap},
    {"scanner", startscanner},
    {"scanner-closed", startscannerthenclose},
    {"file-downloads", startfiledownloads},
    {"file-downloads-closed", startfiledownloadsthenclose},
    {"image-search", startimagesearch},
});

} // namespace

} // namespace hv::test::windowwork
