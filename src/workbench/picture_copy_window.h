#pragma once
// " Копирование изображений проекта в новую папку" (TForm30): copies the selected pictures of
// the project into the folder chosen in a folder tree and points their entries at the copies;
// every entry goes back to the project when the window closes.

#include "workbench/run_window.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QLabel;
class QStringListModel;

namespace Ui {
class TForm30;
}
namespace hv::platform {
class Messages;
}
namespace hv::widgets {
class FolderTree;
}

namespace hv::workbench {

class TForm30 : public RunWindow {
    Q_OBJECT
public:
    // askfoldername: the folder-name prompt; its callback hears whether it was confirmed and the
    // name. Empty: "*" stays unavailable.
    using FolderPrompt = std::function<void(std::function<void(bool, const QString&)>)>;
    TForm30(platform::Messages& messages, const QString& programfolder, FolderPrompt askfoldername,
            QWidget* parent = nullptr);
    ~TForm30() override;

    std::unique_ptr<Ui::TForm30> ui;
    widgets::FolderTree& tree() { return *tree_; }

    void setentries(const QStringList& entries);
    QStringList entries() const;
    // Shown application-modal without a nested loop; nothing is selected.
    void openwindow();

    // The copy run over the selected entries, off the GUI thread.
    void Button1Click();
    void Button3Click(); // "*": a new folder inside the tree's folder
    void Button4Click(); // "выделить все"
    // The name the prompt gave: the folder made inside the tree's folder and selected.
    void makefolder(bool confirmed, const QString& name);

    bool copying() const { return copying_; }
    QString statustext() const;
    // Called in the copy's thread before each picture is copied, with its row: a test holds a
    // run there, so that what it does comes while the run goes on.
    std::function<void(int row)> beforecopy;

signals:
    void copyended();

protected:
    bool runbusy() const override { return copying_; }
    // The window has no stop button: only its close stops a run, before the next picture.
    void stoprun() override { copystop_ = true; }

private:
    void progress(int percent);
    void finished(int copied, int selected, const QList<QPair<int, QString>>& moved);

    platform::Messages& messages_;
    FolderPrompt askfoldername_;
    widgets::FolderTree* tree_ = nullptr;
    QStringListModel* model_ = nullptr;
    QLabel* panel_ = nullptr;
    bool copying_ = false;
    std::atomic<bool> quit_{false};
    std::atomic<bool> copystop_{false};
    std::thread copier_;
};

} // namespace hv::workbench
