/*
 * Adapts the project's tree of nodes to Qt's item views without keeping a copy: an index carries a
 * node id, and text, state, row and parent are asked of the project on demand. Structure changes
 * reach the model in pairs, one call before the project changes and one after, which become Qt's
 * matching begin and end calls. Changes to single nodes are queued instead and go out as
 * dataChanged from the event loop. Drops are not carried out here: the tree view hands them to its
 * own moveto callback.
 */
#include "workbench/document_tree_model.h"

#include <QColor>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <unordered_map>

namespace hv::workbench {

using documents::nonode;
using documents::StructureChange;

namespace {

const QString nodesmime = QStringLiteral("application/x-harvella-workbench-nodes");

// The node icons, drawn here: a folder for a group, a page for a document with a mark for its
// state (none, a red pencil stroke when changed, a green tick when saved).
QIcon drawstate(int state)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (state == documents::GroupState) {
        p.setPen(QColor(150, 110, 20));
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(1, 5, 14, 9);
        p.drawRect(1, 3, 6, 2);
        return QIcon(pixmap);
    }
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(3, 1, 10, 14);
    p.setPen(QColor(160, 160, 160));
    for (int y = 4; y <= 12; y += 2) p.drawLine(5, y, 11, y);
    if (state == documents::ChangedState) {
        p.setPen(QPen(QColor(210, 30, 30), 2.5));
        p.drawLine(8, 13, 14, 5);
    } else if (state == documents::SavedState) {
        p.setPen(QPen(QColor(20, 150, 40), 2.5));
        p.drawLine(6, 10, 9, 13);
        p.drawLine(9, 13, 15, 5);
    }
    return QIcon(pixmap);
}

} // namespace

DocumentTreeModel::DocumentTreeModel(documents::WorkbenchProject& project, QObject* parent)
    : QAbstractItemModel(parent), project_(project)
{
    project_.addlistener(this);
}

// The destructor still calls the project, so the project has to outlive the model.
DocumentTreeModel::~DocumentTreeModel()
{
    project_.removelistener(this);
}

QIcon DocumentTreeModel::stateicon(int state)
{
    // Drawn on the first call rather than at program start, because a QPixmap needs the GUI
    // application to exist.
    static const QIcon icons[] = {drawstate(0), drawstate(1), drawstate(2), drawstate(3)};
    // Clamping keeps the array access in range: a state of 7 gets icon 3, a negative one icon 0.
    return icons[std::clamp(state, 0, 3)];
}

int DocumentTreeModel::idof(const QModelIndex& index)
{
    // An invalid index and nonode both stand for the hidden root, so top-level nodes need no
    // special case in index(), parent() or rowCount().
    return index.isValid() ? int(index.internalId()) : nonode;
}

QModelIndex DocumentTreeModel::indexof(int id) const
{
    // An id that has left the project gives an invalid index, and its row is never asked for.
    if (id == nonode || !project_.contains(id)) return {};
    return createIndex(project_.row(id), 0, quintptr(id));
}

QModelIndex DocumentTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0) return {};
    const int id = project_.child(idof(parent), row);
    return id == nonode ? QModelIndex() : createIndex(row, 0, quintptr(id));
}

QModelIndex DocumentTreeModel::parent(const QModelIndex& child) const
{
    return indexof(project_.parent(idof(child)));
}

int DocumentTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0) return 0;
    return project_.childcount(idof(parent));
}

int DocumentTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant DocumentTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return QStringLiteral("рубрики и документы");
    return QAbstractItemModel::headerData(section, orientation, role);
}

QVariant DocumentTreeModel::data(const QModelIndex& index, int role) const
{
    const int id = idof(index);
    if (id == nonode) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return project_.text(id);
    case Qt::DecorationRole:
        return stateicon(project_.state(id));
    case Qt::ForegroundRole:
        if (project_.highlight_on() && project_.longmark(id)) return QColor(Qt::green); // lime
        return {};
    default:
        return {};
    }
}

bool DocumentTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int id = idof(index);
    // Only groups can be renamed, in step with flags(). No dataChanged is emitted here; views hear
    // of new text only through nodechanged() and flushchanges().
    if (role != Qt::EditRole || !project_.isgroup(id)) return false;
    project_.settext(id, value.toString());
    return true;
}

Qt::ItemFlags DocumentTreeModel::flags(const QModelIndex& index) const
{
    const int id = idof(index);
    // The root accepts drops, which lets the empty area below the rows be a target.
    if (id == nonode) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    if (project_.isgroup(id)) f |= Qt::ItemIsDropEnabled | Qt::ItemIsEditable;
    return f;
}

QStringList DocumentTreeModel::mimeTypes() const
{
    return {nodesmime};
}

QMimeData* DocumentTreeModel::mimeData(const QModelIndexList& indexes) const
{
    QStringList ids;
    // Nodes 4 and 9 travel as "4,9".
    for (const QModelIndex& i : indexes) ids << QString::number(idof(i));
    auto* data = new QMimeData;
    data->setData(nodesmime, ids.join(QLatin1Char(',')).toLatin1());
    return data;
}

Qt::DropActions DocumentTreeModel::supportedDragActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

Qt::DropActions DocumentTreeModel::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

// Runs while the project still has its old shape, since indexof() has to find the parents at their
// present rows.
void DocumentTreeModel::structureabouttochange(const StructureChange& c)
{
    switch (c.kind) {
    case StructureChange::Reset:
        beginResetModel();
        break;
    case StructureChange::Insert:
        beginInsertRows(indexof(c.parent), c.first, c.last);
        break;
    case StructureChange::Remove:
        beginRemoveRows(indexof(c.parent), c.first, c.last);
        break;
    case StructureChange::Move:
        // Qt refuses a move that changes nothing or puts a node inside itself: row 2 sent to row 2
        // or 3 of the same parent returns false. A full reset then stands in, and moving_
        // remembers which end call must follow.
        moving_ =
            beginMoveRows(indexof(c.parent), c.first, c.last, indexof(c.destparent), c.destrow);
        if (!moving_) beginResetModel();
        break;
    }
}

void DocumentTreeModel::structurechanged(const StructureChange& c)
{
    switch (c.kind) {
    case StructureChange::Reset:
        endResetModel();
        break;
    case StructureChange::Insert:
        endInsertRows();
        break;
    case StructureChange::Remove:
        endRemoveRows();
        break;
    case StructureChange::Move:
        if (moving_)
            endMoveRows();
        else
            endResetModel();
        moving_ = false;
        break;
    }
}

void DocumentTreeModel::nodechanged(int id)
{
    // A non-empty list means a flush is already due, so only the first change starts the timer.
    if (changed_.empty()) QTimer::singleShot(0, this, &DocumentTreeModel::flushchanges);
    changed_.push_back(id);
}

void DocumentTreeModel::flushchanges()
{
    std::vector<int> ids;
    // Emptied before any signal goes out, so a change reported by a slot starts a fresh list and
    // its own timer.
    ids.swap(changed_);
    // The rows are looked up now: the tree may have changed since.
    std::unordered_map<int, std::pair<int, int>> rows;
    for (int id : ids) {
        if (!project_.contains(id)) continue;
        const int row = project_.row(id);
        // Keeps one span of rows per parent: rows 7, 2 and 5 give 7..7, then 2..7, and 5 leaves it
        // as it is. Unchanged rows inside the span are refreshed too.
        auto [it, added] = rows.try_emplace(project_.parent(id), row, row);
        if (!added) {
            it->second.first = std::min(it->second.first, row);
            it->second.second = std::max(it->second.second, row);
        }
    }
    for (const auto& [parentid, range] : rows) {
        const QModelIndex parent = indexof(parentid);
        emit dataChanged(index(range.first, 0, parent), index(range.second, 0, parent));
    }
}

void DocumentTreeModel::counterschanged()
{
    emit countschanged();
}

// The highlight colour is worked out in data() at each painting, so a redraw is enough and no
// dataChanged is sent.
void DocumentTreeModel::highlightchanged()
{
    emit redraw();
}

} // namespace hv::workbench

#include "moc_document_tree_model.cpp"
