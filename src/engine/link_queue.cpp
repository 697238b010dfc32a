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
        // A new list holds whatever was waiting to reach the setting; the lines a run still
        // works on (none when a run starts) stay held.
        appendedheld_.clear();
        std::erase_if(held_, [](const Held& h) { return h.returned; });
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
        if (ticket) {
            *ticket = ++tickets_;
            held_.push_back(Held{*ticket, line});
        }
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

void LinkQueue::finish(qint64 ticket)
{
    std::lock_guard lock(mutex_);
    std::erase_if(held_, [ticket](const Held& h) { return h.ticket == ticket && !h.returned; });
}

void LinkQueue::append(const QString& line)
{
    int n = 0;
    bool announce = false;
    {
        std::lock_guard lock(mutex_);
        items_.append(line);
        appendedheld_.append(line);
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

void LinkQueue::putfront(const QStringList& lines, const QList<qint64>& tickets)
{
    if (lines.isEmpty()) return;
    int n = 0;
    bool announce = false;
    {
        std::lock_guard lock(mutex_);
        items_ = lines + items_;
        // Held until the setting has them back, in the same look that gives them to it.
        for (const qint64 ticket : tickets)
            for (Held& h : held_)
                if (h.ticket == ticket) h.returned = true;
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
    // The setting is about to show the queue as it is: every take so far has left it, every
    // line put back or at the end is in it.
    std::erase_if(held_, [](const Held& h) { return h.returned; });
    for (Held& h : held_) h.mirrored = true;
    appendedheld_.clear();
    LinkChanges changes = std::exchange(changes_, LinkChanges{});
    if (whole || changes.reset) {
        changes = LinkChanges{{}, 0, {}, true, items_};
    }
    return changes;
}

HeldLines LinkQueue::heldlines() const
{
    std::lock_guard lock(mutex_);
    HeldLines held;
    for (const Held& h : held_)
        if (h.mirrored) held.front.append(h.line);
    held.back = appendedheld_;
    return held;
}

} // namespace hv::engine

#include "moc_link_queue.cpp"
