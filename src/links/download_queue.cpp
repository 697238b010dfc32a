#include "links/download_queue.h"

#include <QMetaObject>

#include <algorithm>

namespace hv::links {

DownloadQueue::DownloadQueue(QObject* parent) : QObject(parent) {}

void DownloadQueue::postsync()
{
    // One look of the model serves every change until it runs.
    if (syncposted_) return;
    syncposted_ = true;
    QMetaObject::invokeMethod(this, &DownloadQueue::sync, Qt::QueuedConnection);
}

std::optional<QString> DownloadQueue::takefront(qint64* ticket)
{
    std::lock_guard lock(lock_);
    if (lines_.isEmpty()) return std::nullopt;
    QString line = lines_.takeFirst();
    const ReturnedLines::Take take = returned_.take();
    if (ticket) *ticket = take.ticket;
    // A line put back that the model never showed leaves no row behind.
    if (!take.unseen) {
        ++taken_;
        postsync();
    }
    return line;
}

void DownloadQueue::putback(const QString& line, qint64 ticket)
{
    std::lock_guard lock(lock_);
    lines_.insert(returned_.putback(ticket), line);
    postsync();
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

DownloadQueue::Unseen DownloadQueue::takeunseen()
{
    Unseen unseen;
    unseen.taken = taken_;
    for (const qsizetype i : returned_.takeunseen()) unseen.returned.append({int(i), lines_.at(i)});
    taken_ = 0;
    syncposted_ = false;
    return unseen;
}

void DownloadQueue::tellmodel(const Unseen& unseen)
{
    // The model holds the taken lines above the lines it was shown: once they are gone, the
    // lines put back go in at their rows.
    if (unseen.taken > 0) model_.appendandtake({}, unseen.taken);
    model_.insertrows(unseen.returned);
}

void DownloadQueue::sync()
{
    Unseen unseen;
    {
        std::lock_guard lock(lock_);
        unseen = takeunseen();
    }
    tellmodel(unseen);
}

void DownloadQueue::append(const QStringList& lines)
{
    Unseen unseen;
    {
        std::lock_guard lock(lock_);
        unseen = takeunseen();
        lines_.append(lines);
    }
    tellmodel(unseen);
    model_.appendandtake(lines, 0);
}

void DownloadQueue::setlines(const QStringList& lines)
{
    {
        std::lock_guard lock(lock_);
        takeunseen();
        returned_.clear();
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
    Unseen unseen;
    QList<int> kept;
    {
        std::lock_guard lock(lock_);
        // The model still shows the taken lines above the list's own, and not the lines put
        // back since it last looked.
        for (const int row : rows) {
            if (row < taken_) continue;
            const qsizetype index = returned_.listindex(row - taken_);
            if (index < lines_.size()) kept.append(int(index));
        }
        unseen = takeunseen();
        std::sort(kept.begin(), kept.end());
        kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
        for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
            lines_.removeAt(*it);
            returned_.removeat(*it);
        }
    }
    tellmodel(unseen);
    model_.removerows(kept);
}

} // namespace hv::links

#include "moc_download_queue.cpp"
