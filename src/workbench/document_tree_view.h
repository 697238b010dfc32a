#pragma once
// The workbench's document tree: multi-selection with Ctrl and Shift, the selection shown also
// without the focus, drag and drop of nodes onto groups. It tells the window whenever its
// highlight or its current row moves, so that the window shows what is highlighted; a move made
// by a key is told when the key comes up (holding a key down loads nothing on the way).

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
    // The tree starts 201 pixels wide; the splitter gives the rest to the editor.
    QSize sizeHint() const override;

signals:
    // The current row or the highlight moved, by whatever means (a key once it is released, the
    // mouse, a drop, a deletion, a collapsed group, a command), and no key holds it: the window
    // shows the current row. Told from the event loop, never from inside a change of the model.
    void highlightmoved();
    // Delete or Backspace while no name is being edited.
    void deleterequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void moved();
    void tellmoved();
    // A key held down no longer holds the move back (its release went elsewhere).
    void letgo();

    bool keydown_ = false;
    // A move waits for the key's release, or for the event loop.
    bool movewaiting_ = false;
    bool moveposted_ = false;
};

} // namespace hv::workbench
