#include "workbench/run_window.h"

#include <QCloseEvent>

#include <utility>

namespace hv::workbench {

void RunWindow::runfinished()
{
    if (std::exchange(closepending_, false)) close();
}

void RunWindow::closeEvent(QCloseEvent* event)
{
    if (runbusy()) {
        closepending_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void RunWindow::reject()
{
    if (runbusy()) {
        closepending_ = true;
        return;
    }
    QDialog::reject();
}

} // namespace hv::workbench

#include "moc_run_window.cpp"
