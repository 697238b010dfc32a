#pragma once
// A picture window with a run off the GUI thread: a close asked for while the run goes on (Esc,
// the title bar, a close button) takes effect when the run has ended.

#include <QDialog>

namespace hv::workbench {

class RunWindow : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    // True while a run goes on.
    virtual bool runbusy() const = 0;
    // The run's end: the window closes now when a close was asked for meanwhile.
    void runfinished();

    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool closepending_ = false;
};

} // namespace hv::workbench
