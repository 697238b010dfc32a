#pragma once
// A small HTTP(S) server on 127.0.0.1 and an ephemeral port, on threads of its own, for tests
// that need real requests: fixed answers, status codes, redirects, delays, dropped
// connections, cookies, gzip, an echo of what arrived, answers that stall after their head,
// connections left unaccepted, and a record of every request that a test can wait to be
// complete.

#include "support/wait_until.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace hv::test {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct ReceivedRequest {
    QByteArray method, target, version;
    HeaderList headers;
    QByteArray body;
    // When its connection was accepted: milliseconds of std::chrono::steady_clock.
    qint64 receivedms = 0;

    // The first header of that name (any letter case), empty when absent.
    QByteArray header(const QByteArray& name) const;
    // How many headers of that name arrived.
    int count(const QByteArray& name) const;
};

struct Route {
    int status = 200;
    QByteArray body;
    QByteArray contenttype = "text/html; charset=utf-8";
    HeaderList headers;    // further answer headers (Set-Cookie, Location, Content-Disposition...)
    int delayms = 0;       // wait before answering (cut short when the server stops)
    bool drop = false;     // close the connection without an answer
    int dripms = 0;        // send the answer a byte at a time, this far apart
    int dripafter = 0;     // with dripms or midway: the head and this many body bytes go first
    bool gzip = false;     // send the body gzip-compressed
    bool echo = false;     // answer with the request line, headers, a blank line and the body
    bool nolength = false; // no Content-Length: the end of the connection ends the body
    // Send the head (and, with dripafter, that many body bytes), then nothing more until the
    // server stops: a transfer that never ends and never times out on the client's clock of
    // the head.
    bool headonly = false;
    // Called on the server's thread before the answer is sent: a test does there what must
    // happen while the client waits for it.
    std::function<void()> before = {};
    // With dripafter: called on the server's thread once the head and those body bytes are out,
    // before the rest goes: a test does there what must happen while the answer is partly in.
    std::function<void()> midway = {};

    static Route text(const QByteArray& body, const QByteArray& type = "text/html; charset=utf-8");
    static Route redirect(const QByteArray& location, int status = 302);
    static Route echoing();
};

class LoopbackServer {
public:
    enum class Scheme { Http, Https };
    // Listens at once; HTTPS uses a certificate generated for this process.
    explicit LoopbackServer(Scheme scheme = Scheme::Http);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Answers requests whose path (the target before any "?") is `path`; others get 404.
    void route(const QByteArray& path, const Route& route);
    quint16 port() const;
    // The HTTPS servers' certificate in PEM: a client that trusts it verifies them at
    // 127.0.0.1 (the certificate holds that address).
    static QByteArray certificatepem();
    // "http://127.0.0.1:<port>" (or https) followed by `path`.
    QString url(const QString& path = QString()) const;
    QList<ReceivedRequest> requests() const;
    ReceivedRequest lastrequest() const;
    // While held, the server accepts no connection: the system completes them and they wait in
    // the listening socket's queue, their requests unread, until the hold ends (a client sees
    // a server that never answers). Hold before the clients connect.
    void holdaccepts(bool hold);
    // The connections waiting in that queue now.
    int waitingconnections() const;

    // Waits until the server has read everything it was given: every connection it accepted
    // has been read to the end of its request (or closed, or given up after five silent
    // seconds), and, unless accepts are held, no connection waits to be accepted, whether the
    // system has completed it (the client's connect() returned) or still finishes its
    // handshake. A request whose connection the system had begun before the call is then in
    // requests(); only a client that has not reached the server yet can add one later. While
    // accepts are held the connections in the queue stay unread and are not waited for:
    // waitingconnections() counts them. False when `timeoutms` pass first.
    bool waitidle(int timeoutms = hv::test::kExpectMs) const;
    // requests() once the server is idle as above; a server that does not become idle in
    // `timeoutms` fails the test and returns what it has.
    QList<ReceivedRequest> settledrequests(int timeoutms = hv::test::kExpectMs) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Holds the answers of the routes it is given to (Route::before = held.hook()) until the test
// lets them go, so that what the test does while a client waits happens while it waits, however
// slow the machine. Twenty seconds at most; let go when it goes.
class HeldAnswers {
public:
    HeldAnswers();
    ~HeldAnswers();
    HeldAnswers(const HeldAnswers&) = delete;
    HeldAnswers& operator=(const HeldAnswers&) = delete;

    std::function<void()> hook() const;
    void release();

private:
    struct State;
    std::shared_ptr<State> state_;
};

// `count` routes at `pattern` ("%1" standing for 0 to count-1), each answering "x" of `type`
// after `delayms`: their paths, in order.
QStringList routedelayed(LoopbackServer& server, const QString& pattern, int count,
                         const QByteArray& type, int delayms);
// The server's addresses of `paths`.
QStringList urlsof(const LoopbackServer& server, const QStringList& paths);

} // namespace hv::test
