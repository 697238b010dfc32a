#pragma once
// Downloads of window commands: a request on a thread of its own, with the window responsive
// meanwhile. Either the command waits for the answer (download(), status panel 1 following it)
// or it goes on when the answer comes (start()), so that nothing waits at all. Closing the
// program aborts both kinds and lets no later one go out.

#include "net/http_client.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>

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
    // Aborts what is under way and waits for the aborted transfers' threads.
    ~MainThreadDownloads() override;

    // Sends the request and returns its answer; meanwhile window events go on being handled
    // and `panel1` gets the progress texts. The request's own stop flag, if any, still works,
    // and its own progress callback, if any, is called in this thread. Once the program
    // closes, nothing is sent: the answer is a stopped one at once.
    HttpResponse download(HttpRequest request, DownloadStyle style,
                          const std::function<void(const QString&)>& panel1);

    // Sends the request and returns at once. `done` is called later in this thread with the
    // answer, and the request's progress callback, if any, in this thread as pieces come;
    // neither is called once the download was cancelled (cancel(), abortall(), close()) or
    // `context` (the window it is for; never null) is gone, whose end cancels it. The number it
    // returns is for cancel(); 0 once the program closes, when nothing is sent or called.
    quint64 start(HttpRequest request, QObject* context, std::function<void(HttpResponse)> done);
    // That download's transfer is cut short and its `done` is not called. Returns at once.
    void cancel(quint64 id);

    // Aborts every download under way; later ones start again.
    void abortall();
    // The program closes: every download under way is aborted and no later one is sent.
    void close();
    bool closed() const { return closed_.load(); }
    // Downloads waited for under way.
    int active() const { return active_; }
    // Started downloads whose answer has not been taken yet (cancelled ones included, until
    // their transfer has ended).
    int started() const { return int(background_.size()); }

private:
    struct Background {
        std::atomic<bool> stop{false};
        std::thread thread;
        QPointer<QObject> context;
        QMetaObject::Connection contextgone;
        std::function<void(HttpResponse)> done;
    };
    // The answer of a started download, in this thread.
    void finished(quint64 id, HttpResponse response);
    // The download still wants its answer: not cancelled and its context alive.
    Background* wanted(quint64 id);

    std::atomic<bool> abort_{false};
    std::atomic<bool> closed_{false};
    int active_ = 0;
    std::map<quint64, std::unique_ptr<Background>> background_;
    quint64 lastid_ = 0;
};

} // namespace hv
