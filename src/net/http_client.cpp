#include "net/http_client.h"

#include "net/cookie_store.h"
#include "net/curl_global.h"
#include "text/core/text_core.h"

#include <QFile>

#include <curl/curl.h>

#include <chrono>
#include <mutex>

namespace hv {

namespace {

using Clock = std::chrono::steady_clock;

// libcurl's receive buffer, allocated per request: most pages come in one read, and with many
// workers the buffers of all their requests at once stay few enough to be found in the
// processor's caches and in the allocator's freed memory (512 KB made 50 workers touch fresh
// memory more often and cost them more processor time per page than this).
constexpr long receivebuffer = 128 * 1024;

struct Transfer {
    CURL* handle = nullptr;
    HttpResponse* response = nullptr;
    QByteArray statusline;
    const HttpRequest* request = nullptr;
    qint64 received = 0;
    bool toolarge = false;
    bool sinkfailed = false;
    Clock::time_point lastactivity = Clock::now();
    curl_off_t lastdown = -1, lastup = -1;
};

size_t onbody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->lastactivity = Clock::now();
    if (t->received + qint64(n) > max_response_bytes) {
        t->toolarge = true;
        return 0;
    }
    if (t->received == 0 && t->request->bodysize) {
        bool known = false;
        const qint64 length = t->response->header("Content-Length").trimmed().toLongLong(&known);
        if (known && length >= 0 && t->response->header("Content-Encoding").isEmpty())
            t->request->bodysize(length);
    }
    t->received += qint64(n);
    if (t->request->bodysink) {
        const bool taken = t->request->bodysink(QByteArrayView(data, qsizetype(n)));
        // The time the receiver took (waiting for room to keep the answer) is no silence of
        // the server.
        t->lastactivity = Clock::now();
        if (!taken) {
            t->sinkfailed = true;
            return 0;
        }
    } else {
        t->response->body.append(data, qsizetype(n));
    }
    if (t->request->progress) {
        curl_off_t announced = -1;
        curl_easy_getinfo(t->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        t->request->progress(t->received, announced > 0 ? qint64(announced) : 0);
    }
    return n;
}

size_t onheader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->lastactivity = Clock::now();
    const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new answer (after a redirect or an interim 1xx) replaces the headers of the last.
        t->statusline = line;
        t->response->headers.clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        t->response->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return n;
}

int onprogress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
    auto* t = static_cast<Transfer*>(user);
    if (down != t->lastdown || up != t->lastup) {
        t->lastdown = down;
        t->lastup = up;
        t->lastactivity = Clock::now();
    }
    return 0;
}

// Header lines as the server may see them: one per non-empty line, never a line break inside.
void appendheaderlines(curl_slist*& list, const QString& text)
{
    for (const QString& line : splitlines(text)) {
        const QByteArray bytes = line.toUtf8().trimmed();
        if (bytes.indexOf(':') > 0) list = curl_slist_append(list, bytes.constData());
    }
}

// A header value of one line: what follows a line break would reach the server as a header
// line of its own.
QByteArray headervalue(const QString& text)
{
    const QStringList lines = splitlines(text);
    return lines.isEmpty() ? QByteArray() : lines.first().toUtf8();
}

QByteArray cookieheader(const QString& cookies)
{
    // A cookie text of several lines goes out as one header of "; "-separated cookies.
    QStringList parts;
    for (const QString& line : splitlines(cookies)) {
        QString part = line;
        while (part.endsWith(u';') || part.endsWith(u' ')) part.chop(1);
        while (part.startsWith(u' ')) part.remove(0, 1);
        if (!part.isEmpty()) parts.append(part);
    }
    return "Cookie: " + parts.join(QStringLiteral("; ")).toUtf8();
}

bool isformsafe(char c, bool keeppercent = true)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || (keeppercent && c == '%');
}

QByteArray formencode(const QString& text, bool keeppercent = true)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (isformsafe(c, keeppercent))
            out += c;
        else if (c == ' ')
            out += '+';
        else {
            const auto v = static_cast<unsigned char>(c);
            out += '%';
            out += hex[v >> 4];
            out += hex[v & 15];
        }
    }
    return out;
}

// The address as a request line can carry it: after the host, every space, control character
// and non-ASCII byte as its percent form, so that an address that escaped encodeurl (a decoded
// download address, a script address typed with a blank) is still sent rather than refused.
// The host is left to libcurl, which writes international names in their ASCII form.
QByteArray requesturl(const QString& url)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = url.toUtf8();
    const qsizetype scheme = bytes.indexOf("://");
    qsizetype from = scheme < 0 ? 0 : scheme + 3;
    while (from < bytes.size() && !QByteArrayView("/?#").contains(bytes[from])) ++from;
    QByteArray out = bytes.left(from);
    for (qsizetype i = from; i < bytes.size(); ++i) {
        const auto v = static_cast<unsigned char>(bytes[i]);
        if (v > 0x20 && v < 0x7F) {
            out += char(v);
        } else {
            out += '%';
            out += hex[v >> 4];
            out += hex[v & 15];
        }
    }
    return out;
}

// The multi handle of the calling thread, kept for the thread's life: its connection cache lets
// the next request of a worker to the same server (a page's pictures, the next page of a site)
// go over the connection the last one left open instead of a new one.
std::mutex testhostmapmutex;
QList<QByteArray> testhostmap;

// The test host map as libcurl takes it; nullptr when none is set.
curl_slist* testconnectto()
{
    std::lock_guard lock(testhostmapmutex);
    curl_slist* list = nullptr;
    for (const QByteArray& entry : std::as_const(testhostmap))
        list = curl_slist_append(list, entry.constData());
    return list;
}

CURLM* threadmulti()
{
    struct Multi {
        CURLM* handle = curl_multi_init();
        ~Multi() { curl_multi_cleanup(handle); }
    };
    thread_local Multi multi;
    return multi.handle;
}

} // namespace

QByteArray encodeformlines(const QStringList& lines)
{
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i) out += '&';
        const qsizetype eq = lines[i].indexOf(u'=');
        if (eq < 0) {
            out += formencode(lines[i]);
        } else {
            out += formencode(lines[i].left(eq));
            out += '=';
            out += formencode(lines[i].mid(eq + 1));
        }
    }
    return out;
}

QByteArray encodeformfield(const QString& name, const QString& value)
{
    return formencode(name, false) + '=' + formencode(value, false);
}

QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return QByteArray();
}

QString HttpResponse::mediatype() const
{
    const qsizetype semicolon = contenttype.indexOf(u';');
    QString type = semicolon < 0 ? contenttype : contenttype.left(semicolon);
    while (type.endsWith(u' ') || type.endsWith(u'\t')) type.chop(1);
    return type;
}

void settesthostmap(const QStringList& entries)
{
    std::lock_guard lock(testhostmapmutex);
    testhostmap.clear();
    for (const QString& entry : entries) testhostmap.append(entry.toUtf8());
}

HttpResponse httprequest(const HttpRequest& request)
{
    curlglobalinit();
    HttpResponse response;
    Transfer transfer;
    transfer.response = &response;
    transfer.request = &request;

    if (request.stop && request.stop->load()) {
        response.stopped = true;
        response.error = QStringLiteral("stopped");
        return response;
    }

    CURL* h = curl_easy_init();
    if (!h) {
        response.error = QStringLiteral("HTTP client could not be created");
        return response;
    }
    transfer.handle = h;
    char errorbuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = requesturl(request.url);
    const QByteArray useragent = headervalue(request.useragent);
    const QByteArray referer = headervalue(request.referer);
    const QByteArray proxyhost = request.proxyhost.toUtf8();
    QByteArray body = request.method == HttpRequest::Method::FormPost
                          ? encodeformlines(request.formlines)
                          : request.body;

    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorbuffer);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // A stop or time-out during a name lookup leaves the lookup to finish on its own instead of
    // waiting for a name server that may take many seconds more.
    curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
    const char* protocols = request.verifiedhttpsonly ? "https" : "http,https";
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    // A page of 100 KB comes in one read instead of seven: each read of the default 16 KB
    // costs a look at the socket, a read and a call of the receiver, and a worker fetching one
    // page after another waits for all of them.
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, receivebuffer);
    // Certificates are not verified unless asked: the program never did, and users point it
    // at sites with self-signed or expired certificates. What the program itself fetches to
    // run (its updates) is verified.
    const QByteArray cafile = QFile::encodeName(request.trustedcertificates);
    if (request.verifiedhttpsonly) {
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!cafile.isEmpty()) {
            curl_easy_setopt(h, CURLOPT_CAINFO, cafile.constData());
            curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
        }
    } else {
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    curl_easy_setopt(h, CURLOPT_PROXY_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(h, CURLOPT_PROXY_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(
        h, CURLOPT_CONNECTTIMEOUT_MS,
        long(request.connecttimeoutms > 0 ? request.connecttimeoutms : default_connect_timeout_ms));
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(max_response_bytes));
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.followredirects ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 15L);
    if (!useragent.isEmpty()) curl_easy_setopt(h, CURLOPT_USERAGENT, useragent.constData());
    if (!referer.isEmpty()) curl_easy_setopt(h, CURLOPT_REFERER, referer.constData());

    // An empty proxy also keeps libcurl from taking one from the environment.
    const bool viaproxy = !proxyhost.isEmpty() && request.proxyport > 0;
    curl_easy_setopt(h, CURLOPT_PROXY, viaproxy ? proxyhost.constData() : "");
    if (viaproxy) {
        curl_easy_setopt(h, CURLOPT_PROXYPORT, long(request.proxyport));
        curl_easy_setopt(h, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        response.proxy = request.proxyhost + u':' + QString::number(request.proxyport);
    }

    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    if (!request.cookiestring.isEmpty()) {
        headers = curl_slist_append(headers, cookieheader(request.cookiestring).constData());
    } else if (request.cookies) {
        curl_easy_setopt(h, CURLOPT_SHARE, static_cast<CURLSH*>(request.cookies->share()));
        curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
    }
    appendheaderlines(headers, request.extraheader);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_slist* connectto = testconnectto();
    if (connectto) curl_easy_setopt(h, CURLOPT_CONNECT_TO, connectto);

    if (request.method == HttpRequest::Method::Head) {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (request.method != HttpRequest::Method::Get) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.constData());
    }

    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onbody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &onheader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &onprogress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    // The transfer runs in short steps so that a stop request and the read time-out (the
    // longest wait for data once connected) take effect at once.
    const auto readtimeout = std::chrono::milliseconds(
        request.readtimeoutms > 0 ? request.readtimeoutms : default_read_timeout_ms);
    const auto deadline = Clock::now() + std::chrono::milliseconds(request.totaltimeoutms > 0
                                                                       ? request.totaltimeoutms
                                                                       : default_total_timeout_ms);
    CURLM* multi = threadmulti();
    curl_multi_add_handle(multi, h);
    bool connected = false, timedout = false, overtime = false;
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        curl_multi_perform(multi, &running);
        if (!running) break;
        if (request.stop && request.stop->load()) {
            response.stopped = true;
            break;
        }
        if (Clock::now() > deadline) {
            overtime = true;
            break;
        }
        if (!connected) {
            curl_off_t connecttime = 0;
            curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connecttime);
            if (connecttime > 0) {
                connected = true;
                transfer.lastactivity = Clock::now();
            }
        } else if (Clock::now() - transfer.lastactivity > readtimeout) {
            timedout = true;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 20, nullptr);
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) result = msg->data.result;

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    response.status = int(status);
    char* effective = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        response.url = QString::fromUtf8(effective);
    response.contenttype = QString::fromUtf8(response.header("Content-Type"));
    response.contentdisposition = QString::fromUtf8(response.header("Content-Disposition"));

    // A transfer cut short closes its connection here; a finished one stays for the next.
    curl_multi_remove_handle(multi, h);
    curl_easy_cleanup(h);
    curl_slist_free_all(headers);
    curl_slist_free_all(connectto);

    if (response.stopped)
        response.error = QStringLiteral("stopped");
    else if (timedout)
        response.error = QStringLiteral("Read timed out.");
    else if (overtime)
        response.error = QStringLiteral("Request timed out.");
    else if (transfer.toolarge || result == CURLE_FILESIZE_EXCEEDED)
        response.error = QStringLiteral("answer larger than 64 MiB");
    else if (transfer.sinkfailed)
        response.error = QStringLiteral("the answer could not be written");
    else if (result != CURLE_OK)
        response.error =
            QString::fromUtf8(errorbuffer[0] ? errorbuffer : curl_easy_strerror(result));
    else if (status >= 400 || status == 0)
        response.error = transfer.statusline.isEmpty() ? QStringLiteral("no answer")
                                                       : QString::fromUtf8(transfer.statusline);
    response.ok = response.error.isEmpty();
    return response;
}

HttpRequest defaultclientrequest(const QString& url, const RequestSettingsValues& settings,
                                 CookieStore* store)
{
    HttpRequest r;
    r.url = url;
    if (settings.http_timeout_ms > 0) {
        r.connecttimeoutms = settings.http_timeout_ms;
        r.readtimeoutms = settings.http_timeout_ms;
    }
    if (settings.use_cookie_manager) r.cookies = store;
    r.cookiestring = settings.cookie_string;
    r.extraheader = settings.extra_header_string;
    return r;
}

HttpRequest alternativeclientrequest(const QString& url, const RequestSettingsValues& settings)
{
    HttpRequest r;
    r.url = url;
    r.followredirects = true;
    r.connecttimeoutms = settings.http_timeout_ms;
    r.readtimeoutms = settings.http_timeout_ms;
    return r;
}

} // namespace hv
