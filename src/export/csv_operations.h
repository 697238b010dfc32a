#pragma once
// The CSV editor's bulk operations on its table. The long ones are objects that do one row a
// step, so the window can drive them in slices between its events and stop them between any
// two rows; runtoend drives one without a window.

#include "export/csv_table.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>
#include <unordered_map>
#include <vector>

namespace hv::exporting {

class CsvOperation {
public:
    virtual ~CsvOperation() = default;
    // Does the next row; false when there is nothing left to do.
    virtual bool step() = 0;
    // The gauge's value, 0 to 100.
    virtual int percent() const = 0;
    // Called every 100 rows: what the table should show by now is written into it.
    virtual void checkpoint() {}
    // Ends the operation (also after a stop): pending changes are written into the table.
    virtual void finish() { checkpoint(); }
};

// Steps the operation until it is done or `stop` is set (looked at before every row), then
// finishes it. True when it ran to its end.
bool runtoend(CsvOperation& operation, const std::atomic<bool>* stop = nullptr);

// Rounded percentage of done out of total (0 when total is 0).
int percentof(qint64 done, qint64 total);

// A whole number as the rules write it: digits with an optional sign and nothing around them.
std::optional<int> strictint(const QString& text);

// A column rule of the merge: the cell of column `from` of the second table goes into column
// `to` of the first; `overwrite` also replaces cells that are not empty.
struct MergeRule {
    int from = 0;
    int to = 0;
    bool overwrite = false;
};
// "A-B", a Latin "o" anywhere asking to overwrite; a side that is not an integer gives 0-0.
MergeRule parsemergerule(const QString& line);
// The lines of the rules memo that hold "-", read.
std::vector<MergeRule> parsemergerules(const QString& rules);

struct MergeOptions {
    int firstkey = 0;  // key column of the first table (0: none)
    int secondkey = 0; // key column of the second table (0: none)
    QString rules;     // one rule a line
    bool appendnotfound = false;
};

// Joins the second table into the first, one row of the second table a step.
class CsvMerge : public CsvOperation {
public:
    CsvMerge(CsvTable& first, const CsvTable& second, const MergeOptions& options);
    bool step() override;
    int percent() const override { return percentof(next_ - 1, qint64(secondkeys_.size()) - 1); }

private:
    void appendrow(int row);
    CsvTable& first_;
    const CsvTable& second_;
    MergeOptions options_;
    std::vector<MergeRule> rules_;
    bool keyed_ = false;
    QStringList secondkeys_; // entry k for row k, entry 0 the header
    std::unordered_map<QString, std::vector<int>> firstrows_; // key -> rows of the first table
    int last_ = 0;
    int next_ = 1;
};

// Whole-column operations over rows first..last of one column.
struct ColumnRange {
    int column = 0;
    int first = 1;
    int last = 0;
};
// From the start row to the last filled row of the column.
ColumnRange columnrange(const CsvTable& table, int column, int startrow);

// Split: every separator in a cell starts a new part; the first stays, the others go, trimmed,
// into the first empty cells right of it (parts without room are dropped).
void splitcells(CsvTable& table, int column, int startrow, const QString& separator);

// Ids from `first` by `step` down to the last filled row of the table (the grid's last row in
// an empty table); filled cells are passed over unless `overwrite`.
void addids(CsvTable& table, int column, int startrow, qint64 first, qint64 step, bool overwrite);

// searchreplace over the range; throws RegexError as searchreplace does.
void replaceincells(CsvTable& table, int column, int startrow, const QString& rules,
                    bool ignorecase);

enum class PriceAction { multiply, divide, subtract, add };
// The factor field's text as the operation reads it ("." made ","), and its number; nullopt
// when it is not a number.
QString pricefactortext(const QString& field);
std::optional<double> readpricefactor(const QString& factortext);
// A number rounded to cents in general form with "," before the fraction («10», «2,5»).
QString writepricevalue(double value);
void recalculateprices(CsvTable& table, int column, int startrow, double factor,
                       PriceAction action);

// Duplicates: of rows with equal non-empty keys (trimmed, lower-cased) only the last stays; the
// key is the cell of `keycolumn`, or the whole row when it is 0.
class CsvDuplicates : public CsvOperation {
public:
    CsvDuplicates(CsvTable& table, int keycolumn);
    bool step() override;
    int percent() const override { return percentof(turns_, total_); }
    void finish() override;
    int deleted() const { return deleted_; }

private:
    CsvTable& table_;
    QStringList keys_;
    std::unordered_map<QString, int> remaining_;
    std::vector<bool> flags_;
    int next_ = 1;
    int total_ = 0;
    int turns_ = 0;
    int deleted_ = 0;
};

enum class RowCleaning { contains, notcontains, empty };

// Row cleaning: rows from the start row whose cell matches the mode go; the last data row left
// is emptied instead.
class CsvRowCleaning : public CsvOperation {
public:
    CsvRowCleaning(CsvTable& table, int column, int startrow, RowCleaning mode,
                   const QString& words);
    bool step() override;
    int percent() const override { return percentof(count_, lastatstart_); }
    void checkpoint() override;
    int deleted() const { return deleted_; }

private:
    bool chosen(const QString& cell) const;
    CsvTable& table_;
    int column_;
    RowCleaning mode_;
    QStringList words_;
    std::vector<int> pending_; // rows (current numbering) waiting to go at the next checkpoint
    int row_ = 1;
    int last_ = 0;
    int lastatstart_ = 0;
    int count_ = 0;
    int deleted_ = 0;
};

enum class CellFunction { addtext, lowercase, capitalize, uppercase, trim, htmltotext, deletetags };
struct CellFunctionOptions {
    CellFunction function = CellFunction::addtext;
    QString before, after;     // addtext
    bool includeempty = false; // CheckBox4: empty cells too, and the range to the table's end
    QString keptTags;          // htmltotext: tag names, one a line
    QString tags;              // deletetags: tag names, one a line
};

class CsvCellFunctions : public CsvOperation {
public:
    CsvCellFunctions(CsvTable& table, int column, int startrow, const CellFunctionOptions& options);
    bool step() override;
    int percent() const override { return percentof(count_, last_); }

private:
    CsvTable& table_;
    int column_;
    CellFunctionOptions options_;
    QStringList tagnames_;
    int row_;
    int last_;
    int count_ = 0;
};

// The column commands of the table's menu.
void copycolumnright(CsvTable& table, int column); // N2
void fillemptyright(CsvTable& table, int column);  // N3
void clearcolumn(CsvTable& table, int column);     // N4

} // namespace hv::exporting
