#pragma once
// Windows that add to the main window's link list: typed or pasted links (TForm3) and the
// paths of files chosen on disk (TForm71). Both change the store's list and say so through
// linklistchanged, on which the main window shows the new count.

#include <QDialog>

#include <memory>

class QAction;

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
// nothing.
QStringList listfolderfiles(const QString& folder, const QString& filter);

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
// link list as paths.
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

    void Button1Click(); // add the selected lines (all when none or all are selected)
    void Button2Click(); // empty the link list

    std::unique_ptr<Ui::TForm71> ui;
    QAction* N1 = nullptr; // "сбросить выделение"
    QAction* N2 = nullptr; // "выделить все"

signals:
    void linklistchanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The folder listed left the disk: its files go from the list at once, and the window says
    // why under the list (nothing is added from a folder that no longer exists).
    void foldergone(const QString& folder);

    project::SettingsList& links_;
    platform::Messages& messages_;
    // The folder whose files the list holds.
    QString listed_;
};

} // namespace hv::app
