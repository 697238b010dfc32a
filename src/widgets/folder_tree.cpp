#include "widgets/folder_tree.h"

#include <QDir>
#include <QFileSystemModel>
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
    const auto later = [this] { QTimer::singleShot(0, this, &FolderScroller::scroll); };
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

void FolderScroller::scroll()
{
    if (following_ && view_->currentIndex().isValid())
        view_->scrollTo(view_->currentIndex(), QAbstractItemView::PositionAtCenter);
}

FolderTree::FolderTree(const QString& root, QWidget* parent) : QTreeView(parent), root_(root)
{
    makemodel();
    setHeaderHidden(true);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit folderclicked(model_->filePath(index));
    });
}

void FolderTree::makemodel()
{
    QFileSystemModel* old = model_;
    model_ = new QFileSystemModel(this);
    model_->setOption(QFileSystemModel::DontWatchForChanges, !autorefresh_);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    setModel(model_);
    setRootIndex(model_->setRootPath(root_));
    // The scroller lives with its model.
    scroller_ = new FolderScroller(this, model_);
    for (int c = 1; c < model_->columnCount(); ++c) hideColumn(c);
    delete old;
}

void FolderTree::refresh()
{
    const QString path = currentpath();
    makemodel();
    if (!path.isEmpty()) selectfolder(path);
}

void FolderTree::setautorefresh(bool on)
{
    autorefresh_ = on;
    model_->setOption(QFileSystemModel::DontWatchForChanges, !on);
}

QString FolderTree::currentpath() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? model_->filePath(i) : QString();
}

bool FolderTree::selectfolder(const QString& path)
{
    const QModelIndex i = model_->index(QDir::cleanPath(path));
    if (!i.isValid()) return false;
    setCurrentIndex(i);
    scroller_->follow();
    return true;
}

} // namespace hv::widgets
