#include "net/main_thread_download.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cmath>
#include <thread>

namespace hv {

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
}

void MainThreadDownloads::abortall()
{
    abort_ = true;
}

HttpResponse MainThreadDownloads::download(HttpRequest request, DownloadStyle style,
                                           const std::function<void(const QString&)>& panel1)
{
    if (active_ == 0) abort_ = false;
    ++active_;
    // One flag for the transfer: the caller's own stop or the close of the program.
    const std::atomic<bool>* callerstop = request.stop;
    std::atomic<bool> stop{false};
    request.stop = &stop;

    // Calls queued by the worker that have not run when the download returns go with it.
    QObject context;
    HttpResponse response;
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
    worker.join();
    --active_;
    if (style == DownloadStyle::first && panel1) panel1(QString());
    return response;
}

} // namespace hv

#include "moc_main_thread_download.cpp"
