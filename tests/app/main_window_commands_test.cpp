// The main window's own commands as the user reaches them, offscreen: the panel layout and its
// zoom items, the link list's keys and menu, the CSV project preset, the template button, the
// scanner and search-engine panels, minimising and the tray.

#include "app/main_window.h"
#include "app/session.h"
#include "main_window_fixture.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace hv;
namespace keys = hv::project::keys;

namespace {

// Twelve marks joined by semicolons, with none after the last. The adjacent literals form one
// string without a line break, which is why the preset test strips a closing one before comparing.
const QString csvtemplate = QStringLiteral(
    "<HV_GRAN_1!>;<HV_GRAN_2!>;<HV_GRAN_3!>;<HV_GRAN_4!>;<HV_GRAN_5!>;<HV_GRAN_6!>;<HV_GRAN_7!>;"
    "<HV_GRAN_8!>;<HV_GRAN_9!>;<HV_GRAN_10!>;<HV_GRAN_11!>;<HV_GRAN_12!>");

// The inherited SetUp builds a new temporary folder, Session and shown window for each test, so
// settings changed in one test do not reach the next.
class MainWindowCommandsTest : public hv::test::MainWindowFixture {
protected:
    // Looks the object up by name through child(), which records a failure and returns null for an
    // unknown name. Callers that chain "->" rely on the name existing.
    QAction* action(const char* name) { return child<QAction>(name); }
    QWidget* widget(const char* name) { return child<QWidget>(name); }
    project::SettingsStore& store() { return session->store(); }
    project::SettingsList& links() { return *store().list(keys::link_list); }
    QListView* list() { return child<QListView>("ListBox1"); }
    // The window is activated first because a widget gets keyboard focus only inside the active
    // window; the event pass lets the activation and focus change arrive before a test sends keys.
    void focus(QWidget* w)
    {
        form->activateWindow();
        w->setFocus();
        QApplication::processEvents();
    }
    // Replaces the selection but leaves the current row where it was, which the updateselected
    // test depends on. Rows count from 0, and the indexes come from links(), so the list view must
    // be showing that very model.
    void select(std::initializer_list<int> rows)
    {
        QItemSelectionModel* s = list()->selectionModel();
        s->clearSelection();
        for (int r : rows) s->select(links().index(r, 0), QItemSelectionModel::Select);
    }
    // The texts pile up over a test, so a check for a new message compares the count before and
    // after.
    QStringList messages() { return fake->texts(QStringLiteral("message")); }
};

} // namespace

TEST_F(MainWindowCommandsTest, PanelLayoutByZoomItemAndPage)
{
    auto* tabs = child<QTabWidget>("PageControl1");
    // Heights scale with the zoom: Panel1 is 104 at 100%, so 125% gives 130, 150% gives 156 and
    // 165% gives 171.6, rounded to 172. Panel2 also depends on the page: page 2 has 572 at 100%
    // and 858 at 150%.
    const struct {
        const char* item;
        int zoom, page, panel2, panel1;
    } cases[] = {
        {"N150", 150, 2, 858, 156}, {"N125", 125, 1, 232, 130}, {"N100", 100, 0, 274, 104},
        {"N165", 165, 1, 307, 172}, {"N100", 100, 2, 572, 104},
    };
    for (const auto& c : cases) {
        // The page is set before the zoom item is triggered, so the heights read below belong to
        // this page and this zoom together.
        tabs->setCurrentIndex(c.page);
        action(c.item)->trigger();
        EXPECT_EQ(form->panel_zoom_percent(), c.zoom) << c.item;
        EXPECT_EQ(widget("Panel2")->maximumHeight(), c.panel2) << c.item << " " << c.page;
        EXPECT_EQ(widget("Panel1")->maximumHeight(), c.panel1) << c.item << " " << c.page;
        // Opening "&Файл" checks the item of the current zoom and only it.
        emit child<QMenu>("File1")->aboutToShow();
        // Wrapping the name in QByteArray makes == compare the characters; two plain char pointers
        // would compare addresses.
        for (const char* item : {"N100", "N125", "N150", "N165"})
            EXPECT_EQ(action(item)->isChecked(), QByteArray(item) == c.item) << item;
    }
    // Esc goes back to the content tab and lays the panels out for it.
    action("N150")->trigger();
    tabs->setCurrentIndex(2);
    // The key is sent to the list, so the list gets the focus first.
    focus(list());
    QTest::keyClick(list(), Qt::Key_Escape);
    EXPECT_EQ(tabs->currentIndex(), 0);
    // Page 0 has 274 at 100%, and 274 * 1.5 = 411. A layout still made for page 2 would give 858.
    EXPECT_EQ(widget("Panel2")->maximumHeight(), 411);
}

TEST_F(MainWindowCommandsTest, SettingsPanelAndBoundariesButtons)
{
    QWidget* panel2 = widget("Panel2");
    ASSERT_TRUE(panel2->isVisible());
    // The same action hides the panel and shows it again, while Button5 below is only checked for
    // hiding it.
    action("ToolButton3")->trigger();
    EXPECT_FALSE(panel2->isVisible());
    action("ToolButton3")->trigger();
    EXPECT_TRUE(panel2->isVisible());
    child<QPushButton>("Button5")->click();
    EXPECT_FALSE(panel2->isVisible());

    // Starts from the opposite mode, so the check of parse_parts shows that the action itself
    // switched it.
    store().checkbutton(keys::parse_whole);
    action("ToolButton36")->trigger();
    EXPECT_TRUE(store().buttonchecked(keys::parse_parts));
    EXPECT_EQ(child<QTabWidget>("PageControl1")->currentIndex(), 2);
    EXPECT_EQ(widget("Panel2")->maximumHeight(), 572);
    // Differs from choosing 100% on the same page, where Panel1 keeps 104: the boundaries button
    // leaves Panel2 at its full 572 and gives Panel1 no height.
    EXPECT_EQ(widget("Panel1")->maximumHeight(), 0);
}

TEST_F(MainWindowCommandsTest, TemplateButtonWarnsForTheWholeDocument)
{
    const struct {
        project::ButtonKey mode;
        bool warns;
    } cases[] = {{keys::parse_whole, true}, {keys::parse_parts, false}};
    for (const auto& c : cases) {
        // Cleared on each pass; otherwise the flag set by the first case would satisfy the second
        // one's check.
        store().setflag(keys::use_template, false);
        store().checkbutton(c.mode);
        const qsizetype before = messages().size();
        action("ToolButton35")->trigger();
        EXPECT_TRUE(store().flag(keys::use_template));
        // An ASSERT, so that last() below is not reached with an empty message list.
        ASSERT_EQ(messages().size(), before + (c.warns ? 1 : 0));
        if (c.warns) {
            EXPECT_EQ(messages().last(),
                      QStringLiteral("Для того, чтобы шаблон вывода \"работал\", необходимо "
                                     "задать хотя бы одну границу парсинга (кнопка \"задать "
                                     "границы парсинга\" правее переключателя \"парсить "
                                     "заданные части документа\")"));
        }
    }
}

TEST_F(MainWindowCommandsTest, LinkListCopyOnlyWithTheFocus)
{
    links().setitems({"l1", "l2", "l3", "l4", "l5"});
    const struct {
        bool listfocused;
        QString clipboard;
    } cases[] = {{true, QStringLiteral("l1\r\nl3\r\nl5")}, {false, QStringLiteral("before")}};
    for (const auto& c : cases) {
        // A known text is put there first, so a copy that must not happen shows as "before" still
        // being in place.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // Selected out of order on purpose: the copy has to follow the list order, l1, l3, l5,
        // with a line break between entries and none after the last.
        select({4, 0, 2});
        if (c.listfocused) {
            focus(list());
            QTest::keyClick(list(), Qt::Key_C, Qt::ControlModifier);
        } else {
            // The rows stay selected and the action is triggered directly, so the missing focus is
            // the one thing that can stop the copy.
            focus(child<QLineEdit>("Edit7"));
            action("Action7")->trigger();
        }
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboard) << c.listfocused;
    }
    // Select all, likewise only for the focused list.
    select({1});
    // The focus is still in Edit7 from the last pass above, so the single selected row must stay
    // the only one.
    action("Action6")->trigger();
    EXPECT_EQ(list()->selectionModel()->selectedIndexes().size(), 1);
    focus(list());
    action("Action6")->trigger();
    EXPECT_EQ(list()->selectionModel()->selectedIndexes().size(), 5);
    // The context menu's copy.
    select({1, 3});
    action("N59")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("l2\r\nl4"));
}

TEST_F(MainWindowCommandsTest, F7ClearsAnywhereAndTheUndoBringsTheListBack)
{
    links().setitems({"a", "b", "c"});
    auto* menu = child<QMenu>("PopupMenu2");
    // The undo item of the list menu (the main menu has an item of the same name).
    QAction* undo = menu->findChild<QAction*>(QStringLiteral("N58"));
    ASSERT_NE(undo, nullptr);
    // Stands in for the user opening the menu. It is emitted before each check of the item, so
    // that whatever the menu updates on opening is up to date.
    emit menu->aboutToShow();
    EXPECT_FALSE(undo->isEnabled());

    focus(child<QLineEdit>("Edit7"));
    QTest::keyClick(child<QLineEdit>("Edit7"), Qt::Key_F7);
    EXPECT_EQ(links().count(), 0);
    // The saved text ends each entry with a line break, the last one too, unlike the clipboard
    // copy. The undo empties it again, and the item is then disabled.
    EXPECT_EQ(store().text(keys::link_list_undo_text), QStringLiteral("a\r\nb\r\nc\r\n"));
    EXPECT_EQ(form->statuspanel(0), QStringLiteral(" элементов к обработке 0"));
    emit menu->aboutToShow();
    EXPECT_TRUE(undo->isEnabled());

    undo->trigger();
    EXPECT_EQ(links().items(), QStringList({"a", "b", "c"}));
    EXPECT_EQ(form->statuspanel(0), QStringLiteral(" элементов к обработке 3"));
    EXPECT_TRUE(store().text(keys::link_list_undo_text).isEmpty());
    emit menu->aboutToShow();
    EXPECT_FALSE(undo->isEnabled());
}

TEST_F(MainWindowCommandsTest, UpdateSelectedLeavesOnlyTheCurrentEntry)
{
    links().setitems({"a", "b", "c", "d"});
    list()->setCurrentIndex(links().index(3, 0));
    // Row 3 stays current while only rows 0 and 1 are selected, so updateselected() has to drop
    // both and select a row that was not selected.
    select({0, 1});
    form->updateselected();
    const QModelIndexList selected = list()->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 3);
    // An empty list is no error.
    links().clear();
    form->updateselected();
    EXPECT_TRUE(list()->selectionModel()->selectedIndexes().isEmpty());
}

TEST_F(MainWindowCommandsTest, CsvPresetAsksResetsAndSetsUp)
{
    store().settext(keys::extension, QStringLiteral("txt"));
    // Flipped from whatever the default is, so the test does not need to know it: after a reset
    // the flag must differ from changedhtm.
    store().setflag(keys::htm_to_txt, !store().flag(keys::htm_to_txt));
    const bool changedhtm = store().flag(keys::htm_to_txt);

    // The answer is scripted before the trigger because the question is asked while the action
    // runs. After "no" both changed settings must be as they were.
    fake->answerno();
    action("N68")->trigger();
    EXPECT_EQ(store().text(keys::extension), QStringLiteral("txt"));
    EXPECT_EQ(store().flag(keys::htm_to_txt), changedhtm);

    // This flag and the mode below are set against what the preset should leave, so checkpreset
    // cannot pass on values that were already right.
    store().setflag(keys::image_absolute_paths, true);
    store().checkbutton(keys::parse_whole);
    fake->answeryes();
    action("N68")->trigger();
    // The reset took away what was changed before...
    EXPECT_NE(store().flag(keys::htm_to_txt), changedhtm);
    // ...and the preset set up a CSV project.
    const auto checkpreset = [this] {
        EXPECT_FALSE(store().flag(keys::image_absolute_paths));
        EXPECT_TRUE(store().flag(keys::image_names_only));
        EXPECT_TRUE(store().flag(keys::one_file));
        EXPECT_EQ(store().text(keys::documents_per_file), QStringLiteral("10000"));
        EXPECT_EQ(store().text(keys::extension), QStringLiteral("csv"));
        EXPECT_TRUE(store().buttonchecked(keys::parse_parts));
        EXPECT_TRUE(store().flag(keys::use_template));
        // The template is one line: the editor's text, with or without its closing line break.
        QString text = store().text(keys::output_template);
        // The line break is two characters, hence chop(2).
        if (text.endsWith(QStringLiteral("\r\n"))) text.chop(2);
        EXPECT_EQ(text, csvtemplate);
    };
    checkpreset();

    // A project saved afterwards holds the preset.
    const QString file = home.path() + QStringLiteral("csv.hvp");
    fake->answerfile(file);
    action("N35")->trigger();
    ASSERT_TRUE(QFile::exists(file));
    // Resets the project between saving and loading, so that the second checkpreset reads values
    // that came from the file and not ones left in the store.
    fake->answeryes();
    action("N67")->trigger();
    EXPECT_NE(store().text(keys::extension), QStringLiteral("csv"));
    ASSERT_TRUE(session->loadproject(file));
    checkpreset();
}

TEST_F(MainWindowCommandsTest, ScannerAndSearchEnginePanels)
{
    const struct {
        const char *open, *panel, *close;
    } cases[] = {{"Button25", "Panel4", "Button26"}, {"Button18", "Panel5", "Button30"}};
    for (const auto& c : cases) {
        QWidget* panel = widget(c.panel);
        EXPECT_FALSE(panel->isVisible()) << c.panel;
        child<QPushButton>(c.open)->click();
        QApplication::processEvents();
        EXPECT_TRUE(panel->isVisible()) << c.panel;
        // The close button keeps its left edge 21 pixels from the panel's right edge: in a panel
        // 800 wide, x is 779. The check is repeated after a resize because the button has to
        // follow the edge.
        EXPECT_EQ(widget(c.close)->x(), panel->width() - 21) << c.close;
        form->resize(1000, 900);
        QApplication::processEvents();
        EXPECT_EQ(widget(c.close)->x(), panel->width() - 21) << c.close;
        // The opening button also closes the panel, so it is clicked once to hide it and once more
        // to give the close button something to hide.
        child<QPushButton>(c.open)->click();
        EXPECT_FALSE(panel->isVisible());
        child<QPushButton>(c.open)->click();
        child<QPushButton>(c.close)->click();
        EXPECT_FALSE(panel->isVisible());
        form->resize(1200, 900);
    }
    // The search-engine panel holds its start button and its close button, nothing more.
    QStringList names;
    // children() also returns objects that are not widgets, such as layouts, so those are left
    // out. Sorting the names makes the creation order irrelevant.
    for (QObject* o : widget("Panel5")->children())
        if (o->isWidgetType()) names << o->objectName();
    names.sort();
    EXPECT_EQ(names, QStringList({"Button30", "Button31"}));
}

TEST_F(MainWindowCommandsTest, MinimisingAndTheTray)
{
    // Offscreen there is no tray: minimising must leave the window reachable.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    form->showMinimized();
    QApplication::processEvents();
    // Leaves time for a hide that comes slightly after the state change, which an immediate check
    // would miss.
    QTest::qWait(20);
    EXPECT_TRUE(form->isVisible());
    form->showNormal();

    auto* tray = child<QSystemTrayIcon>("TrayIcon1");
    const struct {
        QSystemTrayIcon::ActivationReason reason;
        bool shows;
    } cases[] = {{QSystemTrayIcon::Trigger, true},
                 {QSystemTrayIcon::DoubleClick, true},
                 {QSystemTrayIcon::Context, false},
                 {QSystemTrayIcon::MiddleClick, false}};
    for (const auto& c : cases) {
        // Hidden before each case, so a visible window can only be the result of the signal. The
        // signal is emitted by hand because there is no tray icon to click.
        form->hide();
        emit tray->activated(c.reason);
        QApplication::processEvents();
        EXPECT_EQ(form->isVisible(), c.shows) << c.reason;
        EXPECT_FALSE(form->isMinimized());
    }
    // The tray menu with its hidden "открыть Harvella", which brings the window back too.
    ASSERT_EQ(tray->contextMenu(), child<QMenu>("PopupMenu4"));
    QAction* open = action("OpenHarvella1");
    EXPECT_EQ(open->text(), QStringLiteral("открыть Harvella"));
    EXPECT_FALSE(open->isVisible());
    form->hide();
    // Triggered while the item itself is invisible; the window must come back all the same.
    open->trigger();
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowCommandsTest, WordingAndMenusLeftForLaterWindows)
{
    EXPECT_EQ(action("ToolButton22")->toolTip(), QStringLiteral("парсер картинок"));
    QStringList proxyitems;
    // Collecting all the texts makes an extra item fail the test as well as a missing one.
    for (QAction* a : child<QMenu>("Proxy1")->actions()) proxyitems << a->text();
    EXPECT_EQ(proxyitems, QStringList({"список proxy"}));
    EXPECT_TRUE(action("N68")->isEnabled());
    EXPECT_TRUE(action("ToolButton35")->isEnabled());
    // The download tools and the site scanner have come.
    EXPECT_TRUE(action("ToolButton16")->isEnabled());
    EXPECT_TRUE(action("ToolButton14")->isEnabled());
    EXPECT_TRUE(action("ToolButton22")->isEnabled());
}

TEST_F(MainWindowCommandsTest, CsvEditorOpensModallyAndKeepsItsTable)
{
    QAction* opener = action("ToolButton33");
    ASSERT_TRUE(opener->isEnabled());
    // The trigger must return with the editor still open, or the checks below would not run while
    // it is visible; the modality therefore cannot rest on a blocking call.
    opener->trigger();
    auto* editor = form->findChild<QDialog*>("TForm78");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Редактор CSV файлов"));
    auto* table = editor->findChild<QTableView*>("sg");
    ASSERT_NE(table, nullptr);
    table->model()->setData(table->model()->index(0, 0), QStringLiteral("kept"));
    editor->close();
    // The editor and table pointers from the first opening are used again, so closing has to hide
    // the window and not destroy it. The cell text then shows that reopening did not refill the
    // table.
    opener->trigger();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), QStringLiteral("kept"));
    editor->close();
}
