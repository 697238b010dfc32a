/*
 * Lets the user step through a list of pictures and resize, crop and save the one on view. loadrow
 * reads a row's file into source_ and copies it to current_; resizing makes current_ afresh from
 * source_, while cropping cuts current_ and makes the result the new source_. Two states share the
 * view: in size mode green handles follow the mouse and fall back to the target size, in crop mode
 * red lines show the margins and the handles are hidden. Most mouse, key and paint handling runs
 * through eventFilter, and saving writes current_ to loadedpath_, then reloads it from disk.
 */
#include "workbench/picture_editor_window.h"

#include "platform/messages.h"
#include "text/core/letter_case.h"
#include "text/files/file_helpers.h"
#include "widgets/modal_windows.h"
#include "widgets/thumbnail_list.h"
#include "widgets/window_work.h"
#include "workbench/picture_edit.h"
#include "workbench/picture_window.h"

#include "ui_picture_editor_window.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>

#include <cmath>

namespace hv::workbench {

namespace {

// Shown both for text that is not a number and for a size that resizepicture refuses.
const QString kSizeFailure = QStringLiteral(
    "Не удалось получить новые размеры изображения!\n\rПроверьте корректность введенных данных.");

// The value is overwritten even on failure, since toInt gives 0 then: "-5" passes as -5, while "",
// "12.5" and "3000000000" return false and leave 0. Callers that ignore the result therefore work
// with 0.
bool editorwholenumber(const QString& text, int* value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok;
}

// name() gives the #rrggbb form, so any alpha in the colour is lost.
void setcolour(QFrame* f, const QColor& colour)
{
    f->setStyleSheet(QStringLiteral("background-color: %1; border: none;").arg(colour.name()));
}

// The bar belongs to its parent and starts hidden. It ignores the mouse so that moves and presses
// over it still reach the view, where eventFilter handles them.
QFrame* bar(QWidget* parent, const QColor& colour)
{
    auto* f = new QFrame(parent);
    setcolour(f, colour);
    f->setAttribute(Qt::WA_TransparentForMouseEvents);
    f->hide();
    return f;
}

} // namespace

TForm28::TForm28(platform::Messages& messages, const QString& programfolder, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm28>()), messages_(messages)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TForm28"));
    list().setup(widgets::workbenchthumbstyle(), widgets::thumbplaceholder(programfolder));
    ui->mainlayout->setStretch(0, 1);
    ui->ComboBox1->setMinimumWidth(70);
    ui->TrackBar1->setMinimumWidth(100);
    ui->Splitter1->setStretchFactor(0, 0);
    ui->Splitter1->setStretchFactor(1, 1);
    ui->Splitter1->setSizes({260, 800});
    // The rulers count from the view's own edge.
    ui->Panel3->setFrameShape(QFrame::NoFrame);
    // The viewport is painted with the Dark role, so redefining that one colour in the palette
    // below makes the area around the picture grey.
    ui->Panel3->setBackgroundRole(QPalette::Dark);
    QPalette grey = ui->Panel3->palette();
    grey.setColor(QPalette::Dark, QColor(128, 128, 128));
    ui->Panel3->setPalette(grey);
    // The whole view, not only the picture, follows the mouse: the picture and the bars on it
    // let the mouse through to the view.
    QWidget* view = ui->Panel3->viewport();
    view->setMouseTracking(true);
    view->installEventFilter(this);
    ui->Image3->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->Image3->installEventFilter(this);
    for (QWidget* ruler : {ui->Image1, ui->Image2, ui->rulercorner})
        ruler->installEventFilter(this);
    // The handles and cut lines are children of the viewport, not of the picture, so they must be
    // placed again after each scroll; the rulers likewise draw from the picture's offset.
    for (QScrollBar* s : {ui->Panel3->horizontalScrollBar(), ui->Panel3->verticalScrollBar()})
        connect(s, &QScrollBar::valueChanged, this, [this] {
            ui->Image1->update();
            ui->Image2->update();
            placeoverlays();
        });

    const QColor green(0x90, 0xEE, 0x90);
    Panel5 = bar(view, green);
    Panel6 = bar(view, green);
    cutleft = bar(view, Qt::red);
    cutright = bar(view, Qt::red);
    cuttop = bar(view, Qt::red);
    cutbottom = bar(view, Qt::red);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel6->setObjectName(QStringLiteral("Panel6"));

    // Adding the actions to the dialog itself lets their shortcuts work here without a menu that
    // shows them.
    for (QAction* a : {ui->resize, ui->cut, ui->apply, ui->renew, ui->FClose}) addAction(a);
    connect(ui->resize, &QAction::triggered, this, &TForm28::resizeproc);
    connect(ui->cut, &QAction::triggered, this, &TForm28::cutproc);
    connect(ui->apply, &QAction::triggered, this, &TForm28::saveproc);
    connect(ui->renew, &QAction::triggered, this, &TForm28::loadimages);
    connect(ui->FClose, &QAction::triggered, this, &QDialog::close);
    connect(ui->ToolButton6, &QToolButton::clicked, this, &TForm28::resizeproc);
    connect(ui->ToolButton4, &QToolButton::clicked, this, &TForm28::cutproc);
    connect(ui->ToolButton1, &QToolButton::clicked, this, &TForm28::saveproc);
    connect(ui->ToolButton7, &QToolButton::clicked, this, &TForm28::loadimages);
    // Whatever moves the list's current row (a key, a typed letter, a click, a command) loads
    // that row's picture, dropping what was not saved: the picture on view is always the
    // current row's, and a save writes it back where it came from.
    connect(list().selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Changes made by the code itself under choosingfirst_ are skipped because the
                // caller loads the row afterwards. Before the window is visible nothing is loaded
                // either; showEvent does that.
                if (choosingfirst_ || !isVisible()) return;
                loadrow(current.isValid() ? current.row() : -1);
            });
    // A click on the row on view loads it again; one whose press moved the row has loaded.
    ui->ListBox1->viewport()->installEventFilter(this);
    // loads_ counts loads and loadsatpress_ holds the count at the press. If it was 4 and the
    // press moved the row, the load made it 5, so the click does nothing; if it is still 4, the
    // click reloads. A press of another button stores -1, which never matches.
    connect(ui->ListBox1, &QAbstractItemView::clicked, this, [this] {
        if (loads_ == loadsatpress_) loadimages();
    });

    // textEdited fires for typing but not for setText, so the values that movehandles and
    // sizeedited write into the fields do not come back here.
    connect(ui->Edit1, &QLineEdit::textEdited, this, [this] { sizeedited(true); });
    connect(ui->Edit2, &QLineEdit::textEdited, this, [this] { sizeedited(false); });
    for (QLineEdit* e : {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5, ui->Edit6}) {
        e->installEventFilter(this);
        // Leaving a field with unusable text puts 0 there, so a half-typed value does not stay
        // behind to make a later command fail.
        connect(e, &QLineEdit::editingFinished, this, [e] {
            int value = 0;
            if (!editorwholenumber(e->text(), &value)) e->setText(QStringLiteral("0"));
        });
    }
    for (QLineEdit* e : {ui->Edit3, ui->Edit4, ui->Edit5, ui->Edit6})
        connect(e, &QLineEdit::textEdited, this, &TForm28::cutenable);

    connect(ui->ComboBox1, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { ui->TrackBar1->setEnabled(text == u"jpg"); });
    ui->ComboBox1->installEventFilter(this);
    connect(ui->TrackBar1, &QSlider::valueChanged, this, [this](int value) {
        ui->TrackBar1->setToolTip(QStringLiteral("качество jpeg: ") + QString::number(value) +
                                  QStringLiteral("%"));
    });

    menu_ = new QMenu(ui->ListBox1);
    menu_->setObjectName(QStringLiteral("PopupMenu1"));
    for (QAction* a : {ui->N1, ui->N2, ui->N5, ui->N4}) menu_->addAction(a);
    // The count is taken each time the menu opens, so it follows changes to the list.
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        ui->N4->setText(QString::number(list().entries()->rowCount()) +
                        QStringLiteral(" изображений"));
    });
    connect(ui->ListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->popup(ui->ListBox1->viewport()->mapToGlobal(at)); });
    connect(ui->N1, &QAction::triggered, this, [this] {
        openpicture(messages_, focusedpath(), QStringLiteral("Не удалось открыть изображение!"));
    });
    connect(ui->N2, &QAction::triggered, this, [this] {
        showpictureinfolder(messages_, focusedpath(),
                            QStringLiteral("Не удалось открыть проводник системы!"));
    });
    connect(ui->N5, &QAction::triggered, this, &TForm28::reseteditorimageinfo);

    // Neither timer runs while there is nothing for it to do: the blink starts as a margin
    // field takes the focus, the return as the handles or the size fields leave the target size.
    Timer2.setObjectName(QStringLiteral("Timer2"));
    Timer2.setInterval(1000);
    connect(&Timer2, &QTimer::timeout, this, &TForm28::blink);
    Timer3.setObjectName(QStringLiteral("Timer3"));
    Timer3.setInterval(100);
    connect(&Timer3, &QTimer::timeout, this, &TForm28::returnhandles);
    // textChanged, unlike textEdited, also reports text set by code, so a field that departs from
    // the handles in either way starts the return timer.
    for (QLineEdit* e : {ui->Edit1, ui->Edit2})
        connect(e, &QLineEdit::textChanged, this, &TForm28::followhandles);
    // A closed window reads no more thumbnails; the next showing asks again for what it shows.
    widgets::stopwhenclosed(*this, [this] { list().store().cancelpending(); });
}

// Defined here, where Ui::TForm28 is a complete type, because the unique_ptr must be able to
// delete it.
TForm28::~TForm28() = default;

widgets::ThumbnailList& TForm28::list()
{
    return *ui->ListBox1;
}

// A negative focused row selects row 0, and an empty list is left without a current row. While the
// window is hidden this loads no picture.
void TForm28::setentries(const QStringList& entries, int focused)
{
    list().setentries(entries);
    if (!entries.isEmpty())
        list().setCurrentIndex(list().model()->index(focused >= 0 ? focused : 0, 0));
}

QStringList TForm28::entries() const
{
    return ui->ListBox1->entrylist();
}

void TForm28::openwindow()
{
    widgets::openmodal(*this, true);
}

// cutdisable comes before loadimages because loadrow places the handles only outside crop mode; a
// window closed in crop mode would otherwise open without them.
void TForm28::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    reseteditorimageinfo();
    ui->Panel3->horizontalScrollBar()->setValue(0);
    ui->Panel3->verticalScrollBar()->setValue(0);
    cutdisable();
    loadimages();
}

void TForm28::hideEvent(QHideEvent* event)
{
    Timer2.stop();
    Timer3.stop();
    QDialog::hideEvent(event);
}

void TForm28::reseteditorimageinfo()
{
    list().resetrecords();
}

int TForm28::focusedrow() const
{
    const QModelIndex current = ui->ListBox1->currentIndex();
    return current.isValid() ? current.row() : -1;
}

QString TForm28::focusedpath() const
{
    const int row = focusedrow();
    return row >= 0 ? ui->ListBox1->path(row) : QString();
}

// Reloads the current row from disk and drops unsaved changes. With no current row it picks the
// first one, guarded so that the row change does not load the picture a second time; an empty list
// ends in loadrow(-1), which clears the view.
void TForm28::loadimages()
{
    if (focusedrow() < 0 && list().entries()->rowCount() > 0) {
        choosingfirst_ = true;
        list().setCurrentIndex(list().model()->index(0, 0));
        choosingfirst_ = false;
    }
    loadrow(focusedrow());
}

// Every load passes through here. Row -1 gives an empty path and a null picture, which also makes
// saveproc do nothing. The path is remembered along with the row because the list may change
// before the save.
void TForm28::loadrow(int row)
{
    ++loads_;
    ui->Panel3->horizontalScrollBar()->setValue(0);
    ui->Panel3->verticalScrollBar()->setValue(0);
    const QString path = row >= 0 ? ui->ListBox1->path(row) : QString();
    loadedrow_ = row;
    loadedpath_ = path;
    // A file that cannot be read is an empty picture.
    source_ = path.isEmpty() ? QImage() : loadpicture(path);
    // Must be made again whenever source_ changes, here and in cutproc, since resizeproc hands
    // both to resizepicture as a pair.
    sourcescaling_ = premultipliedcopy(source_);
    current_ = source_;
    // Without a dot lastIndexOf gives -1 and the whole path becomes the extension; the contains
    // check below keeps a file named just "jpg" from counting as a JPEG.
    const QString ext = lowercasetext(path.mid(path.lastIndexOf(u'.') + 1));
    const bool jpeg = path.contains(u'.') && (ext == u"jpeg" || ext == u"jpg");
    ui->ComboBox1->setCurrentText(jpeg ? QStringLiteral("jpg") : QStringLiteral("png"));
    // Set directly as well, because currentTextChanged stays silent when the format is the same as
    // before.
    ui->TrackBar1->setEnabled(jpeg);
    showpicture();
    // An empty picture gets the ratio 1.0, which avoids a division by zero.
    editor_aspect_ratio =
        current_.height() > 0 ? double(current_.width()) / double(current_.height()) : 1.0;
    placecutlines();
    showstatus(current_.width(), current_.height());
    // The target size is not taken from the new picture: the last size chosen stays in the fields,
    // so one size can be applied to picture after picture.
    if (!editor_crop_mode) movehandles(editor_target_width, editor_target_height);
}

// Finds the row that still names the loaded file, or -1 when it has left the list. The remembered
// row is tried first, so when two rows hold the same path the one that was loaded wins; the search
// covers rows that have shifted.
int TForm28::loadedentry() const
{
    if (loadedpath_.isEmpty()) return -1;
    const int rows = ui->ListBox1->entries()->rowCount();
    if (loadedrow_ >= 0 && loadedrow_ < rows && ui->ListBox1->path(loadedrow_) == loadedpath_)
        return loadedrow_;
    for (int row = 0; row < rows; ++row)
        if (ui->ListBox1->path(row) == loadedpath_) return row;
    return -1;
}

void TForm28::showpicture()
{
    // The view draws the part of the picture it shows straight from the picture (see
    // eventFilter): a pixmap of the whole picture would be a converted copy of all of it each
    // time, which for a large picture takes longer than the resize.
    ui->Image3->resize(std::max(1, current_.width()), std::max(1, current_.height()));
    // resize alone does not repaint when the size stays the same, as with another picture of equal
    // dimensions.
    ui->Image3->update();
}

void TForm28::showstatus(int w, int h)
{
    ui->StatusBar1->showMessage(QStringLiteral(" текущие размеры изображения: ") +
                                QString::number(w) + u'x' + QString::number(h) +
                                QStringLiteral(" px"));
}

// Scales source_ rather than the picture on view, so going from 4000 to 200 and then to 800 pixels
// wide still draws on the 4000 pixel data and repeated resizes do not add up their losses.
void TForm28::resizeproc()
{
    int w = 0, h = 0;
    if (!editorwholenumber(ui->Edit1->text(), &w) || !editorwholenumber(ui->Edit2->text(), &h)) {
        messages_.showmessage(kSizeFailure);
        return;
    }
    if (editor_busy) {
        messages_.showmessage(
            QStringLiteral("Данная процедура еще выполняется, дождитесь ее завершения"));
        return;
    }
    // A size below one pixel or too large to hold changes nothing.
    const std::optional<QImage> resized = resizepicture(source_, w, h, sourcescaling_);
    if (!resized) {
        messages_.showmessage(kSizeFailure);
        return;
    }
    editor_busy = true;
    current_ = *resized;
    showpicture();
    showstatus(w, h);
    // Both sides are at least 1 here, because resizepicture gives nothing for smaller ones.
    editor_aspect_ratio = double(w) / double(h);
    // The target is updated before movehandles, so the handles are at rest at the new size and the
    // return timer has nothing to undo.
    editor_target_width = w;
    editor_target_height = h;
    placecutlines();
    if (!editor_crop_mode) movehandles(w, h);
    editor_busy = false;
}

// Cuts what is on view, including an earlier resize. A 4000x3000 source resized to 800x600 and cut
// by 100 on the left becomes a 700x600 source, and later resizes start from that.
void TForm28::cutproc()
{
    int l = 0, r = 0, t = 0, b = 0;
    if (!editorwholenumber(ui->Edit3->text(), &l) || !editorwholenumber(ui->Edit4->text(), &r) ||
        !editorwholenumber(ui->Edit5->text(), &t) || !editorwholenumber(ui->Edit6->text(), &b)) {
        messages_.showmessage(QStringLiteral(
            "Не удалось получить границы обрезки!\n\rПроверьте корректность введенных данных."));
        return;
    }
    const std::optional<QImage> cut = croppicture(current_, l, r, t, b);
    if (!cut) {
        messages_.showmessage(
            QStringLiteral("Не удалось обрезать изображение!\n\rПроверьте, правильно ли вы задали "
                           "границы обрезки."));
        return;
    }
    source_ = *cut;
    sourcescaling_ = premultipliedcopy(source_);
    current_ = *cut;
    showpicture();
    ui->Panel3->horizontalScrollBar()->setValue(0);
    ui->Panel3->verticalScrollBar()->setValue(0);
    // Stays in crop mode and moves the lines to the new edges. The margins remain in the fields,
    // so running the command again cuts by the same amounts once more.
    cutenable();
    showstatus(current_.width(), current_.height());
    editor_aspect_ratio = double(current_.width()) / double(current_.height());
}

// Returns early, leaving the picture and list untouched, when the user declines a question or the
// format is unknown. On success the entry, its record and the view are all moved to the file
// written.
void TForm28::saveproc()
{
    // The picture on view goes back to the file it was loaded from, whatever row is current
    // now; with no picture loaded there is nothing to write.
    if (loadedpath_.isEmpty() || current_.isNull()) return;
    const QString format = ui->ComboBox1->currentText();
    // Only the two formats are written; anything else saves nothing.
    if (format != u"jpg" && format != u"png") return;
    QString path = loadedpath_;
    // Under the other format the picture takes a new name; a file already there is another
    // picture, which goes only when the user says so.
    const QString renamed = savetargetpath(path, format);
    // A save that keeps the path is not questioned: photo.jpg saved as jpg just replaces itself,
    // while photo.jpeg saved as jpg asks first if photo.jpg exists.
    if (renamed != path && QFileInfo::exists(renamed) &&
        !messages_.askyesno(QStringLiteral("Файл ") + filenamepart(renamed) +
                            QStringLiteral(" уже существует.\n\rЗаменить его?")))
        return;
    std::optional<QString> saved = savepicture(current_, path, format, ui->TrackBar1->value());
    const QString ext = path.mid(path.lastIndexOf(u'.') + 1);
    if (!saved && ext == format) {
        if (!messages_.askyesno(QStringLiteral("Не удалось записать файл, доступ к файлу "
                                               "заблокирован!\n\rВыбрать другой файл?")))
            return;
        const QString chosen = messages_.getsavefilename(
            QString(), path, format + QStringLiteral(" файлы (*.") + format + u')');
        // An empty name ends the save quietly, without the failure message below.
        if (chosen.isEmpty()) return;
        // The locked file stays; the picture goes to the chosen name.
        const QString target = savetargetpath(chosen, format);
        const bool white = format == u"jpg" && ext != u"jpg" && ext != u"jpeg";
        if (writepicture(current_, target, format, ui->TrackBar1->value(), white)) saved = target;
    }
    if (!saved) {
        messages_.showmessage(QStringLiteral("Не удалось сохранить изображение!"));
        return;
    }
    // The entry that named the file now names what was written, and the picture comes back
    // from there.
    const int row = loadedentry();
    // With its entry gone there is no row to update, but a further save must go to the file just
    // written, so only the path is changed.
    if (row < 0) {
        loadedpath_ = *saved;
        return;
    }
    list().entries()->setData(list().entries()->index(row), *saved);
    // The record is brought in line with the written file, so the list has its new dimensions and
    // size at once.
    widgets::ThumbRecord record = list().store().record(row);
    record.width = current_.width();
    record.height = current_.height();
    record.size = findfilesize(*saved);
    record.failed = false;
    list().store().setrecord(row, record);
    // Selecting the saved row must not trigger a load of its own; loadrow below does it once.
    // After that source_ is the saved picture, so enlarging a shrunken picture no longer has the
    // earlier pixels to draw on.
    choosingfirst_ = true;
    list().setCurrentIndex(list().model()->index(row, 0));
    choosingfirst_ = false;
    list().viewport()->update();
    loadrow(row);
}

// Takes a typed width or height as the new target size, without resizing the picture yet, and
// moves the handles to it.
void TForm28::sizeedited(bool width)
{
    QLineEdit* edited = width ? ui->Edit1 : ui->Edit2;
    QLineEdit* other = width ? ui->Edit2 : ui->Edit1;
    if (!edited->hasFocus()) return;
    int value = 0;
    // Text that is not a whole number is passed over while typing.
    if (!editorwholenumber(edited->text(), &value)) return;
    // With the ratio locked the other side follows: for 800x600 the ratio is 1.333, so a width of
    // 400 gives 400 / 1.333 = 300 and a height of 300 gives 300 * 1.333 = 400. By default
    // nearbyint rounds halves to the even number, so 12.5 becomes 12.
    if (ui->ToolButton2->isChecked()) {
        const double ratio = editor_aspect_ratio > 0 ? editor_aspect_ratio : 1.0;
        other->setText(QString::number(int(std::nearbyint(width ? value / ratio : value * ratio))));
    }
    // If the other field holds no whole number its side counts as 0.
    int othervalue = 0;
    editorwholenumber(other->text(), &othervalue);
    editor_target_width = width ? value : othervalue;
    editor_target_height = width ? othervalue : value;
    if (!editor_crop_mode) movehandles(editor_target_width, editor_target_height);
}

// The picture's corner in view coordinates. It turns negative with scrolling: a picture starting
// at the view's edge has x = -120 once scrolled 120 pixels to the right.
QPoint TForm28::pictureorigin() const
{
    return ui->Image3->pos();
}

// Moves the handles and the size fields together but leaves the target size alone, which is what
// lets the handles follow the mouse and later return.
void TForm28::movehandles(int w, int h)
{
    const QString wt = QString::number(w), ht = QString::number(h);
    // Equal text is not set again, since setText would send the text cursor to the end while the
    // user types. Text such as "012" is replaced by "12".
    if (ui->Edit1->text() != wt) ui->Edit1->setText(wt);
    if (ui->Edit2->text() != ht) ui->Edit2->setText(ht);
    handlew_ = w;
    handleh_ = h;
    placeoverlays();
    Panel5->show();
    Panel6->show();
    Panel5->raise();
    Panel6->raise();
    // The setText calls above already ran followhandles with the old handle size; this call judges
    // the final state.
    followhandles();
}

// Each handle is as long as the larger of picture and handle frame. With an 800x600 picture and
// handles at 1000x400, Panel5 stands at x = 1000 with height 600 and Panel6 lies at y = 400 with
// width 1000.
void TForm28::placeoverlays()
{
    const QPoint o = pictureorigin();
    const int height = std::max(current_.height(), handleh_);
    const int widthall = std::max(current_.width(), handlew_);
    Panel5->setGeometry(o.x() + handlew_, o.y(), 3, std::max(1, height));
    Panel6->setGeometry(o.x(), o.y() + handleh_, std::max(1, widthall), 3);
    placecutlines();
}

// Right and bottom margins count inwards from the far edge: in an 800 pixel wide picture, margins
// of 10 and 20 put the lines at x = 10 and x = 780, and a right margin of -20 puts its line
// outside at 820. The lines span the whole view.
void TForm28::placecutlines()
{
    const int w = current_.width(), h = current_.height();
    int l = 0, r = 0, t = 0, b = 0;
    // A margin that is not a whole number puts its line at the picture's edge.
    if (!editorwholenumber(ui->Edit3->text(), &l)) l = 0;
    if (!editorwholenumber(ui->Edit4->text(), &r)) r = 0;
    if (!editorwholenumber(ui->Edit5->text(), &t)) t = 0;
    if (!editorwholenumber(ui->Edit6->text(), &b)) b = 0;
    const QPoint o = pictureorigin();
    const QSize view = ui->Panel3->viewport()->size();
    cutleft->setGeometry(o.x() + l, 0, 1, view.height());
    cutright->setGeometry(o.x() + w - r, 0, 1, view.height());
    cuttop->setGeometry(0, o.y() + t, view.width(), 1);
    cutbottom->setGeometry(0, o.y() + h - b, view.width(), 1);
}

// Asks for the real cursor position, so it also answers outside a mouse event, as for the timer.
bool TForm28::cursorinarea() const
{
    const QWidget* view = ui->Panel3->viewport();
    return view->isVisible() && view->rect().contains(view->mapFromGlobal(QCursor::pos()));
}

// The fields are compared as text, so an emptied field or one reading "0350" counts as away even
// when the handles stand right.
bool TForm28::handlesaway() const
{
    return handlew_ != editor_target_width || handleh_ != editor_target_height ||
           ui->Edit1->text() != QString::number(handlew_) ||
           ui->Edit2->text() != QString::number(handleh_);
}

void TForm28::followhandles()
{
    // A running timer is not started again, because that would begin its interval anew and steady
    // typing could hold off the tick.
    if (isVisible() && handlesaway() && !Timer3.isActive()) Timer3.start();
}

void TForm28::returnhandles()
{
    // Without a picture, or in crop mode, no handle shows; leaving crop mode puts them back.
    if (!isVisible() || current_.isNull() || editor_crop_mode || !handlesaway()) {
        Timer3.stop();
        return;
    }
    // The timer keeps running here and waits until the user has left both the size fields and the
    // view. After the handles return, the next tick finds nothing to do and stops it.
    if (ui->Edit1->hasFocus() || ui->Edit2->hasFocus() || cursorinarea()) return;
    movehandles(editor_target_width, editor_target_height);
}

void TForm28::paintruler(QWidget* ruler, bool horizontal)
{
    QPainter p(ruler);
    p.fillRect(ruler->rect(), QColor(236, 236, 236));
    p.setPen(QColor(160, 160, 160));
    if (horizontal)
        p.drawLine(0, ruler->height() - 1, ruler->width(), ruler->height() - 1);
    else
        p.drawLine(ruler->width() - 1, 0, ruler->width() - 1, ruler->height());
    // The corner gets only its background and edge line, no scale.
    if (ruler == ui->rulercorner) return;
    // The rulers count picture pixels and move with the picture.
    const int origin = horizontal ? pictureorigin().x() : pictureorigin().y();
    const int length = horizontal ? ruler->width() : ruler->height();
    QFont font = p.font();
    font.setPixelSize(8);
    p.setFont(font);
    p.setPen(QColor(64, 64, 64));
    // Starts at the ten at or before the visible edge: with the origin at -234 the first mark is
    // 230, drawn at -4, and the next is 240 at 6. A positive origin would give a negative start,
    // so it is held at 0.
    const int first = std::max(0, (-origin / 10) * 10);
    for (int v = first; origin + v < length; v += 10) {
        const int at = origin + v;
        // Hundreds get a 16 pixel mark, other fifties 8 and other tens 4; 0 has a long mark but no
        // number.
        const int tick = v % 100 == 0 ? 16 : (v % 50 == 0 ? 8 : 4);
        if (horizontal) {
            p.drawLine(at, 16 - tick, at, 15);
            if (v % 100 == 0 && v > 0) p.drawText(at + 2, 9, QString::number(v));
        } else {
            p.drawLine(16 - tick, at, 15, at);
            if (v % 100 == 0 && v > 0) {
                // The painter is turned so that the number runs down the vertical ruler; save and
                // restore keep this from affecting the next marks.
                p.save();
                p.translate(9, at + 2);
                p.rotate(90);
                p.drawText(0, 0, QString::number(v));
                p.restore();
            }
        }
    }
}

// Enters crop mode, or just moves the lines when already in it. With any margin field empty
// nothing changes, so lines already shown stay where they were.
void TForm28::cutenable()
{
    for (QLineEdit* e : {ui->Edit3, ui->Edit4, ui->Edit5, ui->Edit6})
        if (e->text().isEmpty()) return;
    editor_crop_mode = true;
    placecutlines();
    for (QFrame* f : {cutleft, cutright, cuttop, cutbottom}) {
        f->show();
        f->raise();
    }
    Panel5->hide();
    Panel6->hide();
}

// Leaves crop mode but keeps the margins in their fields, so focusing one of them brings the same
// lines back. Without a picture the handles stay hidden.
void TForm28::cutdisable()
{
    editor_crop_mode = false;
    for (QFrame* f : {cutleft, cutright, cuttop, cutbottom}) f->hide();
    if (!current_.isNull()) movehandles(editor_target_width, editor_target_height);
}

// Each tick flips the colour of the line whose margin field has the focus and paints the others
// red, so the user sees which edge the field moves.
void TForm28::blink()
{
    const std::pair<QLineEdit*, QFrame*> lines[] = {
        {ui->Edit3, cutleft}, {ui->Edit4, cutright}, {ui->Edit5, cuttop}, {ui->Edit6, cutbottom}};
    blinkwhite_ = !blinkwhite_;
    bool anyfocused = false;
    for (const auto& [field, line] : lines) {
        const bool focused = field->hasFocus();
        anyfocused = anyfocused || focused;
        setcolour(line, focused && blinkwhite_ ? QColor(Qt::white) : QColor(Qt::red));
        if (focused) line->raise();
    }
    // Every line is red now; the next margin field to take the focus starts the blink again.
    if (!anyfocused) Timer2.stop();
}

// Returning true ends the event here, which is done for handled Enter keys and for painting;
// everything else is acted on and then passed along as usual.
bool TForm28::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    // The filter sees the press before the list does, so the count is stored before a row change
    // can raise it.
    if (watched == ui->ListBox1->viewport() && type == QEvent::MouseButtonPress)
        loadsatpress_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton ? loads_ : -1;
    if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // The Enter that starts a command never reaches the field.
        if (enter && (watched == ui->Edit1 || watched == ui->Edit2)) {
            resizeproc();
            return true;
        }
        if (enter && (watched == ui->Edit3 || watched == ui->Edit4 || watched == ui->Edit5 ||
                      watched == ui->Edit6)) {
            cutproc();
            return true;
        }
    }
    if (type == QEvent::FocusIn && (watched == ui->Edit3 || watched == ui->Edit4 ||
                                    watched == ui->Edit5 || watched == ui->Edit6)) {
        cutenable();
        if (!Timer2.isActive()) Timer2.start();
    }
    // The box may hold other text, which saveproc would silently refuse, so leaving it falls back
    // to jpg.
    if (type == QEvent::FocusOut && watched == ui->ComboBox1) {
        const QString text = ui->ComboBox1->currentText();
        if (text != u"jpg" && text != u"png") ui->ComboBox1->setCurrentText(QStringLiteral("jpg"));
    }
    if (type == QEvent::Paint && watched == ui->Image3) {
        // The widget has exactly the picture's size, so one rectangle serves as both source and
        // destination and only the exposed part is drawn.
        const QRect area = static_cast<QPaintEvent*>(event)->rect();
        QPainter p(ui->Image3);
        if (!current_.isNull()) p.drawImage(area, current_, area);
        return true;
    }
    if (type == QEvent::Paint &&
        (watched == ui->Image1 || watched == ui->Image2 || watched == ui->rulercorner)) {
        // The corner is passed as horizontal, which gives it the line along its bottom edge.
        paintruler(static_cast<QWidget*>(watched), watched != ui->Image2);
        return true;
    }
    QWidget* view = ui->Panel3->viewport();
    // The cut lines are as long as the view is wide or high and must be stretched with it.
    if (watched == view && type == QEvent::Resize) placeoverlays();
    if (watched == view && !current_.isNull()) {
        // Bringing the mouse onto the view is what ends crop mode, so the moves that follow drag
        // the size handles again.
        if (type == QEvent::Enter) cutdisable();
        if (type == QEvent::MouseMove && !editor_crop_mode) {
            const QPoint o = pictureorigin();
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint() - o;
            // While a size field keeps the focus returnhandles waits, so the focus is handed to
            // the view and the handles can return once the mouse has left.
            if (ui->Edit1->hasFocus() || ui->Edit2->hasFocus()) ui->Panel3->setFocus();
            const int x = std::max(1, at.x());
            // Split as the picture's offset and the rest, so a scrolled view rounds alike.
            const double ratio = editor_aspect_ratio > 0 ? editor_aspect_ratio : 1.0;
            const int l = o.x();
            // With the ratio 1.5, a view scrolled by 100 (l = -100) and x = 200, this gives 300 /
            // 1.5 = 200 plus -66.7 rounded to -67, so y = 133. Without the lock the mouse sets
            // both sides freely. Neither side goes below 1.
            const int y =
                ui->ToolButton2->isChecked()
                    ? std::max(1, int(std::nearbyint((x - l) / ratio) + std::nearbyint(l / ratio)))
                    : std::max(1, at.y());
            movehandles(x, y);
        }
        // The moves before the press have put the size under the mouse into the fields, and
        // resizeproc reads it from there. The handles let the mouse through, so their areas are
        // tested here by geometry.
        if (type == QEvent::MouseButtonPress && !editor_crop_mode) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (ui->Image3->geometry().contains(at) || Panel5->geometry().contains(at) ||
                Panel6->geometry().contains(at))
                resizeproc();
        }
        // If the cursor is still over the view the handles stay, and Timer3 returns them once it
        // has gone.
        if (type == QEvent::Leave && !editor_crop_mode && !cursorinarea())
            movehandles(editor_target_width, editor_target_height);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace hv::workbench

#include "moc_picture_editor_window.cpp"
