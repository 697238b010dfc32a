#pragma once
// The context menu event of a right click on a row of an item view, in the view's viewport,
// without the press that comes before it on a desktop (systemclick in double_click.h sends
// both, through the window system).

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
