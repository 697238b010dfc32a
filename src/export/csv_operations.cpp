/*
 * Edits a CsvTable in bulk, with data rows counted from 1. Short edits are plain functions that
 * loop over a column at once. Long ones are CsvOperation objects: the constructor reads the keys,
 * words or last row it needs, each step handles one row, and finish writes whatever is still
 * pending. They hold the table by reference and keep row numbers taken from it, so the table must
 * outlive them and its rows must not be moved by anyone else between steps. Cell texts pass
 * through the shared text routines for trimming, lower-casing and line splitting, so keys and
 * words compare without regard to case.
 */
#include "export/csv_operations.h"

#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/html/html_tag_extraction.h"
#include "text/html/html_to_text.h"
#include "text/macros/macro_values.h"
#include "text/rules/rule_engine.h"

#include <QLocale>

#include <cmath>

namespace hv::exporting {

bool runtoend(CsvOperation& operation, const std::atomic<bool>* stop)
{
    bool done = false;
    int rows = 0;
    for (;;) {
        // The flag is read between rows, so a stop never leaves a row half done.
        if (stop && stop->load()) break;
        if (!operation.step()) {
            done = true;
            break;
        }
        // Counts finished steps: the first checkpoint comes after row 100 of the run, not before
        // row 1.
        if (++rows % 100 == 0) operation.checkpoint();
    }
    // Reached after a stop as well, since changes an operation has collected but not yet written
    // would otherwise be lost.
    operation.finish();
    return done;
}

int percentof(qint64 done, qint64 total)
{
    // Covers runs with no rows, such as a second table without keys, where the merge passes a
    // total of 0.
    if (total <= 0) return 0;
    return int(std::nearbyint(double(done) / double(total) * 100.0));
}

std::optional<int> strictint(const QString& text)
{
    // Leading blanks are read over, as the number reader of the rules always did (so the blank
    // left where an "o" stood before the number does no harm); trailing ones are not.
    qsizetype from = 0;
    while (from < text.size() && text[from] == u' ') ++from;
    const QStringView number = QStringView(text).mid(from);
    qsizetype digits = 0;
    if (!number.isEmpty() && (number[0] == u'-' || number[0] == u'+')) digits = 1;
    // Refuses blank text and a lone sign, which the digit loop below would let through because it
    // has nothing to check.
    if (digits == number.size()) return std::nullopt;
    for (qsizetype k = digits; k < number.size(); ++k)
        if (number[k] < u'0' || number[k] > u'9') return std::nullopt;
    // Digits alone do not guarantee a value: a number too large for int fails here and gives
    // nullopt.
    bool ok = false;
    const int v = number.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

namespace {

QString mergekey(const QString& text)
{
    return lowercasetext(trimtext(text));
}

// The key column's texts from row 0 to the grid's last row, blank entries at the end dropped.
// Each row's own cell is its entry, so a cell holding a line break shifts no later row.
QStringList keylist(const CsvTable& table, int column)
{
    QStringList keys;
    keys.reserve(table.rowcount() + 1);
    // Entry 0 is a placeholder that makes the list index equal the row number. Being a number it
    // is never blank, so the trimming at the end stops here at the latest and the list is never
    // empty.
    keys.append(QString::number(column));
    for (int r = 1; r <= table.rowcount(); ++r)
        keys.append(column == 0 ? QString::number(r) : table.cell(r, column));
    while (!keys.isEmpty() && isblanktext(keys.last())) keys.removeLast();
    return keys;
}

} // namespace

MergeRule parsemergerule(const QString& line)
{
    MergeRule rule;
    // The "o" is looked for first and then removed, so that it cannot spoil the numbers: "3o-5"
    // becomes "3-5" with overwrite set.
    rule.overwrite = line.contains(u'o') || line.contains(u'O');
    QString text = lowercasetext(line);
    text.remove(u'o');
    const qsizetype dash = text.indexOf(u'-');
    if (dash < 0) return rule;
    const auto from = strictint(text.left(dash));
    const auto to = strictint(text.mid(dash + 1));
    // Leaves 0-0, which both merge paths skip. The same happens to "-1-2": the first dash splits
    // it, so its left side is empty.
    if (!from || !to) return rule;
    rule.from = *from;
    rule.to = *to;
    return rule;
}

std::vector<MergeRule> parsemergerules(const QString& rules)
{
    std::vector<MergeRule> parsed;
    for (const QString& line : splitlines(rules)) {
        const QString rule = trimtext(line);
        if (rule.contains(u'-')) parsed.push_back(parsemergerule(rule));
    }
    return parsed;
}

CsvMerge::CsvMerge(CsvTable& first, const CsvTable& second, const MergeOptions& options)
    : first_(first), second_(second), options_(options), rules_(parsemergerules(options.rules))
{
    // Matching needs a key column on both sides. With either one 0, each row of the second table
    // is appended instead.
    keyed_ = options.firstkey != 0 && options.secondkey != 0;
    last_ = first.getlastrow();
    secondkeys_ = keylist(second, options.secondkey);
    if (keyed_) {
        const QStringList firstkeys = keylist(first, options.firstkey);
        // Several rows may share a key, and all of them are kept, in ascending order. The index is
        // built once, so rows appended during the merge are not matched by later ones.
        for (qsizetype q = 1; q < firstkeys.size(); ++q)
            firstrows_[mergekey(firstkeys[q])].push_back(int(q));
    }
}

bool CsvMerge::step()
{
    if (next_ >= secondkeys_.size()) return false;
    const int p = next_++;
    bool found = false;
    if (keyed_) {
        const auto match = firstrows_.find(mergekey(secondkeys_[p]));
        if (match != firstrows_.end()) {
            // Set by the key match alone: a matched row is not appended even when no rule changes
            // a cell.
            found = true;
            for (const int q : match->second) {
                for (const MergeRule& rule : rules_) {
                    if (rule.from == 0 || rule.to == 0) continue;
                    // Rules run in order on the live table, so of two rules without overwrite that
                    // share a target, the first to fill it wins.
                    if (!first_.cell(q, rule.to).isEmpty() && !rule.overwrite) continue;
                    const QString text = second_.cell(p, rule.from);
                    // An empty source cell never erases a target, not even with overwrite.
                    if (!text.isEmpty()) first_.setcell(q, rule.to, text);
                }
            }
        }
    }
    if (!keyed_ || (!found && options_.appendnotfound)) appendrow(p);
    return true;
}

void CsvMerge::appendrow(int row)
{
    bool added = false;
    for (const MergeRule& rule : rules_) {
        if (rule.from == 0 || rule.to == 0) continue;
        first_.growto(last_ + 1);
        const QString text = second_.cell(row, rule.from);
        first_.setcell(last_ + 1, rule.to, text);
        if (!text.isEmpty()) added = true;
    }
    // The row counts as used only if some text went into it. With last_ at 10, a row with nothing
    // to copy leaves last_ at 10, and the next one is written to row 11 again, leaving no gap.
    if (added) ++last_;
}

ColumnRange columnrange(const CsvTable& table, int column, int startrow)
{
    // A start row below the last filled cell gives first > last, which the callers' loops treat as
    // nothing to do.
    return {column, std::max(startrow, 1), table.getlastcellinrow(column)};
}

void splitcells(CsvTable& table, int column, int startrow, const QString& separator)
{
    if (separator.isEmpty() || column < 1) return;
    const ColumnRange range = columnrange(table, column, startrow);
    for (int r = range.first; r <= range.last; ++r) {
        QString text = table.cell(r, column);
        if (!text.contains(separator)) continue;
        // Splitting goes through line breaks, so a CRLF already in a cell that holds the separator
        // also divides it. For "a; b;;c" and ";" the parts are "a", " b", "" and "c": "a" stays,
        // "b" and "c" move right, and the empty part takes no cell.
        text.replace(separator, CRLF);
        const QStringList parts = splitlines(text);
        table.setcell(r, column, trimtext(parts.value(0)));
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QString part = trimtext(parts[i]);
            if (part.isEmpty()) continue;
            // The search restarts beside the source for each part. Parts placed earlier are filled
            // by now and are stepped over, which keeps the parts in order.
            int target = column + 1;
            while (target <= csv_column_count && !table.cell(r, target).isEmpty()) ++target;
            if (target > csv_column_count) continue;
            table.setcell(r, target, part);
        }
    }
}

void addids(CsvTable& table, int column, int startrow, qint64 first, qint64 step, bool overwrite)
{
    if (column < 1) return;
    int last = table.getlastrow();
    if (last == 0) last = table.rowcount();
    qint64 id = first;
    for (int r = std::max(startrow, 1); r <= last; ++r) {
        if (!table.cell(r, column).isEmpty() && !overwrite) continue;
        table.setcell(r, column, QString::number(id));
        // The id advances only when written, so skipped cells leave no holes: from 100 by 10 with
        // row 2 filled, rows 1 and 3 get 100 and 110.
        id += step;
    }
}

void replaceincells(CsvTable& table, int column, int startrow, const QString& rules,
                    bool ignorecase)
{
    if (column < 1) return;
    const ColumnRange range = columnrange(table, column, startrow);
    // Each cell is written at once, so an exception from a later row leaves the rows above already
    // replaced.
    for (int r = range.first; r <= range.last; ++r)
        table.setcell(r, column, searchreplace(table.cell(r, column), rules, ignorecase));
}

QString pricefactortext(const QString& field)
{
    QString text = trimtext(field);
    text.replace(u'.', u',');
    return text;
}

std::optional<double> readpricefactor(const QString& factortext)
{
    if (factortext.isEmpty()) return std::nullopt;
    QString s = factortext;
    // Undoes the comma of pricefactortext, because the C locale reads "." as the decimal point.
    // "1.234,5" turns into "1.234.5" and is refused.
    s.replace(u',', u'.');
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    // The parser also accepts words such as "inf" and "nan", which must not reach the price
    // arithmetic.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString writepricevalue(double value)
{
    if (value == 0) return QStringLiteral("0");
    QString text = QString::number(value, 'f', 2);
    // Zeros are cut only behind a decimal point, so 10 goes "10.00", "10." and "10" and keeps its
    // own zero; 2.5 ends as "2,5".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    // A tiny negative such as -0.001 prints as "-0.00" and is cut to "-0", hence the second zero
    // check.
    if (text == QStringLiteral("-0")) return QStringLiteral("0");
    text.replace(u'.', u',');
    return text;
}

void recalculateprices(CsvTable& table, int column, int startrow, double factor, PriceAction action)
{
    if (column < 1) return;
    const ColumnRange range = columnrange(table, column, startrow);
    for (int r = range.first; r <= range.last; ++r) {
        const QString value = multiplyprice(table.cell(r, column));
        // A cell that yields no readable number is passed over and keeps its text.
        if (value.isEmpty()) continue;
        const auto number = readpricefactor(value);
        if (!number) continue;
        double result = 0;
        switch (action) {
        case PriceAction::multiply:
            result = *number * factor;
            break;
        case PriceAction::divide:
            // This continue belongs to the row loop, not the switch: dividing by zero leaves the
            // cell as it was.
            if (factor == 0) continue;
            result = *number / factor;
            break;
        case PriceAction::subtract:
            result = *number - factor;
            break;
        case PriceAction::add:
            result = *number + factor;
            break;
        }
        if (!std::isfinite(result)) continue;
        // Rounds to whole cents: 10 / 3 gives 333.33 cents, then 333, then "3,33". If the
        // multiplication by 100 overflows, the unrounded result is written instead.
        const double cents = result * 100;
        table.setcell(r, column,
                      writepricevalue(std::isfinite(cents) ? std::nearbyint(cents) / 100 : result));
    }
}

CsvDuplicates::CsvDuplicates(CsvTable& table, int keycolumn) : table_(table)
{
    total_ = table.rowcount();
    keys_.reserve(total_ + 1);
    // Fills index 0 so that keys_[r] belongs to row r. flags_ has no such entry, so row r is
    // flagged at r - 1.
    keys_.append(QString());
    for (int r = 1; r <= total_; ++r) {
        const QString key =
            keycolumn == 0 ? cleartails(table.rowcells(r).join(u';')) : table.cell(r, keycolumn);
        keys_.append(lowercasetext(trimtext(key)));
        if (!keys_.last().isEmpty()) ++remaining_[keys_.last()];
    }
    flags_.assign(size_t(total_), false);
}

bool CsvDuplicates::step()
{
    if (next_ > total_) return false;
    const int j = next_++;
    ++turns_;
    const QString& key = keys_[j];
    if (key.isEmpty()) return true;
    // A row goes when an equal key follows it.
    if (--remaining_[key] > 0) {
        flags_[size_t(j - 1)] = true;
        ++deleted_;
    }
    return true;
}

void CsvDuplicates::finish()
{
    // Rows are deleted here in one go, so row numbers stay valid through all steps. After a stop
    // the flagged rows still go, and each has an equal row further down that remains.
    if (deleted_ > 0) table_.deleteflaggedrows(flags_);
    flags_.assign(flags_.size(), false);
}

CsvRowCleaning::CsvRowCleaning(CsvTable& table, int column, int startrow, RowCleaning mode,
                               const QString& words)
    : table_(table), column_(column), mode_(mode), row_(std::max(startrow, 1))
{
    for (const QString& line : splitlines(words)) {
        const QString word = lowercasetext(line);
        // An empty word would be found in every cell, so blank lines are dropped. Words are not
        // trimmed: spaces around them take part in the match.
        if (!word.isEmpty()) words_.append(word);
    }
    last_ = lastatstart_ = table.getlastrow();
}

bool CsvRowCleaning::chosen(const QString& cell) const
{
    if (mode_ == RowCleaning::empty) return cell.isEmpty();
    const QString lowered = lowercasetext(cell);
    bool any = false;
    for (const QString& word : words_)
        if (lowered.contains(word)) {
            any = true;
            break;
        }
    // With no words at all, "contains" chooses no row and "notcontains" chooses every one.
    return mode_ == RowCleaning::contains ? any : !any;
}

bool CsvRowCleaning::step()
{
    // Rows already chosen still stand in the table until the next checkpoint, so row_ and last_
    // both count them and the row that would have moved up is simply the next one.
    if (row_ > last_) return false;
    ++count_;
    if (chosen(table_.cell(row_, column_))) {
        // Pending rows are still counted by the table, so they are subtracted to see whether this
        // is the last one left. Emptying it does not add to deleted_.
        if (table_.rowcount() - int(pending_.size()) == 1) {
            table_.clearrow(row_);
        } else {
            pending_.push_back(row_);
            ++deleted_;
        }
    }
    ++row_;
    return true;
}

void CsvRowCleaning::checkpoint()
{
    if (pending_.empty()) return;
    table_.deletelistedrows(pending_);
    // All pending rows lie above row_, so both positions move up by their number: with rows 3 and
    // 5 deleted, row_ 101 becomes 99 and last_ 250 becomes 248. The gauge keeps using
    // lastatstart_, which does not shift.
    row_ -= int(pending_.size());
    last_ -= int(pending_.size());
    pending_.clear();
}

CsvCellFunctions::CsvCellFunctions(CsvTable& table, int column, int startrow,
                                   const CellFunctionOptions& options)
    : table_(table), column_(column), options_(options), row_(std::max(startrow, 1))
{
    // includeempty widens the range for every function, though only addtext tests it again per
    // cell.
    last_ = options.includeempty ? table.getlastrow() : table.getlastcellinrow(column);
    for (const QString& line : splitlines(options.tags)) {
        const QString name = trimtext(line);
        if (!name.isEmpty()) tagnames_.append(name);
    }
}

bool CsvCellFunctions::step()
{
    if (column_ < 1 || row_ > last_) return false;
    const int r = row_++;
    ++count_;
    const QString cell = table_.cell(r, column_);
    QString result = cell;
    switch (options_.function) {
    case CellFunction::addtext:
        // Returns true, not false: the row is skipped, but the operation goes on.
        if (cell.isEmpty() && !options_.includeempty) return true;
        result = options_.before + cell + options_.after;
        break;
    case CellFunction::lowercase:
        result = lowercasetext(cell);
        break;
    case CellFunction::capitalize:
        result = capitalizefirst(cell);
        break;
    case CellFunction::uppercase:
        result = touppercase(cell);
        break;
    case CellFunction::trim:
        result = trimtext(cell);
        break;
    case CellFunction::htmltotext:
        result = htmltotext(cell, options_.keptTags, true, false, true, true);
        break;
    case CellFunction::deletetags:
        // Each name works on the result of the one before, so all listed tags are removed from the
        // same text.
        for (const QString& name : tagnames_) result = deletetags(result, name);
        break;
    }
    table_.setcell(r, column_, result);
    return true;
}

void copycolumnright(CsvTable& table, int column)
{
    if (column < 1 || column >= csv_column_count) return;
    // Runs over the whole grid, so empty cells are copied too and clear their right neighbour.
    for (int r = 1; r <= table.rowcount(); ++r) table.setcell(r, column + 1, table.cell(r, column));
}

void fillemptyright(CsvTable& table, int column)
{
    if (column < 1 || column >= csv_column_count) return;
    // Stopping at the last filled cell is enough, as below it there is only empty text to copy.
    const int last = table.getlastcellinrow(column);
    for (int r = 1; r <= last; ++r)
        if (table.cell(r, column + 1).isEmpty())
            table.setcell(r, column + 1, table.cell(r, column));
}

void clearcolumn(CsvTable& table, int column)
{
    if (column < 1) return;
    for (int r = 1; r <= table.rowcount(); ++r) table.setcell(r, column, QString());
}

} // namespace hv::exporting
