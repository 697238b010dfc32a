/*
 * Puts a close off until the run has ended: closeEvent and reject note the wish, ask for the stop
 * and leave the window open, and runfinished carries the close out. A derived window must call
 * runfinished when runbusy() is already false, or its close() is put off again.
 */
#include "workbench/run_window.h"

#include "widgets/window_work.h"

#include <QCloseEvent>

#include <utility>

namespace hv::workbench {

RunWindow::RunWindow(QWidget* parent) : QDialog(parent)
{
    // The program's close-down hides the window without asking it to close.
    widgets::stopwhenclosed(*this, [this] {
        if (runbusy()) closeduringrun();
    });
}

void RunWindow::closeduringrun()
{
    closedduringrun_ = true;
    stoprun();
}

void RunWindow::runfinished()
{
    closedduringrun_ = false;
    if (std::exchange(closepending_, false)) close();
}

void RunWindow::closeEvent(QCloseEvent* event)
{
    if (runbusy()) {
        closepending_ = true;
        closeduringrun();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void RunWindow::reject()
{
    if (runbusy()) {
        closepending_ = true;
        closeduringrun();
        return;
    }
    QDialog::reject();
}

} // namespace hv::workbench

#include "moc_run_window.cpp"
