#include "widgets/folder_tree.h"

#include "platform/folder_watch.h"
#include "platform/messages.h"
#include "widgets/folder_model.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

namespace hv::widgets {

bool isplainfoldername(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." &&
           name != u"..";
}

namespace {

// The folder or one above it is hidden (its name starts with ".").
bool insidehidden(const QString& path)
{
    const QStringList names = QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts);
    return std::any_of(names.cbegin(), names.cend(),
                       [](const QString& name) { return name.startsWith(u'.') && name != u".."; });
}

// How the places and hidden folders are reached, told on every folder's tool tip.
const QString keyhint =
    QStringLiteral("Ctrl+H — скрытые папки, Alt+Home — домашняя папка, Alt+End — папка "
                   "программы; правая кнопка мыши — меню");

} // namespace

FolderScroller::FolderScroller(QTreeView* view, FolderModel* model) : QObject(model), view_(view)
{
    const auto later = [this] { scrolllater(); };
    view->installEventFilter(this);
    connect(model, &QAbstractItemModel::rowsInserted, this, later);
    connect(model, &FolderModel::updated, this, later);
    connect(model, &FolderModel::folderlisted, this, later);
    connect(view, &QAbstractItemView::pressed, this, &FolderScroller::stop);
    for (QScrollBar* bar : {view->verticalScrollBar(), view->horizontalScrollBar()})
        connect(bar, &QAbstractSlider::actionTriggered, this, &FolderScroller::stop);
}

void FolderScroller::follow()
{
    following_ = true;
    userstook_ = false;
    scroll();
}

void FolderScroller::stop()
{
    following_ = false;
    userstook_ = true;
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
    model_ = new FolderModel(root, this);
    // The folder's whole path, and the keys of the places and hidden folders.
    model_->settipnote(keyhint);
    setModel(model_);
    // Every row is one folder icon and one line: the view need not measure each row as it lays
    // the rows out.
    setUniformRowHeights(true);
    if (!root.isEmpty()) setRootIndex(model_->index(QDir::cleanPath(root)));
    scroller_ = new FolderScroller(this, model_);
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QAbstractSlider::actionTriggered, this, &FolderTree::releaserow);
    setHeaderHidden(true);
    // Deep rows lie beyond the view's right edge: the column is as wide as its rows, and the
    // view scrolls sideways by the pixel.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    header()->setStretchLastSection(false);
    connect(this, &QTreeView::collapsed, this, [this] {
        remeasure_ = true;
        viewport()->update();
    });
    reveal_.setObjectName(QStringLiteral("reveal"));
    reveal_.setSingleShot(true);
    reveal_.setInterval(QApplication::doubleClickInterval());
    connect(&reveal_, &QTimer::timeout, this, &FolderTree::revealcurrent);
    // Screen readers and other assistive tools take a tree's rows from the view's own list of
    // rows, which a shown view lays out again when it next paints, and a hidden one never: a
    // tree on a page never shown would offer the rows it had before. Once the disk's changes
    // have come in (together), the rows are laid out again, and the row the user is clicking
    // goes back under the pointer.
    connect(model_, &FolderModel::updated, this, [this] {
        executeDelayedItemsLayout();
        keeprow();
        followchosen();
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, &FolderTree::layoutunseen);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &FolderTree::layoutunseen);
    layoutunseen();
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // A row the model takes away and reads again moves the current row by itself:
                // that neither changes nor makes a choice.
                if (modelmoves_ || opening_ || !current.isValid()) return;
                setchosen(folderpath(current));
                // The user's doing: the keyboard in the tree, or a press of the mouse (only the
                // left and the right button reach the view).
                const bool user = pressing_ != Qt::NoButton || hasFocus();
                if (selecting_ || !user) return;
                if (pressing_ != Qt::NoButton) chosenbypress_ = true;
                announce(chosen_);
            });
    // A click on the folder already current chooses it again (its contents are read anew).
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid() || chosenbypress_) return;
        setchosen(folderpath(index));
        announce(chosen_);
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, &FolderTree::restorecurrent);

    // The places and the switch of hidden folders: in the menu, and on their keys anywhere in
    // the tree's window while the tree is shown and takes input. A window opens with the focus
    // on its list or its first field, not on the tree, and the keys are wanted from there; a
    // focused control that claims one of them for itself (ShortcutOverride) still gets it.
    menu_ = new QMenu(this);
    home_ = new QAction(QStringLiteral("домашняя папка"), this);
    home_->setObjectName(QStringLiteral("homefolder"));
    home_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    connect(home_, &QAction::triggered, this, [this] { choosefolder(QDir::homePath()); });
    program_ = new QAction(QStringLiteral("папка программы"), this);
    program_->setObjectName(QStringLiteral("programfolder"));
    program_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_End));
    program_->setEnabled(false);
    connect(program_, &QAction::triggered, this, [this] { choosefolder(programfolder_); });
    hidden_ = new QAction(QStringLiteral("показывать скрытые папки"), this);
    hidden_->setObjectName(QStringLiteral("hiddenfolders"));
    hidden_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    hidden_->setCheckable(true);
    connect(hidden_, &QAction::toggled, this, &FolderTree::setshowhidden);
    for (QAction* a : {home_, program_, hidden_}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    menu_->addAction(home_);
    menu_->addAction(program_);
    menu_->addSeparator();
    menu_->addAction(hidden_);
    setAccessibleDescription(keyhint);
}

void FolderTree::setprogramfolder(const QString& path)
{
    programfolder_ = path.isEmpty() ? QString() : QDir::cleanPath(path);
    program_->setEnabled(!programfolder_.isEmpty());
}

void FolderTree::setshowhidden(bool on)
{
    if (on == showshidden()) return;
    model_->setshowhidden(on);
    const QSignalBlocker quiet(hidden_);
    hidden_->setChecked(on);
}

bool FolderTree::showshidden() const
{
    return model_->showshidden();
}

bool FolderTree::choosefolder(const QString& path)
{
    if (!selectfolder(path)) return false;
    setchosen(QDir::cleanPath(path));
    // The place's own folders in view.
    expand(currentIndex());
    announce(chosen_);
    return true;
}

bool FolderTree::openat(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir()) return false;
    if (insidehidden(path)) setshowhidden(true);
    const QModelIndex i = folderindex(QDir::cleanPath(path));
    if (!belowroot(i)) return false;
    {
        const QScopedValueRollback<bool> opening(opening_, true);
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    }
    // Its subfolders in view, as a tree rooted there would show them.
    expand(i);
    releaserow();
    scroller_->follow();
    return true;
}

void FolderTree::showEvent(QShowEvent* event)
{
    // What changed on the disk while the tree was hidden comes in at once, before the tree
    // opens anywhere.
    model_->setwatching(true);
    if (gonewatch_) {
        watchchosen();
        chosengone(QString(), {});
    }
    checkchosen();
    QTreeView::showEvent(event);
    // Nothing chosen yet: the tree opens at the home folder (the user's first move or Enter
    // chooses).
    if (!event->spontaneous() && !currentIndex().isValid()) openat(QDir::homePath());
}

void FolderTree::hideEvent(QHideEvent* event)
{
    releaserow();
    // A tree nobody sees watches nothing.
    model_->setwatching(false);
    if (gonewatch_) gonewatch_->clear();
    QTreeView::hideEvent(event);
}

void FolderTree::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    const QScopedValueRollback<bool> moving(modelmoves_, true);
    // The current folder's row goes, or a row above it: nothing is current (the view would
    // move to a neighbour the user never chose, which the window knows nothing of).
    for (QModelIndex i = currentIndex(); i.isValid(); i = i.parent()) {
        if (i.parent() == parent && i.row() >= start && i.row() <= end) {
            selectionModel()->clear();
            break;
        }
    }
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

void FolderTree::layoutunseen()
{
    // Not during the model's own calls: the view may be laying its rows out right then, and
    // reads folders as it opens them.
    if (isVisible() || layoutposted_) return;
    layoutposted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            layoutposted_ = false;
            if (!isVisible()) doItemsLayout();
        },
        Qt::QueuedConnection);
}

void FolderTree::announce(const QString& path)
{
    // The window hears of a folder that is there.
    if (path == chosen_) chosengone_ = false;
    const QScopedValueRollback<bool> announcing(announcing_, true);
    emit folderchosen(path);
}

void FolderTree::setchosen(const QString& path)
{
    // The same folder's row back (restorecurrent) leaves what the window was told as it was.
    if (path == chosen_) return;
    chosen_ = path;
    chosengone_ = false;
    watchchosen();
}

void FolderTree::checkchosen()
{
    if (chosen_.isEmpty() || chosengone_ || QFileInfo(chosen_).isDir()) return;
    chosengone_ = true;
    emit chosenfoldergone(chosen_);
}

void FolderTree::followchosen()
{
    if (chosengone_ && currentIndex().isValid() && folderpath(currentIndex()) == chosen_ &&
        QFileInfo(chosen_).isDir()) {
        // Back on the disk and current again: the window takes it up again.
        chosengone_ = false;
        announce(chosen_);
        return;
    }
    checkchosen();
}

void FolderTree::watchchosen()
{
    if (!gonewatch_) return;
    gonewatch_->clear();
    if (!isVisible()) return;
    // The folders above it, where its name or one above it would go.
    for (QString f = chosen_; !f.isEmpty() && QFileInfo(f).isDir();) {
        const QString parent = QFileInfo(f).path();
        if (parent == f) break;
        gonewatch_->watch(parent);
        f = parent;
    }
}

void FolderTree::chosengone(const QString& folder, const QStringList& names)
{
    if (chosen_.isEmpty()) return;
    // Only a change of a name on the way to the chosen folder can take it away.
    if (!folder.isEmpty() && !names.isEmpty()) {
        const QString below = chosen_.mid(folder.size() + (folder.endsWith(u'/') ? 0 : 1));
        if (!names.contains(below.section(u'/', 0, 0))) return;
    }
    if (QFileInfo(chosen_).isDir()) return;
    checkchosen();
    // Its row, or the row of the folder above it that went, leaves the tree (and the highlight
    // with it); the folder stays the one kept, should it come back.
    if (currentIndex().isValid() && folderpath(currentIndex()) == chosen_) refreshfolder(chosen_);
}

void FolderTree::holdrow(const QPoint& at)
{
    heldrow_ = indexAt(at);
    heldtop_ = visualRect(heldrow_).top();
    heldat_ = at;
}

void FolderTree::releaserow()
{
    heldrow_ = QPersistentModelIndex();
}

void FolderTree::keeprow()
{
    if (!heldrow_.isValid()) return;
    const QRect now = visualRect(heldrow_);
    // Its folder closed: no row to keep.
    if (!now.isValid() || now.height() <= 0) return;
    const int shift = now.top() - heldtop_;
    if (shift == 0) return;
    QScrollBar* bar = verticalScrollBar();
    const int step = verticalScrollMode() == QAbstractItemView::ScrollPerItem ? now.height() : 1;
    bar->setValue(bar->value() + shift / step);
}

QPoint FolderTree::heldpoint(const QPoint& at)
{
    if (!heldrow_.isValid()) return at;
    QRect now = visualRect(heldrow_);
    // Its folder closed: no row to keep.
    if (!now.isValid() || now.height() <= 0) return at;
    QPoint on = at + QPoint(0, now.top() - heldtop_);
    if (!viewport()->rect().contains(on)) {
        // So many rows came or went that the row left the view: it comes back into view.
        scrollTo(heldrow_);
        now = visualRect(heldrow_);
        on = at + QPoint(0, now.top() - heldtop_);
    }
    return on;
}

void FolderTree::onheldrow(QMouseEvent* event, const std::function<void(QMouseEvent*)>& handle)
{
    const QPoint at = event->position().toPoint();
    const QPoint on = heldpoint(at);
    if (on == at) {
        handle(event);
        return;
    }
    const QPointF by(on - at);
    QMouseEvent moved(event->type(), event->position() + by, event->scenePosition() + by,
                      event->globalPosition() + by, event->button(), event->buttons(),
                      event->modifiers(), event->pointingDevice());
    moved.setTimestamp(event->timestamp());
    handle(&moved);
    event->setAccepted(moved.isAccepted());
}

void FolderTree::restorecurrent()
{
    if (chosen_.isEmpty()) return;
    const QModelIndex i = folderindex(chosen_);
    if (!i.isValid() || i == currentIndex()) return;
    const QScopedValueRollback<bool> restoring(selecting_, true);
    setCurrentIndex(i);
}

bool FolderTree::belowroot(const QModelIndex& index) const
{
    // A tree of one folder's subfolders shows nothing outside it.
    if (!index.isValid()) return false;
    if (!rootIndex().isValid()) return true;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        if (p == rootIndex()) return true;
    return false;
}

QString FolderTree::folderpath(const QModelIndex& index) const
{
    return model_->path(index);
}

QModelIndex FolderTree::folderindex(const QString& path) const
{
    return model_->index(path);
}

namespace {

// The buttons that choose a folder; the view would make a folder current and highlight it on
// any button, and the middle one was telling no window.
bool choosingbutton(Qt::MouseButton button)
{
    return button == Qt::LeftButton || button == Qt::RightButton;
}

} // namespace

void FolderTree::mousePressEvent(QMouseEvent* event)
{
    if (!choosingbutton(event->button())) {
        event->accept();
        return;
    }
    // The rows under the pointer stay where they are from the user's first press on.
    scroller_->stop();
    holdrow(event->position().toPoint());
    chosenbypress_ = false;
    pressing_ = event->button();
    const QModelIndex pressed = indexAt(event->position().toPoint());
    QTreeView::mousePressEvent(event);
    pressing_ = Qt::NoButton;
    // The view leaves the rows where they are on a press; the name of the row pressed comes
    // into view once a second click can no longer come.
    if (pressed.isValid() && pressed == currentIndex()) reveal_.start();
}

void FolderTree::mouseReleaseEvent(QMouseEvent* event)
{
    if (!choosingbutton(event->button())) {
        event->accept();
        return;
    }
    // After a press on the row highlighted already, the view highlights the row under the
    // pointer at the release: that is the row pressed, not one that came there meanwhile.
    onheldrow(event, [this](QMouseEvent* e) { QTreeView::mouseReleaseEvent(e); });
}

void FolderTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click of the left button opens or closes the folder the first click was on; a
    // quick second press of the right button is one more right press.
    if (event->button() == Qt::LeftButton)
        onheldrow(event, [this](QMouseEvent* e) { QTreeView::mouseDoubleClickEvent(e); });
    else if (event->button() == Qt::RightButton)
        mousePressEvent(event);
    else
        event->accept();
}

void FolderTree::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->position().toPoint() - heldat_).manhattanLength() >
        QApplication::startDragDistance())
        releaserow();
    // The hand trembling with the button down stays on the row pressed (the view would make the
    // row under the pointer current and highlight it).
    if (event->buttons() != Qt::NoButton)
        onheldrow(event, [this](QMouseEvent* e) { QTreeView::mouseMoveEvent(e); });
    else
        QTreeView::mouseMoveEvent(event);
}

bool FolderTree::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverMove: {
        const QPoint at = static_cast<QHoverEvent*>(event)->position().toPoint();
        if ((at - heldat_).manhattanLength() > QApplication::startDragDistance()) releaserow();
        break;
    }
    case QEvent::Leave:
    case QEvent::HoverLeave:
    case QEvent::Wheel:
        releaserow();
        break;
    default:
        break;
    }
    return QTreeView::viewportEvent(event);
}

void FolderTree::keyPressEvent(QKeyEvent* event)
{
    releaserow();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter chooses the current folder and highlights it (the tree opened at it, or the
        // keys went there); with no folder current it chooses nothing, and the key stays the
        // tree's (a dialog would take it as "ok" with no folder).
        const QModelIndex current = currentIndex();
        if (current.isValid()) {
            {
                const QScopedValueRollback<bool> highlighting(selecting_, true);
                setCurrentIndex(current);
            }
            setchosen(folderpath(current));
            announce(chosen_);
        }
        event->accept();
        return;
    }
    // The arrows open and close the current folder wherever the view stands sideways (the view
    // would scroll sideways instead while it does not show the left edge of its rows).
    const bool arrow = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
    if (arrow && !(event->modifiers() & ~Qt::KeypadModifier) && currentIndex().isValid()) {
        const QModelIndex current = currentIndex();
        if (event->key() == Qt::Key_Left && isExpanded(current))
            collapse(current);
        else if (event->key() == Qt::Key_Right && !isExpanded(current) &&
                 model_->hasChildren(current))
            expand(current);
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void FolderTree::focusInEvent(QFocusEvent* event)
{
    const bool nonecurrent = !currentIndex().isValid();
    {
        const QScopedValueRollback<bool> opening(opening_, true);
        QTreeView::focusInEvent(event);
    }
    // Coming in by Tab with no folder current (the chosen one left the disk) the view would
    // make the first folder current without highlighting it, and Enter would choose it: the
    // tree stays with nothing current until the user moves or types.
    if (nonecurrent && currentIndex().isValid()) selectionModel()->clearCurrentIndex();
}

void FolderTree::refreshfolder(const QString& path)
{
    model_->refresh(path);
}

void FolderTree::setautorefresh(bool on)
{
    model_->setfollowdisk(on);
    if (on) {
        delete gonewatch_;
        gonewatch_ = nullptr;
    } else if (!gonewatch_) {
        gonewatch_ = new platform::FolderWatch(this);
        connect(gonewatch_, &platform::FolderWatch::changed, this, &FolderTree::chosengone);
        watchchosen();
    }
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
    if (insidehidden(path)) setshowhidden(true);
    const QModelIndex i = folderindex(QDir::cleanPath(path));
    if (!belowroot(i)) return false;
    // The folder is current already where the user chose it or left it: the window takes up
    // the user's choice (a click, a key), or makes the folder the user clicked current again.
    // Centring it would move the rows under the pointer, between the two clicks of a double
    // click too.
    const bool userschoice = i == currentIndex() && (announcing_ || scroller_->userstook());
    selecting_ = true;
    setCurrentIndex(i);
    selecting_ = false;
    // Also when the tree had opened at it (current already, so no change was told).
    setchosen(folderpath(i));
    // The window chose it: it is there.
    chosengone_ = false;
    if (!userschoice) {
        releaserow();
        scroller_->follow();
    }
    return true;
}

void FolderTree::addfoldermenu(std::function<void(const QString&)> openfolder)
{
    if (refresh_) return;
    QAction* first = menu_->actions().value(0);
    refresh_ = new QAction(QStringLiteral("обновить папку"), menu_);
    open_ = new QAction(QStringLiteral("открыть проводник"), menu_);
    menu_->insertActions(first, {refresh_, open_});
    menu_->insertSeparator(first);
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

int FolderTree::rowwidth(const QModelIndex& index) const
{
    int depth = rootIsDecorated() ? 1 : 0;
    for (QModelIndex p = index.parent(); p.isValid() && p != rootIndex(); p = p.parent()) ++depth;
    return depth * indentation() + sizeHintForIndex(index).width();
}

void FolderTree::fitcolumn()
{
    fitposted_ = false;
    const int width = std::max(viewport()->width(), widest_);
    if (header()->sectionSize(0) == width) return;
    header()->resizeSection(0, width);
    // The scroll bar's range follows at once.
    updateGeometries();
}

void FolderTree::widen(int width)
{
    widest_ = std::max(widest_, width);
    // Also when a paint found the row wider and the column has not followed yet.
    if (header()->sectionSize(0) < widest_) fitcolumn();
}

std::optional<std::pair<int, int>> FolderTree::namespan(const QModelIndex& index) const
{
    const QRect rect = visualRect(index);
    if (!rect.isValid()) return std::nullopt;
    const int left = rect.left() + horizontalOffset();
    return std::pair(std::max(0, left - indentation()), left + sizeHintForIndex(index).width());
}

int FolderTree::sideways(const QModelIndex& index, int from) const
{
    const auto span = namespan(index);
    if (!span) return from;
    const auto [start, end] = *span;
    const int view = viewport()->width();
    if (start >= from && end <= from + view) return from;
    if (end - start > view || start < from) return start;
    return end - view;
}

void FolderTree::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QScrollBar* bar = horizontalScrollBar();
    const int from = bar->value();
    if (index.isValid() && index.model() == model_) widen(rowwidth(index));
    // The view's own sideways move would show the start of the column, far from a deep row.
    QTreeView::scrollTo(index, hint);
    if (!index.isValid() || index.model() != model_) return;
    if (pressing_ != Qt::NoButton || heldrow_.isValid()) {
        // A click: the rows stay where the pointer found them until a second click can no
        // longer come.
        bar->setValue(from);
        if (index == currentIndex()) reveal_.start();
        return;
    }
    bar->setValue(sideways(index, from));
}

void FolderTree::revealcurrent()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || pressing_ != Qt::NoButton) return;
    widen(rowwidth(current));
    // The bar's range follows the column's new width first.
    updateGeometries();
    horizontalScrollBar()->setValue(sideways(current, horizontalScrollBar()->value()));
}

void FolderTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    QTreeView::drawRow(painter, option, index);
    painted_ = std::max(painted_, rowwidth(index));
}

void FolderTree::paintEvent(QPaintEvent* event)
{
    painted_ = 0;
    QTreeView::paintEvent(event);
    // The rows drawn widen the column; after a folder closed, the rows of a whole view drawn
    // set it anew.
    int widest = std::max(widest_, painted_);
    if (remeasure_ && event->rect().contains(viewport()->rect())) {
        widest = painted_;
        remeasure_ = false;
    }
    if (widest == widest_) return;
    widest_ = widest;
    // Not while drawing.
    if (!std::exchange(fitposted_, true))
        QMetaObject::invokeMethod(this, &FolderTree::fitcolumn, Qt::QueuedConnection);
}

void FolderTree::resizeEvent(QResizeEvent* event)
{
    // The current row's name in view stays in view when the view's width changes (a scroll bar
    // that comes takes some of it).
    const int before = viewwidth_;
    const QModelIndex current = currentIndex();
    const int from = horizontalScrollBar()->value();
    const auto span = current.isValid() ? namespan(current) : std::nullopt;
    const bool inview = span && span->first >= from && span->second <= from + before;
    QTreeView::resizeEvent(event);
    viewwidth_ = viewport()->width();
    fitcolumn();
    if (inview && viewwidth_ != before && pressing_ == Qt::NoButton && !heldrow_.isValid())
        horizontalScrollBar()->setValue(sideways(current, horizontalScrollBar()->value()));
}

void FolderTree::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint at = event->pos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        // The right press chose the folder under the mouse already; a menu asked for without
        // one (or on the row current without being chosen, where the tree opened) chooses it
        // here: the menu's commands and the window act on the folder highlighted.
        const QModelIndex i = indexAt(at);
        if (i.isValid() &&
            (i != currentIndex() || !selectionModel()->isSelected(i) || folderpath(i) != chosen_)) {
            {
                const QScopedValueRollback<bool> highlighting(selecting_, true);
                setCurrentIndex(i);
            }
            setchosen(folderpath(i));
            announce(chosen_);
        }
    } else if (currentIndex().isValid()) {
        // At the folder's name (the row may be wider than the view).
        const QRect row = visualRect(currentIndex());
        at =
            QPoint(row.left() + std::min(row.width(), sizeHintForIndex(currentIndex()).width()) / 2,
                   row.center().y());
    }
    menu_->popup(viewport()->mapToGlobal(at));
    event->accept();
}

} // namespace hv::widgets

#include "moc_folder_tree.cpp"
