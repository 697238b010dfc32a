#pragma once
// Folder trees of the file system: folders only, from a root folder, the current folder kept
// in view while the model reads the folders above it.

#include <QTreeView>

class QFileSystemModel;

namespace hv::widgets {

// A name typed for a new folder names one folder inside the chosen one: not empty, no "/" or
// "\", not "." or "..".
bool isplainfoldername(const QString& name);

// Keeps the current folder of a folder tree in view: the model reads the folders above it in
// the background, so the rows that push it down come after it was selected. Following ends at
// the user's first click or scroll.
class FolderScroller : public QObject {
    Q_OBJECT
public:
    FolderScroller(QTreeView* view, QFileSystemModel* model);
    // Scrolls to the current folder now and as rows come in.
    void follow();

private:
    void scroll();
    QTreeView* view_;
    bool following_ = false;
};

// A tree of the folders below `root`, names only; a click on a folder tells its path.
class FolderTree : public QTreeView {
    Q_OBJECT
public:
    explicit FolderTree(const QString& root, QWidget* parent = nullptr);

    // The current folder's path, without a trailing separator ("" when none).
    QString currentpath() const;
    // Makes the folder current (when it lies below the root) and keeps it in view.
    bool selectfolder(const QString& path);
    QFileSystemModel* filesystem() const { return model_; }
    // Reads the folders again (a fresh model); the current folder stays current.
    void refresh();
    // Off: the tree shows the folders as they were read, until refresh.
    void setautorefresh(bool on);

signals:
    void folderclicked(const QString& path);

private:
    void makemodel();
    QString root_;
    bool autorefresh_ = true;
    QFileSystemModel* model_ = nullptr;
    FolderScroller* scroller_ = nullptr;
};

} // namespace hv::widgets
