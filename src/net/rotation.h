#pragma once
// The user-agent and proxy rotations: requests of a run are spread over the user's browser
// identities and proxy servers, one entry per request attempt, in turn.
//
// Any thread may rotate while the main thread refills a list: each call wraps, reads and
// advances under the rotation's own small lock, and a refill swaps in a list built beforehand.

#include <QString>
#include <QStringList>

#include <mutex>

namespace hv {

class UserAgentRotation {
public:
    // Refills the list from the user-agent window's text (empty lines dropped, others kept as
    // they are) and sets the default user agent; the index runs on.
    void loaduseragentstring(const QString& text);
    // The next user agent, the empty text when the list is empty.
    QString getnewuseragent();
    // user_agent_index := 0 (start command, content run, site scanner).
    void restart();
    // default_user_agent: the first entry or the empty text. The boundary editor's and the site
    // scanner's user agents (editor_user_agent, scanner_user_agent) are this same value.
    QString defaultuseragent() const;
    QStringList list() const;

private:
    mutable std::mutex mutex_;
    QStringList list_;
    QString default_;
    qsizetype index_ = 0;
};

class ProxyRotation {
public:
    // Refills the list from the proxy window's lines, keeping lines longer than six characters
    // that hold a ":"; proxy_index := 0.
    void loadproxylist(const QStringList& lines);
    // The next proxy ("host:port"), the empty text when the list is empty.
    QString nextproxy();
    QStringList list() const;

private:
    mutable std::mutex mutex_;
    QStringList list_;
    qsizetype index_ = 0;
};

// A proxy entry split at its first ":" as the requesters do: false (no proxy for this request)
// when the host is empty or the port is not a number.
bool splitproxy(const QString& entry, QString& host, int& port);

} // namespace hv
