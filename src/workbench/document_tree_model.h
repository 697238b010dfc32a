#pragma once
// The workbench project as an item model: one column, a node per row, the node id as the
// index's internal id. It follows the project's changes row by row.

#include "documents/workbench_project.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <vector>

namespace hv::workbench {

class DocumentTreeModel : public QAbstractItemModel, public documents::DocumentListener {
    Q_OBJECT
public:
    explicit DocumentTreeModel(documents::WorkbenchProject& project, QObject* parent = nullptr);
    ~DocumentTreeModel() override;

    documents::WorkbenchProject& project() { return project_; }
    QModelIndex indexof(int id) const;
    static int idof(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // The column's name, which a screen reader reads as the tree's header though it is hidden.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

    // The icon of a node state (0 group, 1 unchanged, 2 changed, 3 saved).
    static QIcon stateicon(int state);

signals:
    // The highlight changed: the view draws itself again.
    void redraw();
    // doc_count or doc_slot_counter changed.
    void countschanged();

private:
    void structureabouttochange(const documents::StructureChange& change) override;
    void structurechanged(const documents::StructureChange& change) override;
    void nodechanged(int id) override;
    void highlightchanged() override;
    void counterschanged() override;
    void flushchanges();

    documents::WorkbenchProject& project_;
    bool moving_ = false;
    // Nodes whose state or text changed since the event loop last ran: a run that marks
    // thousands of documents tells the views once per parent, not once per node.
    std::vector<int> changed_;
};

} // namespace hv::workbench
