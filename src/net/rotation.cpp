/*
 * Hands out list entries in turn, with each rotation's list and index kept under its own mutex.
 * Refills are built outside the lock and swapped in, so the old list is let go after the lock is
 * released.
 */
#include "net/rotation.h"

#include "text/core/text_core.h"

namespace hv {

void UserAgentRotation::loaduseragentstring(const QString& text)
{
    QStringList fresh;
    for (const QString& line : splitlines(text))
        if (!line.isEmpty()) fresh.append(line);
    const QString first = fresh.value(0);
    std::lock_guard lock(mutex_);
    list_.swap(fresh);
    default_ = first;
}

QString UserAgentRotation::getnewuseragent()
{
    std::lock_guard lock(mutex_);
    // A refill may have left the index past the end: index 7 with 3 entries starts again at 0.
    if (index_ >= list_.size()) index_ = 0;
    const QString agent = list_.value(index_);
    ++index_;
    return agent;
}

void UserAgentRotation::restart()
{
    std::lock_guard lock(mutex_);
    index_ = 0;
}

QString UserAgentRotation::defaultuseragent() const
{
    std::lock_guard lock(mutex_);
    return default_;
}

QStringList UserAgentRotation::list() const
{
    std::lock_guard lock(mutex_);
    return list_;
}

void ProxyRotation::loadproxylist(const QStringList& lines)
{
    QStringList fresh;
    for (const QString& line : lines)
        if (line.size() > 6 && line.contains(u':')) fresh.append(line);
    std::lock_guard lock(mutex_);
    index_ = 0;
    list_.swap(fresh);
}

QString ProxyRotation::nextproxy()
{
    std::lock_guard lock(mutex_);
    if (list_.isEmpty()) return QString();
    if (index_ >= list_.size()) index_ = 0;
    return list_.at(index_++);
}

QStringList ProxyRotation::list() const
{
    std::lock_guard lock(mutex_);
    return list_;
}

bool splitproxy(const QString& entry, QString& host, int& port)
{
    const qsizetype colon = entry.indexOf(u':');
    if (colon < 0) return false;
    bool ok = false;
    const int number = entry.mid(colon + 1).toInt(&ok);
    // `host` and `port` are written on success alone. "a:1:2" fails because "1:2" is no number,
    // and a port must lie in 1 to 65535.
    if (!ok || number <= 0 || number > 65535 || colon == 0) return false;
    host = entry.left(colon);
    port = number;
    return true;
}

} // namespace hv
