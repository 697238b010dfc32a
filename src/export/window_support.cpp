/*
 * Converts line ends between editors and files, and passes a worker's progress to the GUI thread
 * as queued calls.
 */
#include "export/window_support.h"

#include "text/core/rounding.h"

#include <QPointer>

#include <atomic>
#include <memory>

namespace hv::exporting {

QString crlftext(QString text)
{
    return text.replace(u'\n', QStringLiteral("\r\n"));
}

QString lftext(QString text)
{
    // CR LF goes first: replacing lone CR first would turn each pair into two line breaks.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

ExportProgress queuedpercent(QObject* receiver, std::function<void(int percent)> show)
{
    // Shared by all copies of the callback, so a repeated percentage is dropped whichever copy
    // reports it.
    auto shown = std::make_shared<std::atomic<int>>(-1);
    QPointer<QObject> target(receiver);
    return [target, shown, show = std::move(show)](int current, int end) {
        const int percent = end > 0 ? roundhalfeven(100.0 * current / end) : 0;
        if (shown->exchange(percent) == percent) return;
        QMetaObject::invokeMethod(
            target.data(),
            [target, show, percent] {
                if (target) show(percent);
            },
            Qt::QueuedConnection);
    };
}

} // namespace hv::exporting
