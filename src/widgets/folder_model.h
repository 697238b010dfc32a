#pragma once
// The folders of the file system as a tree model for the folder trees: names only, in name
// order, each folder read when it is first opened or looked up, and kept in step with the disk
// by the entries that change. Other programs make and remove hundreds of entries a second in
// folders such as /tmp; a change costs the model the entries it names, gathered into at most a
// few updates a second, and never a sort or a layout of the whole tree. While its view rests
// (hidden, or a window that does not follow the disk) the model watches nothing; once it
// watches again it first reads its folders anew.

#include <QAbstractItemModel>
#include <QCollator>
#include <QHash>
#include <QIcon>
#include <QSet>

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

    // The row of a folder (an absolute path), the folders above it read on the way; invalid
    // when it is no folder on the disk, lies outside the top folder, or is a hidden one while
    // hidden folders are not shown.
    QModelIndex index(const QString& path);
    // The folder of a row, without a trailing separator ("/" for the root).
    QString path(const QModelIndex& index) const;
    // Makes the folder `name` inside the folder of `parent`; its row (invalid when the disk
    // refuses).
    QModelIndex makefolder(const QModelIndex& parent, const QString& name);
    // Reads the folder's subfolders again; a folder gone from the disk leaves its parent.
    void refresh(const QString& path);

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
    Node* node(const QModelIndex& index) const;
    QModelIndex indexof(const Node* n) const;
    bool accepts(const QString& name) const;
    Entry entry(const QString& name) const;
    std::vector<Entry> readfolders(const QString& folder) const;
    // Reads a folder's subfolders the first time.
    void list(Node* folder);
    // Reads them again and brings the rows in step.
    void relist(Node* folder);
    void relistall();
    // The rows of `folder` become `wanted` (in name order): rows that are not wanted go, the
    // missing ones come, each run of them at once.
    void setchildren(Node* folder, std::vector<Entry> wanted);
    void insertchildren(Node* folder, int row, std::vector<Entry> entries);
    void removechildren(Node* folder, int first, int last);
    Node* insertone(Node* folder, const QString& name);
    // The named entries of a folder, looked at again.
    void applynames(Node* folder, const QSet<QString>& names);
    bool live() const { return follow_ && watching_; }
    void golive();
    void changedondisk(const QString& folder, const QStringList& names);
    // What the disk's watch told in its last round comes in.
    void applypending();

    QCollator collator_;
    QIcon icon_;
    QString tipnote_;
    std::unique_ptr<Node> root_;
    Node* top_ = nullptr;
    // The folders read, by path.
    QHash<QString, Node*> listed_;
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
