#include "workbench/document_tree_view.h"

#include "workbench/document_tree_model.h"

#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QScrollBar>

namespace hv::workbench {

namespace {
constexpr int edgescroll = 20;
}

DocumentTreeView::DocumentTreeView(QWidget* parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    setUniformRowHeights(true);
    // The selection keeps its colour when the focus goes to the editor.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
}

QSize DocumentTreeView::sizeHint() const
{
    return {201, QTreeView::sizeHint().height()};
}

QList<int> DocumentTreeView::selectedids() const
{
    QList<int> ids;
    if (!selectionModel()) return ids;
    for (const QModelIndex& i : selectionModel()->selectedRows()) ids << DocumentTreeModel::idof(i);
    return ids;
}

int DocumentTreeView::currentid() const
{
    return DocumentTreeModel::idof(currentIndex());
}

void DocumentTreeView::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        state() != QAbstractItemView::EditingState) {
        emit deleterequested();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void DocumentTreeView::keyReleaseEvent(QKeyEvent* event)
{
    QTreeView::keyReleaseEvent(event);
    if (event->isAutoRepeat()) return;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        emit arrowreleased();
        break;
    default:
        break;
    }
}

void DocumentTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DocumentTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (pos.x() >= viewport()->width() - edgescroll) {
        verticalScrollBar()->triggerAction(pos.y() < viewport()->height() / 2
                                               ? QAbstractSlider::SliderSingleStepSub
                                               : QAbstractSlider::SliderSingleStepAdd);
    }
    const int target = DocumentTreeModel::idof(indexAt(pos));
    if (event->source() == this && canmoveto && canmoveto(target))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DocumentTreeView::dropEvent(QDropEvent* event)
{
    const int target = DocumentTreeModel::idof(indexAt(event->position().toPoint()));
    if (event->source() != this || !canmoveto || !canmoveto(target)) {
        event->ignore();
        return;
    }
    if (moveto) moveto(target);
    // Told as a copy, so the view removes nothing at the drag's source: the model moved it.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace hv::workbench

#include "moc_document_tree_view.cpp"
