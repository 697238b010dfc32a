/*
 * Presents a CsvTable to Qt views, turning Qt's 0-based indexes into the table's 1-based numbers.
 * The views are told of shownrows_, a copy of the row count taken in the constructor and in
 * refresh, so rows added or removed through table() stay unknown to them until refresh runs. A
 * user's edit enters through setData, which writes the cell, has it redrawn and then emits
 * celledited.
 */
#include "export/csv_table_model.h"

namespace hv::exporting {

CsvTableModel::CsvTableModel(QObject* parent) : QAbstractTableModel(parent)
{
    shownrows_ = table_.rowcount();
}

int CsvTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : shownrows_;
}

int CsvTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : csv_column_count;
}

QVariant CsvTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    return table_.cell(index.row() + 1, index.column() + 1);
}

bool CsvTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !editable_) return false;
    const QString text = value.toString();
    // An editor closed without a change ends here, so celledited is not emitted for it.
    if (text == table_.cell(index.row() + 1, index.column() + 1)) return false;
    table_.setcell(index.row() + 1, index.column() + 1, text);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    emit celledited(index.row() + 1, index.column() + 1);
    return true;
}

Qt::ItemFlags CsvTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable_) f |= Qt::ItemIsEditable;
    return f;
}

QVariant CsvTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    return QString::number(section + 1);
}

void CsvTableModel::refresh()
{
    if (table_.rowcount() != shownrows_) {
        beginResetModel();
        // The count changes only between the begin and end calls, since views must not see it
        // differ outside a reset.
        shownrows_ = table_.rowcount();
        endResetModel();
        return;
    }
    if (shownrows_ > 0)
        emit dataChanged(index(0, 0), index(shownrows_ - 1, csv_column_count - 1),
                         {Qt::DisplayRole, Qt::EditRole});
}

void CsvTableModel::cellchanged(int row, int column)
{
    // A row the views do not know yet has no index to redraw; refresh takes over the new row
    // count.
    if (row < 1 || row > shownrows_ || column < 1 || column > csv_column_count) return refresh();
    const QModelIndex at = index(row - 1, column - 1);
    emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
}

void CsvTableModel::moverow(int from, int to)
{
    table_.moverow(from, to);
    const int first = std::min(from, to) - 1;
    const int last = std::max(from, to) - 1;
    // Only the contents move, not the model's rows, so selections stay at their positions. Moving
    // row 5 to 2 redraws indexes 1 to 4, the whole shifted stretch.
    emit dataChanged(index(first, 0), index(last, csv_column_count - 1));
    redrawrows();
}

void CsvTableModel::movecolumn(int from, int to)
{
    table_.movecolumn(from, to);
    const int first = std::min(from, to) - 1;
    const int last = std::max(from, to) - 1;
    if (shownrows_ > 0) emit dataChanged(index(0, first), index(shownrows_ - 1, last));
    redrawcols();
}

void CsvTableModel::redrawrows()
{
    if (shownrows_ > 0) emit headerDataChanged(Qt::Vertical, 0, shownrows_ - 1);
}

void CsvTableModel::redrawcols()
{
    emit headerDataChanged(Qt::Horizontal, 0, csv_column_count - 1);
}

void CsvTableModel::seteditable(bool editable)
{
    // Both flags and setData read this: the first keeps new editors from opening, the second
    // refuses the text of one that was already open.
    editable_ = editable;
}

} // namespace hv::exporting

#include "moc_csv_table_model.cpp"
