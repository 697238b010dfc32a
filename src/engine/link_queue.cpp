#include "engine/link_queue.h"

namespace hv::engine {

void LinkQueue::setitems(const QStringList& items)
{
    int n = 0;
    {
        std::lock_guard lock(mutex_);
        items_ = items;
        n = int(items_.size());
    }
    emit changed(n);
}

QStringList LinkQueue::items() const
{
    std::lock_guard lock(mutex_);
    return items_;
}

int LinkQueue::count() const
{
    std::lock_guard lock(mutex_);
    return int(items_.size());
}

QString LinkQueue::takefirst()
{
    QString line;
    int n = 0;
    {
        std::lock_guard lock(mutex_);
        if (items_.isEmpty()) return QString();
        line = items_.takeFirst();
        n = int(items_.size());
    }
    emit changed(n);
    return line;
}

void LinkQueue::append(const QString& line)
{
    int n = 0;
    {
        std::lock_guard lock(mutex_);
        items_.append(line);
        n = int(items_.size());
    }
    emit changed(n);
}

} // namespace hv::engine
