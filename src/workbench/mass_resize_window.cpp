/*
 * Runs a list of picture paths through massresizepicture in one worker thread and shows the
 * outcome in a dialog. The start copies the list and the options, so the thread does not touch
 * widgets; it sends results back as queued calls, which the GUI thread handles in order: one per
 * picture, then the end of the run. Two atomic flags end the loop early, one for a user stop that
 * is still reported, one for destruction that is not. running_ belongs to the GUI thread alone.
 */
#include "workbench/mass_resize_window.h"

#include "platform/messages.h"
#include "widgets/modal_windows.h"
#include "workbench/picture_window.h"

#include "ui_mass_resize_window.h"

#include <QCloseEvent>
#include <QMenu>
#include <QStringListModel>

namespace hv::workbench {

namespace {

// On failure toInt gives 0, so *value is overwritten even when the result is false.
bool wholenumber(const QString& text, int* value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok;
}

} // namespace

TForm25::TForm25(platform::Messages& messages, QWidget* parent)
    : RunWindow(parent), ui(std::make_unique<Ui::TForm25>()), messages_(messages)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TForm25"));
    ui->mainlayout->setStretch(0, 1);
    model_ = new QStringListModel(this);
    ui->ListBox1->setModel(model_);

    addAction(ui->FClose);
    connect(ui->FClose, &QAction::triggered, this, &QDialog::close);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm25::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm25::Button3Click);
    connect(ui->TrackBar1, &QSlider::valueChanged, this, [this](int value) {
        ui->TrackBar1->setToolTip(QStringLiteral("качество jpeg: ") + QString::number(value) +
                                  QStringLiteral("%"));
    });
    for (QLineEdit* e : {ui->Edit1, ui->Edit2}) {
        e->installEventFilter(this);
        // A field that is left empty, or holds other text or a number below 1, goes back to 1.
        connect(e, &QLineEdit::editingFinished, this, [e] {
            int value = 0;
            if (!wholenumber(e->text(), &value) || value < 1) e->setText(QStringLiteral("1"));
        });
    }
    ui->ComboBox1->installEventFilter(this);

    connect(ui->ListBox1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        openpicture(messages_, i.isValid() ? i.data().toString() : QString(),
                    QStringLiteral("Не удается открыть это изображение!"));
    });
    auto* menu = new QMenu(ui->ListBox1);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    menu->addAction(ui->N2);
    menu->addAction(ui->N1);
    menu->addSeparator();
    menu->addAction(ui->N4);
    connect(
        ui->ListBox1, &QWidget::customContextMenuRequested, this,
        [this, menu](const QPoint& at) { menu->popup(ui->ListBox1->viewport()->mapToGlobal(at)); });
    connect(ui->N2, &QAction::triggered, this, [this] {
        openpicture(messages_, focusedpath(), QStringLiteral("Не удалось открыть изображение!"));
    });
    connect(ui->N1, &QAction::triggered, this, [this] {
        showpictureinfolder(messages_, focusedpath(),
                            QStringLiteral("Не удалось открыть проводник системы!"));
    });
}

TForm25::~TForm25()
{
    // The thread uses this object, so it must be joined before the members go. The flags are read
    // between pictures, so the wait can last as long as the picture in hand.
    quit_ = true;
    massresize_stop_flag = true;
    if (worker_.joinable()) worker_.join();
}

void TForm25::setentries(const QStringList& entries)
{
    model_->setStringList(entries);
}

QStringList TForm25::entries() const
{
    return model_->stringList();
}

void TForm25::openwindow()
{
    widgets::openmodal(*this);
}

QString TForm25::focusedpath() const
{
    const QModelIndex current = ui->ListBox1->currentIndex();
    return current.isValid() ? current.data().toString() : QString();
}

MassResizeOptions TForm25::options() const
{
    MassResizeOptions o;
    o.mode = ui->RadioButton1->isChecked()   ? MassResizeOptions::shrink
             : ui->RadioButton2->isChecked() ? MassResizeOptions::all
                                             : MassResizeOptions::keep;
    // The fields hold whole numbers of at least 1 once left; one still being typed counts so.
    int value = 0;
    o.boxwidth = wholenumber(ui->Edit1->text(), &value) && value >= 1 ? value : 1;
    o.boxheight = wholenumber(ui->Edit2->text(), &value) && value >= 1 ? value : 1;
    o.gifstopng = ui->CheckBox1->isChecked();
    o.convert = ui->CheckBox2->isChecked();
    const QString format = ui->ComboBox1->currentText();
    o.format = format == u"png" ? format : QStringLiteral("jpg");
    o.mirror = ui->CheckBox3->isChecked();
    o.quality = ui->TrackBar1->value();
    return o;
}

void TForm25::Button1Click()
{
    if (running_) return;
    massresize_stop_flag = false;
    running_ = true;
    ui->Button1->setEnabled(false);
    ui->Button3->setEnabled(true);
    const QStringList all = model_->stringList();
    // A range of 0 to 0 would turn the bar into a busy indicator, so an empty list still gets a
    // maximum of 1.
    ui->ProgressBar1->setMaximum(std::max(1, int(all.size())));
    ui->ProgressBar1->setValue(0);
    const MassResizeOptions o = options();
    // Assigning to a std::thread that is still joinable terminates the program, so an earlier
    // thread is joined first.
    if (worker_.joinable()) worker_.join();
    worker_ = std::thread([this, all, o, hook = beforepicture] {
        bool stopped = false;
        // The pictures of a run are decoded into the same memory.
        QImage buffer;
        for (int i = 0; i < all.size(); ++i) {
            // quit_ is tested first and returns without posting finished(), since the window is
            // being destroyed.
            if (quit_.load()) return;
            // A stop pressed during the last picture comes too late for this test, so that run
            // ends with stopped false.
            if (massresize_stop_flag.load()) {
                stopped = true;
                break;
            }
            if (hook) hook(i);
            const QString path = massresizepicture(all[i], o, &buffer);
            QMetaObject::invokeMethod(
                this, [this, i, path] { picturedone(i, path); }, Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(
            this, [this, stopped] { finished(stopped); }, Qt::QueuedConnection);
    });
}

void TForm25::picturedone(int row, const QString& path)
{
    ui->ProgressBar1->setValue(row + 1);
    // The list may have been replaced by setentries() during the run, hence the row test; a name
    // is written only when the resize changed it.
    if (row < model_->rowCount() && model_->index(row).data().toString() != path)
        model_->setData(model_->index(row), path);
}

void TForm25::Button3Click()
{
    massresize_stop_flag = true;
}

// The order matters: the thread is joined and running_ cleared before the signal goes out, so a
// listener that asks running() or starts a new run finds the window idle.
void TForm25::finished(bool stopped)
{
    if (worker_.joinable()) worker_.join();
    ui->ProgressBar1->setValue(0);
    ui->Button1->setEnabled(true);
    ui->Button3->setEnabled(false);
    running_ = false;
    emit runended(stopped);
    runfinished();
}

bool TForm25::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->ComboBox1 && event->type() == QEvent::FocusOut) {
        const QString text = ui->ComboBox1->currentText();
        if (text != u"jpg" && text != u"png") ui->ComboBox1->setCurrentText(QStringLiteral("jpg"));
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace hv::workbench

#include "moc_mass_resize_window.cpp"
