// The CSV editor's window offscreen, driven as a user drives it: the spin-edit rules, undo and
// what ends it, dragged rows, the merge with its stop, the panels' operations, the layout rules.

#include "csv_test_support.h"
#include "export/csv_editor_window.h"
#include "export/csv_web.h"
#include "net/request_settings.h"
#include "support/answer_gate.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "ui_csv_editor_window.h"

#include <QAction>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using hv::exporting::TForm78;
using hv::test::u;

namespace {

// The image search pointed at the test's server for as long as it lives; every search finds
// the one picture "/p.jpg".
class ImageSearch {
public:
    // The variable belongs to the whole process, so one such object at a time can be in use. The
    // tests create it after the server, so it goes before the server does.
    explicit ImageSearch(hv::test::LoopbackServer& server)
    {
        qputenv("HARVELLA_IMAGE_SEARCH_URL", server.url("/search").toUtf8());
        // The picture's address is a parameter inside the link. "&amp;x" stands for the parameters
        // that follow it, and the tests expect the address in the cell to stop before it.
        server.route("/search", hv::test::Route::text("<a href=\"/imgres?imgurl=" +
                                                      server.url("/p.jpg").toUtf8() + "&amp;x\">"));
    }
    // Without this, a later test in the same process would send its searches to a server that has
    // gone.
    ~ImageSearch() { qunsetenv("HARVELLA_IMAGE_SEARCH_URL"); }
    // A copy's destructor would unset the variable while the first object still relies on it.
    ImageSearch(const ImageSearch&) = delete;
    ImageSearch& operator=(const ImageSearch&) = delete;
};

// Gives each test a window of its own, shown and active, with a temporary folder, fake message
// boxes and request settings. Tests press the real widgets and then read the table through cell(),
// so rows and columns in the checks count from 1 while model indexes and header sections count
// from 0.
class CsvEditorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<TForm78>(messages, requests, home.path());
        // The layout checks measure panels and scrolled columns against the window, so its size is
        // fixed here instead of being left to the platform.
        window->resize(1100, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        // Focus and key events reach widgets only in an active window, and several tests depend on
        // them. A failure here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Writes the lines as a UTF-8 file with a byte order mark and loads it directly, without the
    // file dialog. The last line has no line end. A failed assertion leaves only this helper, and
    // the calling test goes on.
    void load(const QStringList& lines)
    {
        const QString path =
            home.write("t.csv", lines.join("\r\n").toUtf8().prepend("\xEF\xBB\xBF"));
        ASSERT_TRUE(window->loadcsv(path));
    }
    Ui::TForm78& ui() { return *window->ui; }
    // Counts from 1: the model's index(0, 0) is cell(1, 1).
    QString cell(int row, int column) { return window->grid().table().cell(row, column); }
    // Waits (bounded) for the operation under way to end.
    void waitended(QSignalSpy& ended)
    {
        // The operation may have ended before this call, and waiting for a second signal would
        // then run into the time limit. So the spy must exist before the click that starts the
        // work, and must be cleared before it is used for another operation.
        if (ended.isEmpty()) {
            ASSERT_TRUE(ended.wait(hv::test::kExpectMs));
        }
    }
    // Takes a column counted from 1 and returns its selected rows, also counted from 1. A selected
    // cell in another column fails the test. The selection model promises no order, hence the
    // sort.
    QList<int> selectedrows(int column)
    {
        QList<int> rows;
        for (const QModelIndex& i : ui().sg->selectionModel()->selectedIndexes()) {
            EXPECT_EQ(i.column(), column - 1);
            rows.append(i.row() + 1);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    hv::test::TempDir home;
    hv::platform::FakeMessages messages;
    hv::RequestSettings requests;
    // Declared last, so it is destroyed first, while the messages and settings it was built with
    // still exist.
    std::unique_ptr<TForm78> window;
};

} // namespace

TEST_F(CsvEditorWindow, StartsEmptyWithEveryRunButtonOff)
{
    EXPECT_EQ(window->windowTitle(), u(u"Редактор CSV файлов"));
    EXPECT_EQ(window->grid().rowCount(), 50);
    EXPECT_EQ(window->grid().columnCount(), 1200);
    // Sections count from 0 and their captions from 1, so the last of 1200 columns is section
    // 1199.
    EXPECT_EQ(window->grid().headerData(1199, Qt::Horizontal).toString(), "1200");
    EXPECT_EQ(window->grid().headerData(0, Qt::Vertical).toString(), "1");
    // The casts give the list one element type, which the range needs because the widgets are of
    // different classes.
    for (QWidget* w :
         {static_cast<QWidget*>(ui().Button4), static_cast<QWidget*>(ui().Button6),
          static_cast<QWidget*>(ui().Button11), static_cast<QWidget*>(ui().Button14),
          static_cast<QWidget*>(ui().Button16), static_cast<QWidget*>(ui().Button19),
          static_cast<QWidget*>(ui().Button21), static_cast<QWidget*>(ui().Button24),
          static_cast<QWidget*>(ui().CheckBox1), static_cast<QWidget*>(ui().ToolButton18)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QWidget* p : QList<QWidget*>{ui().Panel1, ui().Panel2, ui().Panel10, ui().Panel11})
        EXPECT_FALSE(p->isVisible());
    // The folder's path already ends with a separator, so the rest is added without one.
    EXPECT_EQ(ui().Edit1->text(), home.path() + "content/images/");
    // The fourteen toolbar buttons and their hints.
    EXPECT_EQ(ui().ToolBar1->findChildren<QToolButton*>().size(), 14);
    EXPECT_EQ(ui().ToolButton5->toolTip(),
              u(u"выполнить слияние двух CSV файлов (добавить к открытому)"));
    EXPECT_EQ(ui().ToolButton13->toolTip(), u(u"работа с колонкой \"цена\""));
}

TEST_F(CsvEditorWindow, ColumnSpinEditSelectsItsColumnAndScrollsToIt)
{
    QTest::mouseClick(ui().ToolButton8, Qt::LeftButton);
    ASSERT_TRUE(ui().Panel3->isVisible());
    // With 3 as the first row and 50 rows in the table, choosing column 60 selects rows 3 to 50,
    // which is 50 - 3 + 1 = 48 cells.
    ui().SpinEdit7->setValue(3);
    ui().SpinEdit6->setValue(60);
    EXPECT_EQ(selectedrows(60).first(), 3);
    EXPECT_EQ(selectedrows(60).last(), 50);
    EXPECT_EQ(selectedrows(60).size(), 48);
    // Section 59 is column 60. A left edge at 0 or more and a right edge within the viewport mean
    // that the whole column can be seen, not just a part of it.
    const int x = ui().sg->columnViewportPosition(59);
    EXPECT_GE(x, 0);
    EXPECT_LE(x + ui().sg->columnWidth(59), ui().sg->viewport()->width());
    EXPECT_TRUE(ui().Button6->isEnabled());

    // Back to the left: the column becomes the first visible one.
    ui().SpinEdit6->setValue(2);
    // Section 1, which is column 2, lies at the viewport's left edge.
    EXPECT_EQ(ui().sg->columnAt(0), 1);
    // Zero means that no column is chosen: the selection goes and the run button turns off.
    ui().SpinEdit6->setValue(0);
    EXPECT_TRUE(ui().sg->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_FALSE(ui().Button6->isEnabled());

    // The bounds correct a typed value; focus applies the rule again.
    ui().SpinEdit7->setValue(-5);
    EXPECT_EQ(ui().SpinEdit7->value(), 1);
    ui().SpinEdit6->setValue(4);
    // The spin edit keeps its 4 while the selection is cleared, so the selection can come back
    // only through the focus. The first row was corrected to 1 above, so all 50 rows are selected.
    ui().sg->clearSelection();
    ui().SpinEdit6->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(selectedrows(4).size(), 50);
}

TEST_F(CsvEditorWindow, RunButtonsFollowTheRulesTable)
{
    // Spin edit and text beside it.
    ui().SpinEdit11->setValue(2);
    // The column alone is enough here because Edit2 already holds text when the window opens.
    // Below, Memo2 and Edit3 start empty, so their buttons wait for text.
    EXPECT_TRUE(ui().Button11->isEnabled());
    ui().Edit2->clear();
    EXPECT_FALSE(ui().Button11->isEnabled());
    ui().Edit2->setText(";");
    EXPECT_TRUE(ui().Button11->isEnabled());

    ui().SpinEdit13->setValue(1);
    EXPECT_FALSE(ui().Button14->isEnabled());
    ui().Memo2->setPlainText("a|b");
    EXPECT_TRUE(ui().Button14->isEnabled());

    ui().SpinEdit15->setValue(1);
    EXPECT_FALSE(ui().Button16->isEnabled());
    ui().Edit3->setText("x");
    EXPECT_TRUE(ui().Button16->isEnabled());

    ui().SpinEdit17->setValue(3);
    EXPECT_TRUE(ui().Button19->isEnabled());
    ui().Edit5->clear();
    EXPECT_FALSE(ui().Button19->isEnabled());

    // These two buttons depend on the column alone. Button21 also needs words to run, but that is
    // checked when it is clicked, as PanelOperations shows.
    for (auto [spin, button] :
         {std::pair{ui().SpinEdit19, ui().Button21}, std::pair{ui().SpinEdit21, ui().Button24}}) {
        spin->setValue(1);
        EXPECT_TRUE(button->isEnabled());
        spin->setValue(0);
        EXPECT_FALSE(button->isEnabled());
    }

    // Both key columns for "добавлять не найденные"; each picture column for its button.
    ui().SpinEdit1->setValue(1);
    EXPECT_FALSE(ui().CheckBox1->isEnabled());
    ui().SpinEdit2->setValue(2);
    EXPECT_TRUE(ui().CheckBox1->isEnabled());
    // The second key column belongs to the second file, so its selection appears in the lower
    // table.
    EXPECT_EQ(ui().sg2->selectionModel()->selectedIndexes().first().column(), 1);
    ui().SpinEdit1->setValue(0);
    EXPECT_FALSE(ui().CheckBox1->isEnabled());
    ui().SpinEdit3->setValue(1);
    EXPECT_TRUE(ui().Button4->isEnabled());
    // The step through 2 makes the last 0 a real change of value, whatever the field held before.
    // That 0 turns the button off although SpinEdit3 still holds 1.
    ui().SpinEdit4->setValue(0);
    ui().SpinEdit4->setValue(2);
    ui().SpinEdit4->setValue(0);
    EXPECT_FALSE(ui().Button4->isEnabled());
}

TEST_F(CsvEditorWindow, UndoAndWhatEndsIt)
{
    load({"a;1", "b;2", "c;3"});
    QTest::mouseClick(ui().ToolButton8, Qt::LeftButton);
    // Column 3 is numbered from 7, so the three rows get 7, 8 and 9, and row 2 holds 8.
    ui().SpinEdit6->setValue(3);
    ui().SpinEdit8->setValue(7);
    QTest::mouseClick(ui().Button6, Qt::LeftButton);
    EXPECT_EQ(cell(2, 3), "8");
    EXPECT_TRUE(ui().ToolButton18->isEnabled());
    QTest::mouseClick(ui().ToolButton18, Qt::LeftButton);
    EXPECT_EQ(cell(2, 3), "");
    // One snapshot is kept, and undoing uses it up.
    EXPECT_FALSE(ui().ToolButton18->isEnabled());

    // Editing a cell drops the snapshot.
    QTest::mouseClick(ui().Button6, Qt::LeftButton);
    EXPECT_TRUE(ui().ToolButton18->isEnabled());
    ui().sg->setFocus();
    ui().sg->setCurrentIndex(window->grid().index(0, 0));
    QTest::keyClick(ui().sg, Qt::Key_E); // typing starts the edit
    // The first key opened an editor that already holds "e", and the remaining keys must go to it.
    // If no editor had opened, the focus would still be on the table and the assertion would stop
    // the test here.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, ui().sg);
    QTest::keyClicks(editor, "dited");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the delegate commits the edit through a queued call
    EXPECT_EQ(cell(1, 1), "edited");
    EXPECT_FALSE(ui().ToolButton18->isEnabled());

    // So does dragging a row; the data moves and the row numbers stay in order.
    QTest::mouseClick(ui().Button6, Qt::LeftButton);
    ASSERT_TRUE(ui().ToolButton18->isEnabled());
    // Moves the first row to the third place: edited, b, c becomes b, c, edited.
    ui().sg->verticalHeader()->moveSection(0, 2);
    EXPECT_FALSE(ui().ToolButton18->isEnabled());
    EXPECT_EQ(cell(3, 1), "edited");
    EXPECT_EQ(cell(1, 1), "b");
    // The header's own order is put back after the drag. Position and section number stay equal,
    // and only the data has moved, so code that addresses rows by number goes on working.
    EXPECT_EQ(ui().sg->verticalHeader()->logicalIndex(0), 0);
    EXPECT_EQ(window->grid().headerData(2, Qt::Vertical).toString(), "3");

    // The dragged row is saved in its new place.
    messages.answerfile(home.file("saved.csv"));
    QTest::mouseClick(ui().ToolButton3, Qt::LeftButton);
    EXPECT_EQ(messages.texts("message").last(), u(u"Сохранено: ") + home.file("saved.csv"));
    EXPECT_TRUE(home.read("saved.csv").startsWith("b;2;8\r\nc;3;9\r\nedited;1;7\r\n"));
    hv::test::expectpythonreadsback(home.file("saved.csv"), window->grid().table());

    // A dragged column moves its data too.
    ui().sg->horizontalHeader()->moveSection(0, 1);
    EXPECT_EQ(cell(1, 1), "2");
    EXPECT_EQ(cell(1, 2), "b");
    EXPECT_EQ(ui().sg->horizontalHeader()->logicalIndex(0), 0);
}

TEST_F(CsvEditorWindow, LoadNewTableAndFailures)
{
    // The file lies in a subfolder, so the pictures' folder can be seen to follow the opened file:
    // it changes from content/images/ to data/images/.
    const QString path = home.write("data/in.csv", "x;y\r\n");
    messages.answerfile(path);
    QTest::mouseClick(ui().ToolButton1, Qt::LeftButton);
    EXPECT_EQ(cell(1, 2), "y");
    EXPECT_EQ(ui().Edit1->text(), home.path() + "data/images/");

    messages.answerfile(home.file("missing.csv"));
    QTest::mouseClick(ui().ToolButton1, Qt::LeftButton);
    EXPECT_EQ(messages.texts("message").last(),
              u(u"Программе не удалось загрузить файл ") + home.file("missing.csv"));
    // A load that fails leaves the table as it was.
    EXPECT_EQ(cell(1, 2), "y");

    // A folder with the chosen name cannot be opened as a file for writing, which makes the save
    // fail.
    QDir().mkpath(home.file("folder.csv"));
    messages.answerfile(home.file("folder.csv"));
    QTest::mouseClick(ui().ToolButton3, Qt::LeftButton);
    EXPECT_EQ(messages.texts("message").last(),
              u(u"Не удалось сохранить файл ") + home.file("folder.csv"));

    messages.answerno();
    QTest::mouseClick(ui().ToolButton2, Qt::LeftButton);
    EXPECT_EQ(messages.texts("question").last(), u(u"Уверены, что хотите очистить таблицу?"));
    EXPECT_EQ(cell(1, 2), "y");
    messages.answeryes();
    QTest::mouseClick(ui().ToolButton2, Qt::LeftButton);
    // Zero means that no row holds anything. The grid still shows its 50 empty rows.
    EXPECT_EQ(window->grid().table().getlastrow(), 0);
    EXPECT_EQ(window->grid().rowCount(), 50);
}

TEST_F(CsvEditorWindow, MergePanelRunsAndItsStopKeepsMergedRows)
{
    load({"Apple", "Plum"});
    QStringList second;
    // So many rows that the merge needs more than one slice, which leaves a moment in which to
    // stop it.
    for (int i = 1; i <= 30000; ++i) second.append("n" + QString::number(i) + ";v");
    const QString path = home.write("second.csv", second.join("\r\n").toLatin1());
    messages.answerfile(path);
    QTest::mouseClick(ui().ToolButton5, Qt::LeftButton);
    ASSERT_TRUE(ui().Panel1->isVisible());
    // Lets the layout settle before the panel's height is measured.
    QApplication::processEvents();
    EXPECT_EQ(ui().Panel1->height(), qRound(window->height() / 2.0));
    EXPECT_EQ(window->grid2().rowCount(), 30000);

    // The rule on the caret's line is shown in both tables.
    ui().Memo1->setPlainText("1-3o");
    EXPECT_EQ(ui().sg->selectionModel()->selectedIndexes().first().column(), 2);
    EXPECT_EQ(ui().sg2->selectionModel()->selectedIndexes().first().column(), 0);

    // No keys: every row is appended; "остановить" is clicked between the merge's first two
    // slices, where the window handles its events, however fast the machine merges.
    QSignalSpy ended(window.get(), &TForm78::operationended);
    int slices = 0;
    int rowsatstop = 0;
    const QMetaObject::Connection stopper =
        QObject::connect(window.get(), &TForm78::sliceended, [&] {
            // Later slices are counted but not acted on, so the count shows afterwards whether the
            // merge went on.
            if (++slices > 1) return;
            EXPECT_TRUE(ui().Panel10->isVisible());
            EXPECT_TRUE(ui().Button23->isEnabled());
            // Read before the stop is clicked, so that any row added afterwards shows up as a
            // difference.
            rowsatstop = window->grid().table().getlastrow();
            QTest::mouseClick(ui().Button23, Qt::LeftButton);
        });
    QTest::mouseClick(ui().Button1, Qt::LeftButton);
    EXPECT_TRUE(ui().Panel10->isVisible());
    EXPECT_EQ(ui().Gauge1->width(), ui().Panel10->width() - 115);
    EXPECT_EQ(ui().Button23->x(), ui().Panel10->width() - 97);
    // The click returns while the merge is still under way. Its slices run from the event loop,
    // inside the wait below.
    EXPECT_TRUE(window->running());
    waitended(ended);
    // The keyed merge further down must run to its end, so the handler that clicks stop is
    // removed.
    QObject::disconnect(stopper);
    EXPECT_EQ(slices, 1) << "the merge went on after the stop";
    // Some rows are merged, not all; what the table showed at the stop is what stays.
    EXPECT_FALSE(ui().Panel10->isVisible());
    EXPECT_FALSE(window->running());
    const int last = window->grid().table().getlastrow();
    // A finished merge would leave 2 + 30000 = 30002 rows, and one that did nothing would leave 2.
    EXPECT_GT(last, 2);
    EXPECT_LT(last, 30002);
    EXPECT_EQ(last, rowsatstop);
    EXPECT_EQ(cell(3, 3), "n1");
    // Merged rows begin below the two loaded ones, so row r holds "n" and r - 2: row 3 has n1. A
    // gap or a repeated row would break this at the last row.
    EXPECT_EQ(cell(last, 3), "n" + QString::number(last - 2));
    EXPECT_FALSE(messages.texts("message").contains(u(u"Готово!")));

    // Undo takes back the whole of a stopped merge, not just its last slice.
    QTest::mouseClick(ui().ToolButton18, Qt::LeftButton);
    EXPECT_EQ(window->grid().table().getlastrow(), 2);
    EXPECT_EQ(cell(3, 3), "");

    // Keyed, run to its end.
    load({"Apple", "Plum"});
    // " apple " must match "Apple", so keys are compared without regard to letter case or outer
    // spaces. "pear" has no match and is added as row 3 because the box is ticked. The rules bring
    // the fifth column into column 2 and the key into column 1.
    ASSERT_TRUE(window->opencsv2(home.write("keyed.csv", " apple ;;;;red\r\npear;;;;green")));
    ui().SpinEdit1->setValue(1);
    ui().SpinEdit2->setValue(1);
    ui().CheckBox1->setChecked(true);
    ui().Memo1->setPlainText("5-2\n1-1");
    // The spy still holds the stopped merge's signal. Without clearing it, the wait below would
    // return at once.
    ended.clear();
    QTest::mouseClick(ui().Button1, Qt::LeftButton);
    waitended(ended);
    EXPECT_EQ(messages.texts("message").last(), u(u"Готово!"));
    EXPECT_EQ(cell(1, 2), "red");
    EXPECT_EQ(cell(3, 1), "pear");
    EXPECT_EQ(cell(3, 2), "green");
    QTest::mouseClick(ui().Button2, Qt::LeftButton);
    EXPECT_FALSE(ui().Panel1->isVisible());
}

TEST_F(CsvEditorWindow, PanelOperations)
{
    load({"x;A", "y;a ", "z;B", u(u"Цена: 1 200,50 руб.") + ";test", "нет;contest"});
    QSignalSpy ended(window.get(), &TForm78::operationended);

    // Price: the factor field is written back with ",".
    ui().SpinEdit17->setValue(1);
    ui().SpinEdit18->setValue(4);
    ui().Edit5->setText(" 1.5 ");
    QTest::mouseClick(ui().Button19, Qt::LeftButton);
    EXPECT_EQ(ui().Edit5->text(), "1,5");
    // The number is found among the words, and the space inside it is taken as part of it: 1200,50
    // x 1,5 = 1800,75. The result replaces the whole cell.
    EXPECT_EQ(cell(4, 1), "1800,75");
    // A cell without a number is left alone.
    EXPECT_EQ(cell(5, 1), u(u"нет"));
    ui().Edit5->setText("x");
    QTest::mouseClick(ui().Button19, Qt::LeftButton);
    EXPECT_EQ(messages.texts("message").last(),
              u(u"Множитель имеет некорректный формат. Работа функции остановлена"));

    // Row cleaning needs its words; "содержит" «test».
    ui().SpinEdit19->setValue(2);
    QTest::mouseClick(ui().Button21, Qt::LeftButton);
    EXPECT_EQ(messages.texts("message").last(), u(u"Сначала заполните текстовое поле"));
    // "contest" contains "test" as well, so rows 4 and 5 both go and three remain.
    ui().Memo3->setPlainText("test");
    QTest::mouseClick(ui().Button21, Qt::LeftButton);
    waitended(ended);
    EXPECT_EQ(messages.texts("message").last(), u(u"Удалено строк - 2"));
    EXPECT_EQ(window->grid().table().getlastrow(), 3);
    EXPECT_TRUE(ui().Button21->isEnabled());

    // Duplicates by column 2.
    ended.clear();
    // Column 2 now holds "A", "a " and "B". The first two count as equal despite the letter case
    // and the space, and the later row is the one that stays: x goes, y and z remain.
    ui().SpinEdit10->setValue(2);
    QTest::mouseClick(ui().Button9, Qt::LeftButton);
    waitended(ended);
    EXPECT_EQ(messages.texts("message").last(), u(u"Удалено: 1!"));
    EXPECT_EQ(cell(1, 1), "y");
    EXPECT_EQ(cell(2, 1), "z");
    // Deleted rows also leave the grid: 50 less the 2 cleaned and the 1 duplicate.
    EXPECT_EQ(window->grid().rowCount(), 47);

    // Cell functions, upper case tab.
    ended.clear();
    ui().SpinEdit21->setValue(1);
    ui().PageControl1->setCurrentIndex(1);
    ui().RadioButton12->setChecked(true);
    QTest::mouseClick(ui().Button24, Qt::LeftButton);
    waitended(ended);
    EXPECT_EQ(cell(1, 1), "Y");

    // Split, search and replace.
    window->grid().table().setcell(1, 3, "p, q");
    ui().SpinEdit11->setValue(3);
    QTest::mouseClick(ui().Button11, Qt::LeftButton);
    EXPECT_EQ(cell(1, 4), "q");
    ui().SpinEdit13->setValue(4);
    ui().Memo2->setPlainText("Q|r");
    // With the box off, letter case is ignored, so "Q" finds the "q" left by the split.
    ui().CheckBox3->setChecked(false);
    QTest::mouseClick(ui().Button14, Qt::LeftButton);
    EXPECT_EQ(cell(1, 4), "r");
    // An unclosed parenthesis is not a valid regular expression, and the message has to show the
    // part at fault.
    ui().Memo2->setPlainText("re:(|x");
    QTest::mouseClick(ui().Button14, Qt::LeftButton);
    EXPECT_TRUE(messages.texts("message").last().contains("("));

    // N3 from the table's menu fills only the empty neighbours.
    load({"1;a", "2;", "3;c", "4;", "5;"});
    ui().sg->setCurrentIndex(window->grid().index(0, 0));
    window->findChild<QAction*>("N3")->trigger();
    EXPECT_EQ(hv::test::tablerows(window->grid().table()).mid(0, 5),
              QList<QStringList>({{"1", "a"}, {"2", "2"}, {"3", "c"}, {"4", "4"}, {"5", "5"}}));
    EXPECT_TRUE(ui().ToolButton18->isEnabled());
}

TEST_F(CsvEditorWindow, ScriptRunThroughTheWindow)
{
    hv::test::LoopbackServer server;
    server.route("/s", hv::test::Route::text("OK"));
    load({"one", "two"});
    ui().Edit3->setText(server.url("/s"));
    ui().SpinEdit15->setValue(1);
    QSignalSpy ended(window.get(), &TForm78::operationended);
    QTest::mouseClick(ui().Button16, Qt::LeftButton);
    waitended(ended);
    // The server's answer takes the place of the text that was sent, with a space after it.
    EXPECT_EQ(cell(1, 1), "OK ");
    EXPECT_EQ(cell(2, 1), "OK ");
    EXPECT_FALSE(ui().Button13->isVisible());
    EXPECT_EQ(ui().Button13->text(), u(u"2/2 остановить"));
    // Rows are sent in order, so the first request carries the first row's text.
    EXPECT_EQ(server.requests().first().body, "data=one");

    // A server that is down: the cells stay and one message counts the failures.
    ui().Edit3->setText(server.url("/missing"));
    ended.clear();
    QTest::mouseClick(ui().Button16, Qt::LeftButton);
    waitended(ended);
    EXPECT_EQ(cell(1, 1), "OK ");
    EXPECT_TRUE(messages.texts("message").last().contains(u'2'));
}

TEST_F(CsvEditorWindow, PicturesThroughTheWindow)
{
    hv::test::LoopbackServer server;
    ImageSearch search(server);
    load({"rose"});
    const QString file = home.write("plain", "x");
    // The folder would have to lie inside a plain file, so it cannot be created and the run ends
    // with the folder message.
    ui().Edit1->setText(file + "/images");
    ui().SpinEdit3->setValue(1);
    ui().SpinEdit4->setValue(2);
    // The search waits its pause before asking; the window keeps handling events meanwhile.
    QSignalSpy ended(window.get(), &TForm78::operationended);
    QTest::mouseClick(ui().Button4, Qt::LeftButton);
    waitended(ended);
    EXPECT_EQ(messages.texts("message").last(), hv::exporting::picture_folder_message);
    EXPECT_FALSE(ui().Button7->isVisible());
    EXPECT_EQ(cell(1, 2), "");

    // Now the picture's address goes into the cell instead of a file into the folder, so the
    // unusable folder no longer matters.
    ui().RadioButton2->setChecked(true);
    ended.clear();
    QTest::mouseClick(ui().Button4, Qt::LeftButton);
    waitended(ended);
    EXPECT_EQ(cell(1, 2), server.url("/p.jpg"));
}

// The picture size is taken as typed, letter case included: «Large» typed and left, or
// confirmed with Enter, stays «Large» and asks for pictures of any size; "large" asks for large
// ones. The box keeps its four items.
TEST_F(CsvEditorWindow, ThePictureSizeIsTakenAsTyped)
{
    hv::test::LoopbackServer server;
    ImageSearch search(server);
    load({"rose"});
    ui().SpinEdit3->setValue(1);
    ui().SpinEdit4->setValue(2);
    ui().RadioButton2->setChecked(true);
    QComboBox* size = ui().ComboBox1;
    const struct {
        const char* typed;
        int leave; // the key that leaves or confirms the box
        bool large;
    } cases[] = {
        {"Large", Qt::Key_Tab, false},
        {"Large", Qt::Key_Return, false},
        {"large", Qt::Key_Tab, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.leave == Qt::Key_Tab ? " Tab" : " Enter"));
        size->setFocus();
        // Typing must replace the text left by the case before, not add to it.
        size->lineEdit()->selectAll();
        QTest::keyClicks(size->lineEdit(), QString::fromLatin1(c.typed));
        QTest::keyClick(size->lineEdit(), Qt::Key(c.leave));
        // An editable combo box can complete typed text to a listed item that differs only in
        // letter case, which would turn "Large" into "large".
        EXPECT_EQ(size->currentText(), QString::fromLatin1(c.typed));
        // By default, Enter in an editable combo box adds the typed text to its list.
        EXPECT_EQ(size->count(), 4);
        // The number of requests so far is also the index of the first request this run will make.
        const qsizetype before = server.requests().size();
        // Emptied so that the address found there afterwards comes from this run and not from the
        // case before.
        window->grid().table().setcell(1, 2, QString());
        QSignalSpy ended(window.get(), &TForm78::operationended);
        QTest::mouseClick(ui().Button4, Qt::LeftButton);
        waitended(ended);
        ASSERT_EQ(cell(1, 2), server.url("/p.jpg"));
        ASSERT_GT(server.requests().size(), before);
        // The target is percent-encoded, so the colon in "isz:l" might not be found without
        // decoding.
        const QByteArray asked = QByteArray::fromPercentEncoding(server.requests()[before].target);
        EXPECT_EQ(asked.contains("isz:l"), c.large) << asked.toStdString();
    }
}

TEST_F(CsvEditorWindow, KeysAndLayout)
{
    for (QPlainTextEdit* memo : {ui().Memo2, ui().Memo3, ui().Memo4, ui().Memo5}) {
        memo->setPlainText("first\nsecond");
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        // selectedText() gives a line break as the paragraph separator U+2029, not as "\n".
        EXPECT_EQ(memo->textCursor().selectedText(), QString("first") + QChar(0x2029) + "second")
            << memo->objectName().toStdString();
    }
    // The "закрыть" of each panel hides it.
    QTest::mouseClick(ui().ToolButton16, Qt::LeftButton);
    EXPECT_TRUE(ui().Panel11->isVisible());
    QTest::mouseClick(ui().Button25, Qt::LeftButton);
    EXPECT_FALSE(ui().Panel11->isVisible());

    window->openwindow();
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

// Closing the editor ends what it runs, as its stop buttons do: the picture and script runs while
// the server holds a row's answer, a duplicates pass between two slices. The rows done stay, the
// others are as they were, nothing is asked after the close and nothing is told; undo brings the
// table back and a save afterwards writes every row.
TEST_F(CsvEditorWindow, ClosingTheWindowEndsWhatItRuns)
{
    enum class Work { pictures, script, duplicates };
    const struct {
        const char* name;
        Work work;
        bool esc; // else the window's close button
    } cases[] = {
        {"pictures, Esc", Work::pictures, true},
        {"script, close button", Work::script, false},
        {"duplicates, Esc", Work::duplicates, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hv::test::LoopbackServer server;
        hv::test::AnswerGate gate(2); // two rows answered, the third held
        // Set directly instead of through ImageSearch, because this search route needs the gate's
        // hook.
        qputenv("HARVELLA_IMAGE_SEARCH_URL", server.url("/search").toUtf8());
        hv::test::Route search = hv::test::Route::text(
            "<a href=\"/imgres?imgurl=" + server.url("/a.jpg").toUtf8() + "&amp;x\">");
        search.before = gate.hook();
        server.route("/search", search);
        hv::test::Route script = hv::test::Route::text("OK");
        script.before = gate.hook();
        server.route("/script", script);
        // The case before closed the window, so it is shown again for the next one.
        if (!window->isVisible()) {
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        }
        QStringList rows;
        // The duplicates pass needs enough rows for more than one slice. The other two runs are
        // held at row 3, so ten rows leave some that are not reached.
        const int count = c.work == Work::duplicates ? 30000 : 10;
        // The remainder gives 5000 different texts, so in 30000 rows each text stands six times.
        // With ten rows they are simply "key 1" to "key 10".
        for (int i = 1; i <= count; ++i)
            rows << (c.work == Work::duplicates ? "k" : "key ") + QString::number(i % 5000);
        load(rows);
        // Messages of the case before would break the check that nothing was told.
        messages.clear();
        QSignalSpy ended(window.get(), &TForm78::operationended);
        int slices = 0;
        const auto closewindow = [&] {
            if (c.esc)
                QTest::keyClick(window.get(), Qt::Key_Escape);
            else
                window->close();
        };
        // Closes the window from inside the signal, between the first and the second slice of the
        // duplicates pass. The picture and script runs are closed further down, once the gate
        // holds a request.
        const QMetaObject::Connection closer =
            QObject::connect(window.get(), &TForm78::sliceended, [&] {
                if (++slices == 1) closewindow();
            });
        switch (c.work) {
        case Work::pictures:
            ui().SpinEdit3->setValue(1);
            ui().SpinEdit4->setValue(2);
            ui().RadioButton2->setChecked(true); // the addresses into the cells
            QTest::mouseClick(ui().Button4, Qt::LeftButton);
            break;
        case Work::script:
            ui().Edit3->setText(server.url("/script"));
            ui().SpinEdit15->setValue(1);
            QTest::mouseClick(ui().Button16, Qt::LeftButton);
            break;
        case Work::duplicates:
            QTest::mouseClick(ui().Button9, Qt::LeftButton);
            break;
        }
        // The run must still be under way after the click, or the close would have nothing to end.
        ASSERT_TRUE(window->running());
        qsizetype atclose = 0;
        if (c.work != Work::duplicates) {
            // Once a request is held, two rows are done and the third is waiting for its answer,
            // so the close falls in the middle of a row.
            ASSERT_TRUE(hv::test::waituntil([&] { return gate.held() == 1; }));
            atclose = server.requests().size();
            closewindow();
        }
        waitended(ended);
        // The handler refers to variables of this pass of the loop, so it must not outlive them.
        QObject::disconnect(closer);
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(window->running());
        EXPECT_FALSE(ui().Button7->isVisible());
        EXPECT_FALSE(ui().Button13->isVisible());
        EXPECT_TRUE(messages.texts("message").isEmpty())
            << messages.texts("message").join(' ').toStdString();
        if (c.work == Work::duplicates) {
            EXPECT_EQ(slices, 1) << "the pass went on after the close";
            // A finished pass would leave exactly 5000 rows, one for each text, so more than that
            // shows it was cut short.
            EXPECT_GT(window->grid().table().getlastrow(), 5000);
        } else {
            // The run ended while the third answer was held, and asked nothing more.
            EXPECT_EQ(gate.letgo(), 0);
            // The held answer is let go only now, after the run has ended. Waiting until the
            // server is idle gives a late request time to arrive before the count is compared.
            gate.open();
            ASSERT_TRUE(server.waitidle());
            EXPECT_EQ(server.requests().size(), atclose);
            // The picture run writes its addresses into column 2, while the script run overwrites
            // column 1, where the texts came from.
            const int column = c.work == Work::pictures ? 2 : 1;
            const QString done = c.work == Work::pictures ? server.url("/a.jpg") : "OK ";
            EXPECT_EQ(cell(1, column), done);
            EXPECT_EQ(cell(2, column), done);
            // The third row was asked for but its answer came too late, so its cell keeps what it
            // held before the run.
            EXPECT_EQ(cell(3, column), c.work == Work::pictures ? "" : "key 3");
            EXPECT_EQ(cell(10, 1), "key 10");
        }

        // Open again: nothing runs; a save writes every row; undo brings the loaded table back.
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        const QString saved = home.file("saved.csv");
        ASSERT_TRUE(window->savecsv(saved));
        const QList<QByteArray> lines = hv::test::readfile(saved).split('\n');
        const int last = window->grid().table().getlastrow();
        // Makes sure the index below exists. There may be one entry more than rows, because a line
        // end after the last row leaves an empty piece.
        ASSERT_GE(lines.size(), last);
        // Only the start is compared because the line can go on with further cells and "\r".
        // Finding the last row in its place shows that the file was not cut short.
        EXPECT_TRUE(lines[last - 1].startsWith(cell(last, 1).toUtf8())) << lines[last - 1].data();
        QTest::mouseClick(ui().ToolButton18, Qt::LeftButton);
        EXPECT_EQ(window->grid().table().getlastrow(), count);
        // For the duplicates the last text is "k0", since 30000 divides evenly by 5000. For the
        // other runs it is "key 10".
        EXPECT_EQ(cell(count, 1), rows.last());
        if (c.work == Work::pictures) EXPECT_EQ(cell(1, 2), "");
        qunsetenv("HARVELLA_IMAGE_SEARCH_URL");
    }
}
