#pragma once
// The folders of the file system as a tree model for the folder trees: names only, in name
// order, each folder read when it is first opened, and kept in step with the disk by the entries
// that change. A folder is read on a thread of the model's own, never the window's: a folder of
// 200,000 files or of 20,000 folders is read while the window goes on, and its rows come in
// when the read ends. Looking a folder up (index(path)) reads nothing: it adds the rows on the
// way that are not read yet, so that a window can choose a folder deep down at once, and the
// folders around them come in as their reads end. Other programs make and remove hundreds of
// entries a second in folders such as /tmp; a change costs the model the entries it names,
// gathered into at most a few updates a second, and never a sort or a layout of the whole tree.
// While its view rests (hidden, or a window that does not follow the disk) the model watches
// nothing; once it watches again it first reads its folders anew.

#include <QAbstractItemModel>
#include <QCollator>
#include <QHash>
#include <QIcon>
#include <QSet>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace hv::platform {
class FolderWatch;
}

namespace hv::widgets {

class FolderModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The folders below `top` (an absolute path; by default the file system's root), which is
    // the one top row: nothing above it is read or watched.
    explicit FolderModel(const QString& top = QString(), QObject* parent = nullptr);
    ~FolderModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The row of a folder (an absolute path); the rows on the way that are not read yet are
    // added, nothing is read. Invalid when it is no folder on the disk, lies outside the top
    // folder, or is a hidden one while hidden folders are not shown.
    QModelIndex index(const QString& path);
    // The folder of a row, without a trailing separator ("/" for the root).
    QString path(const QModelIndex& index) const;
    // Makes the folder `name` inside the folder of `parent`; its row (invalid when the disk
    // refuses).
    QModelIndex makefolder(const QModelIndex& parent, const QString& name);
    // Reads the folder's subfolders again; a folder gone from the disk leaves its parent at
    // once.
    void refresh(const QString& path);
    // The folder's subfolders are being read for the first time (its row shows so).
    bool opening(const QModelIndex& index) const;
    // Reads asked for and not come in yet.
    int readspending() const { return int(reading_.size()); }
    // Called in the reading thread once a folder was read, before what was found is handed
    // over: a test holds a read there, so that what it does comes after the read and before
    // the model has its result.
    void setreadhold(std::function<void(const QString& path)> hold);

    // Folders whose name starts with "." are shown.
    void setshowhidden(bool on);
    bool showshidden() const { return showhidden_; }
    // Off: the folders stay as read until refresh.
    void setfollowdisk(bool on);
    bool followsdisk() const { return follow_; }
    // The view is shown: only then does the model watch the disk (and follow it).
    void setwatching(bool on);
    // The folders watched now.
    qsizetype watchcount() const;

    // Added to every folder's tool tip after its path.
    void settipnote(const QString& note) { tipnote_ = note; }

signals:
    // Changes of the disk came in: rows came or went (after the last of them).
    void updated();
    // The folder's subfolders were read for the first time.
    void folderlisted(const QString& path);

private:
    struct Node;
    struct Entry;
    struct Read;
    struct Reader;
    Node* node(const QModelIndex& index) const;
    QModelIndex indexof(const Node* n) const;
    bool accepts(const QString& name) const;
    Entry entry(const QString& name) const;
    // In the reading thread: the subfolders of `folder` (hidden ones too when `hidden`), in
    // name order.
    static std::vector<Entry> readfolders(const QString& folder, bool hidden,
                                          const QCollator& collator,
                                          const std::atomic<bool>& closed);
    static void readloop(const std::shared_ptr<Reader>& reader);
    // Asks for a read of the folder's subfolders; one read of a folder at a time (asked for
    // again meanwhile, it is read once more after).
    void read(Node* folder);
    // What the reading thread found comes in.
    void takereads();
    void applyread(Read& read);
    // Reads them again and brings the rows in step; a folder gone leaves its parent at once.
    void relist(Node* folder);
    void relistall();
    void showopening(Node* folder);
    // The rows of `folder` become `wanted` (in name order): rows that are not wanted go, the
    // missing ones come (the nodes given), each run of them at once. `byname`: the wanted
    // nodes by name, when the reading thread made it.
    void setchildren(Node* folder, std::vector<std::unique_ptr<Node>> wanted,
                     QHash<QString, Node*>* byname = nullptr);
    void insertchildren(Node* folder, int row, std::vector<std::unique_ptr<Node>> nodes,
                        QHash<QString, Node*>* byname = nullptr);
    void removechildren(Node* folder, int first, int last);
    Node* insertone(Node* folder, const QString& name);
    // The named entries of a folder, looked at again.
    void applynames(Node* folder, const QSet<QString>& names);
    // A read that began before entries of its folder were looked at may not have seen them:
    // they are looked at again in what it found (true when that changed it).
    bool mergetouched(Node* folder, std::vector<std::unique_ptr<Node>>& found);
    bool live() const { return follow_ && watching_; }
    void golive();
    void changedondisk(const QString& folder, const QStringList& names);
    // What the disk's watch told in its last round comes in.
    void applypending();

    QCollator collator_;
    QIcon icon_;
    QIcon openingicon_;
    QString tipnote_;
    std::unique_ptr<Node> root_;
    Node* top_ = nullptr;
    // The folders read or being read, by path: the ones watched and read again.
    QHash<QString, Node*> listed_;
    // The folders being read, by their serial number (a folder gone meanwhile is no longer
    // here, and what was read of it is dropped).
    QHash<quint64, Node*> reading_;
    quint64 serials_ = 0;
    std::shared_ptr<Reader> reader_;
    platform::FolderWatch* watch_ = nullptr;
    bool showhidden_ = false;
    bool follow_ = true;
    bool watching_ = false;
    // Folders were read, or the disk went unwatched, since the model last followed the disk.
    bool stale_ = false;
    // The changes not yet applied: the names of each folder's entries, or (no names) the whole
    // folder.
    QHash<QString, QSet<QString>> pending_;
    QSet<QString> pendingwhole_;
    bool rowschanged_ = false;
};

} // namespace hv::widgets
