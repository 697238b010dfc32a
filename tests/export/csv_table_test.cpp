// The CSV editor's table and its files: the dialect (";", no quoting), the grid's growth, the
// saved form that is also the undo snapshot, and what an outside reader makes of our files.

#include "csv_test_support.h"
#include "export/csv_table.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>

using hv::exporting::CsvTable;
using hv::test::csvtable;
using hv::test::u;

namespace {

// A closing line break leaves one empty piece at the end, which the caller has to subtract.
// Latin-1 gives each byte a character, so no content can make the conversion fail.
QStringList lines(const QByteArray& bytes)
{
    QStringList out;
    for (const QByteArray& l : bytes.split('\n')) out.append(QString::fromLatin1(l));
    return out;
}

} // namespace

TEST(CsvDialect, LineCutsIntoCellsWithoutQuoting)
{
    // A ";" closes a cell and does not open another one: "a;b;;c;" has four cells, ";" has one
    // empty cell and an empty line has none. Quotes are ordinary characters, so the ";" between
    // them still cuts.
    const struct {
        const char16_t* line;
        QStringList cells;
    } cases[] = {
        {u"a;b;;c;", {"a", "b", "", "c"}},
        {u"a;;b", {"a", "", "b"}},
        {u"", {}},
        {u";", {""}},
        {u"\"q;r\";s", {"\"q", "r\"", "s"}},
        {u"один;два", {u(u"один"), u(u"два")}},
    };
    for (const auto& c : cases) {
        const QString line = QString::fromUtf16(c.line);
        EXPECT_EQ(hv::exporting::splitcsvline(line), c.cells) << line.toStdString();
    }
    // The two calls take a line apart from the left: getcsvpart gives the text before the first
    // ";", cutcsvpart what follows it. Without a ";" nothing is left over, which ends such a walk.
    EXPECT_EQ(hv::exporting::getcsvpart("a;b;c"), "a");
    EXPECT_EQ(hv::exporting::cutcsvpart("a;b;c"), "b;c");
    EXPECT_EQ(hv::exporting::cutcsvpart("abc"), "");
    // Only the separators at the end go; those between cells have to stay, or later cells would
    // move to other columns.
    EXPECT_EQ(hv::exporting::cleartails("a;b;;;"), "a;b");
}

TEST(CsvTable, LoadsSavesAndGrowsAsTheGridDoes)
{
    hv::test::TempDir dir;
    // «a;b;;c;» fills four cells.
    CsvTable table;
    ASSERT_TRUE(hv::exporting::loadcsvfile(dir.write("one.csv", "a;b;;c;\r\n"), table).ok);
    EXPECT_EQ(table.rowcells(1), QStringList({"a", "b", "", "c"}));
    EXPECT_EQ(table.getlastrow(), 1);

    // Ten lines keep the 50 rows: 50 lines saved, the last 40 empty.
    QByteArray ten;
    // The lines end in a bare "\n" here, while the saved file is expected to use "\r\n"
    // throughout.
    for (int i = 1; i <= 10; ++i) ten += "r" + QByteArray::number(i) + ";x\n";
    CsvTable tentable;
    ASSERT_TRUE(hv::exporting::loadcsvfile(dir.write("ten.csv", ten), tentable).ok);
    EXPECT_EQ(tentable.rowcount(), 50);
    ASSERT_TRUE(hv::exporting::savecsvfile(dir.file("ten_saved.csv"), tentable));
    const QByteArray saved = dir.read("ten_saved.csv");
    // Every grid row is saved, filled or not: 10 filled lines and 40 empty ones make 50.
    EXPECT_EQ(saved.count("\r\n"), 50);
    EXPECT_TRUE(saved.startsWith("r1;x\r\nr2;x\r\n"));
    EXPECT_TRUE(
        saved.endsWith(QByteArray(QByteArray("r10;x\r\n") + QByteArray("\r\n").repeated(40))));
    hv::test::expectpythonreadsback(dir.file("ten_saved.csv"), tentable);

    // 200 lines grow the table to 200 rows.
    QByteArray many;
    // 200 lines are more than the 50 rows a table starts with, so loading has to add rows.
    for (int i = 1; i <= 200; ++i) many += QByteArray::number(i) + "\r\n";
    CsvTable big;
    ASSERT_TRUE(hv::exporting::loadcsvfile(dir.write("many.csv", many), big).ok);
    EXPECT_EQ(big.rowcount(), 200);
    EXPECT_EQ(big.cell(200, 1), "200");

    // A smaller file into the grown table: emptied first, the row count kept.
    ASSERT_TRUE(hv::exporting::loadcsvfile(dir.write("two.csv", "p\nq"), big).ok);
    EXPECT_EQ(big.rowcount(), 200);
    EXPECT_EQ(big.getlastrow(), 2);
    // Row 3 held "3" from the earlier file; it would still be there if loading just wrote over the
    // first two rows.
    EXPECT_EQ(big.cell(3, 1), "");
}

TEST(CsvTable, ASavedRowIsAlwaysOneLine)
{
    hv::test::TempDir dir;
    // A ";" becomes a comma and each line break one blank, with "\r\n" counting as a single break.
    // "a\n\r\nb" holds two breaks, "\n" and "\r\n", and so gets two blanks.
    const struct {
        const char16_t* cell;
        const char* saved;
    } cases[] = {
        {u"x;y", "x,y"},
        {u"one\r\ntwo", "one two"},
        {u"lone\nfeed", "lone feed"},
        {u"lone\rreturn", "lone return"},
        {u"a\n\r\nb", "a  b"},
    };
    CsvTable table(5);
    int row = 1;
    // The text goes into column 2, so each saved line starts with the ";" of an empty first cell.
    for (const auto& c : cases) table.setcell(row++, 2, QString::fromUtf16(c.cell));
    ASSERT_TRUE(hv::exporting::savecsvfile(dir.file("t.csv"), table));
    const QByteArray bytes = dir.read("t.csv");
    // Five rows give exactly five "\r\n"; a break that survived inside a cell would raise one of
    // the two counts.
    EXPECT_EQ(bytes.count('\n'), 5);
    EXPECT_EQ(bytes.count('\r'), 5);
    row = 0;
    // Splitting at "\n" leaves the "\r" on each piece, and mid drops the empty piece after the
    // last break.
    for (const QByteArray& line : bytes.split('\n').mid(0, 5))
        EXPECT_EQ(line, ";" + QByteArray(cases[row++].saved) + "\r");
    hv::test::expectpythonreadsback(dir.file("t.csv"), table);
}

TEST(CsvTable, EncodingsRoundTrip)
{
    hv::test::TempDir dir;
    // Windows-1251 without a mark is read and written as such.
    const QByteArray ansi = "\xcf\xf0\xe8\xe2\xe5\xf2;\xec\xe8\xf0\r\n";
    CsvTable table;
    ASSERT_TRUE(hv::exporting::loadcsvfile(dir.write("ansi.csv", ansi), table).ok);
    EXPECT_EQ(table.cell(1, 1), u(u"Привет"));
    ASSERT_TRUE(hv::exporting::savecsvfile(dir.file("ansi_saved.csv"), table));
    // Only the start is compared, because the empty rows of the grid follow as further line ends.
    EXPECT_TRUE(dir.read("ansi_saved.csv").startsWith(ansi));
    hv::test::expectpythonreadsback(dir.file("ansi_saved.csv"), table);

    // A character Windows-1251 lacks: UTF-8 with a mark, read back equal.
    const QByteArray utf8 = "\xEF\xBB\xBF" + u(u"ʤ;цена\r\n").toUtf8();
    CsvTable wide;
    ASSERT_TRUE(hv::exporting::loadcsvfile(dir.write("wide.csv", utf8), wide).ok);
    EXPECT_EQ(wide.cell(1, 1), u(u"ʤ"));
    // One character outside Windows-1251 changes the encoding of the whole file, including "цена",
    // which would have fitted.
    ASSERT_TRUE(hv::exporting::savecsvfile(dir.file("wide_saved.csv"), wide));
    EXPECT_TRUE(dir.read("wide_saved.csv").startsWith(utf8));
    CsvTable back;
    ASSERT_TRUE(hv::exporting::loadcsvfile(dir.file("wide_saved.csv"), back).ok);
    EXPECT_EQ(hv::test::tablerows(back), hv::test::tablerows(wide));
    hv::test::expectpythonreadsback(dir.file("wide_saved.csv"), wide);
}

// A NUL does not end the table: it reads as U+FFFD, and every row after it is loaded, saved and
// loaded again.
TEST(CsvTable, ANulKeepsEveryRowAfterIt)
{
    hv::test::TempDir dir;
    CsvTable table;
    // The length is given because a QByteArray made from a plain C string would end at the NUL.
    // Both lines are 7 bytes long with their breaks, together 14.
    ASSERT_TRUE(hv::exporting::loadcsvfile(
                    dir.write("nul.csv", QByteArray("a\0b;c\r\nend;x\r\n", 14)), table)
                    .ok);
    EXPECT_EQ(table.rowline(1), u(u"a\uFFFDb;c"));
    EXPECT_EQ(table.rowline(2), QStringLiteral("end;x"));
    // U+FFFD does not exist in Windows-1251, so this file is saved as UTF-8 with a mark, and the
    // second load reads that.
    ASSERT_TRUE(hv::exporting::savecsvfile(dir.file("saved.csv"), table));
    CsvTable back;
    ASSERT_TRUE(hv::exporting::loadcsvfile(dir.file("saved.csv"), back).ok);
    EXPECT_EQ(hv::test::tablerows(back), hv::test::tablerows(table));
    EXPECT_EQ(back.getlastrow(), 2);
}

TEST(CsvTable, FailuresLeaveTheTableAndTheOldFile)
{
    hv::test::TempDir dir;
    CsvTable table = csvtable({"keep;me"});
    // A load that fails must do so before the table is emptied, or the editor would lose what it
    // shows.
    EXPECT_FALSE(hv::exporting::loadcsvfile(dir.file("missing.csv"), table).ok);
    EXPECT_EQ(table.cell(1, 2), "me");

    // A folder in place of the file: nothing written, nothing left beside it.
    QDir().mkpath(dir.file("taken.csv"));
    EXPECT_FALSE(hv::exporting::savecsvfile(dir.file("taken.csv"), table));
    // The listing covers the whole temporary folder, so a half-written file under another name
    // would be found as well.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);
    // Saving does not create missing parent folders; it reports failure.
    EXPECT_FALSE(hv::exporting::savecsvfile(dir.file("no/such/folder/t.csv"), table));
}

TEST(CsvTable, LinesOfMoreThan1200CellsAreCutAndCounted)
{
    hv::test::TempDir dir;
    QStringList cells;
    // Each cell holds its own column number, so cell 1200 must read "1200", and the 5 cells after
    // it are the ones cut.
    for (int i = 1; i <= 1205; ++i) cells.append(QString::number(i));
    const QByteArray text =
        (cells.join(u';') + "\r\nshort\r\n" + cells.join(u';') + "\r\n").toLatin1();
    CsvTable table;
    const auto load = hv::exporting::loadcsvfile(dir.write("wide.csv", text), table);
    ASSERT_TRUE(load.ok);
    // Two of the three lines are too long. The short one between them lands in row 2, which shows
    // that surplus cells are dropped and do not run on into the next row.
    EXPECT_EQ(load.cutlines, 2);
    EXPECT_EQ(table.cell(1, 1200), "1200");
    EXPECT_EQ(table.rowcells(1).size(), 1200);
    EXPECT_EQ(table.cell(2, 1), "short");
    EXPECT_TRUE(hv::exporting::cutlinesmessage(2).contains(u'2'));
}

TEST(CsvTable, SnapshotIsTheSavedForm)
{
    CsvTable table = csvtable({"a;b", "", "c"}, 4);
    table.setcell(2, 3, "x;y\r\nz");
    const QStringList snapshot = table.tolines();
    // There is one line per grid row, unfilled ones included, so 4 rows give 4 lines. The leading
    // ";;" keeps the text in column 3, and its own ";" and line break are already replaced, so the
    // line cuts back into the same cells.
    EXPECT_EQ(snapshot, QStringList({"a;b", ";;x,y z", "c", ""}));
    table.cleargrid();
    table.growto(6);
    table.filllines(snapshot);
    EXPECT_EQ(table.cell(2, 3), "x,y z");
    EXPECT_EQ(table.cell(1, 2), "b");
    EXPECT_EQ(table.rowcount(), 6); // the grid keeps its rows
}

TEST(CsvTable, LastRowsMovesAndDeletions)
{
    // Columns 1 and 2 both end at row 3, with "c" and "d". Column 5 is empty and gives 0, and
    // column 0 gives the number of grid rows, 6.
    CsvTable table = csvtable({"a", "", "c;d", ""}, 6);
    EXPECT_EQ(table.getlastrow(), 3);
    EXPECT_EQ(table.getlastcellinrow(1), 3);
    EXPECT_EQ(table.getlastcellinrow(2), 3);
    EXPECT_EQ(table.getlastcellinrow(5), 0);
    EXPECT_EQ(table.getlastcellinrow(0), 6);

    table.moverow(1, 3); // a dragged row takes its new place, the others shift
    EXPECT_EQ(hv::test::tablerows(table).mid(0, 3), QList<QStringList>({{}, {"c", "d"}, {"a"}}));
    table.moverow(3, 1);
    EXPECT_EQ(table.cell(1, 1), "a");
    // Moving works on columns as on rows: in row 3 "c", "d", "" becomes "d", "", "c", and the
    // opposite move restores it.
    table.movecolumn(1, 3);
    EXPECT_EQ(table.rowcells(3), QStringList({"d", "", "c"}));
    table.movecolumn(3, 1);
    EXPECT_EQ(table.rowcells(3), QStringList({"c", "d"}));

    // Flag 0 stands for row 1, so rows 1 and 3 go. The list may be shorter than the grid: rows
    // beyond its end stay, and 6 rows become 4.
    table.deleteflaggedrows({true, false, true});
    EXPECT_EQ(table.rowcount(), 4);
    EXPECT_EQ(table.cell(1, 1), "");
    table.growto(6);
    table.setcell(5, 1, "five");
    // The listed numbers count from 1 and mean the rows as they are before the call. Without rows
    // 2, 3 and 6 the old row 5 becomes row 3.
    table.deletelistedrows({2, 3, 6});
    EXPECT_EQ(table.rowcount(), 3);
    EXPECT_EQ(table.cell(3, 1), "five");
    table.deleteflaggedrows(std::vector<bool>(3, true));
    EXPECT_EQ(table.rowcount(), 1); // one data row always stays
    EXPECT_EQ(table.getlastrow(), 0);
    table.cleargrid();
    EXPECT_EQ(table.rowcount(), 1);
}

TEST(CsvTable, SharedTestDataLoadsAndRoundTrips)
{
    using hv::test::testdata;
    const QString dirpath = testdata("csv/csvs/");
    const QString simplepath = dirpath + "simple.csv";
    HV_REQUIRE_TESTDATA(simplepath);
    hv::test::TempDir dir;

    CsvTable simple, simplecrlf;
    ASSERT_TRUE(hv::exporting::loadcsvfile(dirpath + "simple.csv", simple).ok);
    ASSERT_TRUE(hv::exporting::loadcsvfile(dirpath + "simple_crlf.csv", simplecrlf).ok);
    EXPECT_GT(simple.getlastrow(), 0);
    // The two files differ in their line ends, which must leave no trace in the cells.
    EXPECT_EQ(hv::test::tablerows(simple), hv::test::tablerows(simplecrlf));

    // Quoted line breaks are no part of the dialect: they break rows.
    for (const char* name : {"newlines.csv", "newlines_crlf.csv"}) {
        QFile f(dirpath + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        CsvTable table;
        ASSERT_TRUE(hv::exporting::loadcsvfile(dirpath + name, table).ok);
        // "\r\n" is turned into "\n" before the lone "\r"; the other way round each "\r\n" would
        // count as two breaks. The piece after a closing break is no row and is subtracted.
        const int physical =
            int(lines(QByteArray(bytes).replace("\r\n", "\n").replace('\r', '\n')).size()) -
            (bytes.endsWith('\n') ? 1 : 0);
        EXPECT_EQ(table.getlastrow(), physical) << name;
        const QString saved = dir.file(QString::fromLatin1(name));
        ASSERT_TRUE(hv::exporting::savecsvfile(saved, table));
        CsvTable again;
        ASSERT_TRUE(hv::exporting::loadcsvfile(saved, again).ok);
        EXPECT_EQ(hv::test::tablerows(again), hv::test::tablerows(table)) << name;
        hv::test::expectpythonreadsback(saved, table);
    }

    // UTF-8 without a mark is read as Windows-1251 and written back byte for byte.
    QFile utf8(dirpath + "utf8.csv");
    ASSERT_TRUE(utf8.open(QIODevice::ReadOnly));
    const QByteArray original = utf8.readAll();
    CsvTable table;
    ASSERT_TRUE(hv::exporting::loadcsvfile(dirpath + "utf8.csv", table).ok);
    EXPECT_EQ(table.getlastrow(), 3);
    ASSERT_TRUE(hv::exporting::savecsvfile(dir.file("utf8.csv"), table));
    const QByteArray written = dir.read("utf8.csv");
    // The expected bytes are the original with each line end as "\r\n". Going through "\n" first
    // keeps an existing "\r\n" from getting a second "\r".
    QByteArray expected = original;
    expected.replace("\r\n", "\n").replace("\n", "\r\n");
    if (!expected.endsWith("\r\n")) expected += "\r\n";
    EXPECT_TRUE(written.startsWith(expected));
    // The grid's 50 rows are all written, so empty lines follow the 3 filled ones.
    EXPECT_EQ(written.count("\r\n"), 50);
}
