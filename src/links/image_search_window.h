#pragma once
// The image-search parser's window.

#include "links/link_tools_host.h"

#include <QDialog>

#include <atomic>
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

// " Парсер Google картинок": the queries are searched one result page at a time with the
// window responsive, the picture addresses listed, and then (when asked) downloaded by the
// engine's workers, each picture optionally added to the workbench project's picture list.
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
    // A search is running (the window's own loop).
    bool searching() const { return searching_; }

    std::unique_ptr<Ui::TForm58> ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The search of step 4 to 6; false when it was stopped.
    bool search(const QStringList& queries, const QStringList& encoded);
    void startdownloads();
    void endsearch();

    LinkToolsContext c_;
    ImageDownloadEngine& engine_;
    std::atomic<bool> search_stop_flag{false};
    bool searching_ = false;
    QAction* paste_ = nullptr;
};

} // namespace hv::links
