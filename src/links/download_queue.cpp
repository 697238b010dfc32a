#include "links/download_queue.h"

#include <QMetaObject>

#include <algorithm>

namespace hv::links {

DownloadQueue::DownloadQueue(QObject* parent) : QObject(parent) {}

std::optional<QString> DownloadQueue::takefront()
{
    std::lock_guard lock(lock_);
    if (lines_.isEmpty()) return std::nullopt;
    QString line = lines_.takeFirst();
    ++taken_;
    // One look of the model serves every line taken until it runs.
    if (!syncposted_) {
        syncposted_ = true;
        QMetaObject::invokeMethod(this, &DownloadQueue::sync, Qt::QueuedConnection);
    }
    return line;
}

int DownloadQueue::count() const
{
    std::lock_guard lock(lock_);
    return int(lines_.size());
}

QStringList DownloadQueue::lines() const
{
    std::lock_guard lock(lock_);
    return lines_;
}

qsizetype DownloadQueue::takeunseen()
{
    const qsizetype taken = taken_;
    taken_ = 0;
    syncposted_ = false;
    return taken;
}

void DownloadQueue::sync()
{
    qsizetype taken = 0;
    {
        std::lock_guard lock(lock_);
        taken = takeunseen();
    }
    if (taken > 0) model_.appendandtake({}, taken);
}

void DownloadQueue::append(const QStringList& lines)
{
    qsizetype taken = 0;
    {
        std::lock_guard lock(lock_);
        taken = takeunseen();
        lines_.append(lines);
    }
    model_.appendandtake(lines, taken);
}

void DownloadQueue::setlines(const QStringList& lines)
{
    {
        std::lock_guard lock(lock_);
        takeunseen();
        lines_ = lines;
    }
    model_.setitems(lines);
}

void DownloadQueue::clear()
{
    setlines({});
}

void DownloadQueue::removerows(const QList<int>& rows)
{
    qsizetype taken = 0;
    QList<int> kept;
    {
        std::lock_guard lock(lock_);
        taken = takeunseen();
        // The model still shows the taken lines above the list's own.
        for (const int row : rows)
            if (row >= taken && row - taken < lines_.size()) kept.append(int(row - taken));
        std::sort(kept.begin(), kept.end());
        kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
        for (auto it = kept.crbegin(); it != kept.crend(); ++it) lines_.removeAt(*it);
    }
    if (taken > 0) model_.appendandtake({}, taken);
    model_.removerows(kept);
}

} // namespace hv::links
