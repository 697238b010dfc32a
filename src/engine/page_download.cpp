// The download stage: a local file, or an HTTP(S) GET with rotating user agents, optional
// proxies, cookies and header lines, a "www." retry, up to 12 attempts through proxies, the
// fallback text and the ban rule.

#include "engine/item_stages.h"
#include "engine/result_codes.h"
#include "engine/run.h"
#include "net/http_client.h"
#include "net/request_settings.h"
#include "net/rotation.h"
#include "platform/program_folder.h"
#include "text/core/letter_case.h"
#include "text/url/url_encoding.h"
#include "text/url/url_links.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace hv::engine {

namespace {

// An item gets this many attempts through proxies; without proxies one.
constexpr int proxyattempts = 12;

// What an answer byte costs of the run's memory budget: the byte itself and its decoded text
// (up to two bytes per byte).
constexpr qint64 chargeperbyte = 3;

// `stopped`: the stop cut the transfer (or the wait for room to receive it) short; the page
// itself has not failed.
enum class Fetched { loaded, failed, toolarge, stopped };

// Keeps an answer in the item's buffer as it arrives, within the run's memory budget. The
// buffer grows to the announced length at once, else by doubling. A transfer never waits for
// room (a server would give up on it, and two workers each holding part of an answer could wait
// for each other for ever): a worker that finds none gives back what it holds, and the request
// is made again once there is room for all the answer had reached.
class AnswerReceiver {
public:
    AnswerReceiver(Run& run, ItemRecord& it, qint64 expected)
        : run_(run), it_(it), expected_(expected)
    {
    }
    void install(HttpRequest& request)
    {
        request.bodysink = [this](QByteArrayView bytes) { return take(bytes); };
        request.bodysize = [this](qint64 length) { expected_ = std::max(expected_, length); };
    }
    bool toolarge = false;
    // The buffer size to wait for before the request is made again; 0 when it need not be.
    qint64 retrysize = 0;

private:
    bool take(QByteArrayView bytes)
    {
        QByteArray& body = it_.pagebytes;
        const qint64 size = qint64(body.size()) + bytes.size();
        if (size > body.capacity()) {
            const qint64 most = std::min(run_.memory.limit() / chargeperbyte, max_response_bytes);
            if (size > most) {
                toolarge = true;
                return false;
            }
            const qint64 capacity = std::clamp<qint64>(
                std::max({expected_, qint64(body.capacity()) * 2, qint64(64) * 1024}), size, most);
            const qint64 more = capacity * chargeperbyte - it_.heldbytes;
            if (more > 0) {
                if (!run_.memory.tryacquire(more)) {
                    retrysize = capacity;
                    return false;
                }
                it_.heldbytes += more;
            }
            body.reserve(qsizetype(capacity));
        }
        body.append(bytes.data(), bytes.size());
        return true;
    }

    Run& run_;
    ItemRecord& it_;
    qint64 expected_;
};

// One request whose answer goes into the item's buffer; made again while it had to back off
// for room in the memory budget.
Fetched fetch(Run& run, ItemRecord& it, HttpRequest request)
{
    qint64 expected = 0;
    for (;;) {
        AnswerReceiver receiver(run, it, expected);
        receiver.install(request);
        const HttpResponse answer = httprequest(request);
        if (receiver.toolarge) {
            run.releasememory(it);
            return Fetched::toolarge;
        }
        if (answer.ok) return Fetched::loaded;
        run.releasememory(it);
        if (answer.stopped) return Fetched::stopped;
        if (receiver.retrysize == 0) return Fetched::failed;
        // Holding nothing now, the worker waits for room for all the answer had reached.
        if (!run.memory.acquire(receiver.retrysize * chargeperbyte, run.context.run_stop_flag))
            return run.context.run_stop_flag.load() ? Fetched::stopped : Fetched::failed;
        it.heldbytes = receiver.retrysize * chargeperbyte;
        expected = receiver.retrysize;
        it.pagebytes.reserve(qsizetype(expected));
    }
}

// Reads a local file named by the link into the item, within the run's memory budget.
Fetched readlocalfile(Run& run, ItemRecord& it, const QString& path)
{
    const QString local = platform::mapwindowspath(path);
    // Only a file of its own is a page: a pipe or a device would block or never end.
    const QFileInfo info(local);
    if (!info.isFile()) return Fetched::failed;
    const qint64 charge = std::max<qint64>(info.size(), 1) * chargeperbyte;
    if (charge > run.memory.limit()) return Fetched::toolarge;
    if (!run.memory.acquire(charge, run.context.run_stop_flag))
        return run.context.run_stop_flag.load() ? Fetched::stopped : Fetched::failed;
    it.heldbytes = charge;
    QFile f(local);
    if (!f.open(QIODevice::ReadOnly)) return Fetched::failed;
    it.pagebytes = f.readAll();
    return f.error() == QFileDevice::NoError ? Fetched::loaded : Fetched::failed;
}

// The request address repaired for sending; the "[PARAM]:" part is cut off the first time.
void repairaddress(Run& run, ItemRecord& it)
{
    // The scheme test ignores letter case, so that "HTTPS://..." is not sent as
    // "http://HTTPS://...".
    if (!lowercasetext(it.requestaddress).startsWith(QStringLiteral("http")))
        it.requestaddress.prepend(QStringLiteral("http://"));
    // The item's own fields: no other worker sees them, so no lock is taken.
    const qsizetype at = it.requestaddress.indexOf(QStringLiteral("[PARAM]:"));
    if (at >= 0) {
        it.parametervalue = it.requestaddress.mid(at + 8);
        it.folderparameter = run.opt().opt_folders_by_param ? it.parametervalue : QString();
        it.requestaddress.truncate(at);
    }
    it.requestaddress.replace(QStringLiteral(" "), QStringLiteral("%20"));
    it.requestaddress.replace(QStringLiteral("&#039;"), QStringLiteral("'"));
    it.requestaddress.replace(QStringLiteral("&#034;"), QStringLiteral("\""));
}

// Every attempt takes the next user agent and, with proxies on, the next proxy; an entry that
// is not host, ":" and a port number leaves the attempt without a proxy.
void rotate(Run& run, ItemRecord& it, HttpRequest& client)
{
    it.useragent = client.useragent;
    it.proxy.clear();
    if (run.opt().opt_use_proxies) {
        QString host;
        int port = 0;
        if (splitproxy(run.services.proxies->nextproxy(), host, port)) {
            client.proxyhost = host;
            client.proxyport = port;
            it.proxy = host + u':' + QString::number(port);
        }
    }
    run.previewstep(QStringLiteral("загрузка кода"));
}

// One attempt. The item's first request waits its turn at the run's pacing gate, right before
// it is sent.
Fetched attempt(Run& run, ItemRecord& it, bool first)
{
    RequestSettingsValues settings;
    HttpRequest client = run.services.newrequest(QString(), &run.context.run_stop_flag, &settings);
    client.followredirects = true;
    rotate(run, it, client);
    if (!client.proxyhost.isEmpty()) client.readtimeoutms = settings.proxy_timeout_ms;

    repairaddress(run, it);
    HttpRequest get =
        settings.use_clever_http ? alternativeclientrequest(QString(), settings) : client;
    get.url = encodeurl(it.requestaddress);
    get.stop = &run.context.run_stop_flag;
    if (first) run.gate.wait(run.request_pause_ms.load(), run.context.run_stop_flag);
    const Fetched fetched = fetch(run, it, get);
    if (fetched != Fetched::failed) return fetched;
    // A stop that came as the page failed by itself leaves it failed: no retry is begun.
    if (run.context.run_stop_flag.load()) return fetched;
    client.url = retryaddress(it.requestaddress);
    if (client.url.isEmpty()) return Fetched::failed;
    return fetch(run, it, client);
}

} // namespace

namespace {

// A host that "www." cannot name: an IPv4 or IPv6 address, or the machine itself.
bool iswwwlesshost(QStringView host)
{
    if (host.startsWith(u'[')) return true; // an IPv6 address
    if (const qsizetype colon = host.indexOf(u':'); colon >= 0) host = host.left(colon);
    if (host.endsWith(u'.')) host.chop(1);
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0) return true;
    if (host.isEmpty()) return false;
    for (QChar c : host)
        if (c != u'.' && (c < u'0' || c > u'9')) return false;
    return true;
}

} // namespace

QString retryaddress(const QString& address)
{
    // The scheme as written ("http://" when there is none), never another one.
    QString scheme = QStringLiteral("http://");
    QString rest = address;
    for (const QLatin1StringView s :
         {QLatin1StringView("http://"), QLatin1StringView("https://")}) {
        if (address.startsWith(s, Qt::CaseInsensitive)) {
            scheme = address.left(s.size());
            rest = address.mid(s.size());
            break;
        }
    }
    qsizetype authority = 0;
    while (authority < rest.size() && rest[authority] != u'/' && rest[authority] != u'?' &&
           rest[authority] != u'#')
        ++authority;
    const qsizetype host = QStringView(rest).left(authority).lastIndexOf(u'@') + 1;
    if (iswwwlesshost(QStringView(rest).mid(host, authority - host))) return QString();
    if (!QStringView(rest).mid(host).startsWith(QLatin1StringView("www."), Qt::CaseInsensitive))
        rest.insert(host, QLatin1StringView("www."));
    return scheme + rest;
}

StageEnd downloadpage(ItemContext& c)
{
    Run& run = c.run;
    ItemRecord& it = c.item;
    const RunSnapshot& o = run.opt();

    if (isabsolutepath(it.requestaddress)) {
        // A file on disk: the whole line is its path; no request is made, but the attempt takes
        // its turn of the rotations all the same.
        HttpRequest unused = run.services.newrequest(QString(), nullptr);
        rotate(run, it, unused);
        const Fetched fetched = readlocalfile(run, it, it.requestaddress);
        if (fetched == Fetched::loaded) return StageEnd::next;
        run.releasememory(it);
        if (fetched == Fetched::stopped) {
            it.cutshort = true;
            it.downloadfailed = true;
            it.resultcode = code::filenotloaded;
            return StageEnd::enditem;
        }
        if (fetched == Fetched::toolarge) {
            it.downloadfailed = true;
            it.resultcode = code::toolarge;
            return StageEnd::enditem;
        }
        if (!it.fallbacktext.isEmpty()) return StageEnd::next;
        it.downloadfailed = true;
        it.resultcode = code::filenotloaded;
        return StageEnd::enditem;
    }

    Fetched fetched = Fetched::failed;
    for (int n = 1;; ++n) {
        // Nothing a failed attempt received is ever part of the page.
        run.releasememory(it);
        it.resultcode = code::saved;
        fetched = attempt(run, it, n == 1);
        if (fetched != Fetched::failed || !o.opt_use_proxies || n >= proxyattempts ||
            run.context.run_stop_flag.load())
            break;
    }
    if (fetched == Fetched::loaded) return StageEnd::next;
    run.releasememory(it);
    // An answer larger than the run may hold fails its item however it is asked for.
    if (fetched == Fetched::toolarge) {
        it.downloadfailed = true;
        it.resultcode = code::toolarge;
        return StageEnd::enditem;
    }

    // A transfer the stop cut short says nothing about the page: no ban, no stand-in document,
    // no failure; the line goes back to the list. A page that failed by itself as the stop
    // came stays failed, but the stop still keeps the ban and the stand-in out; with the ban
    // option, which would have put the line back, it goes back in its place all the same.
    if (fetched == Fetched::stopped) {
        it.cutshort = true;
        it.downloadfailed = true;
        it.resultcode = code::notloaded;
        return StageEnd::enditem;
    }
    if (run.context.run_stop_flag.load()) {
        if (o.opt_ban_pause) it.cutshort = true;
        it.downloadfailed = true;
        it.resultcode = code::notloaded;
        return StageEnd::enditem;
    }
    if (o.opt_ban_pause) {
        // The link goes back to the end of the list as it stood, parameter included, and every
        // worker ends after its current item.
        run.ban_requeued = true;
        if (!o.preview_flag) {
            std::lock_guard lock(run.context.thread_lock);
            run.links.append(it.item);
        }
        run.run_next_index = run.run_total.load();
        it.downloadfailed = true;
        it.resultcode = code::notloaded;
        return StageEnd::enditem;
    }
    if (!it.fallbacktext.isEmpty()) return StageEnd::next;
    it.downloadfailed = true;
    it.resultcode = code::notloaded;
    return StageEnd::enditem;
}

} // namespace hv::engine
