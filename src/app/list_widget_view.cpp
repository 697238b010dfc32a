#include "app/list_widget_view.h"

#include <QListWidget>

namespace hv::app {

QStringList ListWidgetView::items() const
{
    QStringList out;
    out.reserve(list_.count());
    for (int i = 0; i < list_.count(); ++i) out << list_.item(i)->text();
    return out;
}

void ListWidgetView::clearselection()
{
    list_.clearSelection();
}

void ListWidgetView::selectitem(int index)
{
    if (QListWidgetItem* item = list_.item(index)) {
        list_.setCurrentItem(item, QItemSelectionModel::Select);
    }
}

void ListWidgetView::settopitem(int index)
{
    if (QListWidgetItem* item = list_.item(index))
        list_.scrollToItem(item, QAbstractItemView::PositionAtTop);
}

} // namespace hv::app
