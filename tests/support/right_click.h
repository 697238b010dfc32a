#pragma once
// The context menu event of a right click on a row of an item view, in the view's viewport,
// without the press that comes before it on a desktop (systemclick in double_click.h sends
// both, through the window system).

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QCoreApplication>

#include <algorithm>

namespace hv::test {

// The middle of a row's text (and icon), where a user points at the row: in a view whose column
// is wider than the view, the middle of the row's rect may lie outside it.
inline QPoint rowtextat(const QAbstractItemView& view, const QModelIndex& row)
{
    const QRect rect = view.visualRect(row);
    return {rect.left() + std::min(rect.width(), view.sizeHintForIndex(row).width()) / 2,
            rect.center().y()};
}

inline void rightclick(QAbstractItemView& view, const QModelIndex& row)
{
    const QPoint at = rowtextat(view, row);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view.viewport(), &event);
}

} // namespace hv::test
