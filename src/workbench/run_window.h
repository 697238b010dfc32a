#pragma once
// A picture window with a run off the GUI thread. Every way out of the window stops the run as
// its stop does: a close asked for while the run goes on (Esc, the title bar, a close button)
// stops it and takes effect when the run has ended; the program's close-down, which hides the
// window, stops it too.

#include <QDialog>

namespace hv::workbench {

class RunWindow : public QDialog {
    Q_OBJECT
public:
    explicit RunWindow(QWidget* parent = nullptr);

protected:
    // True while a run goes on.
    virtual bool runbusy() const = 0;
    // Asks the run to end as the window's stop does; never waits for it.
    virtual void stoprun() = 0;
    // The run going on was stopped by the window's close: its end says nothing (the user has
    // left the window).
    bool closedduringrun() const { return closedduringrun_; }
    // The run's end: the window closes now when a close was asked for meanwhile.
    void runfinished();

    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void closeduringrun();

    bool closepending_ = false;
    bool closedduringrun_ = false;
};

} // namespace hv::workbench
