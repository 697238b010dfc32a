#pragma once
// " Генерация html сайта" (TForm31): the static site of the workbench's documents from the
// user's page template, and " Вставка дополнительного кода" (TForm32): its three free code
// blocks. The site is built on a worker thread over what the run took from the project.

#include "documents/document_source.h"

#include <QDialog>
#include <QPointer>

#include <atomic>
#include <memory>

class QThread;

namespace Ui {
class TForm31;
class TForm32;
} // namespace Ui
namespace hv::platform {
class Messages;
}
namespace hv::widgets {
class FolderTree;
}

namespace hv::exporting {

struct SiteResult;

// Asked before a run over a template that holds nothing but blank characters: the pages would
// be empty files, only the sitemap keeping its lines.
inline const QString siteemptytemplate =
    QStringLiteral("Шаблон сайта пуст: все страницы сайта, кроме карты сайта, получатся пустыми. "
                   "Все равно создать сайт?");

class TForm32 : public QDialog {
    Q_OBJECT
public:
    // programfolder: with its trailing "/"; the blocks' files lie in it.
    TForm32(platform::Messages& messages, const QString& programfolder, QWidget* parent = nullptr);
    ~TForm32() override;

    std::unique_ptr<Ui::TForm32> ui;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    platform::Messages& messages_;
    QString programfolder_;
};

class TForm31 : public QDialog {
    Q_OBJECT
public:
    // openfolder: the folder the folder tree opens at, nothing chosen (the home folder by
    // default).
    TForm31(const documents::DocumentSource& project, platform::Messages& messages,
            const QString& programfolder, const QString& openfolder = QString(),
            QWidget* parent = nullptr);
    ~TForm31() override;

    std::unique_ptr<Ui::TForm31> ui;

    void openwindow();
    // The label's count as the workbench gives it before showing the window.
    void showcount(int doc_count);

    widgets::FolderTree& foldertree() { return *tree_; }
    TForm32& customwindow() { return *custom_; }
    // The output folder: the folder tree's selected folder.
    QString outputfolder() const;
    void choosefolder(const QString& path);

    bool running() const { return running_; }
    // "остановить": the run ends at the next document of its first pass.
    void stop() { site_stop_flag = true; }

    void Button1Click();

signals:
    // A run ended (stopped, refused, failed or done); its messages shown.
    void runfinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void filebutton();
    // "путь сохранения: " and the output folder, or the folder chosen that left the disk.
    void showfolder();
    void finishrun(const SiteResult& result);
    void savetemplate();

    const documents::DocumentSource& project_;
    platform::Messages& messages_;
    QString programfolder_;
    widgets::FolderTree* tree_ = nullptr;
    // The folder chosen, gone from the disk since.
    QString gonefolder_;
    TForm32* custom_ = nullptr;
    std::atomic<bool> site_stop_flag{false};
    QPointer<QThread> worker_;
    bool running_ = false;
    bool closepending_ = false;
    // The run going on was stopped by the program's close-down: its end says nothing.
    bool closedduringrun_ = false;
};

} // namespace hv::exporting
