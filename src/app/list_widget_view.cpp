/*
 * Copies the widget's texts in row order, so that the index of a hit is also its row.
 */
#include "app/list_widget_view.h"

#include "text/tools/list_search.h"

#include <QListWidget>

namespace hv::app {

bool searchlistwidget(QListWidget& list, const QString& text, bool partial, int start,
                      platform::Messages& messages)
{
    QStringList items;
    items.reserve(list.count());
    for (int i = 0; i < list.count(); ++i) items << list.item(i)->text();
    const ListSearchResult found = findnextlistitem(text, items, partial, start, messages);
    // Without a hit, the selection and scroll position stay as they were.
    if (QListWidgetItem* item = found.hit >= 0 ? list.item(found.hit) : nullptr) {
        list.clearSelection();
        list.setCurrentItem(item, QItemSelectionModel::Select);
        list.scrollToItem(item, QAbstractItemView::PositionAtTop);
    }
    return found.done;
}

} // namespace hv::app
