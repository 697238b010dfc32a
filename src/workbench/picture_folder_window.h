#pragma once
// " Добавление изображений в проект" (TForm22): lists the pictures of a folder chosen in a
// folder tree (and of its subfolders on request) as thumbnails and adds the selected ones to a
// working copy of the project's picture list, which goes back to the project when it closes.

#include "workbench/picture_files.h"
#include "workbench/run_window.h"

#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QLabel;
class QStringListModel;

namespace Ui {
class TForm22;
}
namespace hv::platform {
class Messages;
}
namespace hv::widgets {
class FolderTree;
class ThumbnailList;
} // namespace hv::widgets

namespace hv::workbench {

class TForm22 : public RunWindow {
    Q_OBJECT
public:
    // last_folder_addimages: where the folder last clicked is kept (may be null).
    TForm22(platform::Messages& messages, const QString& programfolder,
            QString* last_folder_addimages, QWidget* parent = nullptr);
    ~TForm22() override;

    std::unique_ptr<Ui::TForm22> ui;
    widgets::FolderTree& tree() { return *tree_; }
    widgets::ThumbnailList& foundlist();

    // The working copy of the project's list (ListBox2).
    void setworkinglist(const QStringList& list);
    QStringList workinglist() const;

    // Shown application-modal without a nested loop.
    void openwindow();

    // The folder search on the tree's folder, off the GUI thread.
    void search();
    // Called in the search's thread as each search begins, with the stop flag: a test holds a
    // search there, so that what it does comes while the search runs.
    std::function<void(const std::atomic<bool>& stop)> searchstart;
    // The adding run over the selected found pictures.
    void addingrun();
    void Button1Click(); // "выделить все"
    void Button3Click(); // "остановить"
    void Button4Click(); // "удалить все изображения из проекта"
    // Delete or Backspace in ListBox2.
    void deleteworkingselection();
    void resetfoundimageinfo();
    void Timer2Timer();

    // A search or adding run is going.
    bool working() const { return working_; }
    // The folder whose pictures the found list holds (the last search's).
    QString searchedfolder() const { return searchfolder_; }
    int addimages_added_count = 0;
    std::atomic<bool> addimages_stop_flag{false};
    QTimer Timer2{this};

    // Status panels 0, 1 and 2.
    QString statuspanel(int n) const;

signals:
    // A progress text just written to panel 2.
    void progressshown(const QString& text);
    // A search or adding run ended.
    void runended();

protected:
    void showEvent(QShowEvent* event) override;
    bool runbusy() const override { return working_; }
    void stoprun() override { Button3Click(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Work { searching, adding };
    void deactivate(Work work);
    void activate();
    void showcount();
    void showpanels();
    void searchfound(int generation, const QStringList& batch);
    void searchdone(int generation);
    void addslice();
    void finishadding();
    void endrun();
    void treeclicked();
    PictureTypes types() const;
    void stopsearch();
    // The folder searched left the disk: its pictures go from the found list at once, and the
    // label says why (nothing is added from a folder that no longer exists).
    void foldergone();

    platform::Messages& messages_;
    QString* last_folder_;
    widgets::FolderTree* tree_ = nullptr;
    QStringListModel* working_model_ = nullptr;
    QLabel* panels_[3] = {nullptr, nullptr, nullptr};
    bool working_ = false;
    int timer2ticks_ = 0;
    // The folder and the mode of the search whose results the list shows.
    QString searchfolder_;
    bool searchsubfolders_ = false;
    bool foldergone_ = false;
    int searchgeneration_ = 0;
    std::thread searcher_;
    // The adding run.
    int addindex_ = 0;
    int lastpercent_ = -1;
};

} // namespace hv::workbench
