#include "widgets/folder_tree.h"

#include "platform/messages.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileSystemModel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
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

FolderTree::FolderTree(QWidget* parent) : FolderTree(QString(), parent) {}

FolderTree::FolderTree(const QString& root, QWidget* parent) : QTreeView(parent)
{
    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    setModel(model_);
    if (root.isEmpty())
        model_->setRootPath(QDir::rootPath());
    else
        setRootIndex(model_->setRootPath(QDir::cleanPath(root)));
    scroller_ = new FolderScroller(this, model_);
    for (int c = 1; c < model_->columnCount(); ++c) hideColumn(c);
    setHeaderHidden(true);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit folderclicked(model_->filePath(index));
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now) {
                if (now.isValid() && !modelmoves_) chosen_ = model_->filePath(now);
            });
    connect(model_, &QAbstractItemModel::rowsInserted, this, &FolderTree::restorecurrent);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &FolderTree::restorecurrent);
}

void FolderTree::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    const QScopedValueRollback<bool> moving(modelmoves_, true);
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

void FolderTree::restorecurrent()
{
    if (chosen_.isEmpty()) return;
    const QModelIndex i = model_->index(chosen_);
    if (i.isValid() && i != currentIndex()) setCurrentIndex(i);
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
    const QModelIndex i = model_->index(QDir::cleanPath(path));
    if (!i.isValid()) return false;
    setCurrentIndex(i);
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
            setCurrentIndex(i);
            emit folderrightclicked(model_->filePath(i));
        }
    } else if (currentIndex().isValid()) {
        at = visualRect(currentIndex()).center();
    }
    if (menu_) menu_->popup(viewport()->mapToGlobal(at));
    event->accept();
}

} // namespace hv::widgets
