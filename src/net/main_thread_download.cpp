/*
 * Runs each HTTP request on a thread of its own and brings progress and answers back to this
 * object's thread as queued calls, so the table of downloads needs no lock. download() keeps its
 * state on the stack and handles events until the answer is in. start() keeps its state in a table
 * entry, which finished() takes out once the transfer has ended. An abort sets atomic flags that
 * stop the transfers; the threads are joined later.
 */
#include "net/main_thread_download.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cmath>
#include <thread>

namespace hv {

// Rounds to the nearest whole percent: 512 bytes of 1023 give 512 / 1024, so 50%. The added one
// also keeps an expected size of 0 from dividing by zero.
QString downloadprogresstext(qint64 received, qint64 expected, DownloadStyle style)
{
    const QString lead = style == DownloadStyle::first ? QStringLiteral(" ") : QString();
    if (received > expected) return QStringLiteral("загрузка документа ");
    const auto percent = qint64(std::nearbyint(double(received) / double(expected + 1) * 100.0));
    return lead + QStringLiteral("загрузка документа ") + QString::number(percent) + u'%';
}

MainThreadDownloads::~MainThreadDownloads()
{
    abort_ = true;
    // The flags are all set before the first join, so the transfers wind down together rather than
    // one after another.
    for (auto& [id, b] : background_) b->stop = true;
    // Their transfers end at once; what they post back goes with this object.
    for (auto& [id, b] : background_) b->thread.join();
}

void MainThreadDownloads::abortall()
{
    abort_ = true;
    for (auto& [id, b] : background_) {
        b->stop = true;
        // The entry itself stays until finished() or the destructor has joined its thread.
        b->done = nullptr;
    }
}

void MainThreadDownloads::close()
{
    closed_ = true;
    abortall();
}

HttpResponse MainThreadDownloads::download(HttpRequest request, DownloadStyle style,
                                           const std::function<void(const QString&)>& panel1)
{
    if (closed_.load()) {
        HttpResponse none;
        none.stopped = true;
        none.error = QStringLiteral("stopped");
        return none;
    }
    // A download can begin while another one is handling events. Clearing the flag then would undo
    // an abort that the outer download's timer has not seen yet.
    if (active_ == 0) abort_ = false;
    ++active_;
    // One flag for the transfer: the caller's own stop or the close of the program.
    const std::atomic<bool>* callerstop = request.stop;
    std::atomic<bool> stop{false};
    request.stop = &stop;

    // Calls queued by the worker that have not run when the download returns go with it.
    QObject context;
    HttpResponse response;
    // Set by a queued call in this thread, so a plain bool is enough.
    bool done = false;
    request.progress = [&context, &panel1, style, callerprogress = std::move(request.progress)](
                           qint64 received, qint64 expected) {
        QMetaObject::invokeMethod(
            &context,
            [&panel1, style, received, expected, callerprogress] {
                if (panel1) panel1(downloadprogresstext(received, expected, style));
                if (callerprogress) callerprogress(received, expected);
            },
            Qt::QueuedConnection);
    };
    QTimer check;
    // Each tick also wakes the wait below, so an abort reaches the transfer within about 20 ms
    // while events are being handled.
    check.setInterval(20);
    QObject::connect(&check, &QTimer::timeout, &context, [&] {
        if (abort_.load() || (callerstop && callerstop->load())) stop = true;
    });
    check.start();
    std::thread worker([&] {
        HttpResponse r = httprequest(request);
        QMetaObject::invokeMethod(
            &context,
            [&, r = std::move(r)]() mutable {
                response = std::move(r);
                done = true;
            },
            Qt::QueuedConnection);
    });
    // Events are handled here rather than in an event loop of the wait's own: once the
    // application quits (its last window closed during the download), every event loop returns
    // at once and the worker's answer would never be taken.
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    check.stop();
    // The worker uses locals of this function by reference, so it must have ended before they go.
    worker.join();
    --active_;
    if (style == DownloadStyle::first && panel1) panel1(QString());
    return response;
}

quint64 MainThreadDownloads::start(HttpRequest request, QObject* context,
                                   std::function<void(HttpResponse)> done)
{
    if (closed_.load()) return 0;
    // Numbers begin at 1, which leaves 0 free to mean that nothing was started.
    const quint64 id = ++lastid_;
    auto b = std::make_unique<Background>();
    b->context = context;
    b->done = std::move(done);
    // The flag lives in the heap object, whose address stays the same when its pointer moves into
    // the table.
    request.stop = &b->stop;
    if (request.progress)
        request.progress = [this, id, progress = std::move(request.progress)](qint64 received,
                                                                              qint64 expected) {
            QMetaObject::invokeMethod(
                this,
                [this, id, progress, received, expected] {
                    // Checked on arrival, because the download may be cancelled while this call is
                    // still queued.
                    if (wanted(id)) progress(received, expected);
                },
                Qt::QueuedConnection);
        };
    Background& slot = *b;
    background_.emplace(id, std::move(b));
    slot.contextgone = connect(context, &QObject::destroyed, this, [this, id] { cancel(id); });
    slot.thread = std::thread([this, id, request = std::move(request)] {
        HttpResponse r = httprequest(request);
        QMetaObject::invokeMethod(
            this, [this, id, r = std::move(r)]() mutable { finished(id, std::move(r)); },
            Qt::QueuedConnection);
    });
    return id;
}

void MainThreadDownloads::cancel(quint64 id)
{
    const auto found = background_.find(id);
    if (found == background_.end()) return;
    found->second->stop = true;
    found->second->done = nullptr;
}

MainThreadDownloads::Background* MainThreadDownloads::wanted(quint64 id)
{
    const auto found = background_.find(id);
    if (found == background_.end()) return nullptr;
    Background* b = found->second.get();
    return b->stop.load() || !b->context || !b->done ? nullptr : b;
}

void MainThreadDownloads::finished(quint64 id, HttpResponse response)
{
    const auto found = background_.find(id);
    if (found == background_.end()) return;
    // Taken out of the table before `done` runs, so started() no longer counts it; the local
    // pointer keeps the thread object alive for the join.
    std::unique_ptr<Background> b = std::move(found->second);
    background_.erase(found);
    disconnect(b->contextgone);
    // The thread posted this as its last step.
    b->thread.join();
    // A cancel that came while the answer was queued still wins here.
    if (b->stop.load() || !b->context || !b->done) return;
    // `done` may start the next download.
    b->done(std::move(response));
}

} // namespace hv

#include "moc_main_thread_download.cpp"
