#pragma once
// The mass file downloader's window.

#include "links/link_tools_host.h"

#include <QDialog>

#include <memory>

class QLabel;

namespace Ui {
class TForm47;
}
namespace hv::widgets {
class FolderTree;
}

namespace hv::links {

class MassDownloadEngine;

// " Массовая загрузка файлов": the address list of the downloader with its status, the save
// folder and its folder tree, the thread count and the two naming boxes; the downloads belong
// to the engine, so Esc closes the window while they go on.
class TForm47 : public QDialog {
    Q_OBJECT
public:
    TForm47(LinkToolsContext context, MassDownloadEngine& engine, QWidget* parent = nullptr);
    ~TForm47() override;

    void Button1Click(); // "начать загрузку"
    void Button5Click(); // "приостановить"
    void Button4Click(); // "добавить из списка парсинга"
    void Button6Click(); // "очистить список"
    void Button7Click(); // "редактировать/добавить ссылки" / "закончить редактирование"
    void Button2Click(); // "...": the folder tree shown or hidden
    void Button3Click(); // "f": the save folder in the file manager
    // Delete in the list: the selected lines go.
    void deleteselected();

    widgets::FolderTree& ShellTreeView1() { return *tree_; }
    // Status panel 0's text.
    QString statustext() const;

    std::unique_ptr<Ui::TForm47> ui;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshstatus();
    // "начать загрузку" while nothing runs, "приостановить" while a download runs.
    void showrunning(bool running);
    void focuschanged(QWidget* old, QWidget* now);

    LinkToolsContext c_;
    MassDownloadEngine& engine_;
    widgets::FolderTree* tree_ = nullptr;
    QLabel* panel0_ = nullptr;
};

} // namespace hv::links
