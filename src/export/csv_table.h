#pragma once
// The CSV editor's table: ";"-separated rows without quoting, as content runs write them. Cells
// are kept per row up to the row's last written column, so a wide, mostly empty grid costs
// little. Rows and columns are numbered from 1 as the headers show them; row 0 and column 0 are
// the headers and hold no data.

#include <QString>
#include <QStringList>

#include <vector>

namespace hv::exporting {

inline constexpr int csv_column_count = 1200;
inline constexpr int csv_start_rows = 50;

// The text before the first ";", or the whole line when it has none.
QString getcsvpart(const QString& line);
// The text after the first ";", or the empty text when it has none.
QString cutcsvpart(const QString& line);
// The text without the ";" characters at its end.
QString cleartails(const QString& text);

class CsvTable {
public:
    explicit CsvTable(int rows = csv_start_rows) : rows_(std::max(rows, 1)) {}

    // Data rows (the grid's rows below the header).
    int rowcount() const { return int(rows_.size()); }
    // Adds empty rows at the bottom until there are `count`.
    void growto(int count);

    // Empty outside the table's rows and columns 1..1200.
    QString cell(int row, int column) const;
    // Ignored outside rows 1..rowcount and columns 1..1200.
    void setcell(int row, int column, const QString& text);
    const QStringList& rowcells(int row) const { return rows_[size_t(row - 1)]; }

    // The last row with a non-empty cell, 0 when there is none.
    int getlastrow() const;
    // The last row whose cell in the column is not empty (0 when none); column 0 counts as filled
    // in every row.
    int getlastcellinrow(int column) const;

    // Every data cell emptied; the row count stays.
    void cleargrid();
    void clearrow(int row);
    // Removes rows first..first+count-1; at least one data row is always left, emptied.
    void deleterows(int first, int count);
    // Removes the rows whose flag is set (flags[i] for row i + 1) in one pass; at least one data
    // row is always left.
    void deleteflaggedrows(const std::vector<bool>& flags);
    // Removes the rows listed in ascending order; the rows above the first stay where they are.
    // At least one data row is always left.
    void deletelistedrows(const std::vector<int>& rows);
    // The data of row `from` moves to `to`, the rows between shift by one (a dragged row).
    void moverow(int from, int to);
    void movecolumn(int from, int to);

    // Fills the table from lines as a file holds them, after emptying it; rows are added as
    // needed. Returns how many lines had more than 1200 cells (their first 1200 are kept).
    int filllines(const QStringList& lines);
    // One line per row from 1 to the last row of the grid, as the file is written.
    QStringList tolines() const;
    // The line of one row.
    QString rowline(int row) const;

private:
    std::vector<QStringList> rows_;
};

// A row's cells from a line: «a;b;;c;» gives «a», «b», an empty cell and «c». Cells past
// `maxcells` are dropped and *cut set.
QStringList splitcsvline(const QString& line, int maxcells = csv_column_count, bool* cut = nullptr);
// A cell as the file writes it: ";" becomes ",", and a line break (CR LF, lone CR or lone LF)
// becomes a blank, so a saved row is always one line.
QString savedcell(const QString& cell);

struct CsvLoad {
    bool ok = false;
    int cutlines = 0; // lines that had more than 1200 cells
};

// Reads a file by its byte-order mark (UTF-8, UTF-16), else as Windows-1251, into the table; a
// NUL reads as U+FFFD, so the rows after it are kept. A file that cannot be read leaves the
// table as it was.
CsvLoad loadcsvfile(const QString& path, CsvTable& table);
// Writes every row of the grid, CR LF after each line, through a temporary file renamed at
// the end; Windows-1251, or UTF-8 with its mark when a cell holds a character that code page
// lacks. False when the file could not be written.
bool savecsvfile(const QString& path, const CsvTable& table);

// The message after a load that cut long lines.
QString cutlinesmessage(int cutlines);

} // namespace hv::exporting
