#include "widgets/folder_model.h"

#include "platform/folder_watch.h"
#include "platform/loose_threads.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QStyle>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace hv::widgets {

struct FolderModel::Entry {
    QString name;
    QCollatorSortKey key;
};

struct FolderModel::Node {
    Node(Entry e, QString p, Node* up, quint64 number)
        : name(std::move(e.name)), key(std::move(e.key)), path(std::move(p)), parent(up),
          serial(number)
    {
    }
    QString name;
    QCollatorSortKey key;
    QString path;
    Node* parent;
    // Never used twice: a read of a folder that left and came back is not taken for the new one.
    quint64 serial;
    int row = 0;
    // Read at least once; until then its rows are only the folders looked up below it.
    bool listed = false;
    // A read is on its way, and another one is wanted after it.
    bool reading = false;
    bool again = false;
    // Entries looked at while a read was on its way.
    QSet<QString> touched;
    std::vector<std::unique_ptr<Node>> children;
    QHash<QString, Node*> byname;
};

// One read: the folder (by its serial number and path) and what was found in it. The rows'
// nodes are made in the reading thread, which leaves the window's thread only to hang them in.
struct FolderModel::Read {
    quint64 serial = 0;
    QString path;
    bool hidden = false;
    // No folder at the path (any more).
    bool gone = false;
    std::vector<std::unique_ptr<Node>> nodes;
    QHash<QString, Node*> byname;
};

namespace {

struct Asked {
    quint64 serial;
    QString path;
    // Hidden folders shown.
    bool hidden;
};

} // namespace

// What the model shares with its reading thread. The thread is the model's own (never a pool
// that other work shares): it sleeps while nothing is asked, and it is let go when the model
// goes, never joined, so that a window's close never waits on a slow disk; it ends once its read
// is over (a large folder's read stops early), and the program's end waits a moment for that.
struct FolderModel::Reader {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Asked> asked;
    std::vector<Read> done;
    // The model, told when reads are done; null once it is gone.
    FolderModel* model = nullptr;
    std::function<void(const QString&)> hold;
    bool started = false;
    bool told = false;
    std::atomic<bool> closed{false};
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

// The collator of name order, the same in every thread.
void nameorder(QCollator& collator)
{
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
}

} // namespace

FolderModel::FolderModel(const QString& top, QObject* parent)
    : QAbstractItemModel(parent), reader_(std::make_shared<Reader>())
{
    nameorder(collator_);
    icon_ = QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
    // A folder being read for the first time: its rows are on their way.
    openingicon_ = QApplication::style()->standardIcon(QStyle::SP_BrowserReload);
    reader_->model = this;
    root_ = std::make_unique<Node>(entry(QString()), QString(), nullptr, ++serials_);
    root_->listed = true;
    const QString toppath = top.isEmpty() ? QDir::rootPath() : QDir::cleanPath(top);
    const QString topname = toppath == QDir::rootPath() ? toppath : QFileInfo(toppath).fileName();
    auto made = std::make_unique<Node>(entry(topname), toppath, root_.get(), ++serials_);
    top_ = made.get();
    root_->byname.insert(top_->name, top_);
    root_->children.push_back(std::move(made));
    watch_ = new platform::FolderWatch(this);
    connect(watch_, &platform::FolderWatch::changed, this, &FolderModel::changedondisk);
    connect(watch_, &platform::FolderWatch::settled, this, &FolderModel::applypending);
}

FolderModel::~FolderModel()
{
    // The thread ends by itself once its read is over; nobody waits for it.
    const std::lock_guard lock(reader_->mutex);
    reader_->model = nullptr;
    reader_->closed = true;
    reader_->asked.clear();
    reader_->wake.notify_all();
}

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
    return int(node(parent)->children.size());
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
    if (parent.column() > 0) return false;
    const Node* n = node(parent);
    return !n->listed && !n->reading;
}

void FolderModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent)) read(node(parent));
}

bool FolderModel::opening(const QModelIndex& index) const
{
    const Node* n = node(index);
    return index.isValid() && n->reading && !n->listed;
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
        return n->reading && !n->listed ? openingicon_ : icon_;
    case Qt::ToolTipRole: {
        QString tip = n->path;
        if (n->reading && !n->listed) tip += QStringLiteral("\nпапка открывается…");
        return tipnote_.isEmpty() ? tip : tip + u'\n' + tipnote_;
    }
    case Qt::AccessibleDescriptionRole:
        return n->reading && !n->listed ? QStringLiteral("открывается") : QVariant();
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

std::vector<FolderModel::Entry> FolderModel::readfolders(const QString& folder, bool hidden,
                                                         const QCollator& collator,
                                                         const std::atomic<bool>& closed)
{
    std::vector<Entry> found;
    // The kind of each entry comes with the folder's listing; only links are looked at.
    QDirIterator it(folder, QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext() && !closed.load(std::memory_order_relaxed)) {
        it.next();
        const QString name = it.fileName();
        if (!name.isEmpty() && (hidden || !name.startsWith(u'.')))
            found.push_back({name, collator.sortKey(name)});
    }
    std::sort(found.begin(), found.end(),
              [](const Entry& a, const Entry& b) { return foldersinorder(a, b); });
    return found;
}

void FolderModel::readloop(const std::shared_ptr<Reader>& reader)
{
    QCollator collator;
    nameorder(collator);
    for (;;) {
        std::optional<Asked> asked;
        std::function<void(const QString&)> hold;
        {
            std::unique_lock lock(reader->mutex);
            reader->wake.wait(lock, [&] { return reader->closed || !reader->asked.empty(); });
            if (reader->closed) return;
            asked = std::move(reader->asked.front());
            reader->asked.pop_front();
            hold = reader->hold;
        }
        Read read;
        read.serial = asked->serial;
        read.path = std::move(asked->path);
        read.hidden = asked->hidden;
        read.gone = !QFileInfo(read.path).isDir();
        if (!read.gone) {
            std::vector<Entry> found =
                readfolders(read.path, read.hidden, collator, reader->closed);
            read.nodes.reserve(found.size());
            read.byname.reserve(qsizetype(found.size()));
            for (Entry& e : found) {
                const QString path = childpath(read.path, e.name);
                read.nodes.push_back(std::make_unique<Node>(std::move(e), path, nullptr, 0));
                read.byname.insert(read.nodes.back()->name, read.nodes.back().get());
            }
        }
        if (hold) hold(read.path);
        const std::lock_guard lock(reader->mutex);
        if (reader->closed) return;
        reader->done.push_back(std::move(read));
        // One call takes in every read done by then.
        if (!std::exchange(reader->told, true)) {
            QMetaObject::invokeMethod(
                reader->model, [model = reader->model] { model->takereads(); },
                Qt::QueuedConnection);
        }
    }
}

void FolderModel::read(Node* folder)
{
    if (folder->reading) {
        folder->again = true;
        return;
    }
    folder->reading = true;
    reading_.insert(folder->serial, folder);
    if (listed_.value(folder->path) != folder) {
        // Watched before it is read: a change in between is told afterwards, and comes to
        // nothing, or to the entries the read missed.
        if (live())
            watch_->watch(folder->path);
        else
            stale_ = true;
        listed_.insert(folder->path, folder);
    }
    // Its row shows it opening, unless the read is in first (the view may be laying its rows
    // out right now: the row is told of it afterwards).
    if (!folder->listed) {
        QMetaObject::invokeMethod(
            this,
            [this, serial = folder->serial] {
                if (Node* n = reading_.value(serial); n && !n->listed) showopening(n);
            },
            Qt::QueuedConnection);
    }
    const std::lock_guard lock(reader_->mutex);
    reader_->asked.push_back({folder->serial, folder->path, showhidden_});
    if (!std::exchange(reader_->started, true))
        platform::startloosethread([reader = reader_] { readloop(reader); });
    reader_->wake.notify_one();
}

void FolderModel::setreadhold(std::function<void(const QString& path)> hold)
{
    const std::lock_guard lock(reader_->mutex);
    reader_->hold = std::move(hold);
}

void FolderModel::showopening(Node* folder)
{
    const QModelIndex i = indexof(folder);
    if (i.isValid()) emit dataChanged(i, i, {Qt::DecorationRole});
}

void FolderModel::takereads()
{
    std::vector<Read> reads;
    {
        const std::lock_guard lock(reader_->mutex);
        reads.swap(reader_->done);
        reader_->told = false;
    }
    rowschanged_ = false;
    for (Read& r : reads) applyread(r);
    if (rowschanged_) emit updated();
}

void FolderModel::applyread(Read& done)
{
    // A folder that left the tree meanwhile (or a new one of the same name) takes nothing.
    Node* folder = reading_.take(done.serial);
    if (!folder) return;
    folder->reading = false;
    const bool first = !folder->listed;
    if (done.gone) {
        folder->again = false;
        folder->touched.clear();
        if (Node* up = folder->parent; up && up != root_.get()) {
            removechildren(up, folder->row, folder->row);
            return;
        }
    }
    // Read while hidden folders were shown otherwise: the next read is on its way.
    std::vector<std::unique_ptr<Node>>& found = done.nodes;
    const auto hidden = std::remove_if(found.begin(), found.end(),
                                       [this](const auto& n) { return !accepts(n->name); });
    bool changed = hidden != found.end();
    found.erase(hidden, found.end());
    changed = mergetouched(folder, found) || changed;
    folder->listed = true;
    setchildren(folder, std::move(found), changed ? nullptr : &done.byname);
    if (first) {
        showopening(folder);
        emit folderlisted(folder->path);
    }
    if (std::exchange(folder->again, false)) read(folder);
}

bool FolderModel::mergetouched(Node* folder, std::vector<std::unique_ptr<Node>>& found)
{
    bool changed = false;
    const QSet<QString> touched = std::exchange(folder->touched, {});
    for (const QString& name : touched) {
        Entry e = entry(name);
        const auto at = std::lower_bound(
            found.begin(), found.end(), e,
            [](const std::unique_ptr<Node>& n, const Entry& x) { return foldersinorder(*n, x); });
        const bool there = at != found.end() && (*at)->name == name;
        const bool wanted = accepts(name) && QFileInfo(childpath(folder->path, name)).isDir();
        if (wanted && !there) {
            const QString path = childpath(folder->path, name);
            found.insert(at, std::make_unique<Node>(std::move(e), path, nullptr, 0));
            changed = true;
        } else if (!wanted && there) {
            found.erase(at);
            changed = true;
        }
    }
    return changed;
}

void FolderModel::relist(Node* folder)
{
    if (!QFileInfo(folder->path).isDir()) {
        // Gone from the disk: it leaves its parent.
        if (Node* up = folder->parent; up && up != root_.get())
            removechildren(up, folder->row, folder->row);
        return;
    }
    read(folder);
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

void FolderModel::setchildren(Node* folder, std::vector<std::unique_ptr<Node>> wanted,
                              QHash<QString, Node*>* byname)
{
    // A folder read the first time has no rows yet: its rows come at once, and so does the
    // reading thread's index of them by name.
    if (folder->children.empty()) {
        insertchildren(folder, 0, std::move(wanted), byname);
        return;
    }
    int row = 0;
    size_t next = 0;
    for (;;) {
        const auto has = [&] { return row < int(folder->children.size()); };
        const auto child = [&]() -> const Node& { return *folder->children[size_t(row)]; };
        int first = row;
        while (has() && (next == wanted.size() || foldersinorder(child(), *wanted[next]))) ++row;
        if (row > first) {
            removechildren(folder, first, row - 1);
            row = first;
        }
        const size_t from = next;
        while (next < wanted.size() && (!has() || foldersinorder(*wanted[next], child()))) ++next;
        if (next > from) {
            std::vector<std::unique_ptr<Node>> run(
                std::make_move_iterator(wanted.begin() + qsizetype(from)),
                std::make_move_iterator(wanted.begin() + qsizetype(next)));
            const int count = int(run.size());
            insertchildren(folder, row, std::move(run));
            row += count;
        }
        if (!has() && next == wanted.size()) break;
        if (has() && next < wanted.size() && child().name == wanted[next]->name) {
            ++row;
            ++next;
        }
    }
}

void FolderModel::insertchildren(Node* folder, int row, std::vector<std::unique_ptr<Node>> nodes,
                                 QHash<QString, Node*>* byname)
{
    if (nodes.empty()) return;
    const int count = int(nodes.size());
    beginInsertRows(indexof(folder), row, row + count - 1);
    for (const std::unique_ptr<Node>& n : nodes) {
        n->parent = folder;
        n->serial = ++serials_;
    }
    if (byname && folder->byname.isEmpty() && byname->size() == count) {
        folder->byname.swap(*byname);
    } else {
        folder->byname.reserve(folder->byname.size() + count);
        for (const std::unique_ptr<Node>& n : nodes) folder->byname.insert(n->name, n.get());
    }
    folder->children.insert(folder->children.begin() + row, std::make_move_iterator(nodes.begin()),
                            std::make_move_iterator(nodes.end()));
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
        if (listed_.value(n->path) == n) {
            listed_.remove(n->path);
            watch_->unwatch(n->path);
        }
        reading_.remove(n->serial);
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
    std::vector<std::unique_ptr<Node>> one;
    const QString path = childpath(folder->path, name);
    one.push_back(std::make_unique<Node>(std::move(e), path, nullptr, 0));
    insertchildren(folder, row, std::move(one));
    return folder->children[size_t(row)].get();
}

void FolderModel::applynames(Node* folder, const QSet<QString>& names)
{
    if (folder->reading) folder->touched.unite(names);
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
        Node* child = n->byname.value(name);
        if (!child) {
            // Not read yet, or made a moment ago, before the disk's change came in: its row
            // comes now, the other rows of its folder when the folder is read.
            if (!accepts(name) || !QFileInfo(childpath(n->path, name)).isDir()) return {};
            if (n->reading) n->touched.insert(name);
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
    else if (const QModelIndex i = index(folder); i.isValid())
        read(node(i));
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
