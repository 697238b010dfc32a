#include "widgets/folder_model.h"

#include "platform/folder_watch.h"

#include <QDir>
#include <QDirIterator>
#include <QFileIconProvider>
#include <QFileInfo>

#include <algorithm>

namespace hv::widgets {

struct FolderModel::Entry {
    QString name;
    QCollatorSortKey key;
};

struct FolderModel::Node {
    Node(Entry e, QString p, Node* up)
        : name(std::move(e.name)), key(std::move(e.key)), path(std::move(p)), parent(up)
    {
    }
    QString name;
    QCollatorSortKey key;
    QString path;
    Node* parent;
    int row = 0;
    bool listed = false;
    std::vector<std::unique_ptr<Node>> children;
    QHash<QString, Node*> byname;
};

namespace {

// Name order as file managers show it: letter case aside, numbers by their value ("2" before
// "10"), and names that collate alike by their characters, so that the order is total.
template <typename A, typename B> bool foldersinorder(const A& a, const B& b)
{
    const int c = a.key.compare(b.key);
    return c != 0 ? c < 0 : a.name < b.name;
}

QString childpath(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? QString(folder + name) : QString(folder + u'/' + name);
}

} // namespace

FolderModel::FolderModel(const QString& top, QObject* parent) : QAbstractItemModel(parent)
{
    collator_.setNumericMode(true);
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    icon_ = QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
    root_ = std::make_unique<Node>(entry(QString()), QString(), nullptr);
    root_->listed = true;
    const QString toppath = top.isEmpty() ? QDir::rootPath() : QDir::cleanPath(top);
    const QString topname = toppath == QDir::rootPath() ? toppath : QFileInfo(toppath).fileName();
    auto made = std::make_unique<Node>(entry(topname), toppath, root_.get());
    top_ = made.get();
    root_->byname.insert(top_->name, top_);
    root_->children.push_back(std::move(made));
    watch_ = new platform::FolderWatch(this);
    connect(watch_, &platform::FolderWatch::changed, this, &FolderModel::changedondisk);
    connect(watch_, &platform::FolderWatch::settled, this, &FolderModel::applypending);
}

FolderModel::~FolderModel() = default;

FolderModel::Node* FolderModel::node(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

QModelIndex FolderModel::indexof(const Node* n) const
{
    return n == root_.get() ? QModelIndex() : createIndex(n->row, 0, const_cast<Node*>(n));
}

QModelIndex FolderModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* p = node(parent);
    if (column != 0 || row < 0 || row >= int(p->children.size())) return {};
    return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex FolderModel::parent(const QModelIndex& child) const
{
    if (!child.isValid()) return {};
    return indexof(node(child)->parent);
}

int FolderModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0) return 0;
    const Node* p = node(parent);
    return p->listed ? int(p->children.size()) : 0;
}

int FolderModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool FolderModel::hasChildren(const QModelIndex& parent) const
{
    if (parent.column() > 0) return false;
    // A folder not read yet may hold folders: it can be opened, as in file managers.
    const Node* p = node(parent);
    return !p->listed || !p->children.empty();
}

bool FolderModel::canFetchMore(const QModelIndex& parent) const
{
    return parent.column() <= 0 && !node(parent)->listed;
}

void FolderModel::fetchMore(const QModelIndex& parent)
{
    if (parent.column() <= 0) list(node(parent));
}

QVariant FolderModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const Node* n = node(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return n->name;
    case Qt::DecorationRole:
        return icon_;
    case Qt::ToolTipRole:
        return tipnote_.isEmpty() ? n->path : n->path + u'\n' + tipnote_;
    default:
        return {};
    }
}

QVariant FolderModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return QStringLiteral("Папка");
    return {};
}

Qt::ItemFlags FolderModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool FolderModel::accepts(const QString& name) const
{
    return !name.isEmpty() && (showhidden_ || !name.startsWith(u'.'));
}

FolderModel::Entry FolderModel::entry(const QString& name) const
{
    return {name, collator_.sortKey(name)};
}

std::vector<FolderModel::Entry> FolderModel::readfolders(const QString& folder) const
{
    std::vector<Entry> found;
    // The kind of each entry comes with the folder's listing; only links are looked at.
    QDirIterator it(folder, QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (accepts(name)) found.push_back(entry(name));
    }
    std::sort(found.begin(), found.end(),
              [](const Entry& a, const Entry& b) { return foldersinorder(a, b); });
    return found;
}

void FolderModel::list(Node* folder)
{
    if (folder->listed) return;
    // Watched before it is read: a change in between is told afterwards, and comes to nothing.
    if (live())
        watch_->watch(folder->path);
    else
        stale_ = true;
    std::vector<Entry> found = readfolders(folder->path);
    folder->listed = true;
    listed_.insert(folder->path, folder);
    if (!found.empty()) insertchildren(folder, 0, std::move(found));
    emit folderlisted(folder->path);
}

void FolderModel::relist(Node* folder)
{
    if (!QFileInfo(folder->path).isDir()) {
        // Gone from the disk: it leaves its parent.
        if (Node* up = folder->parent; up && up != root_.get())
            removechildren(up, folder->row, folder->row);
        return;
    }
    setchildren(folder, readfolders(folder->path));
}

void FolderModel::relistall()
{
    // Parents first: a folder gone takes the folders read below it along.
    QStringList paths = listed_.keys();
    std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const QString& path : std::as_const(paths))
        if (Node* folder = listed_.value(path)) relist(folder);
}

void FolderModel::setchildren(Node* folder, std::vector<Entry> wanted)
{
    int row = 0;
    size_t next = 0;
    for (;;) {
        const auto has = [&] { return row < int(folder->children.size()); };
        const auto child = [&]() -> const Node& { return *folder->children[size_t(row)]; };
        int first = row;
        while (has() && (next == wanted.size() || foldersinorder(child(), wanted[next]))) ++row;
        if (row > first) {
            removechildren(folder, first, row - 1);
            row = first;
        }
        const size_t from = next;
        while (next < wanted.size() && (!has() || foldersinorder(wanted[next], child()))) ++next;
        if (next > from) {
            std::vector<Entry> run(std::make_move_iterator(wanted.begin() + qsizetype(from)),
                                   std::make_move_iterator(wanted.begin() + qsizetype(next)));
            const int count = int(run.size());
            insertchildren(folder, row, std::move(run));
            row += count;
        }
        if (!has() && next == wanted.size()) break;
        if (has() && next < wanted.size() && child().name == wanted[next].name) {
            ++row;
            ++next;
        }
    }
}

void FolderModel::insertchildren(Node* folder, int row, std::vector<Entry> entries)
{
    if (entries.empty()) return;
    const int count = int(entries.size());
    beginInsertRows(indexof(folder), row, row + count - 1);
    std::vector<std::unique_ptr<Node>> made;
    made.reserve(entries.size());
    for (Entry& e : entries) {
        const QString path = childpath(folder->path, e.name);
        made.push_back(std::make_unique<Node>(std::move(e), path, folder));
        folder->byname.insert(made.back()->name, made.back().get());
    }
    folder->children.insert(folder->children.begin() + row, std::make_move_iterator(made.begin()),
                            std::make_move_iterator(made.end()));
    for (size_t i = size_t(row); i < folder->children.size(); ++i)
        folder->children[i]->row = int(i);
    endInsertRows();
    rowschanged_ = true;
}

void FolderModel::removechildren(Node* folder, int first, int last)
{
    beginRemoveRows(indexof(folder), first, last);
    const auto begin = folder->children.begin() + first;
    const auto end = folder->children.begin() + last + 1;
    // The folders read below the rows that go are no longer watched or looked up.
    std::vector<Node*> below;
    for (auto i = begin; i != end; ++i) below.push_back(i->get());
    while (!below.empty()) {
        Node* n = below.back();
        below.pop_back();
        if (n->listed) {
            listed_.remove(n->path);
            watch_->unwatch(n->path);
        }
        for (const auto& c : n->children) below.push_back(c.get());
        folder->byname.remove(n->name);
    }
    // Freed once the views have let go of the rows.
    std::vector<std::unique_ptr<Node>> gone(std::make_move_iterator(begin),
                                            std::make_move_iterator(end));
    folder->children.erase(begin, end);
    for (size_t i = size_t(first); i < folder->children.size(); ++i)
        folder->children[i]->row = int(i);
    endRemoveRows();
    rowschanged_ = true;
}

FolderModel::Node* FolderModel::insertone(Node* folder, const QString& name)
{
    Entry e = entry(name);
    const auto at = std::lower_bound(
        folder->children.cbegin(), folder->children.cend(), e,
        [](const std::unique_ptr<Node>& n, const Entry& x) { return foldersinorder(*n, x); });
    const int row = int(at - folder->children.cbegin());
    std::vector<Entry> one;
    one.push_back(std::move(e));
    insertchildren(folder, row, std::move(one));
    return folder->children[size_t(row)].get();
}

void FolderModel::applynames(Node* folder, const QSet<QString>& names)
{
    std::vector<int> gone;
    QStringList come;
    for (const QString& name : names) {
        Node* child = folder->byname.value(name);
        const bool wanted = accepts(name) && QFileInfo(childpath(folder->path, name)).isDir();
        if (wanted && !child)
            come << name;
        else if (!wanted && child)
            gone.push_back(child->row);
    }
    // From the last row up, each run of neighbours at once.
    std::sort(gone.begin(), gone.end(), std::greater<>());
    for (size_t i = 0; i < gone.size();) {
        size_t j = i;
        while (j + 1 < gone.size() && gone[j + 1] == gone[j] - 1) ++j;
        removechildren(folder, gone[j], gone[i]);
        i = j + 1;
    }
    for (const QString& name : std::as_const(come)) insertone(folder, name);
}

QModelIndex FolderModel::index(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    if (clean == top_->path) return QFileInfo(clean).isDir() ? indexof(top_) : QModelIndex();
    const QString below = top_->path.endsWith(u'/') ? top_->path : top_->path + u'/';
    if (!clean.startsWith(below)) return {};
    Node* n = top_;
    const QStringList names = clean.mid(below.size()).split(u'/', Qt::SkipEmptyParts);
    for (const QString& name : names) {
        list(n);
        Node* child = n->byname.value(name);
        if (!child) {
            // Made a moment ago, before the disk's change came in.
            if (!accepts(name) || !QFileInfo(childpath(n->path, name)).isDir()) return {};
            child = insertone(n, name);
        }
        n = child;
    }
    return indexof(n);
}

QString FolderModel::path(const QModelIndex& index) const
{
    return index.isValid() ? node(index)->path : QString();
}

QModelIndex FolderModel::makefolder(const QModelIndex& parent, const QString& name)
{
    if (!parent.isValid()) return {};
    Node* folder = node(parent);
    if (!QDir(folder->path).mkdir(name)) return {};
    return index(childpath(folder->path, name));
}

void FolderModel::refresh(const QString& path)
{
    if (path.isEmpty()) return;
    QString folder = QDir::cleanPath(path);
    // A folder gone from the disk is dropped by reading its parent.
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder) return;
        folder = parent;
    }
    rowschanged_ = false;
    if (Node* n = listed_.value(folder))
        relist(n);
    else
        index(folder);
    if (rowschanged_) emit updated();
}

void FolderModel::setshowhidden(bool on)
{
    if (on == showhidden_) return;
    showhidden_ = on;
    rowschanged_ = false;
    relistall();
    if (rowschanged_) emit updated();
}

void FolderModel::setfollowdisk(bool on)
{
    if (on == follow_) return;
    follow_ = on;
    golive();
}

void FolderModel::setwatching(bool on)
{
    if (on == watching_) return;
    watching_ = on;
    golive();
}

qsizetype FolderModel::watchcount() const
{
    return watch_->count();
}

void FolderModel::golive()
{
    if (!live()) {
        // Nothing watched, nothing waiting: what changes meanwhile is read when it goes on.
        watch_->clear();
        pending_.clear();
        pendingwhole_.clear();
        stale_ = true;
        return;
    }
    for (auto i = listed_.cbegin(); i != listed_.cend(); ++i) watch_->watch(i.key());
    if (!stale_) return;
    stale_ = false;
    rowschanged_ = false;
    relistall();
    if (rowschanged_) emit updated();
}

void FolderModel::changedondisk(const QString& folder, const QStringList& names)
{
    if (!live()) return;
    if (names.isEmpty()) {
        pendingwhole_.insert(folder);
    } else {
        QSet<QString>& waiting = pending_[folder];
        for (const QString& name : names) waiting.insert(name);
    }
}

void FolderModel::applypending()
{
    if (!live()) return;
    const QHash<QString, QSet<QString>> named = std::exchange(pending_, {});
    const QSet<QString> whole = std::exchange(pendingwhole_, {});
    QStringList folders = named.keys() + whole.values();
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    rowschanged_ = false;
    for (const QString& f : std::as_const(folders)) {
        // Parents first: a folder that went took the folders read below it along.
        Node* folder = listed_.value(f);
        if (!folder) continue;
        if (whole.contains(f)) {
            relist(folder);
            // Its watch ended when it went or moved; a folder of that name in its place is new.
            if (listed_.value(f) == folder) watch_->watch(f);
        } else {
            applynames(folder, named.value(f));
        }
    }
    if (rowschanged_) emit updated();
}

} // namespace hv::widgets

#include "moc_folder_model.cpp"
