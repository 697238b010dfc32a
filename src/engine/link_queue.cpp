#include "engine/link_queue.h"

#include <utility>

namespace hv::engine {

void LinkQueue::setitems(const QStringList& items)
{
    int n = 0;
    bool announce = false;
    {
        std::lock_guard lock(mutex_);
        items_ = items;
        n = int(items_.size());
        changes_ = LinkChanges{{}, 0, true, {}};
        announce = !announced_;
        announced_ = true;
    }
    if (announce) emit changed(n);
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
    bool announce = false;
    {
        std::lock_guard lock(mutex_);
        if (items_.isEmpty()) return QString();
        line = items_.takeFirst();
        n = int(items_.size());
        if (!changes_.reset) ++changes_.taken;
        announce = !announced_;
        announced_ = true;
    }
    if (announce) emit changed(n);
    return line;
}

void LinkQueue::append(const QString& line)
{
    int n = 0;
    bool announce = false;
    {
        std::lock_guard lock(mutex_);
        items_.append(line);
        n = int(items_.size());
        if (!changes_.reset) {
            // Taken lines come off the front of the list as it was plus what was put at its
            // end; lines put back after some were taken still go to the very end.
            changes_.appended.append(line);
        }
        announce = !announced_;
        announced_ = true;
    }
    if (announce) emit changed(n);
}

LinkChanges LinkQueue::takechanges(bool whole)
{
    std::lock_guard lock(mutex_);
    announced_ = false;
    LinkChanges changes = std::exchange(changes_, LinkChanges{});
    if (whole || changes.reset) {
        changes = LinkChanges{{}, 0, true, items_};
    }
    return changes;
}

} // namespace hv::engine
