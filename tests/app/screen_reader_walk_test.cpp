// Every window of the program read through its accessible objects as an assistive tool reads
// them (a screen reader's review mode, an accessibility inspector): every object, its texts,
// state and interfaces, its tables by a page of rows, down to the last child. The pages of tab
// widgets that were never shown are read before they show, as a reader reaches them through
// the window, and again once each has shown; then the whole program from the application's
// root. A read that touches freed memory ends the test, and the sanitizer build reports it.
//
// Offscreen no bridge to the accessibility bus runs, so QAccessible::isActive() stays false (and
// QAccessible::setActive cannot change that: it only tells the activation observers). The
// interfaces the bus reads are the same without it: QAccessible::queryAccessibleInterface
// builds them from the widgets whether a bridge listens or not, and a read here goes down the
// same calls as the bus's read of a tree's cell (the table's child, the cell's text, the
// model's data for the accessible text role).

#include "app/every_window.h"
#include "app/main_window.h"
#include "app/report_window.h"
#include "app/session.h"
#include "engine/result_codes.h"
#include "setup/preview_window.h"
#include "support/accessible_walk.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "widgets/folder_tree.h"
#include "workbench/bulk_window.h"
#include "workbench/workbench_window.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace hv;

namespace {

// The window's own tab widgets (not those of the windows it owns).
QList<QTabWidget*> tabwidgets(QWidget* window)
{
    QList<QTabWidget*> found;
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        if (tabs->window() == window) found << tabs;
    return found;
}

// The pages of the window's tab widgets that do not show now (those of a page that does not
// show included).
QList<QWidget*> hiddenpages(QWidget* window)
{
    QList<QWidget*> pages;
    for (QTabWidget* tabs : tabwidgets(window))
        for (int i = 0; i < tabs->count(); ++i)
            if (!tabs->widget(i)->isVisible()) pages << tabs->widget(i);
    return pages;
}

std::string nameof(const QWidget* w)
{
    QString name = w->objectName();
    // A page of a tab widget by its tab's title.
    for (const QWidget* p = w->parentWidget(); p && name.isEmpty(); p = p->parentWidget())
        if (auto* tabs = qobject_cast<const QTabWidget*>(p))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i) == w || tabs->widget(i)->isAncestorOf(w))
                    name = QStringLiteral("on \"%1\"").arg(tabs->tabText(i));
    return std::string(w->metaObject()->className()) + ' ' + name.toStdString();
}

// The walk reached the widget and, when it is on a page, the item views on it (the lists and
// trees a reader reads row by row). Unless the walk stopped at its bound first.
void expectreached(const test::AccessibleWalk& walk, QWidget* page)
{
    if (walk.cut) return;
    EXPECT_TRUE(walk.reached.contains(page)) << nameof(page) << " is never read";
    for (QAbstractItemView* view : page->findChildren<QAbstractItemView*>()) {
        // A combo box's list is a window of its own; a table's header is read as its header
        // cells.
        if (view->window() != page->window() || qobject_cast<QHeaderView*>(view)) continue;
        EXPECT_TRUE(walk.reached.contains(view)) << nameof(view) << " is never read";
    }
}

// The boundary editor's five encoding boxes are check boxes that the window itself keeps to one
// choice; three of them are drawn round, and a reader hears all five as check boxes.
bool encodingboxofboundaryeditor(const QObject* box)
{
    const QWidget* window = qobject_cast<const QWidget*>(box)->window();
    if (window->objectName() != u"TForm5") return false;
    for (const char* name : {"RadioButton1", "RadioButton2", "RadioButton3"})
        if (box->objectName() == QLatin1String(name)) return true;
    return false;
}

// What the walk heard a reader say: a table offers only the headers it draws (a hidden row of
// row numbers would be heard as a blank before each row); a tree's header (read though it is
// hidden: Qt's tree counts it when it names the row that has the focus) names its column in
// Russian, never by the column's number; a round button is said to be a radio button and a
// square one a check box, so that what is said agrees with what is drawn.
void expectsaid(const test::AccessibleWalk& walk)
{
    for (const test::HeardHeader& header : walk.headers) {
        if (auto* table = qobject_cast<QTableView*>(header.view)) {
            const QHeaderView* drawn = header.role == QAccessible::RowHeader
                                           ? table->verticalHeader()
                                           : table->horizontalHeader();
            EXPECT_FALSE(drawn->isHidden())
                << nameof(table) << " offers a "
                << (header.role == QAccessible::RowHeader ? "row" : "column")
                << " header it does not draw: \"" << header.name.toStdString() << '"';
            continue;
        }
        auto* tree = qobject_cast<QTreeView*>(header.view);
        if (!tree || header.role != QAccessible::ColumnHeader) continue;
        EXPECT_TRUE(test::russianname(header.name))
            << nameof(tree) << "'s column is called \"" << header.name.toStdString() << '"';
    }
    for (auto it = walk.roles.begin(); it != walk.roles.end(); ++it) {
        QObject* o = it.key();
        if (qobject_cast<QRadioButton*>(o) && !encodingboxofboundaryeditor(o))
            EXPECT_EQ(it.value(), QAccessible::RadioButton)
                << nameof(static_cast<QWidget*>(o)) << " is said to be another kind of control";
        else if (qobject_cast<QCheckBox*>(o))
            EXPECT_EQ(it.value(), QAccessible::CheckBox)
                << nameof(static_cast<QWidget*>(o)) << " is said to be another kind of control";
    }
}

class ScreenReaderWalk : public ::testing::TestWithParam<const char*>,
                         protected test::ProgramUnderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(makeprogram());
        // The run report holds lines, so that its table has rows to read.
        for (int i = 1; i <= 5; ++i)
            session->engine().report().append(
                QStringLiteral("http://site/%1{1}%2{2}UA{3}").arg(i).arg(i == 2 ? 1 : 0), 0);
        ASSERT_TRUE(test::waituntil([this] { return form->report().model().rowCount() == 5; }));
    }
    void TearDown() override { closeprogram(); }
};

} // namespace

// The window, its pages never shown, then each page as it shows, then the whole program; what is
// said of its trees' headers and its round and square buttons.
TEST_P(ScreenReaderWalk, EveryObjectOfTheWindowReadsBeforeAndAfterItsPagesShow)
{
    const char* name = GetParam();
    const std::optional<test::WindowCase> c = test::windowcase(*this, name);
    ASSERT_TRUE(c) << name << " is not in the table of windows";

    // Made already (some windows are made with the main window or with their owner): read
    // before it was ever shown.
    if (QWidget* made = test::findwindow(name, *form, *preview)) test::readaccessible(made);

    c->open();
    QWidget* window = test::findwindow(name, *form, *preview);
    ASSERT_TRUE(window && window->isVisible()) << name << " did not open";
    // A folder tree reads the file system in the background and sorts what it has read: the
    // rows a tree on a hidden page had before are gone then. The window is read after that.
    std::vector<std::unique_ptr<QSignalSpy>> sorted;
    for (widgets::FolderTree* tree : window->findChildren<widgets::FolderTree*>())
        if (tree->window() == window)
            sorted.push_back(
                std::make_unique<QSignalSpy>(tree->model(), &QAbstractItemModel::layoutChanged));
    QApplication::processEvents();
    test::waituntil(
        [&] {
            return std::all_of(sorted.begin(), sorted.end(),
                               [](const auto& spy) { return !spy->isEmpty(); });
        },
        5000);

    const QList<QWidget*> hidden = hiddenpages(window);
    const test::AccessibleWalk before = test::readaccessible(window);
    EXPECT_GT(before.objects, 1);
    EXPECT_FALSE(before.cut) << "the walk stops at " << before.objects << " objects";
    for (QWidget* page : hidden) expectreached(before, page);
    expectsaid(before);

    // Each page as it shows, then the window with its first pages back.
    for (QTabWidget* tabs : tabwidgets(window)) {
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabEnabled(i)) continue;
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            test::readaccessible(tabs->widget(i));
        }
        tabs->setCurrentIndex(shown);
    }
    QApplication::processEvents();
    const test::AccessibleWalk after = test::readaccessible(window);
    for (QWidget* page : hidden) expectreached(after, page);
    expectsaid(after);

    // A window that starts the browser engine belongs with the browser windows, which take
    // turns with the other browser tests.
    if (!test::browserwindow(name)) {
        for (QWidget* w : QApplication::allWidgets()) {
            EXPECT_FALSE(w->inherits("QWebEngineView")) << name << " shows a web page";
        }
    }
    // All the program's windows as a reader finds them, from the application's root.
    EXPECT_GT(test::readaccessible(qApp).objects, 1);
    if (window != form.get()) window->close();
    QApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, ScreenReaderWalk,
                         ::testing::ValuesIn(test::testedwindownames()),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

#ifndef HV_BROWSER_WINDOWS

namespace {

class ScreenReaderReads : public ::testing::Test, protected test::ProgramUnderTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(makeprogram()); }
    void TearDown() override { closeprogram(); }
};

} // namespace

// The walk above takes its windows from the table, and the table has every window.
TEST_F(ScreenReaderReads, TheWalkHasEveryWindowOfTheTable)
{
    QStringList walked;
    for (const char* name : test::everywindowname()) walked << QString::fromLatin1(name);
    QStringList tabled;
    for (const test::WindowCase& c : test::everywindow(*form, [] {}))
        tabled << QString::fromLatin1(c.window);
    walked.sort();
    tabled.sort();
    EXPECT_EQ(walked, tabled);
}

// The workbench's bulk processing window, its folder tree "папки" on the page "Работа с
// изображениями проекта" never shown: the first folder reads while the tree's model reads the
// folders, and once it has, before the page shows.
TEST_F(ScreenReaderReads, TheFolderTreeOnAPageNeverShownReadsItsFirstFolder)
{
    form->ToolButton10Click();
    QApplication::processEvents();
    workbench::TForm12& workbench = form->workbenchwindow();
    auto* tree = workbench.bulkwindow().findChild<widgets::FolderTree*>(QStringLiteral("stwx"));
    ASSERT_TRUE(tree);
    workbench.bulkprocessingclick();
    ASSERT_TRUE(workbench.bulkwindow().isVisible());
    ASSERT_FALSE(tree->isVisible());
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(tree);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("папки"));
    const auto firstfolder = [a] {
        QAccessibleInterface* cell = a->childCount() > 1 ? a->child(1) : nullptr;
        return cell ? cell->text(QAccessible::Name) : QString();
    };
    // Read as a reader reads while the window settles.
    EXPECT_TRUE(test::waituntil([&] { return firstfolder() == QDir::rootPath(); }));
    EXPECT_FALSE(tree->isVisible());
}

#endif
