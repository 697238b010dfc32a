#pragma once
// " Добавление файлов" (TForm18): lists the matching files of a folder (in a worker), lets the
// user pick them in batches, by range or at random, and adds them into a group of the workbench
// tree or distributes them over groups named by a line of each file. The file list, its marks and
// the group selection live as long as the window.

#include "documents/workbench_project.h"
#include "workbench/file_adding.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QThread;
class QTreeWidgetItem;

namespace Ui {
class TForm18;
}
namespace hv::platform {
class Messages;
}
namespace hv::widgets {
class FolderTree;
}

namespace hv::workbench {

class AddFileListModel;

// What the window needs of the workbench window.
struct AddFilesLinks {
    // last_folder_addfiles, read and written.
    std::function<QString()> lastfolder;
    std::function<void(const QString&)> setlastfolder;
    // The workbench's status panel 0 and its tree, told of the new count.
    std::function<void()> countchanged;
    // Offered beside the home folder in the folder tree's menu.
    QString programfolder;
};

class TForm18 : public QDialog {
    Q_OBJECT
public:
    TForm18(documents::WorkbenchProject& project, platform::Messages& messages, AddFilesLinks links,
            QWidget* parent = nullptr);
    ~TForm18() override;

    std::unique_ptr<Ui::TForm18> ui;

    // Shown application-modal without a nested loop.
    void openwindow();

    widgets::FolderTree& foldertree() { return *tree_; }
    AddFileList& files() { return files_; }
    RandomSource* random = nullptr;

    // The folder listed, as a click in the folder tree does.
    void choosefolder(const QString& folder);
    bool listing() const { return lister_ != nullptr; }
    // Called in the listing thread as each listing begins, with the listing's stop flag: a test
    // holds a listing there, so that what it does comes while the listing runs.
    std::function<void(const std::atomic<bool>& stop)> listingstart;
    bool adding() const { return run_.running(); }
    // Selected file-list positions, in order.
    QList<int> selectedfiles() const;
    void selectfiles(const QList<int>& positions);
    // The workbench group of the selected group-list entry.
    int selectedgroup() const;
    void selectgroup(int id);
    int addfiles_added = 0;

    // TForm18.rebuildrubriklist: the group list from the workbench tree's groups.
    void rebuildrubriklist();
    // TForm18.ToAddAmountCheck.
    void ToAddAmountCheck();

signals:
    void listingfinished();
    void addingfinished();

public:
    // The folder tree's menu: "обновить папку", "открыть проводник".
    QAction* N1 = nullptr;
    QAction* N2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void maketree();
    void listfolder();
    enum class Work { listing, adding };
    void deactivate(Work work);
    void activate();
    void addtogroup(bool distribute);
    void addended(bool stopped);
    void showstatuses();
    void selectnextgroup();
    void stop();
    int batchsize();
    // The folder listed left the disk: its files go from the list at once, and the label says
    // why (nothing is added from a folder that no longer exists).
    void foldergone();

    documents::WorkbenchProject& project_;
    platform::Messages& messages_;
    AddFilesLinks links_;
    widgets::FolderTree* tree_ = nullptr;
    AddFileList files_;
    AddFileListModel* model_ = nullptr;
    AddFilesRun run_;
    std::unique_ptr<QThread> lister_;
    std::shared_ptr<std::atomic<bool>> liststop_;
    std::shared_ptr<std::atomic<int>> listcount_;
    QString folder_;
    bool foldergone_ = false;
    QLabel* panel_[3] = {};
    // The run in progress: take-all mode, distribution, the group-list row before it.
    bool takeall_ = false;
    bool distribute_ = false;
    int grouprow_ = 0;
    // The adding run was stopped by the window's close: its end says nothing.
    bool closedduringrun_ = false;
};

} // namespace hv::workbench
