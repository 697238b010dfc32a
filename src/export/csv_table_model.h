#pragma once
// The CSV editor's grids show their tables through this model: headers "1"…"1200" over the
// columns and the row numbers beside the rows, every data cell editable.

#include "export/csv_table.h"

#include <QAbstractTableModel>

namespace hv::exporting {

class CsvTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CsvTableModel(QObject* parent = nullptr);

    // The table; after changing it directly, call refresh (or cellchanged for one cell).
    CsvTable& table() { return table_; }
    const CsvTable& table() const { return table_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The views follow the table: rows added or removed reset them, else the cells are redrawn.
    void refresh();
    void cellchanged(int row, int column);
    // A row or column the user dragged: its data moves (1-based numbers).
    void moverow(int from, int to);
    void movecolumn(int from, int to);
    // The header numbers written again.
    void redrawrows();
    void redrawcols();
    // While an operation runs, the user's edits are held off.
    void seteditable(bool editable);

signals:
    // The user edited a cell.
    void celledited(int row, int column);

private:
    CsvTable table_;
    int shownrows_ = 0;
    bool editable_ = true;
};

} // namespace hv::exporting
