#pragma once
// " Вставить изображение" (TForm26): the project's picture list as thumbnails; writes picture
// tags for the selected pictures into the open document and opens the other picture tools.

#include "documents/document_source.h"

#include <QDialog>

#include <functional>
#include <memory>

class QMenu;

namespace Ui {
class TForm26;
}
namespace hv::documents {
class DocumentEditor;
class WorkbenchProject;
} // namespace hv::documents
namespace hv::platform {
class Messages;
}
namespace hv::project {
class SettingsStore;
}
namespace hv::widgets {
class ThumbnailList;
}

namespace hv::workbench {

class TForm22;
class TForm30;

// Open picture and show in folder, shared by the picture windows: an empty path (no focused
// entry) reports the failure; what the desktop makes of the request is not examined.
void openpicture(platform::Messages& messages, const QString& path, const QString& failure);
void showpictureinfolder(platform::Messages& messages, const QString& path, const QString& failure);

// What the picture window needs of the workbench window and the program around it. Empty
// openers leave their buttons unavailable.
struct PictureWindowLinks {
    documents::DocumentEditor* editor = nullptr;
    std::function<void()> focuseditor;
    // The bulk window on its pictures tab (TForm17).
    std::function<void()> showbulkpictures;
    // The image-search parser with "добавлять картинки в проект" checked (TForm58).
    std::function<void()> showimagesearch;
    // The folder-name prompt; `done` hears whether it was confirmed and the name.
    std::function<void(std::function<void(bool, const QString&)> done)> askfoldername;
    // The folder the adding window remembers between showings.
    QString* last_folder_addimages = nullptr;
};

class TForm26 : public QDialog, private documents::DocumentListener {
    Q_OBJECT
public:
    TForm26(project::SettingsStore& store, documents::WorkbenchProject& project,
            platform::Messages& messages, const QString& programfolder, PictureWindowLinks links,
            QWidget* parent = nullptr);
    ~TForm26() override;

    std::unique_ptr<Ui::TForm26> ui;
    widgets::ThumbnailList& list();
    QMenu& menu() { return *menu_; }

    // Shown application-modal without a nested loop.
    void openwindow();

    // The picture tags of the selected entries into the editor, then the window closes.
    void addimages();
    // Every record of the project list unread, and the list repainted.
    void resetimageinfocache();
    void selectall();

    void N3Click(); // open picture
    void N4Click(); // show in folder
    void N6Click(); // delete the selected entries
    void N8Click(); // "обновить данные"
    // Before the menu opens: N9 shows the number of entries.
    void preparemenu();

    void Button4Click(); // "добавить из файлов"
    void Button6Click(); // "скопировать изображения в..."

    TForm22& folderwindow();
    TForm30& copywindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // DocumentListener
    void picturelistchanged(bool replaced) override;
    QString focusedpath() const;

    project::SettingsStore& store_;
    documents::WorkbenchProject& project_;
    platform::Messages& messages_;
    QString programfolder_;
    PictureWindowLinks links_;
    QMenu* menu_ = nullptr;
    TForm22* folderwindow_ = nullptr;
    TForm30* copywindow_ = nullptr;
};

} // namespace hv::workbench
