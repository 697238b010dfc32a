#pragma once
// " Массовый ресайз изображений" (TForm25): shrinks, resizes, converts and mirrors every picture
// of the project in one run off the GUI thread; changed names go back to the project when the
// window closes.

#include "workbench/picture_edit.h"
#include "workbench/run_window.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QStringListModel;

namespace Ui {
class TForm25;
}
namespace hv::platform {
class Messages;
}

namespace hv::workbench {

class TForm25 : public RunWindow {
    Q_OBJECT
public:
    explicit TForm25(platform::Messages& messages, QWidget* parent = nullptr);
    ~TForm25() override;

    std::unique_ptr<Ui::TForm25> ui;

    void setentries(const QStringList& entries);
    QStringList entries() const;
    // Shown application-modal without a nested loop.
    void openwindow();

    // The run over every entry.
    void Button1Click();
    void Button3Click(); // "остановить"
    // The options as the window shows them.
    MassResizeOptions options() const;

    bool running() const { return running_; }
    std::atomic<bool> massresize_stop_flag{false};
    // Called in the run's thread before each picture, with its row: a test holds a run there,
    // so that what it does comes while the run goes on.
    std::function<void(int row)> beforepicture;

signals:
    // A run ended; `stopped` when the stop ended it.
    void runended(bool stopped);

protected:
    bool runbusy() const override { return running_; }
    void stoprun() override { Button3Click(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void picturedone(int row, const QString& path);
    void finished(bool stopped);
    QString focusedpath() const;

    platform::Messages& messages_;
    QStringListModel* model_ = nullptr;
    bool running_ = false;
    std::atomic<bool> quit_{false};
    std::thread worker_;
};

} // namespace hv::workbench
