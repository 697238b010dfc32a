#include "widgets/folder_tree.h"

#include "platform/messages.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTimer>

namespace hv::widgets {

bool isplainfoldername(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." &&
           name != u"..";
}

FolderScroller::FolderScroller(QTreeView* view, QFileSystemModel* model)
    : QObject(model), view_(view)
{
    const auto later = [this] { scrolllater(); };
    view->installEventFilter(this);
    connect(model, &QAbstractItemModel::rowsInserted, this, later);
    connect(model, &QAbstractItemModel::layoutChanged, this, later);
    connect(model, &QFileSystemModel::directoryLoaded, this, later);
    connect(view, &QAbstractItemView::pressed, this, [this] { following_ = false; });
    connect(view->verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { following_ = false; });
}

void FolderScroller::follow()
{
    following_ = true;
    scroll();
}

bool FolderScroller::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize) scrolllater();
    return QObject::eventFilter(watched, event);
}

void FolderScroller::scrolllater()
{
    if (following_) QTimer::singleShot(0, this, &FolderScroller::scroll);
}

void FolderScroller::scroll()
{
    if (following_ && view_->currentIndex().isValid())
        view_->scrollTo(view_->currentIndex(), QAbstractItemView::PositionAtCenter);
}

// The file system model's first column alone. Hidden columns would still reach a screen reader,
// with the size, type and date texts of the system's locale.
class FolderTree::FolderColumn : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
            return QStringLiteral("Папка");
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }

protected:
    bool filterAcceptsColumn(int column, const QModelIndex&) const override { return column == 0; }
};

FolderTree::FolderTree(QWidget* parent) : FolderTree(QString(), parent) {}

FolderTree::FolderTree(const QString& root, QWidget* parent) : QTreeView(parent)
{
    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    names_ = new FolderColumn(this);
    names_->setSourceModel(model_);
    setModel(names_);
    if (root.isEmpty())
        model_->setRootPath(QDir::rootPath());
    else
        setRootIndex(names_->mapFromSource(model_->setRootPath(QDir::cleanPath(root))));
    scroller_ = new FolderScroller(this, model_);
    setHeaderHidden(true);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // A row the model takes away and reads again moves the current row by itself:
                // that neither changes nor makes a choice.
                if (modelmoves_ || !current.isValid()) return;
                chosen_ = folderpath(current);
                // The user's doing: the keyboard in the tree, or a left press of the mouse.
                const bool user =
                    pressing_ == Qt::LeftButton || (pressing_ == Qt::NoButton && hasFocus());
                if (selecting_ || !user) return;
                if (pressing_ != Qt::NoButton) chosenbypress_ = true;
                emit folderchosen(chosen_);
            });
    // A click on the folder already current chooses it again (its contents are read anew).
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && !chosenbypress_) emit folderchosen(folderpath(index));
    });
    connect(names_, &QAbstractItemModel::rowsInserted, this, &FolderTree::restorecurrent);
    connect(names_, &QAbstractItemModel::layoutChanged, this, &FolderTree::restorecurrent);
}

void FolderTree::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    const QScopedValueRollback<bool> moving(modelmoves_, true);
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

void FolderTree::restorecurrent()
{
    if (chosen_.isEmpty()) return;
    const QModelIndex i = folderindex(chosen_);
    if (!i.isValid() || i == currentIndex()) return;
    const QScopedValueRollback<bool> restoring(selecting_, true);
    setCurrentIndex(i);
}

QString FolderTree::folderpath(const QModelIndex& index) const
{
    return index.isValid() ? model_->filePath(names_->mapToSource(index)) : QString();
}

QModelIndex FolderTree::folderindex(const QString& path) const
{
    return names_->mapFromSource(model_->index(path));
}

void FolderTree::mousePressEvent(QMouseEvent* event)
{
    chosenbypress_ = false;
    pressing_ = event->button();
    QTreeView::mousePressEvent(event);
    pressing_ = Qt::NoButton;
}

void FolderTree::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        currentIndex().isValid()) {
        emit folderchosen(currentpath());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void FolderTree::focusInEvent(QFocusEvent* event)
{
    // Coming in by Tab makes the first folder current when none is; that chooses nothing.
    selecting_ = true;
    QTreeView::focusInEvent(event);
    selecting_ = false;
}

void FolderTree::refreshfolder(const QString& path)
{
    if (path.isEmpty()) return;
    QString folder = QDir::cleanPath(path);
    // A folder gone from the disk is dropped by reading its parent.
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder) return;
        folder = parent;
    }
    // The model reads each folder once; the folder that stops being its root path is marked to
    // be read again, and fetchMore then reads it. Moving the root path through the folder and
    // back marks both, so the root folder is read again too (one folder, as cheap).
    const QString root = model_->rootPath();
    model_->setRootPath(folder);
    model_->setRootPath(QString());
    model_->setRootPath(root);
    if (folder != root) model_->fetchMore(model_->index(folder));
}

void FolderTree::setautorefresh(bool on)
{
    model_->setOption(QFileSystemModel::DontWatchForChanges, !on);
}

QString FolderTree::currentpath() const
{
    // Also while its row is gone and not back yet.
    return QFileInfo(chosen_).isDir() ? chosen_ : QString();
}

bool FolderTree::selectfolder(const QString& path)
{
    // Files have nodes in the model too, hidden by the filter.
    if (path.isEmpty() || !QFileInfo(path).isDir()) return false;
    const QModelIndex i = folderindex(QDir::cleanPath(path));
    if (!i.isValid()) return false;
    selecting_ = true;
    setCurrentIndex(i);
    selecting_ = false;
    scroller_->follow();
    return true;
}

void FolderTree::addfoldermenu(std::function<void(const QString&)> openfolder)
{
    if (menu_) return;
    menu_ = new QMenu(this);
    refresh_ = menu_->addAction(QStringLiteral("обновить папку"));
    open_ = menu_->addAction(QStringLiteral("открыть проводник"));
    // The names every window with the tree gives its menu items.
    refresh_->setObjectName(QStringLiteral("N1"));
    open_->setObjectName(QStringLiteral("N2"));
    connect(refresh_, &QAction::triggered, this, [this] { refreshfolder(currentpath()); });
    connect(open_, &QAction::triggered, this, [this, openfolder = std::move(openfolder)] {
        const QString folder = currentpath();
        if (!folder.isEmpty() && openfolder) openfolder(folder);
    });
}

void FolderTree::addfoldermenu(platform::Messages& messages)
{
    addfoldermenu([&messages](const QString& folder) { messages.shellopen(folder); });
}

void FolderTree::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint at = event->pos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        const QModelIndex i = indexAt(at);
        if (i.isValid()) {
            selecting_ = true;
            setCurrentIndex(i);
            selecting_ = false;
            emit folderrightclicked(folderpath(i));
        }
    } else if (currentIndex().isValid()) {
        at = visualRect(currentIndex()).center();
    }
    if (menu_) menu_->popup(viewport()->mapToGlobal(at));
    event->accept();
}

} // namespace hv::widgets
