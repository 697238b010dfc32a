// The CSV editor's bulk operations over small tables: the merge of two tables, split, ids,
// duplicates, search and replace, prices, row cleaning, the cell functions and the column
// commands.

#include "csv_test_support.h"
#include "export/csv_operations.h"
#include "support/test_support.h"
#include "text/rules/regex_dialect.h"

using namespace hv::exporting;
using hv::test::csvtable;
using hv::test::tablerows;
using hv::test::u;

namespace {
// Expected lines go through splitcsvline, the dialect's own cutter, and lose their trailing empty
// cells, just as tablerows trims the rows of a table. The two sides therefore compare directly:
// "k;" and "k" both become one cell, and "" and ";" both become an empty row.
QList<QStringList> rowsof(const QStringList& lines)
{
    QList<QStringList> rows;
    for (const QString& l : lines) {
        QStringList cells = splitcsvline(l);
        while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
        rows.append(cells);
    }
    return rows;
}
// The table's rows up to its last filled row.
QList<QStringList> filled(const CsvTable& table)
{
    // getlastrow counts from 1, so it also serves as the number of rows to take. Empty rows
    // between filled ones stay, those below are cut off, and an empty table gives 0 and so an
    // empty list.
    return tablerows(table).mid(0, table.getlastrow());
}
} // namespace

TEST(CsvMerge, RulesKeysAndAppending)
{
    // The options hold the two key columns, the rules, one per line, and the flag for appending
    // unmatched rows. In the first case rule "5-2" takes cell 5 of the second table, "red", into
    // cell 2 of the first, because " apple " trimmed and lower-cased equals "Apple" lower-cased.
    const struct {
        const char* name;
        QStringList first, second;
        MergeOptions options;
        QStringList expected;
    } cases[] = {
        {"a matching key fills an empty cell",
         {"Apple"},
         {" apple ;;;;red"},
         {1, 1, "5-2"},
         {"Apple;red"}},
        {"a filled cell stays",
         {"Apple;green"},
         {" apple ;;;;red"},
         {1, 1, "5-2"},
         {"Apple;green"}},
        {"a Latin o overwrites",
         {"Apple;green"},
         {" apple ;;;;red"},
         {1, 1, "5-2o"},
         {"Apple;red"}},
        {"a capital O too", {"Apple;green"}, {"apple;;;;red"}, {1, 1, "O 5-2"}, {"Apple;red"}},
        {"blanks around the dash make no rule",
         {"Apple"},
         {"apple;;;;red"},
         {1, 1, "3 - 1\n5 -2"},
         {"Apple"}},
        {"an empty second cell never clears",
         {"Apple;keep"},
         {"apple;;;;"},
         {1, 1, "5-2o"},
         {"Apple;keep"}},
        {"unmatched rows are dropped",
         {"Apple", "Plum"},
         {"pear;;;;green"},
         {1, 1, "1-1\n5-2"},
         {"Apple", "Plum"}},
        {"unmatched rows appended below the last filled row",
         {"Apple", "", "Plum"},
         {"pear;;;;green", "apple;;;;red"},
         {1, 1, "1-1\n5-2", true},
         {"Apple;red", "", "Plum", "pear;green"}},
        {"no keys: every non-empty cell appended, one row each",
         {"x"},
         {"a", "", "b;z"},
         {0, 0, "1-1"},
         {"x", "a", "b"}},
        {"every matching row is updated",
         {"k;", "k;", "m"},
         {"K;v"},
         {1, 1, "2-2"},
         {"k;v", "k;v", "m"}},
        {"a blank key in the middle matches a blank key in the middle",
         {"a", ";", "c"},
         {"x", ";blank", "z"},
         {1, 1, "2-3"},
         {"a", ";;blank", "c"}},
        {"a rule with a zero side does nothing",
         {"Apple"},
         {"apple;x"},
         {1, 1, "2-0\n0-2\nq-2"},
         {"Apple"}},
    };
    for (const auto& c : cases) {
        CsvTable first = csvtable(c.first, 5);
        const CsvTable second = csvtable(c.second, 5);
        // The merge writes straight into the first table, which is why each case builds its own;
        // the second is const and only read.
        CsvMerge merge(first, second, c.options);
        EXPECT_TRUE(runtoend(merge));
        EXPECT_EQ(filled(first), rowsof(c.expected)) << c.name;
    }
}

TEST(CsvMerge, RuleLines)
{
    // A line that is no rule gives 0 on both sides, even when one side could be read: "7-" does
    // not keep its 7. The "o" may stand before or after the numbers.
    const struct {
        const char* line;
        int from, to;
        bool overwrite;
    } cases[] = {{"5-2", 5, 2, false},   {"5-2o", 5, 2, true}, {"o12-3", 12, 3, true},
                 {"3 - 1", 0, 0, false}, {"a-1", 0, 0, false}, {"7-", 0, 0, false},
                 {"-3-1", 0, 0, false}};
    for (const auto& c : cases) {
        const MergeRule rule = parsemergerule(QString::fromLatin1(c.line));
        EXPECT_EQ(rule.from, c.from) << c.line;
        EXPECT_EQ(rule.to, c.to) << c.line;
        EXPECT_EQ(rule.overwrite, c.overwrite) << c.line;
    }
}

TEST(CsvMerge, GrowsTheTableAndAStopKeepsWhatWasMerged)
{
    // Both rows are filled, so each appended key needs a row the table does not have yet.
    CsvTable first = csvtable({"a", "b"}, 2);
    QStringList many;
    for (int i = 1; i <= 6; ++i) many.append("n" + QString::number(i));
    const CsvTable second = csvtable(many, 6);
    const QStringList snapshot = first.tolines();

    // With key columns 0 and 0 nothing is matched, and each of the six cells in column 1 of the
    // second table is to be appended.
    CsvMerge merge(first, second, {0, 0, "1-1"});
    std::atomic<bool> stop{false};
    // One step handles one row of the second table, so three of the six steps give 50 percent.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(merge.step());
    EXPECT_EQ(merge.percent(), 50);
    stop = true;
    // The flag is already up, so no further row is merged: the 2 rows at the start and the 3 steps
    // made by hand give the 5 rows below.
    EXPECT_FALSE(runtoend(merge, &stop));
    EXPECT_EQ(first.rowcount(), 5); // grown one row at a time
    EXPECT_EQ(first.cell(5, 1), "n3");

    // The undo snapshot gives the table before the merge back.
    first.filllines(snapshot);
    // Refilling from the snapshot empties the appended cells; filled() then leaves out the rows
    // that were added.
    EXPECT_EQ(filled(first), rowsof({"a", "b"}));
}

TEST(CsvSplit, PartsGoIntoTheFirstEmptyCellsOnTheRight)
{
    // Cell 2 splits into "a", "b", an empty part and "c". The first part stays in place, "b" is
    // trimmed and goes to the empty cell 4, the empty part is dropped, and "c" goes past the
    // filled cell 5 into cell 6.
    CsvTable table = csvtable({"x;a, b,,c;3;;5", "y;nothing here"});
    splitcells(table, 2, 1, ",");
    EXPECT_EQ(table.rowcells(1), QStringList({"x", "a", "3", "b", "5", "c"}));
    EXPECT_EQ(table.rowcells(2), QStringList({"y", "nothing here"}));

    // Cells 3 to the last column are all filled, so "b" and "c" find no place. They are dropped,
    // cell 2 keeps just "a", and no filled cell is overwritten.
    CsvTable full(1);
    full.setcell(1, 2, "a,b,c");
    for (int c = 3; c <= csv_column_count; ++c) full.setcell(1, c, "f");
    splitcells(full, 2, 1, ",");
    EXPECT_EQ(full.cell(1, 2), "a");
    EXPECT_EQ(full.cell(1, 1200), "f");
}

TEST(CsvIds, NumbersRowsToTheTablesLastFilledRow)
{
    // Numbering runs in column 2 from row 1, starting at 100 with a step of -1. The filled cell
    // "old" is passed over without using up a number, so "d" gets 98 and not 97. Rows 6 to 8 lie
    // below the last filled row and get nothing.
    CsvTable table = csvtable({"a", "b", "c;old", "d", "e"}, 8);
    addids(table, 2, 1, 100, -1, false);
    EXPECT_EQ(filled(table), rowsof({"a;100", "b;99", "c;old", "d;98", "e;97"}));

    // Starting at row 2 leaves the 100 in row 1 alone. Overwriting now replaces "old" too, and a
    // step of 0 writes the same 1 into each row down to row 5.
    addids(table, 2, 2, 1, 0, true);
    EXPECT_EQ(table.cell(1, 2), "100");
    EXPECT_EQ(table.cell(3, 2), "1");
    EXPECT_EQ(table.cell(6, 2), "");

    CsvTable empty(4); // an empty table: to the grid's last row
    addids(empty, 1, 1, 1, 1, false);
    EXPECT_EQ(empty.cell(4, 1), "4");
}

TEST(CsvDuplicates, OnlyTheLastOfEqualKeysStays)
{
    // Key 0 compares whole rows, another number just that column. Keys are compared trimmed and
    // lower-cased, while an empty key equals nothing: rows "1;" and "2;" both stay, and of "k",
    // "k" and "K" the last one survives, which makes 2 deletions.
    const struct {
        const char* name;
        QStringList rows;
        int key;
        QStringList expected;
        int deleted;
    } cases[] = {
        {"by column, trimmed and lower-cased", {"x;A", "y;a ", "z;B"}, 2, {"y;a ", "z;B"}, 1},
        {"whole rows", {"a;b", "A;B ", "c"}, 0, {"A;B ", "c"}, 1},
        {"empty keys stay", {"1;", "2;", "3;k", "4;k", "5;K"}, 2, {"1;", "2;", "5;K"}, 2},
        {"no duplicates", {"a", "b"}, 1, {"a", "b"}, 0},
    };
    for (const auto& c : cases) {
        CsvTable table = csvtable(c.rows, 6);
        CsvDuplicates duplicates(table, c.key);
        EXPECT_TRUE(runtoend(duplicates)) << c.name;
        EXPECT_EQ(duplicates.deleted(), c.deleted) << c.name;
        // rowsof does not trim the text inside cells, so the survivor must still be "a " with its
        // blank: the normal form is for comparing and is never written back.
        EXPECT_EQ(filled(table), rowsof(c.expected)) << c.name;
        // Duplicate rows leave the grid instead of being emptied, so one deletion turns 6 rows
        // into 5.
        EXPECT_EQ(table.rowcount(), 6 - c.deleted) << c.name;
    }
}

TEST(CsvDuplicates, AStopKeepsTheRowsDeletedSoFar)
{
    CsvTable table = csvtable({"a", "a", "b", "b"}, 4);
    CsvDuplicates duplicates(table, 1);
    // Two steps are enough to settle the pair of "a" rows; the pair of "b" rows is still whole
    // when the stop comes.
    ASSERT_TRUE(duplicates.step());
    ASSERT_TRUE(duplicates.step());
    std::atomic<bool> stop{true};
    EXPECT_FALSE(runtoend(duplicates, &stop));
    EXPECT_EQ(filled(table), rowsof({"a", "b", "b"}));
}

TEST(CsvSearchReplace, RulesOverTheColumn)
{
    // Both columns hold the same words, so a replacement that strayed outside column 2 would show
    // in column 1.
    CsvTable table = csvtable({"Cat;Cat", "cat;cat"});
    replaceincells(table, 2, 1, "cat|dog", false);
    EXPECT_EQ(filled(table), rowsof({"Cat;Cat", "cat;dog"}));
    // The last argument ignores case: with false "cat|dog" changed just the lower-case cell, with
    // true it also reaches "Cat".
    replaceincells(table, 2, 1, "cat|dog", true);
    EXPECT_EQ(filled(table), rowsof({"Cat;dog", "cat;dog"}));
    // A faulty expression throws, as the engine does; the window shows it.
    EXPECT_THROW(replaceincells(table, 1, 1, "re:(|x", true), hv::RegexError);
}

TEST(CsvPrice, FactorAndCells)
{
    // The factor is shown with a decimal comma and without blanks around it, and readpricefactor
    // takes that form back. Text that is no number gives no value at all, which keeps it apart
    // from a factor of 0.
    EXPECT_EQ(pricefactortext(" 1.5 "), "1,5");
    EXPECT_EQ(readpricefactor("1,5"), 1.5);
    EXPECT_FALSE(readpricefactor("abc"));
    EXPECT_FALSE(readpricefactor(""));
    EXPECT_FALSE(readpricefactor("1,2,3"));

    // The number is gathered from the digits of the cell: "1 200,50" reads as 1200.5, and times
    // 1.5 gives 1800,75. An exponent is not understood, so "1e20" reads as 120. A cell without
    // digits and a division by 0 leave the text as it was.
    const struct {
        const char16_t* cell;
        PriceAction action;
        double factor;
        const char16_t* expected;
    } cases[] = {
        {u"Цена: 1 200,50 руб.", PriceAction::multiply, 1.5, u"1800,75"},
        {u"нет", PriceAction::multiply, 1.5, u"нет"},
        {u"100", PriceAction::divide, 0, u"100"},
        {u"100", PriceAction::divide, 8, u"12,5"},
        {u"7,5", PriceAction::subtract, 2.5, u"5"},
        {u"0,125", PriceAction::add, 0, u"0,12"}, // halves to even
        {u"0,135", PriceAction::add, 0, u"0,14"},
        {u"1e20", PriceAction::multiply, 1, u"120"},
        {u"2", PriceAction::subtract, 2, u"0"},
    };
    for (const auto& c : cases) {
        CsvTable table(1);
        table.setcell(1, 1, QString::fromUtf16(c.cell));
        recalculateprices(table, 1, 1, c.factor, c.action);
        EXPECT_EQ(table.cell(1, 1), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.cell).toStdString();
    }
    // At most two decimals are written and closing zeros are dropped. -0.001 rounds to zero and
    // must not come out as "-0".
    EXPECT_EQ(writepricevalue(10), "10");
    EXPECT_EQ(writepricevalue(2.5), "2,5");
    EXPECT_EQ(writepricevalue(-0.001), "0");
}

TEST(CsvRowCleaning, ModesAndTheLastRow)
{
    // Words stand one per line and match inside longer words in any case, so "contest" goes with
    // "test". The blank line in "apple\n\nplum" must not count as a word: an empty word is found
    // in every cell, and "pear" would stay.
    const struct {
        const char* name;
        QStringList rows;
        RowCleaning mode;
        const char* words;
        int start;
        QStringList expected;
    } cases[] = {
        {"contains",
         {"Test", "keep", "contest", "TEST me"},
         RowCleaning::contains,
         "test",
         1,
         {"keep"}},
        {"does not contain",
         {"red apple", "pear", "apple"},
         RowCleaning::notcontains,
         "apple\n\nplum",
         1,
         {"red apple", "apple"}},
        {"empty", {"a", ";x", "b", ";y"}, RowCleaning::empty, "", 2, {"a", "b"}},
        {"from the start row",
         {"test", "test", "x"},
         RowCleaning::contains,
         "test",
         2,
         {"test", "x"}},
    };
    for (const auto& c : cases) {
        CsvTable table = csvtable(c.rows, 5);
        CsvRowCleaning cleaning(table, 1, c.start, c.mode, QString::fromLatin1(c.words));
        EXPECT_TRUE(runtoend(cleaning)) << c.name;
        EXPECT_EQ(filled(table), rowsof(c.expected)) << c.name;
        // Unfilled rows at the bottom are not counted as deletions: the "empty" case has five
        // rows, but just ";x" and ";y" count.
        EXPECT_EQ(cleaning.deleted(), int(c.rows.size() - c.expected.size())) << c.name;
    }

    // A grid keeps at least one row, so a matching single row loses its cells and the row itself
    // remains.
    CsvTable one = csvtable({"test;x"}, 1);
    CsvRowCleaning last(one, 1, 1, RowCleaning::contains, "test");
    runtoend(last);
    EXPECT_EQ(one.rowcount(), 1);
    EXPECT_EQ(one.getlastrow(), 0); // emptied, not deleted
}

TEST(CsvRowCleaning, ManyRowsAcrossCheckpoints)
{
    QStringList rows;
    QStringList kept;
    // Every third row is a "drop" row, 333 of the 1000, and the numbers in the text show that the
    // kept rows stay in order.
    for (int i = 1; i <= 1000; ++i) {
        const QString row = (i % 3 == 0 ? "drop " : "keep ") + QString::number(i);
        rows.append(row);
        if (i % 3 != 0) kept.append(row);
    }
    CsvTable table = csvtable(rows, 1000);
    CsvRowCleaning cleaning(table, 1, 1, RowCleaning::contains, "drop");
    EXPECT_TRUE(runtoend(cleaning));
    EXPECT_EQ(filled(table), rowsof(kept));
    EXPECT_EQ(table.rowcount(), 1000 - 333);
}

TEST(CsvCellFunctions, EachTab)
{
    // The tag list goes into both tag fields, so the cases for htmltotext and deletetags share one
    // argument.
    auto options = [](CellFunction function, const QString& before = {}, const QString& after = {},
                      bool includeempty = false, const QString& tags = {}) {
        CellFunctionOptions o;
        o.function = function;
        o.before = before;
        o.after = after;
        o.includeempty = includeempty;
        o.keptTags = o.tags = tags;
        return o;
    };
    // Work ends at the last filled row: with includeempty the empty cell beside "x" becomes "[]",
    // but the unused fourth row stays empty. Tag lists hold one tag per line, trimmed, with blank
    // lines skipped. Deleting a tag keeps the text inside it.
    const struct {
        const char* name;
        CellFunctionOptions options;
        QStringList rows;
        QStringList expected;
    } cases[] = {
        {"add text passes empty cells over",
         options(CellFunction::addtext, "[", "]"),
         {"a", "", "b"},
         {"[a]", "", "[b]"}},
        {"add text into empty cells",
         options(CellFunction::addtext, "[", "]", true),
         {"a", ";x", "b"},
         {"[a]", "[];x", "[b]"}},
        {"lower case", options(CellFunction::lowercase), {u(u"ПрИвЕт ABC")}, {u(u"привет abc")}},
        {"first capital",
         options(CellFunction::capitalize),
         {u(u"яблоко red")},
         {u(u"Яблоко red")}},
        {"upper case", options(CellFunction::uppercase), {u(u"ёж и x")}, {u(u"ЁЖ И X")}},
        {"trim", options(CellFunction::trim), {"  a b  "}, {"a b"}},
        {"html to text",
         options(CellFunction::htmltotext, {}, {}, false, "br"),
         {"<b>bold</b> <i>text</i>"},
         {"bold text"}},
        {"delete tags",
         options(CellFunction::deletetags, {}, {}, false, " b \n\ni"),
         {"<b>x</b><i>y</i><u>z</u>"},
         {"xy<u>z</u>"}},
    };
    for (const auto& c : cases) {
        CsvTable table = csvtable(c.rows, 4);
        CsvCellFunctions functions(table, 1, 1, c.options);
        EXPECT_TRUE(runtoend(functions)) << c.name;
        EXPECT_EQ(filled(table), rowsof(c.expected)) << c.name;
    }
}

TEST(CsvColumnCommands, CopyFillAndClear)
{
    CsvTable table = csvtable({"1;a", "2;", "3;c", "4;", "5;", ";f"}, 8);
    // Only empty cells of column 2 are filled from column 1, so "a", "c" and "f" stay.
    fillemptyright(table, 1);
    EXPECT_EQ(filled(table), rowsof({"1;a", "2;2", "3;c", "4;4", "5;5", ";f"}));
    // The copy also carries empty cells over: row 6 has nothing in column 1, so its "f" is cleared
    // and the table now ends at row 5.
    copycolumnright(table, 1);
    EXPECT_EQ(filled(table), rowsof({"1;1", "2;2", "3;3", "4;4", "5;5"}));
    clearcolumn(table, 1);
    // getlastcellinrow takes a column number and gives the last filled row in that column, or 0
    // when the column is empty.
    EXPECT_EQ(table.getlastcellinrow(1), 0);
    EXPECT_EQ(table.cell(3, 2), "3");
    copycolumnright(table, csv_column_count); // the last column has no neighbour
    fillemptyright(table, csv_column_count);
    EXPECT_EQ(table.getlastrow(), 5);
}
