#include "net/proxy_checker.h"

#include "net/http_client.h"

#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace hv {

// Shared by the checker and its threads; the last of them to let go frees it, so a thread
// that outlives the checker still finds its list and lock.
struct ProxyChecker::Check {
    std::mutex lock;
    std::condition_variable ended;
    QStringList lines;
    ProxyCheckOptions options;
    qsizetype next = 0; // the next line to hand out
    int progress = 1;   // the number the next finished check reports
    int running = 0;    // threads that have not ended
    std::atomic<bool> stop{false};
    ProxyChecker* owner = nullptr; // cleared under the lock when the checker goes
};

namespace {

// Trim of the handed-out line: control characters and blanks at both ends.
QString trimcontrols(const QString& text)
{
    qsizetype a = 0, b = text.size();
    while (a < b && text.at(a).unicode() <= 0x20) ++a;
    while (b > a && text.at(b - 1).unicode() <= 0x20) --b;
    return text.mid(a, b - a);
}

struct ProxyAddress {
    QString host;
    int port = 0;
};

// "host:port"; false for a line that names no server (no ":", no host, a port that is not a
// decimal number).
bool parseproxyline(const QString& line, ProxyAddress* address)
{
    const qsizetype colon = line.indexOf(u':');
    if (colon <= 0) return false;
    bool ok = false;
    const int port = line.mid(colon + 1).toInt(&ok, 10);
    if (!ok) return false;
    address->host = line.left(colon);
    address->port = port;
    return true;
}

bool checkserver(const ProxyAddress& proxy, const ProxyCheckOptions& options,
                 const std::atomic<bool>* stop)
{
    // Port 0 would make the request go out directly, and so pass without any proxy.
    if (proxy.port < 1 || proxy.port > 65535) return false;
    HttpRequest request;
    request.url = options.target.url;
    request.proxyhost = proxy.host;
    request.proxyport = proxy.port;
    request.readtimeoutms = options.proxytimeoutms;
    // A server that never takes the connection must not hold its thread for good.
    request.connecttimeoutms = default_connect_timeout_ms;
    request.stop = stop;
    const HttpResponse response = httprequest(request);
    return response.ok && !options.target.marker.isEmpty() &&
           response.body.contains(options.target.marker.toUtf8());
}

} // namespace

ProxyCheckTarget defaultproxychecktarget()
{
    return {QStringLiteral("http://www.google.com/"), QStringLiteral("google")};
}

ProxyChecker::ProxyChecker(QObject* parent) : QObject(parent) {}

ProxyChecker::~ProxyChecker()
{
    if (!check_) return;
    stop();
    wait(3000);
    std::lock_guard lock(check_->lock);
    check_->owner = nullptr;
}

QStringList ProxyChecker::preparechecklist(const QStringList& lines)
{
    QStringList kept;
    for (const QString& line : lines) {
        qsizetype a = 0, b = line.size();
        while (a < b && (line.at(a) == u' ' || line.at(a) == u'\t')) ++a;
        while (b > a && (line.at(b - 1) == u' ' || line.at(b - 1) == u'\t')) --b;
        if (b - a > 4) kept.append(line.mid(a, b - a));
    }
    return kept;
}

int ProxyChecker::start(const QStringList& checklist, const ProxyCheckOptions& options)
{
    if (busy()) return 0;
    auto check = std::make_shared<Check>();
    check->lines = checklist;
    check->options = options;
    check->owner = this;
    check_ = check;
    // Every thread is counted before the first one starts: a first thread that finds the list
    // done at once must not see itself as the last and end the check while others start.
    {
        std::lock_guard lock(check->lock);
        check->running = threadcount;
    }
    int started = 0;
    for (int i = 0; i < threadcount; ++i) {
        try {
            std::thread(&ProxyChecker::run, check).detach();
            ++started;
        } catch (const std::system_error&) {
            std::lock_guard lock(check->lock);
            if (--check->running == 0) {
                QMetaObject::invokeMethod(
                    this, [this] { emit finished(); }, Qt::QueuedConnection);
                check->ended.notify_all();
            }
        }
    }
    return started;
}

bool ProxyChecker::busy() const
{
    return runningthreads() > 0;
}

int ProxyChecker::runningthreads() const
{
    if (!check_) return 0;
    std::lock_guard lock(check_->lock);
    return check_->running;
}

void ProxyChecker::stop()
{
    if (check_) check_->stop.store(true);
}

bool ProxyChecker::wait(int timeoutms)
{
    if (!check_) return true;
    std::unique_lock lock(check_->lock);
    return check_->ended.wait_for(lock, std::chrono::milliseconds(timeoutms),
                                  [this] { return check_->running == 0; });
}

void ProxyChecker::run(std::shared_ptr<Check> check)
{
    for (;;) {
        QString line;
        {
            std::lock_guard lock(check->lock);
            if (check->stop.load() || check->next >= check->lines.size()) break;
            line = trimcontrols(check->lines.at(check->next++));
        }
        ProxyAddress proxy;
        if (!parseproxyline(line, &proxy)) continue;
        const bool passed = checkserver(proxy, check->options, &check->stop);

        // Posted under the lock, so the observers hear of the checks in the order they
        // finished, and never from a checker that has gone.
        std::lock_guard lock(check->lock);
        if (check->stop.load()) break;
        const int done = check->progress++;
        const int total = int(check->lines.size());
        ProxyChecker* owner = check->owner;
        if (!owner) continue;
        if (passed)
            QMetaObject::invokeMethod(
                owner, [owner, line] { emit owner->passed(line); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            owner, [owner, done, total] { emit owner->progress(done, total); },
            Qt::QueuedConnection);
    }
    std::lock_guard lock(check->lock);
    if (--check->running == 0) {
        if (ProxyChecker* owner = check->owner)
            QMetaObject::invokeMethod(
                owner, [owner] { emit owner->finished(); }, Qt::QueuedConnection);
        check->ended.notify_all();
    }
}

} // namespace hv

#include "moc_proxy_checker.cpp"
