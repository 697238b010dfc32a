#include "widgets/table_views.h"

#include <QAccessible>
#include <QHeaderView>

namespace hv::widgets {

namespace {

void tell(QTableView* view, QAccessible::Event type, const QModelIndex& index)
{
    if (!index.isValid()) return;
    QAccessibleEvent event(view, type);
    event.setChild(readerchild(*view, index));
    QAccessible::updateAccessibility(&event);
}

// What Qt's table view tells a reader of its current cell, by the reader's count.
void tellcurrent(QTableView* view, const QModelIndex& current)
{
    if (QAccessible::isActive()) tell(view, QAccessible::Focus, current);
}

// As Qt's table view does, the first cell selected and the first one no longer selected.
void tellselection(QTableView* view, const QItemSelection& selected,
                   const QItemSelection& deselected)
{
    if (!QAccessible::isActive()) return;
    tell(view, QAccessible::SelectionAdd, selected.indexes().value(0));
    tell(view, QAccessible::SelectionRemove, deselected.indexes().value(0));
}

} // namespace

int readerchild(const QTableView& view, const QModelIndex& index)
{
    const int rowheader = view.verticalHeader()->isHidden() ? 0 : 1;
    const int columnheader = view.horizontalHeader()->isHidden() ? 0 : 1;
    const int columns = view.model() ? view.model()->columnCount(view.rootIndex()) : 0;
    return (index.row() + columnheader) * (columns + rowheader) + index.column() + rowheader;
}

// Qt's table view only tells the reader here, by its own count, before it hands on to the item
// view; that telling is done by the reader's count instead.
void TableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    tellcurrent(this, current);
    QAbstractItemView::currentChanged(current, previous);
}

void TableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    tellselection(this, selected, deselected);
    QAbstractItemView::selectionChanged(selected, deselected);
}

void TableWidget::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    tellcurrent(this, current);
    QAbstractItemView::currentChanged(current, previous);
}

void TableWidget::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    tellselection(this, selected, deselected);
    QAbstractItemView::selectionChanged(selected, deselected);
}

} // namespace hv::widgets
