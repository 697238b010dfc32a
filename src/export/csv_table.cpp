/*
 * Splits ";"-separated lines into rows of cells, edits them by 1-based row and column, and joins
 * them back into lines. A load runs from loadcsvfile through filllines to splitcsvline, a save
 * from savecsvfile through tolines and rowline to savedcell. The methods share rows_, where row n
 * sits at index n - 1 and may be shorter than the grid is wide, so cell reads whatever lies past
 * its end as empty.
 */
#include "export/csv_table.h"

#include "text/core/text_core.h"
#include "text/files/text_files.h"

#include <algorithm>

namespace hv::exporting {

QString getcsvpart(const QString& line)
{
    const qsizetype at = line.indexOf(u';');
    return at < 0 ? line : line.left(at);
}

// An empty result means either no ";" or nothing after it: "a" and "a;" look the same to the
// caller.
QString cutcsvpart(const QString& line)
{
    const qsizetype at = line.indexOf(u';');
    return at < 0 ? QString() : line.mid(at + 1);
}

QString cleartails(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == u';') --n;
    return text.left(n);
}

QStringList splitcsvline(const QString& line, int maxcells, bool* cut)
{
    QStringList cells;
    if (cut) *cut = false;
    qsizetype start = 0;
    // Cells are cut off the front until the rest is empty, so a final ";" adds no empty cell.
    while (start < line.size()) {
        qsizetype at = line.indexOf(u';', start);
        if (at < 0) at = line.size();
        // The limit is tested before a cell is added, so only text past the last allowed cell sets
        // the flag. With maxcells 2, "a;b;" fits, while "a;b;c" and even "a;b;;" count as cut.
        if (cells.size() == maxcells) {
            if (cut) *cut = true;
            break;
        }
        cells.append(line.mid(start, at - start));
        start = at + 1;
    }
    return cells;
}

QString savedcell(const QString& cell)
{
    QString out = cell;
    out.replace(u';', u',');
    // The pair goes first; otherwise a CR LF would turn into two blanks.
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    out.replace(u'\r', u' ');
    out.replace(u'\n', u' ');
    return out;
}

void CsvTable::growto(int count)
{
    // A smaller count must not reach resize, which would drop rows from the bottom.
    if (count > rowcount()) rows_.resize(size_t(count));
}

QString CsvTable::cell(int row, int column) const
{
    if (row < 1 || row > rowcount() || column < 1) return QString();
    const QStringList& cells = rows_[size_t(row - 1)];
    return column <= cells.size() ? cells[column - 1] : QString();
}

void CsvTable::setcell(int row, int column, const QString& text)
{
    if (row < 1 || row > rowcount() || column < 1 || column > csv_column_count) return;
    QStringList& cells = rows_[size_t(row - 1)];
    if (column > cells.size()) {
        if (text.isEmpty()) return;
        cells.resize(column);
    }
    cells[column - 1] = text;
    // Trailing empty cells are dropped so the row's size stays its last filled column.
    while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
}

namespace {
bool hasfilledcell(const QStringList& cells)
{
    return std::any_of(cells.begin(), cells.end(), [](const QString& c) { return !c.isEmpty(); });
}
} // namespace

int CsvTable::getlastrow() const
{
    for (int r = rowcount(); r >= 1; --r)
        if (hasfilledcell(rows_[size_t(r - 1)])) return r;
    return 0;
}

int CsvTable::getlastcellinrow(int column) const
{
    if (column == 0) return rowcount();
    for (int r = rowcount(); r >= 1; --r)
        if (!cell(r, column).isEmpty()) return r;
    return 0;
}

void CsvTable::cleargrid()
{
    for (QStringList& cells : rows_) cells.clear();
}

void CsvTable::clearrow(int row)
{
    if (row >= 1 && row <= rowcount()) rows_[size_t(row - 1)].clear();
}

void CsvTable::deleterows(int first, int count)
{
    first = std::max(first, 1);
    // In a table of 10 rows, first 9 and count 5 give last 10, so rows 9 and 10 go. A count of 0
    // puts last below first and nothing is removed.
    const int last = std::min(first + count - 1, rowcount());
    if (last < first) return;
    rows_.erase(rows_.begin() + (first - 1), rows_.begin() + last);
    if (rows_.empty()) rows_.resize(1);
}

void CsvTable::deleteflaggedrows(const std::vector<bool>& flags)
{
    size_t kept = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (i < flags.size() && flags[i]) continue;
        if (kept != i) rows_[kept] = std::move(rows_[i]);
        ++kept;
    }
    rows_.resize(std::max<size_t>(kept, 1));
    // With no row kept, slot 0 still holds the cells of a deleted row.
    if (kept == 0) rows_[0].clear();
}

// The numbers must lie within the table, ascending and without repeats: next moves on only at a
// match, so a repeated number would keep the listed rows after it. For {2, 4} in five rows, row 3
// moves to slot 1, row 5 to slot 2, and the size becomes 3.
void CsvTable::deletelistedrows(const std::vector<int>& rows)
{
    if (rows.empty()) return;
    size_t kept = size_t(rows.front() - 1);
    size_t next = 0;
    for (size_t i = kept; i < rows_.size(); ++i) {
        if (next < rows.size() && size_t(rows[next] - 1) == i) {
            ++next;
            continue;
        }
        if (kept != i) rows_[kept] = std::move(rows_[i]);
        ++kept;
    }
    rows_.resize(std::max<size_t>(kept, 1));
    if (kept == 0) rows_[0].clear();
}

void CsvTable::moverow(int from, int to)
{
    if (from < 1 || to < 1 || from > rowcount() || to > rowcount() || from == to) return;
    const auto f = rows_.begin() + (from - 1);
    const auto t = rows_.begin() + (to - 1);
    // Moving row 2 to 4 turns a b c d into a c d b; moving row 4 to 2 gives a d b c.
    if (from < to)
        std::rotate(f, f + 1, t + 1);
    else
        std::rotate(t, f, f + 1);
}

void CsvTable::movecolumn(int from, int to)
{
    if (from < 1 || to < 1 || from > csv_column_count || to > csv_column_count || from == to)
        return;
    for (int r = 1; r <= rowcount(); ++r) {
        QStringList& cells = rows_[size_t(r - 1)];
        if (cells.size() < std::max(from, to)) {
            // The row ends before both columns, so only empty cells would change places.
            if (cells.size() < std::min(from, to)) continue;
            // QStringList::move needs both positions to exist. Moving column 1 to 4 in the row a,
            // b pads it to four cells and gives b, two empty cells, a.
            cells.resize(std::max(from, to));
        }
        cells.move(from - 1, to - 1);
        while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
    }
}

int CsvTable::filllines(const QStringList& lines)
{
    cleargrid();
    // The table grows but does not shrink here: 10 lines loaded into 50 rows leave 40 empty ones
    // below.
    growto(int(lines.size()));
    int cutlines = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        bool cut = false;
        QStringList cells = splitcsvline(lines[i], csv_column_count, &cut);
        while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
        rows_[size_t(i)] = std::move(cells);
        if (cut) ++cutlines;
    }
    return cutlines;
}

// Unlike cell, this does not check the row, which must be within 1..rowcount. Empty cells in the
// middle keep their ";", as in "a;;c", and an empty row gives an empty line.
QString CsvTable::rowline(int row) const
{
    const QStringList& cells = rows_[size_t(row - 1)];
    qsizetype n = cells.size();
    while (n > 0 && cells[n - 1].isEmpty()) --n;
    QString line;
    for (qsizetype c = 0; c < n; ++c) {
        if (c) line += u';';
        line += savedcell(cells[c]);
    }
    return line;
}

QStringList CsvTable::tolines() const
{
    QStringList lines;
    lines.reserve(rowcount());
    for (int r = 1; r <= rowcount(); ++r) lines.append(rowline(r));
    return lines;
}

CsvLoad loadcsvfile(const QString& path, CsvTable& table)
{
    CsvLoad load;
    bool ok = false;
    const QString text = readsidefile(path, &ok);
    if (!ok) return load;
    load.ok = true;
    load.cutlines = table.filllines(splitlines(text));
    return load;
}

bool savecsvfile(const QString& path, const CsvTable& table)
{
    return writesidelines(path, table.tolines());
}

QString cutlinesmessage(int cutlines)
{
    // The limit is spelled out in the text, so it has to change together with csv_column_count.
    return QStringLiteral("Строк длиннее 1200 ячеек: ") + QString::number(cutlines) +
           QStringLiteral(". Ячейки после 1200-й не загружены.");
}

} // namespace hv::exporting
