/*
 * Runs a dialog that lists the files of a folder and adds them to groups of a project. Choosing a
 * folder or toggling an option calls listfolder, which searches on a worker thread and fills
 * files_ back in the GUI thread. addtogroup hands the selection to run_, whose finished signal
 * leads to addended, where the tree of groups is rebuilt and the next batch may be selected. The
 * list model and the run both refer to the same files_, so addtogroup refuses to start while a
 * listing or a run is under way. Stopping goes through liststop_ for the listing and requeststop
 * for the run.
 */
#include "workbench/add_files_window.h"

#include "platform/messages.h"
#include "text/core/rounding.h"
#include "ui_add_files_window.h"
#include "widgets/folder_tree.h"
#include "widgets/modal_windows.h"
#include "widgets/window_work.h"

#include <QAbstractListModel>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QShowEvent>
#include <QThread>
#include <QTimer>

namespace hv::workbench {

using namespace documents;

// The file list as the list view shows it: added files on money green.
class AddFileListModel : public QAbstractListModel {
public:
    // Holds a reference, not a copy: after a change to files_ the view shows old rows until reset
    // or markschanged is called.
    AddFileListModel(AddFileList& files, QObject* parent)
        : QAbstractListModel(parent), files_(files)
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : files_.size();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid()) return {};
        if (role == Qt::DisplayRole) return files_.entry(index.row());
        if (role == Qt::BackgroundRole && files_.marked(index.row()))
            return QColor(0xC0, 0xDC, 0xC0);
        return {};
    }
    // Called once files_ has already changed. A model reset empties the view's selection without a
    // selectionChanged signal, so callers refresh the label through ToAddAmountCheck themselves.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    void markschanged()
    {
        // With no files the last index would be row -1, which is not valid, so nothing is sent.
        if (files_.size() > 0) emit dataChanged(index(0), index(files_.size() - 1));
    }

private:
    AddFileList& files_;
};

namespace {

// Role under which each entry of the group tree keeps its project node id.
constexpr int addnoderole = Qt::UserRole + 1;

// Writes *value on failure too (toInt then gives 0), so callers must go by the result.
bool readnumber(const QString& text, int* value)
{
    bool ok = false;
    *value = text.toInt(&ok, 10);
    return ok;
}

} // namespace

TForm18::TForm18(WorkbenchProject& project, platform::Messages& messages, AddFilesLinks links,
                 QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm18>()), project_(project), messages_(messages),
      links_(std::move(links)), run_(project, files_)
{
    ui->setupUi(this);
    // Must follow setupUi, since it puts the tree into ui->FolderColumn.
    maketree();
    ui->TopRow->setStretch(0, 3);
    ui->TopRow->setStretch(1, 3);
    ui->TopRow->setStretch(2, 2);

    model_ = new AddFileListModel(files_, this);
    ui->ListBox1->setModel(model_);
    ui->ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui->ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view measure one row instead of every row, which counts for folders with many
    // files.
    ui->ListBox1->setUniformItemSizes(true);
    // The fields show the project's document total, the number added since the window opened, and
    // the run's progress; only the last one stretches.
    for (int i = 0; i < 3; ++i) {
        panel_[i] = new QLabel(this);
        ui->StatusBar1->addWidget(panel_[i], i == 2 ? 1 : 0);
    }
    panel_[0]->setMinimumWidth(160);
    panel_[1]->setMinimumWidth(120);
    ui->StatusBar1->setSizeGripEnabled(false);
    ui->Button6->setEnabled(false);

    // The listing follows the options however they change (a click, the keyboard, a screen
    // reader's toggle).
    for (QCheckBox* box : {ui->CheckBox1, ui->CheckBox2, ui->CheckBox3}) {
        connect(box, &QCheckBox::toggled, this, [this] {
            files_.clearmarks();
            listfolder();
            ui->Button1->setEnabled(true);
        });
    }
    // A group or files chosen by the user, with the mouse or the keys; the window's own changes
    // of the current group (rebuilding the list after an add) choose nothing.
    connect(ui->tw3, &QTreeWidget::itemClicked, this, [this] { ui->Button1->setEnabled(true); });
    connect(ui->tw3, &QTreeWidget::currentItemChanged, this, [this] {
        if (ui->tw3->hasFocus()) ui->Button1->setEnabled(true);
    });
    // For choices made by the user only: their number becomes the batch size in Edit1, so picking
    // 7 files makes later batches 7. Selections made by the program take the other branch below
    // and leave Edit1 alone.
    const auto fileschosen = [this] {
        ToAddAmountCheck();
        ui->Button1->setEnabled(true);
        ui->Edit1->setText(QString::number(selectedfiles().size()));
    };
    connect(ui->ListBox1, &QAbstractItemView::clicked, this, fileschosen);
    connect(ui->ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, fileschosen] {
                if (ui->ListBox1->hasFocus())
                    fileschosen();
                else
                    ToAddAmountCheck();
            });
    connect(ui->ListBox1, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { messages_.shellopen(files_.path(i.row())); });
    connect(ui->Button2, &QPushButton::clicked, this, [this] {
        ui->ListBox1->selectAll();
        ui->Button1->setEnabled(true);
        ToAddAmountCheck();
    });
    connect(ui->Button3, &QPushButton::clicked, this, [this] {
        const auto range = rangeselection(ui->Edit2->text(), ui->Edit3->text(), files_.size());
        if (!range) return;
        selectfiles(*range);
        ToAddAmountCheck();
    });
    connect(ui->Button4, &QPushButton::clicked, this, [this] {
        // When set, random replaces the program's generator, here as well as for the shuffle and
        // the next batch size.
        selectfiles(randomselection(files_, ui->Edit4->text(), random ? *random : programrandom()));
        ToAddAmountCheck();
    });
    connect(ui->Button5, &QPushButton::clicked, this, [this] {
        files_.shuffle(random ? *random : programrandom());
        // The selection is held by row, and after the shuffle the same rows name other files.
        ui->ListBox1->clearSelection();
        model_->reset();
        ToAddAmountCheck();
    });
    connect(ui->Button1, &QPushButton::clicked, this, [this] { addtogroup(false); });
    connect(ui->Button7, &QPushButton::clicked, this, [this] { addtogroup(true); });
    connect(ui->Button6, &QPushButton::clicked, this, &TForm18::stop);
    connect(ui->Button8, &QPushButton::clicked, this, &TForm18::stop);
    // The run counts only its own files. Those of earlier runs are in addfiles_added, so 12 from
    // before and 5 now show as 17.
    connect(&run_, &AddFilesRun::progress, this, [this](int percent, int added) {
        panel_[2]->setText(QStringLiteral("выполнено: ") + QString::number(percent) +
                           QStringLiteral("%"));
        panel_[1]->setText(QStringLiteral(" добавлено: ") +
                           QString::number(addfiles_added + added));
    });
    connect(&run_, &AddFilesRun::finished, this, &TForm18::addended);
    // Closing the window (Esc, the title bar, the program's close-down) stops a listing or an
    // adding run as "остановить" does.
    widgets::stopwhenclosed(*this, [this] {
        // Remembered for addended, which then shows no message about refused files over a window
        // already closed.
        if (run_.running()) closedduringrun_ = true;
        stop();
    });
}

void TForm18::maketree()
{
    tree_ = new widgets::FolderTree(this);
    tree_->setObjectName(QStringLiteral("ShellTreeView1"));
    tree_->setAccessibleName(QStringLiteral("папки"));
    tree_->setMinimumWidth(240);
    tree_->setprogramfolder(links_.programfolder);
    tree_->addfoldermenu(messages_);
    N1 = tree_->refreshaction();
    N2 = tree_->openaction();
    connect(tree_, &widgets::FolderTree::folderchosen, this, &TForm18::choosefolder);
    connect(tree_, &widgets::FolderTree::chosenfoldergone, this, [this](const QString& path) {
        // folder_ holds a cleaned path, so the other side is cleaned too; otherwise a trailing
        // slash would hide a match. Any other folder's disappearance is ignored.
        if (QDir::cleanPath(path) == folder_) foldergone();
    });
    ui->FolderColumn->addWidget(tree_);
}

// A QThread must not be destroyed while it runs, hence the wait. The flag goes first, so that the
// worker can end early instead of listing to the end.
TForm18::~TForm18()
{
    if (liststop_) *liststop_ = true;
    if (lister_) lister_->wait();
}

void TForm18::openwindow()
{
    widgets::openmodal(*this);
}

void TForm18::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show is the window coming back from being minimised; it must not restart the
    // count or rebuild the groups.
    if (event->spontaneous()) return;
    addfiles_added = 0;
    // The group chosen before stays chosen while it exists.
    const int chosen = selectedgroup();
    // This destroys the tree's items, so the chosen group was read beforehand and is found again
    // by its id.
    rebuildrubriklist();
    ui->tw3->expandAll();
    if (chosen != nonode) selectgroup(chosen);
    showstatuses();
    ui->Label1->setText(QStringLiteral("документов к добавлению: 0"));
    // The word "none" counts as no folder, and a folder the tree cannot select leaves folder_ as
    // it was.
    const QString last = links_.lastfolder ? links_.lastfolder() : QString();
    if (!last.isEmpty() && last != QLatin1String("none") && tree_->selectfolder(last))
        folder_ = QDir::cleanPath(last);
    // Files listed at an earlier opening stay as they are; only an empty list is read.
    if (files_.isempty() && !folder_.isEmpty()) listfolder();
    ToAddAmountCheck();
}

// Does not test whether the folder is the one already listed, so choosing it again reads it
// afresh.
void TForm18::choosefolder(const QString& folder)
{
    folder_ = QDir::cleanPath(folder);
    tree_->selectfolder(folder_);
    files_.clearmarks();
    ui->Button1->setEnabled(true);
    listfolder();
    if (links_.setlastfolder) links_.setlastfolder(folder_);
}

// Ends any listing under way, empties the list and starts a new worker. The worker uses only what
// its lambda captured, never the window or files_; its result is taken over in the finished
// handler.
void TForm18::listfolder()
{
    foldergone_ = !folder_.isEmpty() && !QFileInfo(folder_).isDir();
    if (lister_) {
        *liststop_ = true;
        // Blocks the GUI thread until the worker has ended, because the thread object is destroyed
        // next.
        lister_->wait();
        lister_.reset();
    }
    // A new flag for each listing, not the old one set back to false: the finished handler
    // compares the pointers to tell whether its listing is still the current one.
    liststop_ = std::make_shared<std::atomic<bool>>(false);
    listcount_ = std::make_shared<std::atomic<int>>(0);
    deactivate(Work::listing);
    files_.clear();
    model_->reset();
    const ListingOptions options{ui->CheckBox1->isChecked(), ui->CheckBox2->isChecked(),
                                 ui->CheckBox3->isChecked()};
    const QString folder = folder_;
    // Written by the worker and read only after wait() has returned, so it needs no lock.
    auto found = std::make_shared<QStringList>();
    auto stop = liststop_;
    auto count = listcount_;
    lister_.reset(QThread::create([folder, options, found, stop, count, start = listingstart] {
        if (start) start(*stop);
        *found = listfiles(folder, options, stop.get(), [count](int n) { *count = n; });
    }));
    // The running count in the label while the worker lists.
    auto* ticker = new QTimer(lister_.get());
    ticker->setInterval(100);
    connect(ticker, &QTimer::timeout, this, [this, count] {
        ui->Label1->setText(QStringLiteral("документов к добавлению: ") +
                            QString::number(count->load()));
    });
    ticker->start();
    // Queued, so that the handler runs in the GUI thread, where it may change files_ and the
    // widgets and destroy the thread object that sent the signal.
    connect(
        lister_.get(), &QThread::finished, this,
        [this, folder, options, found, stop] {
            // A listing started since replaced this one (its end was already on its way).
            if (stop != liststop_ || !lister_) return;
            // finished is emitted shortly before the thread has really ended; destroying it
            // without this wait could come too early.
            lister_->wait();
            lister_.reset();
            // A listing ended by stop comes here too, and whatever listfiles returned is shown.
            files_.setfiles(folder, *found, options.subfolders);
            model_->reset();
            ui->Label1->setText(QStringLiteral("документов к добавлению: ") +
                                QString::number(files_.size()));
            activate();
            ToAddAmountCheck();
            emit listingfinished();
        },
        Qt::QueuedConnection);
    lister_->start();
}

QList<int> TForm18::selectedfiles() const
{
    QList<int> rows;
    for (const QModelIndex& i : ui->ListBox1->selectionModel()->selectedRows()) rows << i.row();
    // selectedRows promises no order; the run and the batches work by list position.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Joins neighbouring positions into ranges, which is much cheaper for the view than one range per
// file. Positions 2, 3, 4, 7 become 2 to 4 and 7 to 7, with i going 0, 3, 4. An empty list clears
// the selection.
void TForm18::selectfiles(const QList<int>& positions)
{
    QList<int> sorted = positions;
    std::sort(sorted.begin(), sorted.end());
    QItemSelection selection;
    for (qsizetype i = 0; i < sorted.size();) {
        qsizetype j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1) ++j;
        selection.select(model_->index(sorted[i]), model_->index(sorted[j]));
        i = j + 1;
    }
    ui->ListBox1->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void TForm18::rebuildrubriklist()
{
    ui->tw3->clear();
    QHash<int, QTreeWidgetItem*> items;
    for (int i = 0; i < project_.nodecount(); ++i) {
        const int id = project_.nodeat(i);
        if (!project_.isgroup(id)) continue;
        // Looks only among the items made so far, so a parent has to come before its children in
        // the project's order. A group whose parent is not found stands at the top level.
        QTreeWidgetItem* parent = items.value(project_.parent(id));
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ui->tw3);
        item->setText(0, project_.text(id));
        item->setData(0, addnoderole, id);
        items.insert(id, item);
    }
    ui->tw3->expandAll();
}

namespace {

// The group list's entries in tree order.
QList<QTreeWidgetItem*> inorder(QTreeWidget* tree)
{
    QList<QTreeWidgetItem*> out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) out << *it;
    return out;
}

} // namespace

int TForm18::selectedgroup() const
{
    QTreeWidgetItem* item = ui->tw3->currentItem();
    // An item can be current without being selected; that counts as no group chosen.
    if (!item || !item->isSelected()) return nonode;
    return item->data(0, addnoderole).toInt();
}

void TForm18::selectgroup(int id)
{
    for (QTreeWidgetItem* item : inorder(ui->tw3)) {
        if (item->data(0, addnoderole).toInt() == id) {
            ui->tw3->setCurrentItem(item);
            return;
        }
    }
}

void TForm18::selectnextgroup()
{
    const QList<QTreeWidgetItem*> items = inorder(ui->tw3);
    if (items.isEmpty()) return;
    const qsizetype at = items.indexOf(ui->tw3->currentItem());
    // Wraps from the last group to the first. Without a current item indexOf gives -1, and -1 + 1
    // leads to the first group as well.
    ui->tw3->setCurrentItem(items[(at + 1) % items.size()]);
}

void TForm18::ToAddAmountCheck()
{
    const qsizetype selected = ui->ListBox1->selectionModel()->selectedRows().size();
    // No selection means that all files would be added, as in addtogroup: of 40 files, none
    // selected shows 40 and 3 selected shows 3.
    QString text = QStringLiteral("документов к добавлению: ") +
                   QString::number(selected > 0 ? selected : files_.size());
    if (foldergone_) text += QStringLiteral(" (") + widgets::foldergonenote + u')';
    ui->Label1->setText(text);
}

void TForm18::foldergone()
{
    if (lister_) {
        *liststop_ = true;
        lister_->wait();
        lister_.reset();
        // Needed here because the finished handler, finding lister_ null, returns before its own
        // activate.
        activate();
    }
    if (run_.running()) run_.requeststop();
    foldergone_ = true;
    files_.setfiles(folder_, {}, files_.fullpaths());
    model_->reset();
    ToAddAmountCheck();
}

void TForm18::deactivate(Work work)
{
    // The folder tree stays usable while a folder is listed: another folder chosen stops the
    // listing and lists that one (nothing is lost, the worker only reads), and the second
    // click of a double click, which comes while the first click's listing runs, still opens
    // the folder clicked (a disabled tree drops it). While files are added the tree is off:
    // the run adds the files of the folder listed.
    tree_->setEnabled(work == Work::listing);
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->tw3, ui->ListBox1, ui->Label1, ui->Button1, ui->Button2, ui->CheckBox1,
             ui->CheckBox2, ui->CheckBox3, ui->Edit1, ui->Label2, ui->CheckBox4, ui->CheckBox5})
        w->setEnabled(false);
    ui->Button6->setEnabled(true);
}

// Moving the focus to the tree matters to addended: with the file list out of focus, the selection
// it makes next counts as the program's own and does not overwrite the batch size in Edit1.
void TForm18::activate()
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             tree_, ui->tw3, ui->ListBox1, ui->Label1, ui->Button1, ui->Button2, ui->CheckBox1,
             ui->CheckBox2, ui->CheckBox3, ui->Edit1, ui->Label2, ui->CheckBox4, ui->CheckBox5})
        w->setEnabled(true);
    ui->Button6->setEnabled(false);
    tree_->setFocus();
}

// Only asks for the end and turns the controls on at once; the listing or the run reports later
// through its finished signal. With nothing under way it leaves the controls alone, as when an
// idle window is closed.
void TForm18::stop()
{
    if (liststop_) *liststop_ = true;
    if (!run_.running() && !lister_) return;
    run_.requeststop();
    activate();
    ui->Button1->setEnabled(true);
}

// Text that is no number is replaced by 10 in the field as well as in the result.
int TForm18::batchsize()
{
    int batch = 0;
    if (!readnumber(ui->Edit1->text(), &batch)) {
        ui->Edit1->setText(QStringLiteral("10"));
        batch = 10;
    }
    return batch;
}

void TForm18::showstatuses()
{
    panel_[0]->setText(QStringLiteral(" всего документов: ") +
                       QString::number(project_.doc_count()));
    panel_[1]->setText(QStringLiteral(" добавлено: ") + QString::number(addfiles_added));
    panel_[2]->setText(QString());
    if (links_.countchanged) links_.countchanged();
}

void TForm18::addtogroup(bool distribute)
{
    // deactivate leaves Button7 enabled, so this test is what keeps a second run from starting.
    if (run_.running() || lister_) return;
    // Called for its effect on the field: unreadable text is replaced before the run begins.
    if (!distribute) batchsize();
    if (!ui->tw3->currentItem() || !ui->tw3->currentItem()->isSelected()) {
        if (QTreeWidgetItem* first = ui->tw3->topLevelItem(0)) ui->tw3->setCurrentItem(first);
    }
    // Gone since the tree last looked: nothing of it is added.
    if (!folder_.isEmpty() && !QFileInfo(folder_).isDir()) foldergone();
    if (files_.isempty()) {
        messages_.showmessage(
            QStringLiteral("Нечего добавлять! Выбранная директория не содержит нужных файлов.\n\r"
                           "Пожалуйста выберите директорию из списка."));
        return;
    }
    const QList<int> selected = selectedfiles();
    // Selecting nothing and selecting everything both mean the whole list. addended uses this to
    // keep quiet about the end of the list, which is expected then.
    takeall_ = selected.isEmpty() || selected.size() == files_.size();
    distribute_ = distribute;
    // Kept as a position in tree order, since the item itself does not outlive the rebuilding in
    // addended; -1 when there is no current group.
    grouprow_ = int(inorder(ui->tw3).indexOf(ui->tw3->currentItem()));
    AddFilesRun::Settings settings;
    settings.target = selectedgroup();
    settings.distribute = distribute;
    settings.rubricline = ui->Edit5->text();
    settings.removeline = ui->CheckBox6->isChecked();
    // A distributing run may start without a group chosen; a plain one needs its target.
    if (!distribute && settings.target == nonode) return;
    deactivate(Work::adding);
    closedduringrun_ = false;
    run_.start(selected, takeall_, settings);
}

void TForm18::addended(bool stopped)
{
    addfiles_added += run_.added();
    model_->markschanged();
    if (!run_.refused().isEmpty() && !closedduringrun_)
        messages_.showmessage(linebreakfilesmessage(run_.refused()));
    // A stopped run still adds to the count and the marks, but the groups, the selection and
    // Button1 stay as they are.
    if (stopped) {
        showstatuses();
        emit addingfinished();
        return;
    }
    activate();
    showstatuses();
    // Keeps the same files from being added again by a second press; a new choice of group, files,
    // folder or option turns the button on again.
    ui->Button1->setEnabled(false);
    rebuildrubriklist();
    if (distribute_) {
        selectgroup(run_.lastgroup());
    } else {
        const QList<QTreeWidgetItem*> items = inorder(ui->tw3);
        if (grouprow_ >= 0 && grouprow_ < items.size()) ui->tw3->setCurrentItem(items[grouprow_]);
        // Prepares the next step so that pressing Button1 repeatedly deals the list out: the
        // following batch is selected and the next group becomes current. If the run added
        // nothing, the selection is only cleared and the group stays.
        if (ui->CheckBox4->isChecked()) {
            ui->ListBox1->clearSelection();
            const int batch = batchsize();
            const int next = nextbatchsize(batch, ui->CheckBox5->isChecked(),
                                           random ? *random : programrandom());
            if (run_.added() > 0) {
                const QList<int> batchfiles = nextbatch(files_, run_.nextposition(), next);
                selectfiles(batchfiles);
                if (batchfiles.isEmpty() && !takeall_)
                    messages_.showmessage(
                        QStringLiteral("Выделение сброшено (достигнут конец списка файлов)!"));
                selectnextgroup();
            }
            // Undoes the switching off above, as the next batch is ready to be added.
            ui->Button1->setEnabled(true);
        }
    }
    ToAddAmountCheck();
    emit addingfinished();
}

} // namespace hv::workbench

#include "moc_add_files_window.cpp"
