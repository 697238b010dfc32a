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
        changes_ = LinkChanges{{}, 0, {}, true, {}};
        tickets_ = 0;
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

QString LinkQueue::takefirst(qint64* ticket)
{
    QString line;
    int n = 0;
    bool announce = false;
    {
        std::lock_guard lock(mutex_);
        if (items_.isEmpty()) return QString();
        line = items_.takeFirst();
        n = int(items_.size());
        if (ticket) *ticket = ++tickets_;
        // Lines put back lie at the front until they are taken again; one taken before the
        // last look never reached the setting, so it takes nothing from there.
        if (!changes_.reset) {
            if (!changes_.returned.isEmpty())
                changes_.returned.removeFirst();
            else
                ++changes_.taken;
        }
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

void LinkQueue::putfront(const QStringList& lines)
{
    if (lines.isEmpty()) return;
    int n = 0;
    bool announce = false;
    {
        std::lock_guard lock(mutex_);
        items_ = lines + items_;
        n = int(items_.size());
        if (!changes_.reset) changes_.returned = lines + changes_.returned;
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
        changes = LinkChanges{{}, 0, {}, true, items_};
    }
    return changes;
}

} // namespace hv::engine
