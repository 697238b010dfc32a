/*
 * Runs the dialog that searches a folder for pictures and adds the selected ones to a working
 * list. A search has its own thread, whose batches and end reach the GUI thread as queued calls;
 * searchfound and searchdone accept them only while their generation is current. Adding stays in
 * the GUI thread, cut into slices chained by zero timers. Both kinds of work begin with
 * deactivate, finish through endrun and share one stop flag, which has to be cleared before each
 * starts, and for a search only after the previous thread has been joined.
 */
#include "workbench/picture_folder_window.h"

#include "platform/messages.h"
#include "widgets/folder_tree.h"
#include "widgets/modal_windows.h"
#include "widgets/thumbnail_list.h"
#include "widgets/window_work.h"
#include "workbench/picture_window.h"

#include "ui_picture_folder_window.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QStringListModel>
#include <QVBoxLayout>

#include <cmath>

namespace hv::workbench {

namespace {

// Entries looked at per slice, selected or not: 1200 found entries take slices of 500, 500 and
// 200.
constexpr int kAddSlice = 500;

const QString kToAdd = QStringLiteral("документов к добавлению: ");

} // namespace

TForm22::TForm22(platform::Messages& messages, const QString& programfolder,
                 QString* last_folder_addimages, QWidget* parent)
    : RunWindow(parent), ui(std::make_unique<Ui::TForm22>()), messages_(messages),
      last_folder_(last_folder_addimages)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TForm22"));
    tree_ = new widgets::FolderTree(ui->treeholder);
    tree_->setprogramfolder(programfolder);
    tree_->setObjectName(QStringLiteral("ShellTreeView1"));
    tree_->setAccessibleName(QStringLiteral("папки"));
    auto* holder = new QVBoxLayout(ui->treeholder);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(tree_);
    ui->mainlayout->setStretch(0, 1);
    ui->Splitter1->setStretchFactor(0, 1);
    ui->Splitter1->setStretchFactor(1, 2);
    ui->Splitter1->setStretchFactor(2, 1);
    ui->Splitter1->setSizes({250, 450, 300});

    foundlist().setup(widgets::workbenchthumbstyle(), widgets::thumbplaceholder(programfolder));
    // A subfolder search delivers full paths, a plain one bare names that need the folder in
    // front. Both members describe the last search, not the present state of the box or the tree,
    // so the paths fit the entries on view.
    foundlist().resolvepath = [this](const QString& entry) {
        return searchsubfolders_ ? entry : searchfolder_ + u'/' + entry;
    };
    working_model_ = new QStringListModel(this);
    ui->ListBox2->setModel(working_model_);

    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        panels_[i]->setMinimumWidth(i < 2 ? 157 : 120);
        ui->StatusBar1->addWidget(panels_[i]);
    }

    Timer2.setObjectName(QStringLiteral("Timer2"));
    // The search starts on the second tick, about 174 ms after the window is shown.
    Timer2.setInterval(87);
    connect(&Timer2, &QTimer::timeout, this, &TForm22::Timer2Timer);

    addAction(ui->FClose);
    connect(ui->FClose, &QAction::triggered, this, &QDialog::close);
    connect(tree_, &widgets::FolderTree::folderchosen, this, &TForm22::treeclicked);
    // Only the loss of the folder that was searched empties the list. The path is cleaned first,
    // so a trailing slash does not spoil the comparison.
    connect(tree_, &widgets::FolderTree::chosenfoldergone, this, [this](const QString& path) {
        if (!searchfolder_.isEmpty() && QDir::cleanPath(path) == searchfolder_) foldergone();
    });
    // The search follows the boxes however they change (a click, the keyboard, a screen reader).
    for (QCheckBox* box : {ui->CheckBox1, ui->checkbox2, ui->CheckBox3, ui->CheckBox4}) {
        connect(box, &QCheckBox::toggled, this, [this] {
            resetfoundimageinfo();
            search();
        });
    }
    connect(foundlist().selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TForm22::showcount);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm22::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm22::addingrun);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm22::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm22::Button4Click);
    connect(ui->ListBox1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) messages_.shellopen(foundlist().path(i.row()));
    });
    connect(ui->ListBox2, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        openpicture(messages_, i.isValid() ? i.data().toString() : QString(),
                    QStringLiteral("Не удается открыть это изображение!"));
    });
    ui->ListBox1->installEventFilter(this);
    ui->ListBox2->installEventFilter(this);

    tree_->addfoldermenu(messages_);
    activate();
    ui->Button3->setEnabled(false);
    // A closed window starts no search of its own and reads no more thumbnails.
    widgets::stopwhenclosed(*this, [this] {
        // The window may close before the second tick, and the tick would then start a search.
        Timer2.stop();
        foundlist().store().cancelpending();
    });
}

TForm22::~TForm22()
{
    // The thread uses this object and its stop flag, and destroying a std::thread that is still
    // joinable terminates the program, so it is joined first.
    stopsearch();
}

widgets::ThumbnailList& TForm22::foundlist()
{
    return *ui->ListBox1;
}

void TForm22::setworkinglist(const QStringList& list)
{
    working_model_->setStringList(list);
}

QStringList TForm22::workinglist() const
{
    return working_model_->stringList();
}

void TForm22::openwindow()
{
    widgets::openmodal(*this);
}

QString TForm22::statuspanel(int n) const
{
    // Numbers outside 0 to 2 give an empty text.
    return n >= 0 && n < 3 ? panels_[n]->text() : QString();
}

void TForm22::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    resetfoundimageinfo();
    // The count adds up over the adding runs of one showing and starts again at 0 here.
    addimages_added_count = 0;
    timer2ticks_ = 0;
    Timer2.start();
}

void TForm22::Timer2Timer()
{
    // The first search waits for the second tick, when the window stands on the screen.
    if (++timer2ticks_ < 2) return;
    Timer2.stop();
    timer2ticks_ = 0;
    const QString remembered = last_folder_ ? *last_folder_ : QString();
    // The home folder is taken only when the remembered one is absent or cannot be selected and
    // the tree has no folder yet; otherwise the tree stays where it is.
    if (remembered.isEmpty() || remembered == u"none" || !tree_->selectfolder(remembered)) {
        if (tree_->currentpath().isEmpty()) tree_->selectfolder(QDir::homePath());
    }
    search();
    if (last_folder_) *last_folder_ = tree_->currentpath();
    showpanels();
    panels_[2]->clear();
    resetfoundimageinfo();
}

void TForm22::treeclicked()
{
    resetfoundimageinfo();
    search();
    if (last_folder_) *last_folder_ = tree_->currentpath();
}

PictureTypes TForm22::types() const
{
    PictureTypes t;
    t.jpg = ui->checkbox2->isChecked();
    t.png = ui->CheckBox3->isChecked();
    t.gif = ui->CheckBox4->isChecked();
    return t;
}

void TForm22::resetfoundimageinfo()
{
    foundlist().resetrecords();
}

void TForm22::stopsearch()
{
    if (searcher_.joinable()) {
        addimages_stop_flag = true;
        // This blocks the GUI thread until the worker sees the flag. The worker's calls back are
        // queued and do not wait for the GUI thread, so they cannot deadlock with the join.
        searcher_.join();
    }
}

void TForm22::search()
{
    // The old thread has to end before the flag is cleared, or it could miss the stop and go on
    // listing.
    stopsearch();
    addimages_stop_flag = false;
    deactivate(Work::searching);
    foundlist().setentries({});
    const QString folder = tree_->currentpath();
    // A search while the folder searched is gone finds nothing, and still says why.
    foldergone_ = folder.isEmpty() &&
                  (foldergone_ || (!searchfolder_.isEmpty() && !QFileInfo(searchfolder_).isDir()));
    // Replaced only now, since the test above asks about the folder of the previous search.
    searchfolder_ = folder;
    searchsubfolders_ = ui->CheckBox1->isChecked();
    // Calls queued by an earlier search may still be waiting after its join. If search 3 is
    // replaced by search 4, a late batch tagged 3 is dropped by the receivers.
    const int generation = ++searchgeneration_;
    const PictureTypes t = types();
    const bool subfolders = searchsubfolders_;
    // Folder, types, mode and generation are captured by value, so the worker does not read
    // members the GUI thread may change meanwhile; the stop flag is shared and therefore atomic.
    searcher_ = std::thread([this, generation, t, folder, subfolders, start = searchstart] {
        if (start) start(addimages_stop_flag);
        const auto found = [this, generation](const QStringList& batch) {
            QMetaObject::invokeMethod(
                this, [this, generation, batch] { searchfound(generation, batch); },
                Qt::QueuedConnection);
        };
        if (subfolders)
            findfile2(folder, t, addimages_stop_flag, found);
        else
            scanfolderimages(folder, t, addimages_stop_flag, found);
        // Posted after a stopped or empty search as well, since the window is enabled again only
        // through it. Being queued last, it is handled after the batches.
        QMetaObject::invokeMethod(
            this, [this, generation] { searchdone(generation); }, Qt::QueuedConnection);
    });
}

void TForm22::searchfound(int generation, const QStringList& batch)
{
    if (generation != searchgeneration_) return;
    foundlist().appendentries(batch);
    // During the search the label counts the entries found; showcount later replaces that with the
    // number selected.
    ui->Label1->setText(kToAdd + QString::number(foundlist().entries()->rowCount()));
}

void TForm22::searchdone(int generation)
{
    if (generation != searchgeneration_) return;
    // The worker has nothing left to do after posting this call, so the join is short. It also
    // makes the thread no longer joinable, which foldergone reads as no search running.
    if (searcher_.joinable()) searcher_.join();
    // Also reached after "остановить": that sets the flag without raising the generation, so the
    // pictures found so far stay and are selected.
    foundlist().selectAll();
    showcount();
    endrun();
}

void TForm22::showcount()
{
    QString text = kToAdd + QString::number(foundlist().selectedrows().size());
    if (foldergone_) text += QStringLiteral(" (") + widgets::foldergonenote + u')';
    ui->Label1->setText(text);
}

void TForm22::foldergone()
{
    // Read before stopsearch, whose join would make it false.
    const bool searching = searcher_.joinable();
    // What the search found and has not handed over yet is dropped with it.
    ++searchgeneration_;
    stopsearch();
    // An adding run ends at its next slice, with nothing left to add.
    addimages_stop_flag = true;
    foundlist().setentries({});
    foldergone_ = true;
    showcount();
    // The raised generation makes a pending searchdone return early, so the search's run is ended
    // here; an adding run ends itself in addslice.
    if (searching) endrun();
}

void TForm22::Button1Click()
{
    foundlist().selectAll();
    showcount();
}

void TForm22::Button3Click()
{
    // Only asks for an end: the search looks at the flag between entries and addslice after each
    // entry, and both then finish by their normal path.
    addimages_stop_flag = true;
}

void TForm22::Button4Click()
{
    working_model_->setStringList({});
}

void TForm22::deleteworkingselection()
{
    QList<int> rows;
    for (const QModelIndex& i : ui->ListBox2->selectionModel()->selectedRows()) rows << i.row();
    std::sort(rows.begin(), rows.end());
    // Removed from the bottom up, because each removal shifts the rows below it: with rows 2 and
    // 5, taking 2 first would move the other to 4.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) working_model_->removeRows(*it, 1);
    showpanels();
    panels_[2]->clear();
}

void TForm22::showpanels()
{
    panels_[0]->setText(QStringLiteral(" всего документов: ") +
                        QString::number(working_model_->rowCount()));
    panels_[1]->setText(QStringLiteral(" добавлено: ") + QString::number(addimages_added_count));
}

void TForm22::addingrun()
{
    // A second start would reset addindex_ while a slice is still queued, and two chains of slices
    // would then advance it.
    if (working_) return;
    // Gone since the tree last looked: nothing of it is added.
    if (!searchfolder_.isEmpty() && !QFileInfo(searchfolder_).isDir()) foldergone();
    if (foundlist().entries()->rowCount() == 0) {
        messages_.showmessage(
            QStringLiteral("Нечего добавлять! Выбранная директория не содержит нужных файлов.\n\r"
                           "Пожалуйста выберите директорию из списка."));
        return;
    }
    if (foundlist().selectedrows().isEmpty()) {
        messages_.showmessage(QStringLiteral("Необходимо выделить хотя бы один файл из списка!"));
        return;
    }
    // An earlier stop, stopsearch or foldergone may have left the flag set, which would end the
    // run after its first entry.
    addimages_stop_flag = false;
    deactivate(Work::adding);
    addindex_ = 0;
    // No percentage equals -1, so the first entry reports its progress even at 0%.
    lastpercent_ = -1;
    addslice();
}

void TForm22::addslice()
{
    // Read anew in each slice, as foldergone may have emptied the list in between. With n at 0 the
    // loop and its division are skipped and the run finishes below.
    const int n = foundlist().entries()->rowCount();
    QItemSelectionModel* selection = foundlist().selectionModel();
    QStringList added;
    const int end = std::min(n, addindex_ + kAddSlice);
    bool stopped = false;
    for (; addindex_ < end; ++addindex_) {
        if (selection->isRowSelected(addindex_)) {
            added << foundlist().path(addindex_);
            ++addimages_added_count;
        }
        // Measures entries passed, not pictures added: 500 of 1200 gives 41.67, rounded to 42. The
        // text is written only when the whole number changes.
        const int percent = int(std::nearbyint(double(addindex_ + 1) / n * 100.0));
        if (percent != lastpercent_) {
            lastpercent_ = percent;
            const QString text =
                QStringLiteral("выполнено: ") + QString::number(percent) + QStringLiteral("%");
            panels_[2]->setText(text);
            emit progressshown(text);
        }
        // Tested after the entry was handled, so the index moves past it; the pictures collected
        // up to here are still inserted below.
        if (addimages_stop_flag.load()) {
            ++addindex_;
            stopped = true;
            break;
        }
    }
    if (!added.isEmpty()) {
        const int row = working_model_->rowCount();
        // The slice's rows go in together. Calling setStringList instead would reset the model and
        // lose the selection in ListBox2.
        working_model_->insertRows(row, int(added.size()));
        for (int i = 0; i < added.size(); ++i)
            working_model_->setData(working_model_->index(row + i), added[i]);
    }
    panels_[1]->setText(QStringLiteral(" добавлено: ") + QString::number(addimages_added_count));
    if (stopped || addindex_ >= n) {
        finishadding();
        return;
    }
    // The window's events run between slices, so "остановить" acts at once.
    QTimer::singleShot(0, this, &TForm22::addslice);
}

void TForm22::finishadding()
{
    showpanels();
    panels_[2]->clear();
    endrun();
}

void TForm22::endrun()
{
    // Comes first, so that a listener of runended already finds working() false.
    activate();
    emit runended();
    runfinished();
}

void TForm22::deactivate(Work work)
{
    // This is also what runbusy reports to the base class, so it stays set until activate.
    working_ = true;
    ui->Button3->setEnabled(true);
    // The folder tree stays usable during a search: another folder clicked stops it and
    // searches that one, and the second click of a double click, which comes while the first
    // click's search runs, still opens the folder clicked (a disabled tree drops it). While
    // pictures are added the tree is off: the run adds the pictures of the folder searched.
    tree_->setEnabled(work == Work::searching);
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->ListBox1, ui->ListBox2, ui->Label1, ui->CheckBox1, ui->checkbox2, ui->CheckBox3,
             ui->CheckBox4, ui->Button1, ui->Button2, ui->Button4})
        w->setEnabled(false);
}

void TForm22::activate()
{
    working_ = false;
    ui->Button3->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{
             tree_, ui->ListBox1, ui->ListBox2, ui->Label1, ui->CheckBox1, ui->checkbox2,
             ui->CheckBox3, ui->CheckBox4, ui->Button1, ui->Button2, ui->Button4})
        w->setEnabled(true);
    // Disabling a widget takes the keyboard focus from it, so the focus is given to the tree
    // explicitly after a run.
    tree_->setFocus();
}

bool TForm22::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true keeps the key from the list and from the dialog, where Enter could press
        // a default button.
        if (watched == ui->ListBox1 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            addingrun();
            return true;
        }
        if (watched == ui->ListBox2 && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
            deleteworkingselection();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace hv::workbench

#include "moc_picture_folder_window.cpp"
