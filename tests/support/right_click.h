#pragma once
// A right click on a row of an item view as the system delivers it: the context menu event at
// the row, in the view's viewport.

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QCoreApplication>

namespace hv::test {

inline void rightclick(QAbstractItemView& view, const QModelIndex& row)
{
    const QPoint at = view.visualRect(row).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view.viewport(), &event);
}

} // namespace hv::test
