#include "support/loopback_server.h"

#include <QMap>

#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace hv::test {

namespace {

QByteArray findheader(const HeaderList& headers, const QByteArray& name)
{
    // The first match wins, whatever its letter case; a header that is absent gives a null array.
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return QByteArray();
}

QByteArray gzipped(const QByteArray& data)
{
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // Room for the largest possible result, so that a single deflate() with Z_FINISH completes;
    // `total_out` then cuts off the rest.
    QByteArray out(qsizetype(deflateBound(&zs, uLong(data.size()))) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

QByteArray reason(int status)
{
    static const QMap<int, QByteArray> reasons = {{200, "OK"},
                                                  {301, "Moved Permanently"},
                                                  {302, "Found"},
                                                  {303, "See Other"},
                                                  {307, "Temporary Redirect"},
                                                  {400, "Bad Request"},
                                                  {403, "Forbidden"},
                                                  {404, "Not Found"},
                                                  {500, "Internal Server Error"},
                                                  {503, "Service Unavailable"}};
    // A status not listed still gets a phrase: 418 gives "418 Status".
    return reasons.value(status, "Status");
}

// A self-signed certificate for 127.0.0.1 (in its name and as an address entry, which is what
// a verifying client checks), made once per test process, and its PEM text.
struct ServerIdentity {
    SSL_CTX* context = nullptr;
    QByteArray pem;
};

const ServerIdentity& serveridentity()
{
    // The initialiser of a local static runs once even when several threads arrive together, so
    // all servers share one key and certificate. If it throws, the next call tries again.
    static const ServerIdentity identity = [] {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        // The version field counts from zero: 2 means X.509 version 3, which the extensions below
        // need.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour ago until a day from now, so a clock set back a little does not make
        // the certificate too new.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // The issuer is the subject itself, and the key that signs below is the certificate's own.
        X509_set_issuer_name(cert, name);
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
        for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                         std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
            if (!ext) throw std::runtime_error("test certificate extension");
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        // The signature covers the name, dates, key and extensions, so it comes after all of them;
        // a later change would make it invalid.
        X509_sign(cert, key, EVP_sha256());
        SSL_CTX* c = SSL_CTX_new(TLS_server_method());
        if (!c || SSL_CTX_use_certificate(c, cert) != 1 || SSL_CTX_use_PrivateKey(c, key) != 1)
            throw std::runtime_error("test certificate");
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, cert);
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        // The memory behind `data` belongs to the BIO, so the text is copied before the BIO is
        // freed.
        ServerIdentity made{c, QByteArray(data, qsizetype(size))};
        BIO_free(bio);
        // The context holds its own references to certificate and key; these calls give up only
        // the local ones.
        X509_free(cert);
        EVP_PKEY_free(key);
        return made;
    }();
    return identity;
}

SSL_CTX* servercontext()
{
    return serveridentity().context;
}

// One accepted connection, plain or TLS.
class Connection {
public:
    // Takes over `fd`, which the destructor closes even when the TLS handshake failed.
    Connection(int fd, bool tls, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping)
    {
        // No single receive or send blocks for more than two seconds, the handshake's included, so
        // a silent client cannot keep a worker for good.
        timeval tv{2, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        if (tls) {
            ssl_ = SSL_new(servercontext());
            SSL_set_fd(ssl_, fd_);
            // After a failed handshake `ssl_` is null, and read() and write() would treat the
            // socket as plain: check failed() first.
            if (SSL_accept(ssl_) != 1) {
                SSL_free(ssl_);
                ssl_ = nullptr;
                failed_ = true;
            }
        }
    }
    ~Connection()
    {
        if (ssl_) {
            SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
        ::close(fd_);
    }
    bool failed() const { return failed_; }

    // Some bytes, or an empty array when the peer closed, the server stops or nothing comes.
    QByteArray read()
    {
        char buffer[16384];
        // Waits in steps of 50 ms, 100 of them at most, and looks at the stop flag before each, so
        // a stopping server is noticed soon.
        for (int waited = 0; waited < 5000 && !stopping_; waited += 50) {
            // Bytes that TLS has already taken off the socket are invisible to poll(), which would
            // wait for them in vain.
            if (!(ssl_ && SSL_pending(ssl_) > 0)) {
                pollfd p{fd_, POLLIN, 0};
                if (poll(&p, 1, 50) == 0) continue;
            }
            const int n = ssl_ ? SSL_read(ssl_, buffer, sizeof buffer)
                               : int(::recv(fd_, buffer, sizeof buffer, 0));
            // A close, an error and a receive timeout all come out as an empty array.
            return n > 0 ? QByteArray(buffer, n) : QByteArray();
        }
        return QByteArray();
    }
    bool write(const QByteArray& data)
    {
        qsizetype done = 0;
        while (done < data.size()) {
            // One call may take only part of the data, so `done` moves on by what was accepted and
            // the rest is offered again.
            const int n = ssl_ ? SSL_write(ssl_, data.constData() + done, int(data.size() - done))
                               : int(::send(fd_, data.constData() + done,
                                            size_t(data.size() - done), MSG_NOSIGNAL));
            if (n <= 0) return false;
            done += n;
        }
        return true;
    }

private:
    int fd_;
    // The server's own flag: the server must outlive its connections, which it ensures by joining
    // its workers.
    const std::atomic<bool>& stopping_;
    SSL* ssl_ = nullptr;
    bool failed_ = false;
};

// Connections to 127.0.0.1:`port` whose handshake the system has not finished on the server's
// side: the client's connect() may have returned while the last ACK has yet to be handled, and
// no poll of the listening socket sees them. Asked of the system's socket table; 0 where that
// cannot be asked.
int handshaking(quint16 port)
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0) return 0;
    struct {
        nlmsghdr head;
        inet_diag_req_v2 request;
    } ask{};
    ask.head.nlmsg_len = sizeof ask;
    ask.head.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // The dump flag asks for every socket that matches, not for a single one.
    ask.head.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    ask.request.sdiag_family = AF_INET;
    ask.request.sdiag_protocol = IPPROTO_TCP;
    // The states are a bit mask, one bit for each TCP state.
    ask.request.idiag_states = 1U << TCP_SYN_RECV;
    int found = 0;
    if (::send(fd, &ask, sizeof ask, 0) == ssize_t(sizeof ask)) {
        alignas(nlmsghdr) char buffer[16384];
        // The answer can span several datagrams and ends with a DONE or ERROR message. Leaving the
        // loop there matters, as another recv() would block.
        for (bool done = false; !done;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            int left = int(n);
            for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, left);
                 h = NLMSG_NEXT(h, left)) {
                if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
                    done = true;
                    break;
                }
                const auto* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
                // The request names no port, so other programs' sockets are listed too; the local
                // port, in network byte order, picks out this server's.
                if (ntohs(socket->id.idiag_sport) == port) ++found;
            }
        }
    }
    ::close(fd);
    return found;
}

// Reads the head up to its blank line, then the body up to its Content-Length. On false the peer
// closed or fell silent too early, and `r` may be partly filled.
bool readrequest(Connection& c, ReceivedRequest& r)
{
    QByteArray data;
    qsizetype end = -1;
    // Searches all the data again after each read, since the end mark may arrive split over two of
    // them.
    while ((end = data.indexOf("\r\n\r\n")) < 0) {
        const QByteArray more = c.read();
        if (more.isEmpty()) return false;
        data += more;
    }
    const QList<QByteArray> lines = data.left(end).split('\n');
    // "GET /a?x=1 HTTP/1.1" gives the method, the target with its query, and the version. value()
    // yields an empty array for a part that is absent.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0);
    r.target = first.value(1);
    r.version = first.value(2);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            r.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // The last read may have brought the start of the body along with the head; the 4 skips the
    // blank line's mark.
    r.body = data.mid(end + 4);
    // An absent or unreadable length counts as 0, and nothing more is read.
    const qsizetype length = findheader(r.headers, "Content-Length").toLongLong();
    while (r.body.size() < length) {
        const QByteArray more = c.read();
        if (more.isEmpty()) return false;
        r.body += more;
    }
    return true;
}

} // namespace

QByteArray ReceivedRequest::header(const QByteArray& name) const
{
    return findheader(headers, name);
}

int ReceivedRequest::count(const QByteArray& name) const
{
    // Counts repeated lines, which header() cannot show as it returns the first one only.
    int n = 0;
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) ++n;
    return n;
}

Route Route::text(const QByteArray& body, const QByteArray& type)
{
    Route r;
    r.body = body;
    r.contenttype = type;
    return r;
}

Route Route::redirect(const QByteArray& location, int status)
{
    Route r;
    r.status = status;
    r.body = "moved";
    r.headers = {{"Location", location}};
    return r;
}

Route Route::echoing()
{
    // The body stays empty here; serve() builds it from the request when it answers.
    Route r;
    r.echo = true;
    r.contenttype = "text/plain";
    return r;
}

// What the server object, the accept thread and the workers share. `tls`, `listenfd`, `wake` and
// `port` are set before the threads start and do not change while they run, so they are read
// without the mutex.
struct LoopbackServer::Impl {
    bool tls = false;
    int listenfd = -1;
    int wake[2] = {-1, -1}; // written once to end the accept loop at once
    quint16 port = 0;
    // Atomic because loops also read it without the mutex.
    std::atomic<bool> stopping{false};
    std::thread acceptor;
    bool held = false; // under mutex

    mutable std::mutex mutex;
    std::condition_variable stopped;
    // Accepted connections whose request has not been read to its end (under mutex), and the
    // signal that it went down.
    int unread = 0;
    mutable std::condition_variable readone;
    QMap<QByteArray, Route> routes;
    QList<ReceivedRequest> received;
    std::vector<std::thread> workers;
    // Workers whose connection is done; joined by the accept loop, so a server that answers
    // many thousands of requests keeps only the threads of open connections.
    std::vector<std::thread::id> finished;

    void reapfinished()
    {
        // Call with the mutex held. Joining under it cannot deadlock: a worker lists its id in its
        // last locked section and does not take the mutex again.
        for (const std::thread::id id : finished) {
            for (auto t = workers.begin(); t != workers.end(); ++t) {
                if (t->get_id() != id) continue;
                t->join();
                workers.erase(t);
                break;
            }
        }
        finished.clear();
    }

    // Under mutex: nothing accepted waits to be read and, unless accepts are held, nothing
    // waits to be accepted.
    bool idle() const
    {
        if (unread > 0) return false;
        if (held) return true;
        // Handshakes before the queue: one that completes after this look is in the queue at
        // the next, and the queue only empties under the lock this thread holds.
        if (handshaking(port) > 0) return false;
        pollfd p{listenfd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 0;
    }

    void acceptloop()
    {
        while (!stopping) {
            pollfd p[2] = {{listenfd, POLLIN, 0}, {wake[0], POLLIN, 0}};
            {
                std::unique_lock lock(mutex);
                if (held) {
                    // While accepts are held, connections stay in the system's queue; `continue`
                    // then looks at the stop flag again.
                    stopped.wait(lock, [this] { return !held || stopping.load(); });
                    continue;
                }
            }
            // The wake pipe only ends the poll: with nothing to accept, the loop goes round and
            // sees the stop flag, which was set before the byte was written.
            if (poll(p, 2, 1000) <= 0 || !(p[0].revents & POLLIN)) continue;
            // Taken from the queue and counted under one lock (the listening socket does not
            // block), so that a waiter sees each connection either waiting or unread.
            std::lock_guard lock(mutex);
            // Either flag may have been set between the poll and the lock.
            if (held || stopping) continue;
            // On Linux the new socket does not inherit the listener's non-blocking mode;
            // Connection relies on a blocking one with timeouts.
            const int fd = ::accept4(listenfd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            // Counted before the worker exists; serve() takes it back exactly once.
            ++unread;
            // The time of the accept, not of the request's last byte, on the steady clock: good
            // for differences, not for dates.
            const qint64 acceptedms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count();
            reapfinished();
            // Started under the lock, so the thread is in `workers` before it can list itself as
            // finished.
            workers.emplace_back([this, fd, acceptedms] {
                // A client that went while its answer was held makes a write fail here instead
                // of ending the test's process: TLS writes (and the closing alert) cannot ask
                // for no SIGPIPE as plain sends do. A signal left pending goes with the thread.
                sigset_t pipe;
                sigemptyset(&pipe);
                sigaddset(&pipe, SIGPIPE);
                pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
                serve(fd, acceptedms);
                std::lock_guard done(mutex);
                finished.push_back(std::this_thread::get_id());
            });
        }
    }

    void serve(int fd, qint64 acceptedms)
    {
        // A local object, so every return below closes the connection.
        Connection c(fd, tls, stopping);
        ReceivedRequest request;
        request.receivedms = acceptedms;
        // The handshake and the reading run without the mutex, so a slow client holds up no other.
        const bool read = !c.failed() && readrequest(c, request);
        Route route;
        {
            std::lock_guard lock(mutex);
            // Also for a failed read, or waitidle() would wait until its timeout.
            --unread;
            readone.notify_all();
            if (!read) return;
            // Added under the same lock that lowered `unread`, so whoever finds the server idle
            // also finds this request in the list.
            received.append(request);
            const QByteArray path =
                request.target.left(request.target.indexOf('?') < 0 ? request.target.size()
                                                                    : request.target.indexOf('?'));
            // A proxy may send the whole address; the route is its path.
            QByteArray key = path;
            if (key.startsWith("http://") || key.startsWith("https://")) {
                const qsizetype slash = key.indexOf('/', key.indexOf("//") + 2);
                key = slash < 0 ? QByteArray("/") : key.mid(slash);
            }
            if (routes.contains(key)) {
                // A copy, so the test may replace the route while this answer is under way.
                route = routes.value(key);
            } else {
                route = Route::text("not found", "text/plain");
                route.status = 404;
            }
        }
        if (route.delayms > 0) {
            // A wait instead of a sleep: it gives up the mutex meanwhile and ends early when the
            // server stops.
            std::unique_lock lock(mutex);
            stopped.wait_for(lock, std::chrono::milliseconds(route.delayms),
                             [this] { return stopping.load(); });
            if (stopping) return;
        }
        // Closes without a byte of answer, after the delay if the route has one.
        if (route.drop) return;
        // Called without the mutex, so a hook that blocks holds up this answer alone; the server's
        // destructor still waits for it.
        if (route.before) route.before();

        QByteArray body = route.body;
        if (route.echo) {
            body = request.method + ' ' + request.target + ' ' + request.version + "\r\n";
            for (const auto& h : request.headers) body += h.first + ": " + h.second + "\r\n";
            body += "\r\n" + request.body;
        }
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + reason(route.status) + "\r\n";
        if (!route.contenttype.isEmpty()) head += "Content-Type: " + route.contenttype + "\r\n";
        if (route.gzip) {
            // Compressed before the length is written, so Content-Length is the size actually
            // sent.
            body = gzipped(body);
            head += "Content-Encoding: gzip\r\n";
        }
        for (const auto& h : route.headers) head += h.first + ": " + h.second + "\r\n";
        // Without a length the client learns the body's end from the closing connection.
        if (!route.nolength) head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        // A HEAD request gets the same head, with the length of the body that is left out.
        const QByteArray answer = request.method == "HEAD" ? head : head + body;
        if (route.headonly) {
            // `dripafter` counts bytes of the body: with a head of 120 bytes and a `dripafter` of
            // 10, 130 bytes go out, then the connection stays open until the server stops.
            if (!c.write(answer.left(std::min(answer.size(), head.size() + route.dripafter))))
                return;
            std::unique_lock lock(mutex);
            stopped.wait(lock, [this] { return stopping.load(); });
            return;
        }
        // `midway` has an effect only when `dripafter` marks a place for it.
        const bool halves = route.dripafter > 0 && route.midway;
        if (route.dripms <= 0 && !halves) {
            c.write(answer);
            return;
        }
        // Only a view: `answer` must live until the last byte is sent.
        QByteArrayView dripped = answer;
        if (route.dripafter > 0) {
            // The smaller of the two, as sliced() must not go past the end of a short body or a
            // HEAD answer.
            const qsizetype atonce = std::min(answer.size(), head.size() + route.dripafter);
            if (!c.write(answer.left(atonce))) return;
            dripped = dripped.sliced(atonce);
            if (route.midway) route.midway();
        }
        if (route.dripms <= 0) {
            c.write(dripped.toByteArray());
            return;
        }
        for (const char byte : dripped) {
            // One write for each byte, with a pause after it: 100 bytes at 20 ms take about two
            // seconds.
            if (!c.write(QByteArray(1, byte))) return;
            std::unique_lock lock(mutex);
            if (stopped.wait_for(lock, std::chrono::milliseconds(route.dripms),
                                 [this] { return stopping.load(); }))
                return;
        }
    }
};

LoopbackServer::LoopbackServer(Scheme scheme) : d_(std::make_unique<Impl>())
{
    d_->tls = scheme == Scheme::Https;
    // Makes the certificate now, so that a failure throws in the test's thread; an exception
    // leaving a worker would end the process.
    if (d_->tls) servercontext();
    d_->listenfd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (::pipe2(d_->wake, O_CLOEXEC) != 0) throw std::runtime_error("loopback server pipe");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, which getsockname() reads back, so servers running
    // side by side do not collide.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (d_->listenfd < 0 ||
        ::bind(d_->listenfd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(d_->listenfd, 64) != 0 ||
        ::getsockname(d_->listenfd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("loopback server cannot listen");
    d_->port = ntohs(addr.sin_port);
    // Started last, when the socket, pipe and port it reads are ready.
    d_->acceptor = std::thread([this] { d_->acceptloop(); });
}

LoopbackServer::~LoopbackServer()
{
    {
        std::lock_guard lock(d_->mutex);
        // Set under the mutex, or a thread between checking the flag and going to sleep would miss
        // the notification below.
        d_->stopping = true;
    }
    d_->stopped.notify_all();
    const char byte = 0;
    [[maybe_unused]] const auto written = ::write(d_->wake[1], &byte, 1);
    // Once the accept thread has ended, no new worker can appear behind the swap below.
    d_->acceptor.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(d_->mutex);
        // Taken out of the lock's reach first: each worker needs the mutex to finish, so joining
        // while holding it would deadlock.
        workers.swap(d_->workers);
    }
    for (std::thread& t : workers) t.join();
    ::close(d_->listenfd);
    ::close(d_->wake[0]);
    ::close(d_->wake[1]);
}

void LoopbackServer::route(const QByteArray& path, const Route& route)
{
    std::lock_guard lock(d_->mutex);
    // Replaces an earlier route of the same path. Requests are looked up without their query, so a
    // path with a "?" would not match.
    d_->routes.insert(path, route);
}

quint16 LoopbackServer::port() const
{
    return d_->port;
}

QString LoopbackServer::url(const QString& path) const
{
    return (d_->tls ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:")) +
           QString::number(d_->port) + path;
}

QList<ReceivedRequest> LoopbackServer::requests() const
{
    std::lock_guard lock(d_->mutex);
    return d_->received;
}

ReceivedRequest LoopbackServer::lastrequest() const
{
    std::lock_guard lock(d_->mutex);
    return d_->received.isEmpty() ? ReceivedRequest() : d_->received.last();
}

bool LoopbackServer::waitidle(int timeoutms) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutms);
    std::unique_lock lock(d_->mutex);
    while (!d_->idle()) {
        // The mutex is free during this wait, which lets workers finish reading and the accept
        // thread take connections.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // The queue and the handshakes change without a word to this thread: look again soon.
        d_->readone.wait_for(lock, std::chrono::milliseconds(5));
    }
    return true;
}

QList<ReceivedRequest> LoopbackServer::settledrequests(int timeoutms) const
{
    // A timeout fails the test but does not end it: the requests read so far are still returned.
    if (!waitidle(timeoutms))
        ADD_FAILURE() << "the loopback server at port " << d_->port
                      << " still has connections to read after " << timeoutms << " ms";
    return requests();
}

void LoopbackServer::holdaccepts(bool hold)
{
    {
        std::lock_guard lock(d_->mutex);
        d_->held = hold;
    }
    // Wakes an accept loop that sleeps on the hold; when a hold begins, the loop finds the flag at
    // its next look.
    d_->stopped.notify_all();
}

int LoopbackServer::waitingconnections() const
{
    // For a listening socket the system reports its accept queue's length as the unacknowledged
    // count.
    tcp_info info{};
    socklen_t len = sizeof info;
    if (::getsockopt(d_->listenfd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return -1;
    return int(info.tcpi_unacked);
}

QByteArray LoopbackServer::certificatepem()
{
    return serveridentity().pem;
}

struct HeldAnswers::State {
    std::mutex mutex;
    std::condition_variable released;
    bool free = false;
};

HeldAnswers::HeldAnswers() : state_(std::make_shared<State>()) {}

HeldAnswers::~HeldAnswers()
{
    release();
}

std::function<void()> HeldAnswers::hook() const
{
    // The state outlives the test's object: a worker still held when it goes is let go.
    return [state = state_] {
        std::unique_lock lock(state->mutex);
        // Once released, `free` stays true and later answers pass at once; without a release each
        // waits 20 seconds at most.
        state->released.wait_for(lock, std::chrono::seconds(20), [&] { return state->free; });
    };
}

void HeldAnswers::release()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->free = true;
    }
    state_->released.notify_all();
}

QStringList routedelayed(LoopbackServer& server, const QString& pattern, int count,
                         const QByteArray& type, int delayms)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        // A pattern such as "/p%1" with a count of 3 gives "/p0", "/p1" and "/p2".
        const QString path = pattern.arg(i);
        Route r = Route::text("x", type);
        r.delayms = delayms;
        server.route(path.toUtf8(), r);
        paths << path;
    }
    return paths;
}

QStringList urlsof(const LoopbackServer& server, const QStringList& paths)
{
    QStringList urls;
    for (const QString& path : paths) urls << server.url(path);
    return urls;
}

} // namespace hv::test
