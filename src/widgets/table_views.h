#pragma once
// The program's table views for tables that hide their row numbers or their column captions.
// Qt offers a screen reader a row header before every row and a column header above every column
// whether the table draws them or not, and it names the cell that took the focus or the
// selection by its place counting those headers. The program offers a reader only the headers a
// table draws (see speakablewindows), and these views name their cells by that same count, so
// that a reader lands on the cell the user moved to. Any table that hides a header is made from
// one of them.

#include <QTableView>
#include <QTableWidget>

class QModelIndex;

namespace hv::widgets {

// The place of the cell at `index` among the table's children as a reader is offered them: the
// drawn column headers first, then row by row, each row after its row header when row headers
// are drawn.
int readerchild(const QTableView& view, const QModelIndex& index);

class TableView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
};

class TableWidget : public QTableWidget {
    Q_OBJECT
public:
    using QTableWidget::QTableWidget;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
};

} // namespace hv::widgets
