#pragma once
// Folder trees of the file system: folders only, from a root folder, the current folder kept
// in view while folders come above it, a right click choosing, and a menu with
// the home folder, the program folder, the switch of hidden folders and, where a window asks
// for them, "обновить папку" / "открыть проводник".

#include <QPersistentModelIndex>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <optional>
#include <utility>

class QAction;
class QMenu;

namespace hv::platform {
class FolderWatch;
class Messages;
} // namespace hv::platform

namespace hv::widgets {

// A name typed for a new folder names one folder inside the chosen one: not empty, no "/" or
// "\", not "." or "..".
bool isplainfoldername(const QString& name);

// What a window says where it shows its folder once the folder is gone from the disk (removed,
// or renamed: its path names no folder any more).
inline const QString foldergonenote = QStringLiteral("папки больше нет на диске");

class FolderModel;

// Keeps the current folder of a folder tree in view: folders that come above it on the disk
// push it down after it was selected. Following ends at the user's first click or scroll.
// Showing or resizing the view scrolls again while following.
class FolderScroller : public QObject {
    Q_OBJECT
public:
    FolderScroller(QTreeView* view, FolderModel* model);
    // Scrolls to the current folder now and as rows come in.
    void follow();
    // The user took over (a press, a scroll): the rows stay where they are.
    void stop();
    bool userstook() const { return userstook_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scroll();
    void scrolllater();
    QTreeView* view_;
    bool following_ = false;
    bool userstook_ = false;
};

// A tree of the folders below `root`, names only. Choosing a folder tells its path, however the
// user chooses it: a click, the arrow keys, typing its name, Enter, a place of the menu, or a
// right click, which chooses the folder under the mouse and opens the menu there, so that the
// menu and the window act on the folder the tree shows. The middle and the other buttons choose
// nothing and move nothing. The highlighted row is the chosen folder: Enter chooses only a
// row it highlights, and nothing is current that the user did not see marked. Only the folder
// names reach a screen reader (no hidden size, type or date columns).
//
// Every row is in reach: the tree scrolls sideways when its rows are wider than the view, and
// moving to a row (the keys, a click, the window choosing a folder) brings the row's name into
// view, as file managers do; after a click only once the time of a double click is over, so
// that the second click falls on the row the first one was on.
//
// Every window's tree is the whole file system, so any folder can be chosen: the places of the
// menu ("домашняя папка" Alt+Home, "папка программы" Alt+End) jump to the two folders a user
// needs most, and hidden folders come in with Ctrl+H or "показывать скрытые папки", as in file
// managers (a folder inside a hidden one that the program selects turns them on by itself).
// The three keys work wherever the focus is in the tree's window, while the tree is shown.
// Shown with no current folder, the tree opens at the home folder.
class FolderTree : public QTreeView {
    Q_OBJECT
public:
    // Rooted at the file system's root.
    explicit FolderTree(QWidget* parent = nullptr);
    FolderTree(const QString& root, QWidget* parent);

    // The current folder's path, without a trailing separator ("" when none, or when the
    // folder is gone from the disk).
    QString currentpath() const;
    // Makes the folder current (when it lies below the root) and keeps it in view. The folder
    // current already, chosen by the user or clicked last, stays where it is: the rows do not
    // move under the user's pointer.
    bool selectfolder(const QString& path);
    FolderModel* filesystem() const { return model_; }
    // The view's row of a folder (the rows on the way that are not read yet come at once;
    // invalid when it is no folder below the root), and the folder of a view's row.
    QModelIndex folderindex(const QString& path) const;
    QString folderpath(const QModelIndex& index) const;
    // Reads the subfolders of `path` again; a folder gone from the disk is dropped from its
    // parent instead. The rest of the tree stays as read.
    void refreshfolder(const QString& path);
    // Off: the tree shows the folders as they were read, until refreshfolder. On (the default),
    // it follows the disk while it is shown; hidden, it watches nothing, and shown again it
    // reads its folders anew at once.
    void setautorefresh(bool on);

    // The program folder the menu offers (none: its item is disabled).
    void setprogramfolder(const QString& path);
    QString programfolder() const { return programfolder_; }
    // Folders whose name starts with "." are shown.
    void setshowhidden(bool on);
    bool showshidden() const;
    // Makes the folder current and chooses it, as the places of the menu do.
    bool choosefolder(const QString& path);
    // Makes the folder current without choosing it (nothing is selected and currentpath stays
    // as it was): where the user starts.
    bool openat(const QString& path);
    // Looks whether the chosen folder is still on the disk, and tells chosenfoldergone when it
    // went since: a window asks before it acts on the folder.
    void checkchosen();

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QAction* homeaction() const { return home_; }
    QAction* programaction() const { return program_; }
    QAction* hiddenaction() const { return hidden_; }

    // Adds to the right-click menu "обновить папку", which reads the current folder again, and
    // "открыть проводник", which hands it to `openfolder`; the actions are named "N1" and "N2".
    void addfoldermenu(std::function<void(const QString&)> openfolder);
    // The same, opening the folder with the system's file manager; a failure is ignored.
    void addfoldermenu(platform::Messages& messages);
    QAction* refreshaction() const { return refresh_; }
    QAction* openaction() const { return open_; }
    QMenu* foldermenu() const { return menu_; }

signals:
    // The user made this folder current (a left or right click, the keys), or clicked or
    // pressed Enter on the current one; a folder made current by the program (selectfolder) is
    // not chosen.
    void folderchosen(const QString& path);
    // The chosen folder is gone from the disk (removed, or renamed, or a folder above it): told
    // once, as soon as the tree sees it (the disk's change coming in, the tree shown again,
    // checkchosen). Should it come back, the tree makes it current again and tells it chosen.
    void chosenfoldergone(const QString& path);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    // The model drops a folder's row and adds it again when the folder changes on disk (a run
    // writing into the chosen folder does it), and drops it for good when the folder is gone.
    // The view would make a neighbour current without choosing it, and the tree would show one
    // folder while the window holds another: while the row is away nothing is current. Only the
    // user's own moves and selectfolder choose: the chosen folder is kept by its path and made
    // current again when its row comes back.
    void restorecurrent();
    bool belowroot(const QModelIndex& index) const;
    // A tree not shown lays its rows out once the rows that came or went have settled.
    void layoutunseen();
    bool layoutposted_ = false;
    // Tells the window the user's choice.
    void announce(const QString& path);
    // The folder chosen, kept by its path.
    void setchosen(const QString& path);
    // A tree that does not follow the disk still lets go of the chosen folder once it is gone
    // from the disk (its row would stay highlighted while currentpath is ""): only that folder
    // and the folders above it are watched.
    void watchchosen();
    void chosengone(const QString& folder, const QStringList& names);
    // After the disk's changes came in: the chosen folder gone, or back (its row current again).
    void followchosen();
    // While the user clicks, the row under the pointer stays where it is: rows the model adds
    // or takes away above it, or sorts, between a press and the next (the two clicks of a
    // double click) would move another row under the pointer. The hold lasts from a press until
    // the pointer moves away or leaves, a key, the wheel or the scroll bar, or the program
    // bringing a folder into view.
    void holdrow(const QPoint& at);
    void releaserow();
    void keeprow();
    // Near either end of the tree the view cannot always scroll far enough for that: the
    // release, a move with the button down and the second click of a double click then go to
    // the point of the row pressed where the pointer was on it, as the user meant them (the
    // view would highlight or open the row that came under the pointer).
    QPoint heldpoint(const QPoint& at);
    void onheldrow(QMouseEvent* event, const std::function<void(QMouseEvent*)>& handle);
    // The width a row needs: its indentation and its name.
    int rowwidth(const QModelIndex& index) const;
    // The column is as wide as the widest row laid out on the screen (or brought into view)
    // since the last folder closed, and at least as wide as the view: no pass over every row.
    void fitcolumn();
    void widen(int width);
    // Where the row's arrow and name lie in the whole width of the column (none while the row
    // is not laid out).
    std::optional<std::pair<int, int>> namespan(const QModelIndex& index) const;
    // The sideways position that brings the row's name (and its arrow) into view, moving as
    // little as it can from `from`.
    int sideways(const QModelIndex& index, int from) const;
    void revealcurrent();
    int widest_ = 0;
    int viewwidth_ = 0;
    mutable int painted_ = 0;
    bool remeasure_ = false;
    bool fitposted_ = false;
    // After a click the name comes into view once a second click can no longer come.
    QTimer reveal_{this};

    QString chosen_;
    // The chosen folder was told gone.
    bool chosengone_ = false;
    bool modelmoves_ = false;
    bool announcing_ = false;
    // A folder is made current without being chosen (the tree opening at the home folder, the
    // focus coming in): currentpath stays as it was.
    bool opening_ = false;
    FolderModel* model_ = nullptr;
    // The mouse button of the press being handled (Qt::NoButton outside a press), and whether
    // that press made a folder current.
    Qt::MouseButton pressing_ = Qt::NoButton;
    bool chosenbypress_ = false;
    bool selecting_ = false;
    FolderScroller* scroller_ = nullptr;
    QPersistentModelIndex heldrow_;
    int heldtop_ = 0;
    QPoint heldat_;
    platform::FolderWatch* gonewatch_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* refresh_ = nullptr;
    QAction* open_ = nullptr;
    QAction* home_ = nullptr;
    QAction* program_ = nullptr;
    QAction* hidden_ = nullptr;
    QString programfolder_;
};

} // namespace hv::widgets
