#pragma once
// The one HTTP client of the program: every requester builds a request, sends it and frees
// everything with it, as each request in the program gets a client of its own.

#include "net/request_settings.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace hv {

class CookieStore;

// The bounds that hold where a requester sets no time-out of its own.
inline constexpr int default_connect_timeout_ms = 30000;
inline constexpr int default_read_timeout_ms = 60000;
// The longest a whole request may take, however steadily its answer trickles in.
inline constexpr int default_total_timeout_ms = 30 * 60 * 1000; // 64 MiB at 36 KB/s
// An answer larger than this fails the request.
inline constexpr qint64 max_response_bytes = qint64(64) * 1024 * 1024;

struct HttpRequest {
    enum class Method { Get, Post, FormPost, Head };

    QString url; // sent as given: requesters pass it through encodeurl first
    Method method = Method::Get;
    QByteArray body;          // Post: the body as it is
    QStringList formlines;    // FormPost: one form field a line, "name=value"
    QString useragent;        // empty: no User-Agent header
    QString referer;          // empty: no Referer header
    int connecttimeoutms = 0; // 0 or less: default_connect_timeout_ms
    int readtimeoutms = 0;    // longest wait for data; 0 or less: default_read_timeout_ms
    int totaltimeoutms = 0;   // longest whole request; 0 or less: default_total_timeout_ms
    bool followredirects = false;
    QString proxyhost; // empty: no proxy
    int proxyport = 0;
    // Custom header line(s), "Name: value" each; lines without a ":" are not sent.
    QString extraheader;
    // When not empty, sent as the only cookie header and the cookie store is left out.
    QString cookiestring;
    CookieStore* cookies = nullptr; // the shared store to send from and keep cookies in
    // Only https addresses (redirects included), the server's certificate verified against the
    // trusted authorities and its name; off (every requester but the update centre), any
    // address scheme the client knows and any certificate are taken.
    bool verifiedhttpsonly = false;
    // With verifiedhttpsonly: a PEM file of the authorities to trust in place of the system's.
    QString trustedcertificates;
    // Set from another thread, it aborts the transfer at once.
    const std::atomic<bool>* stop = nullptr;
    // When set, the body goes here piece by piece as it arrives (a file being written) and
    // HttpResponse::body stays empty; a false return fails the request.
    std::function<bool(QByteArrayView)> bodysink;
    // Called in the requesting thread after every piece of the body: the bytes received so
    // far and the size the answer announces (0 when it announces none).
    std::function<void(qint64 received, qint64 announced)> progress;
    // When set, told once before the first piece of the body how long the answer says it is
    // (its Content-Length, when it has one and is not compressed).
    std::function<void(qint64)> bodysize;
};

struct HttpResponse {
    bool ok = false; // transfer complete and status below 400
    int status = 0;
    QByteArray body; // what arrived, also when the request failed part-way
    QList<QPair<QByteArray, QByteArray>> headers; // of the final answer, in order
    QString contenttype;                          // the Content-Type header as sent
    QString contentdisposition;                   // the Content-Disposition header as sent
    QString url;                                  // the address finally answered (after redirects)
    QString proxy; // "host:port" when the request went through a proxy
    QString error; // empty when ok
    bool stopped = false;

    // The first header of that name (letters in any case), empty when absent.
    QByteArray header(const QByteArray& name) const;
    // The content type without its parameters ("text/html" of "text/html; charset=utf-8").
    QString mediatype() const;
};

HttpResponse httprequest(const HttpRequest& request);

// A request set up as the program's default client usually is: connect and read time-outs of
// http_timeout_ms when above 0, the shared cookie store while use_cookie_manager is on, the
// cookie string and the custom header. Requesters add user agent, proxy and the rest.
HttpRequest defaultclientrequest(const QString& url, const RequestSettingsValues& settings,
                                 CookieStore* store);

// The alternative HTTP library's request (use_clever_http): redirects followed, http_timeout_ms
// as its one time-out as it stands (0 leaves the default bounds); no user agent, proxy, cookie
// or header settings.
HttpRequest alternativeclientrequest(const QString& url, const RequestSettingsValues& settings);

// For tests only, never set by the program: libcurl connect-to entries
// ("host:port:connect-host:connect-port", as CURLOPT_CONNECT_TO takes them) that every request
// made from then on goes by, so that a test can name hosts that resolve nowhere and serve them
// from its loopback server. An empty list ends it.
void settesthostmap(const QStringList& entries);

// application/x-www-form-urlencoded body of form lines (UTF-8). "%" is kept so that the
// escapes requesters write themselves ("%26" for "&") reach the server as such.
QByteArray encodeformlines(const QStringList& lines);
// One form field "name=value" encoded whole (UTF-8), "%" included: for values that are data
// and hold no escapes of their own.
QByteArray encodeformfield(const QString& name, const QString& value);

} // namespace hv
