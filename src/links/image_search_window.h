#pragma once
// The image-search parser's window.

#include "links/link_tools_host.h"

#include <QDialog>

#include <memory>

class QAction;

namespace Ui {
class TForm58;
}
namespace hv::documents {
class WorkbenchProject;
}

namespace hv::links {

class ImageDownloadEngine;
class ImageSearchRun;

// " Парсер Google картинок": the queries are searched one result page at a time while the window
// goes on answering, the picture addresses listed, and then (when asked) downloaded by the
// engine's workers, each picture optionally added to the workbench project's picture list.
// Closing the window stops what it started as its stop button does: a search cancelled offers
// "продолжить", downloads pause with their remaining links kept.
class TForm58 : public QDialog {
    Q_OBJECT
public:
    // project: the workbench's project, whose picture list "добавлять картинки в проект" fills.
    TForm58(LinkToolsContext context, ImageDownloadEngine& engine,
            documents::WorkbenchProject& project, QWidget* parent = nullptr);
    ~TForm58() override;

    void Button1Click(); // "начать парсинг" / "продолжить"
    void Button3Click(); // "отмена" / "приостановить"
    void Button4Click(); // "скопировать ссылки в буфер"
    void Button2Click(); // "f"
    // The queries' context menu: "вставить из буфера".
    QAction* pasteaction() const { return paste_; }
    // A search is running.
    bool searching() const { return search_ != nullptr; }
    // As "отмена" / "приостановить" when something runs; closing the window does the same.
    void stopwork();

    std::unique_ptr<Ui::TForm58> ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The search of steps 4 to 6; its end starts the downloads unless it was stopped.
    void search(const QStringList& queries, const QStringList& encoded);
    void searchended(bool stopped);
    void startdownloads();

    LinkToolsContext c_;
    ImageDownloadEngine& engine_;
    ImageSearchRun* search_ = nullptr;
    QAction* paste_ = nullptr;
};

} // namespace hv::links
