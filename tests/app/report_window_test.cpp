// The run report window over the engine's report: the cells it draws, the maximum-line rule,
// the clipboard and shell commands, automatic scrolling and keeping the report between runs.

#include "app/report_window.h"
#include "app/session.h"
#include "engine/content_engine.h"
#include "engine/result_codes.h"
#include "engine/run_report.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "support/file_size_limit.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include <QAccessible>
#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QClipboard>
#include <QHash>
#include <QHeaderView>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

using namespace hv;
using hv::test::child;
using hv::test::u;

namespace {

// The widgets are found by object name and type, so a rename in the window has to be followed here
// and in the two helpers below.
QTableView* listof(QWidget& w)
{
    return child<QTableView>(w, "ListBox1_70");
}
QSpinBox* spinof(QWidget& w)
{
    return child<QSpinBox>(w, "SpinEdit1");
}
QCheckBox* boxof(QWidget& w, const char* name)
{
    return child<QCheckBox>(w, name);
}

class ReportWindowTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the report, the store and the
    // messages exist before the window is given them and outlive it.
    engine::RunReport report;
    project::SettingsStore store;
    platform::FakeMessages messages;
    app::TForm70 window{report, store, messages};

    // The saved argument is the running total of saved documents, not a step added for this line:
    // a hundred lines added with 7 still show 7 saved.
    void add(const QString& line, qint64 saved = 0) { report.append(line, saved); }
    // Lets the queued lines in and shows them.
    void settle()
    {
        QCoreApplication::processEvents();
        window.flush();
    }
    void select(int row)
    {
        // Sets the current cell and selects the whole row, so a command finds the line whichever
        // of the two it goes by. Column 1 is the address.
        listof(window)->setCurrentIndex(window.model().index(row, 1));
        listof(window)->selectRow(row);
    }
};

} // namespace

// What each cell gives as its text and its colour, which the view paints and a screen reader
// reads: a code's message in red, a path or an unknown status as it stands, the missing proxy in
// words.
TEST(ReportModel, CellsAsDrawn)
{
    using M = app::ReportModel;
    // The raw text is the field as it stands in a report line, the other two are what the cell
    // must give for it. A code is matched as text, not as a number: "1" becomes a message, while
    // "01", which would also parse as 1, stays as written. The same "1" in the address column is
    // left alone, since only the status column holds codes.
    const struct {
        int column;
        const char16_t* raw;
        QString text;
        bool red;
    } cases[] = {
        {M::statuscolumn, u"1", engine::resultmessage(1), true},
        {M::statuscolumn, u"30", engine::resultmessage(30), true},
        {M::statuscolumn, u"26", engine::resultmessage(26), true},
        // Written by earlier versions for an item the stop cut short.
        {M::statuscolumn, u"31", u(u"файл не сохранен: работа остановлена"), true},
        {M::statuscolumn, u"0", QStringLiteral("0"), false},
        {M::statuscolumn, u"8", QStringLiteral("8"), false},
        {M::statuscolumn, u"01", QStringLiteral("01"), false},
        {M::statuscolumn, u"/out/1.htm", QStringLiteral("/out/1.htm"), false},
        {M::proxycolumn, u"", u(u"прокси не используется"), false},
        {M::proxycolumn, u"127.0.0.1:3128", QStringLiteral("127.0.0.1:3128"), false},
        {M::useragentcolumn, u"", QString(), false},
        {M::addresscolumn, u"1", QStringLiteral("1"), false},
    };
    // The table takes its expected texts from resultmessage itself and would agree with any
    // wording, so the words are pinned here.
    EXPECT_EQ(engine::resultmessage(1),
              u(u"файл не сохранен: программе не удалось загрузить страницу"));
    EXPECT_TRUE(engine::resultmessage(30).startsWith(u(u"файл не сохранен: ")));
    M model;
    // One model serves every case and its rows pile up, so each case reads the last row, the one
    // it has just appended.
    for (const auto& c : cases) {
        // The case's text in its column of a line, the other columns filled.
        QStringList fields = {QStringLiteral("http://site/"), QStringLiteral("/out/2.htm"),
                              QStringLiteral("UA"), QStringLiteral("1.2.3.4:80")};
        // The number column is counted by the model and has no field in the line, so fields start
        // at the address column. For the status column, 2, the index is 2 - 1 = 1, which replaces
        // the path.
        fields[c.column - M::addresscolumn] = u(c.raw);
        // A report line is address{1}status{2}user agent{3}proxy: each marker stands between two
        // fields, and an empty field still keeps its marker.
        model.appendlines({fields[0] + QStringLiteral("{1}") + fields[1] + QStringLiteral("{2}") +
                           fields[2] + QStringLiteral("{3}") + fields[3]});
        const QModelIndex at = model.index(model.rowCount() - 1, c.column);
        SCOPED_TRACE(std::to_string(c.column) + " " + u(c.raw).toStdString());
        EXPECT_EQ(at.data().toString(), c.text);
        // A cell that is not red gives no colour at all, which leaves the choice to the view's
        // palette; an invalid value is therefore the expected answer, not black.
        EXPECT_EQ(at.data(Qt::ForegroundRole).isValid(), c.red);
        if (c.red) EXPECT_EQ(at.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        // The static function must give the same answer as the model's roles, so that a caller
        // without a model draws the same cell.
        const app::ReportCell cell = M::cell(c.column, u(c.raw));
        EXPECT_EQ(cell.text, c.text);
        EXPECT_EQ(cell.red, c.red);
    }
}

TEST_F(ReportWindowTest, ModelColumnsFollowTheLine)
{
    add(QStringLiteral("http://a/{1}/out/1.htm{2}UA{3}"), 1);
    // This document was not saved, so the total passed stays at 1 and the status text reads 1 of
    // 2.
    add(QStringLiteral("http://b/{1}1{2}UA2{3}1.2.3.4:80"), 1);
    settle();
    const app::ReportModel& m = window.model();
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.columnCount(), 5);
    // Rows are numbered from 1 for the reader: model row 1 shows "2".
    EXPECT_EQ(m.index(1, 0).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(m.index(1, 1).data().toString(), QStringLiteral("http://b/"));
    EXPECT_EQ(m.index(1, 2).data().toString(), engine::resultmessage(1));
    EXPECT_EQ(m.index(1, 3).data().toString(), QStringLiteral("UA2"));
    EXPECT_EQ(m.index(1, 4).data().toString(), QStringLiteral("1.2.3.4:80"));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), u(u"адрес документа"));
    EXPECT_EQ(window.statustext(), u(u" сохранено: 1 из 2"));
    EXPECT_EQ(listof(window)->horizontalHeader()->sectionSize(4), 900);
}

TEST_F(ReportWindowTest, MaximumEmptiesTheReportAndTheEngineCopy)
{
    // 100 is the least the spin box accepts, so it is the shortest list that can reach the limit;
    // a smaller value would be raised to it.
    spinof(window)->setValue(100);
    EXPECT_EQ(spinof(window)->minimum(), 100);
    EXPECT_EQ(spinof(window)->maximum(), 777777);
    // Exactly as many lines as the maximum still fit: the hundredth empties nothing.
    for (int i = 1; i <= 100; ++i) add(QStringLiteral("http://x/%1{1}1{2}{3}").arg(i), 7);
    settle();
    EXPECT_EQ(window.model().rowCount(), 100);
    EXPECT_EQ(window.statustext(), u(u" сохранено: 7 из 100"));
    add(QStringLiteral("http://x/101{1}/out/101.htm{2}{3}"), 8);
    // Checked before settle on purpose: the engine's copy is already empty when append returns,
    // while the window catches up only after its events have run.
    EXPECT_TRUE(report.lines().isEmpty());
    settle();
    EXPECT_EQ(window.model().rowCount(), 0);
    // With no rows left the status text drops the "из" part and shows the saved total alone, which
    // the emptying does not reset.
    EXPECT_EQ(window.statustext(), u(u" сохранено: 8"));
    // The next line starts the list again, here and in the engine's copy.
    add(QStringLiteral("http://x/102{1}1{2}{3}"), 8);
    settle();
    EXPECT_EQ(window.model().rowCount(), 1);
    EXPECT_EQ(report.lines().size(), 1);
}

TEST_F(ReportWindowTest, ClipboardCommands)
{
    add(QStringLiteral("a;b{1}c{2}d{3}"));
    settle();
    window.N7Click();
    // The fields are joined by semicolons, so a semicolon inside a field is dropped: "a;b" comes
    // out as "ab". The last semicolon stands before the empty proxy field, and each line ends in
    // CR LF.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ab;c;d;\r\n"));

    // Clearing the report reaches the window as well: the row count below is 4, not 5.
    report.clear();
    add(QStringLiteral("http://1/{1}20{2}{3}"));
    add(QStringLiteral("http://2/{1}/out/2.htm{2}{3}"));
    add(QStringLiteral("http://3/{1}1{2}{3}"));
    add(QStringLiteral("http://4/{1}abc{2}{3}"));
    settle();
    ASSERT_EQ(window.model().rowCount(), 4);
    // Takes the addresses whose status is a failure code, here 20 and 1, in list order.
    window.url1Click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("http://1/\r\nhttp://3/\r\n"));
    // Takes the other lines. A status that is no code counts as a loaded document even when it is
    // not a path, so the line with "abc" is listed here.
    window.url2Click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("http://2/\r\nhttp://4/\r\n"));
}

TEST_F(ReportWindowTest, ShellCommandsOnTheSelectedLine)
{
    add(QStringLiteral("http://site/page{1}/tmp/out/page.htm{2}UA{3}"));
    settle();
    // Nothing selected: nothing happens.
    window.N1Click();
    window.N2Click();
    window.N3Click();
    EXPECT_TRUE(messages.calls().empty());
    select(0);
    window.N1Click();
    window.N2Click();
    window.N3Click();
    EXPECT_EQ(
        messages.texts(QStringLiteral("shellopen")),
        QStringList({QStringLiteral("http://site/page"), QStringLiteral("/tmp/out/page.htm")}));
    // Showing the file in its folder goes out as a call of its own kind, so it does not appear
    // among the shellopen texts above.
    EXPECT_EQ(messages.texts(QStringLiteral("showinfolder")),
              QStringList{QStringLiteral("/tmp/out/page.htm")});
    // The list's own menu and double click reach the same commands.
    EXPECT_TRUE(window.findChild<QAction*>(QStringLiteral("N3")));
    // Forgets the calls made so far, so that the single address expected below can only come from
    // the mouse.
    messages.clear();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // visualRect gives viewport coordinates, so the mouse events go to the viewport and not to the
    // view, whose header would shift them. The window has to be exposed first for the row to have
    // its place.
    const QPoint at = listof(window)->visualRect(window.model().index(0, 1)).center();
    QTest::mouseClick(listof(window)->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(listof(window)->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(messages.texts(QStringLiteral("shellopen")),
              QStringList{QStringLiteral("http://site/page")});
}

// A saved document that lacks pictures or files: its status shows how many did not come before
// its path, in red, and its tool tip names them; the commands on the line still take the path,
// and the line counts among the loaded documents. A line of only the first four fields reads
// as before.
TEST_F(ReportWindowTest, ADocumentThatLacksPicturesOrFilesSaysSo)
{
    const QString path = QStringLiteral("/tmp/out/article_1.htm");
    // The two picture addresses are chosen to clash with the line's own format: one holds a space,
    // which separates addresses within a field, the other holds {1}, a field marker. Neither may
    // split the line.
    add(engine::reportline(
            QStringLiteral("http://site/1"), 0, path, QStringLiteral("UA"), QString(),
            {QStringLiteral("http://site/a b.png"), QStringLiteral("http://x/{1}.png")},
            {QStringLiteral("http://site/doc.pdf")}),
        1);
    add(engine::reportline(QStringLiteral("http://site/2"), 0, path, QStringLiteral("UA"),
                           QStringLiteral("1.2.3.4:80"), {QStringLiteral("http://site/c.png")}),
        2);
    // Written by hand without the fields for missing pictures and files, as a line that ends at
    // the proxy.
    add(QStringLiteral("http://site/3{1}/tmp/out/article_3.htm{2}UA{3}1.2.3.4:80"), 3);
    settle();
    const app::ReportModel& m = window.model();
    ASSERT_EQ(m.rowCount(), 3);
    const auto drawn = [&](int row) {
        const QModelIndex at = m.index(row, app::ReportModel::statuscolumn);
        return app::ReportCell{at.data().toString(), at.data(Qt::ForegroundRole).isValid()};
    };
    EXPECT_EQ(drawn(0).text, u(u"не загружено изображений: 2, файлов: 1 — ") + path);
    EXPECT_TRUE(drawn(0).red);
    // The space stays %20, as it is stored, but the marker comes back as {1}: the escape used
    // inside the line must not show in the tool tip.
    EXPECT_EQ(m.index(0, app::ReportModel::statuscolumn).data(Qt::ToolTipRole).toString(),
              u(u"не загружены изображения:\nhttp://site/a%20b.png\nhttp://x/{1}.png\n"
                u"не загружены файлы:\nhttp://site/doc.pdf"));
    // Only the kind that is missing is counted: no files are lacking here, so the text has no part
    // for files.
    EXPECT_EQ(drawn(1).text, u(u"не загружено изображений: 1 — ") + path);
    // More fields follow the proxy in this line, and they must not run into its cell.
    EXPECT_EQ(m.index(1, app::ReportModel::proxycolumn).data().toString(),
              QStringLiteral("1.2.3.4:80"));
    EXPECT_EQ(drawn(2).text, QStringLiteral("/tmp/out/article_3.htm"));
    EXPECT_FALSE(drawn(2).red);
    EXPECT_FALSE(m.index(2, app::ReportModel::statuscolumn).data(Qt::ToolTipRole).isValid());
    EXPECT_EQ(m.index(2, app::ReportModel::proxycolumn).data().toString(),
              QStringLiteral("1.2.3.4:80"));
    select(0);
    // The command takes the bare path from the line. Taking the drawn text would pass on the words
    // about missing pictures too.
    window.N2Click();
    EXPECT_EQ(messages.texts(QStringLiteral("shellopen")), QStringList{path});
    window.url2Click();
    // Red in the status column does not mean not saved: all three documents have a path, so all
    // three addresses are listed.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("http://site/1\r\nhttp://site/2\r\nhttp://site/3\r\n"));
    // The copy holds the fields as stored, so {1} appears in its escaped form {0}1}. The empty
    // proxy leaves two semicolons in a row, and the missing addresses follow it, parted by spaces
    // within a field.
    window.N7Click();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(
        QStringLiteral("http://site/1;/tmp/out/article_1.htm;UA;;http://site/a%20b.png "
                       "http://x/{0}1}.png;http://site/doc.pdf\r\n")))
        << QApplication::clipboard()->text().toStdString();
}

// The report with a saved document, one that lacks pictures and a file, and one not saved, as
// drawn: HV_SCREENSHOT_DIR names the folder for the picture.
TEST_F(ReportWindowTest, ScreenshotWhenAsked)
{
    // Without the variable the test is skipped, so an ordinary run writes no picture.
    const QString shots = qEnvironmentVariable("HV_SCREENSHOT_DIR");
    if (shots.isEmpty()) GTEST_SKIP() << "HV_SCREENSHOT_DIR not set";
    add(engine::reportline(QStringLiteral("http://site/1.html"), 0,
                           QStringLiteral("/home/u/content/article_1.htm"), QStringLiteral("UA"),
                           QString()),
        1);
    add(engine::reportline(QStringLiteral("http://site/2.html"), 0,
                           QStringLiteral("/home/u/content/article_2.htm"), QStringLiteral("UA"),
                           QString(), {QStringLiteral("http://site/a/photo.jpg")},
                           {QStringLiteral("http://site/doc.pdf")}),
        2);
    // Code 1 with an empty path is a document that was not saved, so the total stays at 2.
    add(engine::reportline(QStringLiteral("http://site/3.html"), 1, QString(), QStringLiteral("UA"),
                           QString()),
        2);
    settle();
    window.resize(1000, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Saving does not create the folder: if it does not exist, save returns false and the test
    // fails.
    EXPECT_TRUE(window.grab().save(shots + QStringLiteral("/report_window.png")));
}

namespace {

// The text and colour of every item the view paints, as the delegate hands them to the style
// (the style cuts a text that is wider than its column while it draws it).
class PaintedCells : public QProxyStyle {
public:
    struct Painted {
        QString text;
        QColor colour;
    };
    // Filled while painting, where drawControl is const, hence mutable. The key is row and column,
    // and a repaint overwrites the earlier entry.
    mutable QHash<QPair<int, int>, Painted> cells;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // Only whole view items are recorded. The delegate puts an item's foreground colour into
        // the palette's Text role, so that role shows whether the cell is red. Everything still
        // goes on to the base style, so the view paints as usual.
        if (element == CE_ItemViewItem)
            if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option))
                cells[{item->index.row(), item->index.column()}] = {
                    item->text, item->palette.color(QPalette::Text)};
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

// After a run with a saved page, a page whose picture did not come and a page whose document
// could not be written, a screen reader reads each cell of the report as the window draws it:
// the words of the red status cells, not their codes, the count of the missing picture before
// the path, the whole text where the column cuts it; the missing picture's address as the
// cell's description.
TEST(ReportWindow, AScreenReaderReadsEachCellAsDrawn)
{
    test::TempDir dir;
    test::LoopbackServer server;
    server.route("/saved", test::Route::text("<p>saved</p>"));
    server.route("/picture", test::Route::text("<p><img src=\"/missing.png\"></p>"));
    // Larger than a file may grow during the run.
    server.route("/large", test::Route::text("<p>" + QByteArray(256 * 1024, 'x') + "</p>"));
    // The page that uses this picture is saved all the same; the 404 only makes the picture count
    // as missing.
    server.route("/missing.png", test::Route{404});
    auto fake = std::make_shared<platform::FakeMessages>();
    app::Session session(dir.path(), fake);
    project::SettingsStore& store = session.store();
    engine::ContentEngine& engine = session.engine();
    // Declared before the window, so it outlives the view that will paint through it.
    PaintedCells painted;
    app::TForm70 window(engine.report(), store, *fake);
    store.settext(QStringLiteral("TForm1.Edit7"), dir.path() + QStringLiteral("out"));
    store.settext(QStringLiteral("TForm1.Edit35"), QStringLiteral("1"));
    store.setflag(QStringLiteral("TForm1.CheckBox1"), true);
    const QStringList links = {server.url(QStringLiteral("/saved")),
                               server.url(QStringLiteral("/picture")),
                               server.url(QStringLiteral("/large"))};
    store.list(QStringLiteral("TForm1.ListBox1"))->setitems(links);
    {
        bool ended = false;
        QObject::connect(&session, &app::Session::runfinished, [&ended] { ended = true; });
        // The limit is 65536 bytes and the large page has over 262144, so only that document fails
        // to be written; the other two are a few dozen bytes. The limit ends with this block,
        // before the window is drawn.
        const test::FileSizeLimit full(64 * 1024);
        ASSERT_TRUE(engine.websnew());
        // Waits for the end signal and also until the session would accept another run, so the
        // report is complete when it is read.
        ASSERT_TRUE(test::waituntil([&] { return ended && session.canstartrun(); }));
    }
    QCoreApplication::processEvents();
    window.flush();
    const QString out = dir.path() + QStringLiteral("out/");
    const QString missing = server.url(QStringLiteral("/missing.png"));
    const QStringList status = {out + QStringLiteral("article_1.htm"),
                                u(u"не загружено изображений: 1 — ") + out +
                                    QStringLiteral("article_2.htm"),
                                u(u"файл не сохранен: не удалось записать файл")};
    // The later checks index rows 0 to 2, so a wrong count stops the test here and prints the
    // report's lines.
    ASSERT_EQ(window.model().rowCount(), 3) << engine.report().lines().join(u'\n').toStdString();

    QTableView* view = listof(window);
    view->setStyle(&painted);
    window.resize(1900, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Grabbing paints the viewport at once, which fills the recorded cells before they are
    // compared.
    view->viewport()->grab();
    // The window cuts the longest status off at its column.
    EXPECT_GT(view->fontMetrics().horizontalAdvance(status[1]),
              view->columnWidth(app::ReportModel::statuscolumn));

    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
    ASSERT_TRUE(table && table->tableInterface());
    ASSERT_EQ(table->tableInterface()->rowCount(), 3);
    ASSERT_EQ(table->tableInterface()->columnCount(), 5);
    // For a cell that was never painted, value gives an empty entry, so the loop first checks that
    // the cell was recorded; otherwise two empty texts could pass as equal.
    const auto drawn = [&](int row, int column) { return painted.cells.value({row, column}); };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 5; ++column) {
            SCOPED_TRACE(std::to_string(row) + ", " + std::to_string(column));
            QAccessibleInterface* cell = table->tableInterface()->cellAt(row, column);
            ASSERT_TRUE(cell);
            ASSERT_TRUE(painted.cells.contains({row, column})) << "the cell is not drawn";
            // The recorded text is the one handed to the style before it is cut to the column, so
            // the reader must give the full text too.
            EXPECT_EQ(cell->text(QAccessible::Name), drawn(row, column).text);
            // Row 0 was saved whole. Row 1 lacks a picture and row 2 was not written, and in both
            // only the status cell is red.
            const bool red = column == app::ReportModel::statuscolumn && row > 0;
            EXPECT_EQ(drawn(row, column).colour == QColor(Qt::red), red);
        }
        EXPECT_EQ(drawn(row, app::ReportModel::numbercolumn).text, QString::number(row + 1));
        EXPECT_EQ(drawn(row, app::ReportModel::addresscolumn).text, links[row]);
        EXPECT_EQ(drawn(row, app::ReportModel::statuscolumn).text, status[row]);
        EXPECT_EQ(drawn(row, app::ReportModel::proxycolumn).text, u(u"прокси не используется"));
    }
    const auto description = [&](int row) {
        return table->tableInterface()
            ->cellAt(row, app::ReportModel::statuscolumn)
            ->text(QAccessible::Description);
    };
    EXPECT_EQ(description(1), u(u"не загружены изображения:\n") + missing);
    EXPECT_TRUE(description(0).isEmpty());
    // A document that was not saved has its reason in the cell's text and lists no missing
    // addresses.
    EXPECT_TRUE(description(2).isEmpty());
    // A widget does not own the style set on it, so the view is taken off the local one before
    // both go out of scope.
    view->setStyle(nullptr);
}

TEST_F(ReportWindowTest, AutoscrollOnlyWhileVisible)
{
    window.resize(700, 300);
    boxof(window, "CheckBox1")->setChecked(true);
    // Three hundred rows are far more than a window 300 pixels high can show, so the scroll bar
    // has room to move.
    for (int i = 0; i < 300; ++i) add(QStringLiteral("http://x/%1{1}1{2}{3}").arg(i));
    settle();
    QScrollBar* bar = listof(window)->verticalScrollBar();
    // The box is checked, yet lines that arrive while the window is hidden do not move the list.
    EXPECT_EQ(bar->value(), 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Showing the window does not scroll either; it takes a new line arriving while the window is
    // visible.
    EXPECT_EQ(bar->value(), 0);
    add(QStringLiteral("http://x/last{1}1{2}{3}"));
    settle();
    EXPECT_GT(bar->value(), 0);
    // Scrolled as far as the list goes towards the last line.
    EXPECT_EQ(bar->value(), bar->maximum());
    // Switched off, the list stays where it is.
    listof(window)->scrollToTop();
    // The list has just been put back at the top, so any scrolling for the next line would show as
    // a value above 0.
    boxof(window, "CheckBox1")->setChecked(false);
    add(QStringLiteral("http://x/more{1}1{2}{3}"));
    settle();
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(ReportWindowTest, ClearingEmptiesBothCopiesAndOptionsRoundTrip)
{
    add(QStringLiteral("http://x/{1}1{2}{3}"));
    settle();
    // Clears from the window's side: the engine's copy must go too, or the two would disagree
    // about the lines.
    window.N6Click();
    settle();
    EXPECT_EQ(window.model().rowCount(), 0);
    EXPECT_TRUE(report.lines().isEmpty());
    // A fresh line gives clearrunreport something to remove; after the first clearing its check
    // would pass without any work done.
    add(QStringLiteral("http://y/{1}1{2}{3}"));
    settle();
    window.clearrunreport();
    settle();
    EXPECT_EQ(window.model().rowCount(), 0);

    // The values are the maximum of lines, automatic scrolling and keeping the report, in that
    // order. Setting them also writes the store, as the flag of CheckBox2 shows.
    window.setoptions({500, true, true});
    EXPECT_TRUE(store.flag(QStringLiteral("TForm70.CheckBox2")));
    const app::ReportOptions o = window.options();
    EXPECT_EQ(o.maximumlines, 500);
    EXPECT_TRUE(o.autoscroll);
    EXPECT_TRUE(o.keepreport);
    // The project option is a setting of the project.
    boxof(window, "CheckBox3")->setChecked(true);
    EXPECT_TRUE(store.flag(QStringLiteral("TForm70.CheckBox3")));
    // The tie works both ways: checking the box wrote the flag above, and changing the flag must
    // now uncheck the box.
    store.setflag(QStringLiteral("TForm70.CheckBox3"), false);
    EXPECT_FALSE(boxof(window, "CheckBox3")->isChecked());
}

TEST(ReportWindow, KeepReportKeepsTheLinesOfTwoRuns)
{
    test::TempDir dir;
    dir.write("a.htm", "<p>a</p>");
    dir.write("b.htm", "<p>b</p>");
    auto fake = std::make_shared<platform::FakeMessages>();
    app::Session session(dir.path(), fake);
    project::SettingsStore& store = session.store();
    engine::ContentEngine& engine = session.engine();
    app::TForm70 window(engine.report(), store, *fake);
    store.settext(QStringLiteral("TForm1.Edit7"), dir.path() + QStringLiteral("out"));
    store.settext(QStringLiteral("TForm1.Edit35"), QStringLiteral("1"));

    int ends = 0;
    QObject::connect(&session, &app::Session::runfinished, [&ends] { ++ends; });
    const auto run = [&](const QString& file) {
        store.list(QStringLiteral("TForm1.ListBox1"))->setitems({dir.file(file)});
        // The count is taken before the start, so the wait ends only on this run's own end and not
        // on that of an earlier one.
        const int before = ends;
        ASSERT_TRUE(engine.websnew());
        ASSERT_TRUE(test::waituntil([&] { return ends > before; }));
        QCoreApplication::processEvents();
        window.flush();
    };
    boxof(window, "CheckBox2")->setChecked(true);
    run(QStringLiteral("a.htm"));
    run(QStringLiteral("b.htm"));
    EXPECT_EQ(window.model().rowCount(), 2);
    EXPECT_EQ(engine.report().lines().size(), 2);
    // With the option off, the next run starts from an empty report: one line remains, where
    // keeping would have made three.
    boxof(window, "CheckBox2")->setChecked(false);
    run(QStringLiteral("a.htm"));
    EXPECT_EQ(window.model().rowCount(), 1);
}
