#pragma once
// The choice of the content folder (TForm10) and the prompt for a new folder's name (TForm11).

#include "widgets/folder_tree.h"

#include <QDialog>

#include <memory>

class QAction;

namespace Ui {
class TForm10;
class TForm11;
} // namespace Ui

namespace hv::platform {
class Messages;
}
namespace hv::project {
class SettingsStore;
}

namespace hv::app {

using widgets::FolderScroller;

// " Введите имя папки": asks for a new folder's name and creates nothing itself; the caller
// opens it, then on `finished` reads Edit1 and folder_prompt_confirmed.
class TForm11 : public QDialog {
    Q_OBJECT
public:
    TForm11(platform::Messages& messages, QWidget* parent = nullptr);
    ~TForm11() override;

    QString foldername() const;
    bool folder_prompt_confirmed = false;

    std::unique_ptr<Ui::TForm11> ui;

public slots:
    // "отмена" and Esc: the name is emptied, the prompt closes unconfirmed.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void confirm();
    void Edit1Return();

    platform::Messages& messages_;
};

// "Указать директорию": a folder tree of the whole file system; "ok" puts the chosen folder
// into the main window's content folder field.
class TForm10 : public QDialog {
    Q_OBJECT
public:
    TForm10(project::SettingsStore& store, platform::Messages& messages,
            const QString& programfolder, QWidget* parent = nullptr);
    ~TForm10() override;

    // The selected folder's path ("" when none), and selecting one in the tree.
    QString selectedpath() const;
    bool selectfolder(const QString& path);
    // The folder chosen last, without a trailing separator; kept while the window lives.
    QString lastfolder() const { return lastfolder_; }

    void Button1Click(); // ok
    void Button3Click(); // create a folder inside the selected one

    TForm11& prompt() { return *prompt_; }
    std::unique_ptr<Ui::TForm10> ui;
    // The folder tree's menu: "обновить папку", "открыть проводник".
    QAction* N1 = nullptr;
    QAction* N2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void promptclosed();

    project::SettingsStore& store_;
    platform::Messages& messages_;
    TForm11* prompt_ = nullptr;
    bool promptforme_ = false;
    QString lastfolder_;
};

} // namespace hv::app
