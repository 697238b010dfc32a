#pragma once
// The workbench's document tree: multi-selection with Ctrl and Shift, the selection shown also
// without the focus, drag and drop of nodes onto groups, the switch after a click and after an
// arrow key is released.

#include <QTreeView>

#include <functional>

namespace hv::workbench {

class DocumentTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit DocumentTreeView(QWidget* parent = nullptr);

    // Asked while dragging over a node (its id) and on the drop.
    std::function<bool(int target)> canmoveto;
    std::function<void(int target)> moveto;

    // The node ids of the selection, in no particular order.
    QList<int> selectedids() const;
    int currentid() const;

signals:
    // An arrow key came up: the switch follows (holding it down loads nothing on the way).
    void arrowreleased();
    // Delete or Backspace while no name is being edited.
    void deleterequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace hv::workbench
