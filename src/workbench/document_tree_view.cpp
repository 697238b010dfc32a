#include "workbench/document_tree_view.h"

#include "workbench/document_tree_model.h"

#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include <utility>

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
    // A group collapsed over the current row takes the highlight, as the desktop's own trees
    // do: the window then shows the group, never a document hidden under it.
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& group) {
        for (QModelIndex i = currentIndex().parent(); i.isValid(); i = i.parent()) {
            if (i != group) continue;
            selectionModel()->setCurrentIndex(group, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
            break;
        }
    });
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
    keydown_ = true;
    const QModelIndex before = currentIndex();
    QTreeView::keyPressEvent(event);
    // A key that moved the current row without highlighting it (Ctrl with a move, the search by
    // typed letters) highlights that row alone, as the key without Ctrl does: the window shows
    // the row the user went to, and it is the one highlighted.
    const QModelIndex now = currentIndex();
    if (now.isValid() && now != before && !selectionModel()->isSelected(now))
        selectionModel()->select(now,
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DocumentTreeView::keyReleaseEvent(QKeyEvent* event)
{
    QTreeView::keyReleaseEvent(event);
    if (event->isAutoRepeat()) return;
    keydown_ = false;
    if (std::exchange(movewaiting_, false)) emit highlightmoved();
}

void DocumentTreeView::mousePressEvent(QMouseEvent* event)
{
    letgo();
    QTreeView::mousePressEvent(event);
}

void DocumentTreeView::focusOutEvent(QFocusEvent* event)
{
    letgo();
    QTreeView::focusOutEvent(event);
}

void DocumentTreeView::letgo()
{
    keydown_ = false;
    if (std::exchange(movewaiting_, false)) moved();
}

void DocumentTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    moved();
}

void DocumentTreeView::selectionChanged(const QItemSelection& selected,
                                        const QItemSelection& deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    moved();
}

void DocumentTreeView::moved()
{
    if (keydown_) {
        movewaiting_ = true;
        return;
    }
    // The selection model tells of a move also in the middle of a change of the model (rows
    // being removed or moved): the window hears of it once the change is over.
    if (std::exchange(moveposted_, true)) return;
    QMetaObject::invokeMethod(this, &DocumentTreeView::tellmoved, Qt::QueuedConnection);
}

void DocumentTreeView::tellmoved()
{
    moveposted_ = false;
    // A key pressed since waits for its release.
    if (keydown_) {
        movewaiting_ = true;
        return;
    }
    emit highlightmoved();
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
