#pragma once
// Downloads that a window command waits for (a page for a link tool, the update centre's
// files): the request runs on a thread of its own while the caller waits with the window
// responsive, and status panel 1 follows the download.

#include "net/http_client.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

namespace hv {

// The two ways the main window has always shown a download: the first with a leading blank
// and panel 1 emptied at the end, the second without the blank and its last text left standing.
enum class DownloadStyle { first, second };

// Panel 1's text for received bytes of an expected size (0 when none was announced).
QString downloadprogresstext(qint64 received, qint64 expected, DownloadStyle style);

class MainThreadDownloads : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~MainThreadDownloads() override;

    // Sends the request and returns its answer; meanwhile window events go on being handled
    // and `panel1` gets the progress texts. The request's own stop flag, if any, still works,
    // and its own progress callback, if any, is called in this thread.
    HttpResponse download(HttpRequest request, DownloadStyle style,
                          const std::function<void(const QString&)>& panel1);
    // Aborts every download under way (closing the program); later ones start again.
    void abortall();
    // Downloads under way.
    int active() const { return active_; }

private:
    std::atomic<bool> abort_{false};
    int active_ = 0;
};

} // namespace hv
