/*
 * Drives one marking run at a time from a dialog's two buttons. A run is a child object of the
 * window: its progress goes to the status bar, and its end clears run_, which doubles as the busy
 * flag. A stop leaves run_ set until the run reports its end, so a new start is refused until
 * then.
 */
#include "workbench/highlight_window.h"

#include "ui_highlight_window.h"
#include "widgets/window_work.h"
#include "workbench/highlight_pass.h"

namespace hv::workbench {

TForm38::TForm38(documents::WorkbenchProject& project, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm38>()), project_(project)
{
    ui->setupUi(this);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm38::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm38::Button2Click);
    // Closing the window (Esc, the title bar, the program's close-down) stops a run as
    // "остановить" does.
    widgets::stopwhenclosed(*this, [this] { Button2Click(); });
}

TForm38::~TForm38() = default;

void TForm38::openwindow()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void TForm38::Button1Click()
{
    if (run_) return;
    ui->Button1->setEnabled(false);
    ui->Button2->setEnabled(true);
    bool ok = false;
    qint64 threshold = ui->Edit1->text().toLongLong(&ok);
    if (!ok) threshold = 40000;
    run_ = new HighlightRun(project_, threshold, this);
    connect(run_, &HighlightRun::progress, this, [this](int percent) {
        ui->StatusBar1->showMessage(QStringLiteral("выполнено: %1%").arg(percent));
    });
    connect(run_, &HighlightRun::finished, this, [this](bool completed) {
        // The run is the sender of this signal, so its deletion is left to the event loop instead
        // of happening inside its own emit.
        run_->deleteLater();
        run_ = nullptr;
        restorebuttons();
        if (completed) close();
    });
    run_->start();
}

void TForm38::Button2Click()
{
    if (run_) run_->stop();
    restorebuttons();
}

void TForm38::restorebuttons()
{
    ui->Button1->setEnabled(true);
    ui->Button2->setEnabled(false);
}

} // namespace hv::workbench

#include "moc_highlight_window.cpp"
