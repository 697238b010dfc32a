/*
 * Keeps a thumbnail list in step with the project's picture list and turns its selected rows into
 * image tags in the open document. The project owns the real list: the window loads it at
 * construction, hears later changes through picturelistchanged, and writes its own deletions back
 * with setpicturelist. The other picture tools follow one cycle: a button hands the tool window
 * the current list and opens it, and the tool's finished signal brings its list back to the
 * project. Cached thumbnail records are then reset, because a tool may have changed files whose
 * paths stayed the same.
 */
#include "workbench/picture_window.h"

#include "documents/document_editor.h"
#include "documents/document_session.h"
#include "documents/workbench_project.h"
#include "platform/messages.h"
#include "project/settings_store.h"
#include "text/files/file_helpers.h"
#include "widgets/modal_windows.h"
#include "widgets/settings_binder.h"
#include "widgets/thumbnail_list.h"
#include "widgets/window_work.h"
#include "workbench/bulk_operations.h"
#include "workbench/mass_resize_window.h"
#include "workbench/operations.h"
#include "workbench/picture_copy_window.h"
#include "workbench/picture_editor_window.h"
#include "workbench/picture_folder_window.h"

#include "ui_picture_window.h"

#include <QKeyEvent>
#include <QMenu>
#include <QStringListModel>

namespace hv::workbench {

void openpicture(platform::Messages& messages, const QString& path, const QString& failure)
{
    if (path.isEmpty()) {
        messages.showmessage(failure);
        return;
    }
    messages.shellopen(path);
}

void showpictureinfolder(platform::Messages& messages, const QString& path, const QString& failure)
{
    if (path.isEmpty()) {
        messages.showmessage(failure);
        return;
    }
    messages.showinfolder(path);
}

TForm26::TForm26(project::SettingsStore& store, documents::WorkbenchProject& project,
                 platform::Messages& messages, const QString& programfolder,
                 PictureWindowLinks links, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm26>()), store_(store), project_(project),
      messages_(messages), programfolder_(programfolder), links_(std::move(links))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TForm26"));
    // Has no owner variable because the binder is given this window as its parent.
    new widgets::SettingsBinder(store_, this);
    ui->mainlayout->setStretch(0, 1);
    list().setup(widgets::workbenchthumbstyle(), widgets::thumbplaceholder(programfolder_));
    // The first fill is done directly; changes after this point come through picturelistchanged.
    list().setentries(project_.picturelist());
    project_.addlistener(this);

    // Adding the actions to the window itself lets their shortcuts work without any menu being
    // open.
    for (QAction* a : {ui->FClose, ui->selectall}) addAction(a);
    ui->selectall->setShortcutContext(Qt::WindowShortcut);
    connect(ui->FClose, &QAction::triggered, this, &QDialog::close);
    connect(ui->selectall, &QAction::triggered, this, &TForm26::selectall);
    connect(ui->Button5, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm26::addimages);
    connect(ui->N1, &QAction::triggered, this, &TForm26::addimages);
    connect(ui->N3, &QAction::triggered, this, &TForm26::N3Click);
    connect(ui->N4, &QAction::triggered, this, &TForm26::N4Click);
    connect(ui->N6, &QAction::triggered, this, &TForm26::N6Click);
    connect(ui->N8, &QAction::triggered, this, &TForm26::N8Click);
    connect(ui->ListBox1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) addimages();
    });
    // Enter and Delete are caught in eventFilter before the list handles them.
    ui->ListBox1->installEventFilter(this);

    menu_ = new QMenu(ui->ListBox1);
    menu_->setObjectName(QStringLiteral("PopupMenu1"));
    // A null entry stands for a separator. The casts are needed because a braced list in a
    // range-for must deduce one element type, and a bare nullptr beside QAction* would not
    // compile.
    for (QAction* a :
         {ui->N1, static_cast<QAction*>(nullptr), ui->N3, ui->N4, static_cast<QAction*>(nullptr),
          ui->N6, static_cast<QAction*>(nullptr), ui->N8, ui->N9}) {
        if (a)
            menu_->addAction(a);
        else
            menu_->addSeparator();
    }
    connect(menu_, &QMenu::aboutToShow, this, &TForm26::preparemenu);
    // The signal gives a scroll area's position in viewport coordinates, so it is mapped from the
    // viewport, not from the list widget. popup returns at once, unlike exec.
    connect(ui->ListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->popup(ui->ListBox1->viewport()->mapToGlobal(at)); });

    // Openers.
    connect(ui->Button4, &QPushButton::clicked, this, &TForm26::Button4Click);
    connect(ui->Button6, &QPushButton::clicked, this, &TForm26::Button6Click);
    // Calling an empty std::function would throw, so a button without an opener is disabled and
    // left unconnected. The inner lambda copies the function, since the reference parameter ends
    // with this call.
    const auto opener = [](QAbstractButton* b, const std::function<void()>& open) {
        b->setEnabled(bool(open));
        if (open) QObject::connect(b, &QAbstractButton::clicked, b, [open] { open(); });
    };
    opener(ui->Button8, links_.showbulkpictures);
    opener(ui->Button7, links_.showimagesearch);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm26::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm26::Button2Click);
    // A closed window reads no more thumbnails; the next showing asks again for what it shows.
    widgets::stopwhenclosed(*this, [this] { list().store().cancelpending(); });
}

TForm26::~TForm26()
{
    // Without this the project would keep calling a destroyed listener. The project is held by
    // reference, so it has to outlive this window.
    project_.removelistener(this);
}

widgets::ThumbnailList& TForm26::list()
{
    return *ui->ListBox1;
}

void TForm26::openwindow()
{
    widgets::openmodal(*this);
}

// An unreplaced list that has not shrunk is taken to have grown only at its end, so just the tail
// is added: with 5 rows shown and 8 pictures in the project, mid(5) appends the last 3. A replaced
// or shorter list is loaded again in full.
void TForm26::picturelistchanged(bool replaced)
{
    const QStringList pictures = project_.picturelist();
    if (replaced || pictures.size() < list().entries()->rowCount()) {
        list().setentries(pictures);
        list().viewport()->update();
        return;
    }
    list().appendentries(pictures.mid(list().entries()->rowCount()));
}

void TForm26::resetimageinfocache()
{
    list().resetrecords();
}

void TForm26::selectall()
{
    list().selectAll();
}

// Follows the current item, not the selection: with several rows selected, opening or showing in
// the folder acts on one picture. No current item gives an empty path, which the callers report as
// a failure.
QString TForm26::focusedpath() const
{
    const QModelIndex current = ui->ListBox1->currentIndex();
    return current.isValid() ? ui->ListBox1->path(current.row()) : QString();
}

// Each failed check shows its message and returns with the window still open; only a completed
// insertion closes it.
void TForm26::addimages()
{
    const QStringList pictures = list().entrylist();
    if (pictures.isEmpty()) {
        messages_.showmessage(QStringLiteral(
            "Нет ни одного изображения для вставки!\n\rДобавьте изображения в проект."));
        return;
    }
    if (!links_.editor || !links_.editor->isenabled()) {
        messages_.showmessage(
            QStringLiteral("Поле с текстом документа неактивно, вставка невозможна!"));
        return;
    }
    const QList<int> rows = list().selectedrows();
    if (rows.isEmpty()) {
        messages_.showmessage(
            QStringLiteral("Необходимо выделить хотя бы один элемент из списка!"));
        return;
    }
    // Read once per insertion, so all tags of one run share the same options.
    const PictureTagOptions o = picturetagoptions(store_);
    for (int row : rows) {
        const QString& path = pictures[row];
        // The prefix is joined to the file name as it stands, with no separator added, so a prefix
        // meant as a folder must end with its own slash.
        const QString address =
            o.prefixon ? o.prefix + filenamepart(path) : documents::filelink(path);
        links_.editor->replaceselection(pictureimgtag(address, o));
        if (links_.focuseditor) links_.focuseditor();
    }
    close();
}

void TForm26::N3Click()
{
    openpicture(messages_, focusedpath(), QStringLiteral("Не удалось открыть изображение!"));
}

void TForm26::N4Click()
{
    showpictureinfolder(messages_, focusedpath(),
                        QStringLiteral("Не удалось открыть проводник системы!"));
}

// The menu and the Delete and Backspace keys both end here, and nothing asks for confirmation.
// Only the project's list is edited, not the picture files.
void TForm26::N6Click()
{
    const QList<int> rows = list().selectedrows();
    if (rows.isEmpty()) return;
    QStringList kept = list().entrylist();
    // Going from the last row back keeps the remaining indexes valid, provided the rows come in
    // ascending order. For rows 1 and 3, removing 3 first leaves 1 in place; the other way round,
    // the second removal would hit the old row 4.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) kept.removeAt(*it);
    project_.setpicturelist(kept);
    resetimageinfocache();
}

void TForm26::N8Click()
{
    resetimageinfocache();
}

void TForm26::preparemenu()
{
    ui->N9->setText(QString::number(list().entries()->rowCount()) + QStringLiteral(" изображений"));
}

// Returning true consumes the key. Otherwise Enter could go on to the dialog, which presses its
// default button.
bool TForm26::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->ListBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key, Key_Enter the one on the keypad.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            addimages();
            return true;
        }
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            N6Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm26::Button4Click()
{
    TForm22& window = folderwindow();
    // The list is set before every showing, since the window object is reused and would otherwise
    // start from its previous contents.
    window.setworkinglist(project_.picturelist());
    window.openwindow();
}

void TForm26::Button6Click()
{
    TForm30& window = copywindow();
    window.setentries(project_.picturelist());
    window.openwindow();
}

void TForm26::Button1Click()
{
    TForm25& window = massresizewindow();
    window.setentries(project_.picturelist());
    window.openwindow();
}

void TForm26::Button2Click()
{
    const QStringList pictures = project_.picturelist();
    if (pictures.isEmpty()) {
        messages_.showmessage(QStringLiteral("Нет ни одного изображения для изменения "
                                             "размеров!\n\rДобавьте изображения в проект."));
        return;
    }
    TForm28& window = editorwindow();
    const QModelIndex current = ui->ListBox1->currentIndex();
    // The row serves as an index into the project's list, which works because the thumbnails keep
    // the same order. Without a current item the editor starts at the first picture, which exists
    // after the empty check above.
    window.setentries(pictures, current.isValid() ? current.row() : 0);
    window.openwindow();
}

// Created at first use and kept as a child of this window, so Qt deletes it. Connecting inside the
// creation branch matters: doing it on every call would run the handler several times per closing.
TForm28& TForm26::editorwindow()
{
    if (!editor_) {
        editor_ = new TForm28(messages_, programfolder_, this);
        connect(editor_, &QDialog::finished, this, [this] {
            const QStringList entries = editor_->entries();
            // An unchanged list is not written back, but the records are reset either way.
            if (entries != project_.picturelist()) project_.setpicturelist(entries);
            resetimageinfocache();
        });
    }
    return *editor_;
}

TForm25& TForm26::massresizewindow()
{
    if (!massresize_) {
        massresize_ = new TForm25(messages_, this);
        // A run that was not stopped changed files the records describe.
        connect(massresize_, &TForm25::runended, this, [this](bool stopped) {
            if (!stopped) resetimageinfocache();
        });
        // Runs at every closing, so records are also refreshed after a stopped run, which the
        // handler above passes over.
        connect(massresize_, &QDialog::finished, this, [this] {
            const QStringList entries = massresize_->entries();
            if (entries != project_.picturelist()) project_.setpicturelist(entries);
            resetimageinfocache();
        });
    }
    return *massresize_;
}

TForm22& TForm26::folderwindow()
{
    if (!folderwindow_) {
        // The remembered folder is passed as a pointer, null by default in the links.
        folderwindow_ = new TForm22(messages_, programfolder_, links_.last_folder_addimages, this);
        connect(folderwindow_, &QDialog::finished, this, [this] {
            const QStringList working = folderwindow_->workinglist();
            if (working != project_.picturelist()) project_.setpicturelist(working);
            resetimageinfocache();
        });
    }
    return *folderwindow_;
}

TForm30& TForm26::copywindow()
{
    if (!copywindow_) {
        copywindow_ = new TForm30(messages_, programfolder_, links_.askfoldername, this);
        connect(copywindow_, &QDialog::finished, this, [this] {
            // Unlike the other tool windows, the list is written back without comparing, so each
            // closing sets the project's list again.
            project_.setpicturelist(copywindow_->entries());
            resetimageinfocache();
        });
    }
    return *copywindow_;
}

} // namespace hv::workbench

#include "moc_picture_window.cpp"
