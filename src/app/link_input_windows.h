#pragma once
// Windows that add to the main window's link list: typed or pasted links (TForm3) and the
// paths of files chosen on disk (TForm71). Both change the store's list and say so through
// linklistchanged, on which the main window shows the new count.

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>

class QAction;
class QStringListModel;

namespace Ui {
class TForm3;
class TForm71;
} // namespace Ui

namespace hv::platform {
class Messages;
}
namespace hv::project {
class SettingsStore;
class SettingsList;
} // namespace hv::project
namespace hv::app {

// The files of a folder, each as folder + "/" + name, in name order (`comparefilenames`); with a
// filter only those whose extension (the text after the last "." of the name, the whole name
// without one) equals it exactly. Sub-folders are skipped; a folder that cannot be read lists
// nothing. A set `stop` ends the reading early, and nothing is given.
QStringList listfolderfiles(const QString& folder, const QString& filter,
                            const std::atomic<bool>* stop = nullptr);

// " Ввести ссылки": links typed or pasted, one per line.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    TForm3(project::SettingsStore& store, QWidget* parent = nullptr);
    ~TForm3() override;

    void Button1Click(); // ok: the non-empty lines go to the end of the link list

    std::unique_ptr<Ui::TForm3> ui;

signals:
    void linklistchanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void countlines();

    project::SettingsList& links_;
};

// " Добавление файлов с диска": the files of a folder, filtered by extension, added to the
// link list as paths. A folder is read on a thread of the window's own, never the window's:
// the list is empty and says that the folder is being read until the read ends, and then gets
// its files at once, so that a folder of 200,000 files never holds the window. Meanwhile the
// files cannot be added (nothing of the folder is in the list yet); another folder chosen, the
// filter entered again, the folder's going or the window's close drop the read.
class TForm71 : public QDialog {
    Q_OBJECT
public:
    TForm71(project::SettingsStore& store, platform::Messages& messages,
            const QString& programfolder, QWidget* parent = nullptr);
    ~TForm71() override;

    // Selects a folder in the tree and lists its files, as a click on it does.
    bool selectfolder(const QString& path);
    QString selectedfolder() const;
    // Lists the selected folder's files with the current filter.
    void listfiles();
    // A folder is being read.
    bool listing() const { return listing_ != nullptr; }
    // Called in the listing's thread as each listing begins, with its stop flag: a test holds
    // a listing there, so that what it does comes while the listing runs.
    std::function<void(const std::atomic<bool>& stop)> listingstart;

    void Button1Click(); // add the selected lines (all when none or all are selected)
    void Button2Click(); // empty the link list

    std::unique_ptr<Ui::TForm71> ui;
    QAction* N1 = nullptr; // "сбросить выделение"
    QAction* N2 = nullptr; // "выделить все"

signals:
    void linklistchanged();
    // A listing's files came into the list.
    void listingfinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Listing;
    struct Handover;
    // The listing running (if any) is dropped: its files never come into the list.
    void stoplisting();
    // A listing's files, from its thread.
    void takelisting(const std::shared_ptr<Listing>& listing, const QStringList& files);
    // The folder listed left the disk: its files go from the list at once, and the window says
    // why under the list (nothing is added from a folder that no longer exists).
    void foldergone(const QString& folder);

    project::SettingsList& links_;
    platform::Messages& messages_;
    // The folder whose files the list holds.
    QString listed_;
    QStringListModel* files_ = nullptr;
    std::shared_ptr<Listing> listing_;
    std::shared_ptr<Handover> handover_;
};

} // namespace hv::app
