/*
 * Tries the HTTP client end to end: a test builds a request, sends it to a server on this machine
 * and compares both sides, the answer the client returned and the request the server recorded.
 * Most tests use the fixture's loopback server and set a route before the request that needs it.
 * Reuse of connections needs a server that keeps them open, so a small one made from plain sockets
 * is defined here. Further tests cover TLS, a real proxy program, the request builders that work
 * from settings, and a map of host names that stays in force until it is emptied.
 */
#include "net/cookie_store.h"
#include "net/http_client.h"
#include "support/answer_gate.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/tinyproxy_runner.h"

#include <QFile>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace hv;
using hv::test::LoopbackServer;
using hv::test::Route;

namespace {

using Clock = std::chrono::steady_clock;
using hv::test::secondssince;

class HttpClient : public ::testing::Test {
protected:
    // Leaves the other fields at their defaults, so that a test shows just the settings it is
    // about.
    HttpRequest get(const QString& path) const
    {
        HttpRequest r;
        r.url = server.url(path);
        return r;
    }
    LoopbackServer server;
};

// A server that keeps connections open (as web servers do, unlike the loopback server) and
// counts them; `closeafter` ends every connection after that many answers.
class KeepAliveServer {
public:
    // With 0 a connection has no limit of answers and lasts until the client closes it.
    explicit KeepAliveServer(int closeafter = 0) : closeafter_(closeafter)
    {
        listenfd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and the system picks a free one at bind; getsockname below then
        // writes the chosen port back into this structure.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listenfd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listenfd_, 16);
        ::getsockname(listenfd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started in the body and not in the initialiser list, because the loop uses members
        // declared after acceptor_: the thread list and the counters have to exist by then.
        acceptor_ = std::thread([this] { acceptloop(); });
    }
    // The shutdown makes the blocked accept fail, which ends the loop; closing alone need not wake
    // it. The acceptor is joined first because it adds to connections_, and the list may be walked
    // only once it no longer grows. Joining the others waits until each client has closed its
    // connection or used up its answers.
    ~KeepAliveServer()
    {
        ::shutdown(listenfd_, SHUT_RDWR);
        ::close(listenfd_);
        acceptor_.join();
        for (std::thread& t : connections_) t.join();
    }
    QString url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(QLatin1String(path));
    }
    int connections() const { return accepted_.load(); }
    int answers() const { return answered_.load(); }

private:
    // Each connection gets its own thread, so a client that keeps one open does not hold up the
    // next. The loop ends when accept fails, as it does once the destructor shuts the listening
    // socket down.
    void acceptloop()
    {
        for (;;) {
            const int fd = ::accept(listenfd_, nullptr, nullptr);
            if (fd < 0) return;
            ++accepted_;
            connections_.emplace_back([this, fd] { serve(fd); });
        }
    }
    // Collects bytes until a blank line ends a request's head, answers and starts over. What
    // arrived beyond the head stays in pending for the next round, so two heads in one read get
    // two answers. Bodies are not expected: their bytes would be taken for the start of the next
    // request.
    void serve(int fd)
    {
        std::string pending;
        char buffer[4096];
        for (int served = 0; closeafter_ == 0 || served < closeafter_; ++served) {
            size_t end;
            while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                // Zero means the client closed the connection, a negative value an error; either
                // way no answer is counted.
                if (n <= 0) {
                    ::close(fd);
                    return;
                }
                pending.append(buffer, size_t(n));
            }
            pending.erase(0, end + 4);
            // Counted before it leaves: once the client holds the answer, the count has moved.
            ++answered_;
            // The Content-Length tells the client where the body ends, since the connection stays
            // open behind it. The size sent is one less than the array's, to leave out the closing
            // zero byte, and MSG_NOSIGNAL keeps a client that has gone away from ending the test
            // program with SIGPIPE.
            static const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
            ::send(fd, answer, sizeof answer - 1, MSG_NOSIGNAL);
        }
        ::close(fd);
    }

    int closeafter_;
    int listenfd_ = -1;
    quint16 port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> connections_; // touched by the accept loop alone until the end
    // Atomic because the test reads the counts while the server's threads may still be raising
    // them.
    std::atomic<int> accepted_{0};
    std::atomic<int> answered_{0};
};

HttpResponse getfrom(const QString& url)
{
    HttpRequest r;
    r.url = url;
    return httprequest(r);
}

} // namespace

TEST_F(HttpClient, SendsUserAgentRefererAndCustomHeaderLines)
{
    server.route("/echo", Route::echoing());
    HttpRequest r = get(QStringLiteral("/echo?q=1"));
    r.useragent = QStringLiteral("Agent/1.0 (тест)");
    r.referer = QStringLiteral("http://example.test/page");
    // The middle line has no colon and is dropped, while its two neighbours are sent. Text beyond
    // ASCII goes out as UTF-8.
    r.extraheader = QStringLiteral("X-One: 1\r\nnot a header\r\nX-Two: два");
    const HttpResponse a = httprequest(r);
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.mediatype(), QStringLiteral("text/plain"));
    EXPECT_TRUE(a.body.startsWith("GET /echo?q=1 HTTP/1.1\r\n")) << a.body.toStdString();

    const auto got = server.lastrequest();
    EXPECT_EQ(got.header("User-Agent"), QStringLiteral("Agent/1.0 (тест)").toUtf8());
    EXPECT_EQ(got.header("Referer"), QByteArray("http://example.test/page"));
    EXPECT_EQ(got.header("X-One"), QByteArray("1"));
    EXPECT_EQ(got.header("X-Two"), QStringLiteral("два").toUtf8());
    EXPECT_FALSE(a.body.contains("not a header"));

    // With nothing set, the header is absent altogether, not even filled with a default agent.
    httprequest(get(QStringLiteral("/echo")));
    EXPECT_EQ(server.lastrequest().count("User-Agent"), 0);
    EXPECT_EQ(server.lastrequest().count("Cookie"), 0);
}

TEST_F(HttpClient, UserAgentAndRefererCannotAddHeaderLines)
{
    server.route("/echo", Route::echoing());
    const QString injected = QStringLiteral("X-Injected: 1");
    // All three forms are tried because a receiver may take a bare line feed or carriage return
    // for the end of a line, not just the pair.
    const QString breaks[] = {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r")};
    for (const QString& lb : breaks) {
        HttpRequest r = get(QStringLiteral("/echo"));
        r.useragent = QStringLiteral("Agent/1.0") + lb + injected;
        r.referer = QStringLiteral("http://example.test/a") + lb + injected;
        const HttpResponse a = httprequest(r);
        const auto got = server.lastrequest();
        // What takes the place of the break is left open; it matters only that no new header line
        // begins and that the value holds no break.
        EXPECT_EQ(got.count("X-Injected"), 0) << a.body.toStdString();
        EXPECT_FALSE(got.header("User-Agent").contains('\r') ||
                     got.header("User-Agent").contains('\n'));
    }
}

TEST_F(HttpClient, AddressesAreSentAsAValidRequestLine)
{
    // Registered in its escaped form, because routes are compared with the target as it was sent.
    server.route("/a%20b", Route::text("found"));
    // Blanks, line breaks and letters beyond ASCII are escaped as UTF-8, while escapes already
    // present stay as they are: "%D0%90" must not become "%25D0%2590". An address without a path
    // gets "/" in front of its query.
    struct Case {
        QString path;
        QByteArray target;
    } cases[] = {
        {QStringLiteral("/a b"), "/a%20b"},
        {QStringLiteral("/Ї?q=ü x"), "/%D0%87?q=%C3%BC%20x"},
        {QStringLiteral("/%D0%90?x=%20"), "/%D0%90?x=%20"},
        {QStringLiteral("/p\r\nX-Injected: 1"), "/p%0D%0AX-Injected:%201"},
        {QStringLiteral("?only=query"), "/?only=query"},
    };
    for (const Case& c : cases) {
        // The answer is ignored, since most of these paths have no route; the target that arrived
        // is what counts.
        httprequest(get(c.path));
        EXPECT_EQ(server.lastrequest().target, c.target) << c.path.toStdString();
        EXPECT_EQ(server.lastrequest().count("X-Injected"), 0);
    }
    EXPECT_TRUE(httprequest(get(QStringLiteral("/a b"))).ok);
}

TEST_F(HttpClient, CookieStringIsTheOnlyCookieHeader)
{
    server.route("/echo", Route::echoing());
    CookieStore store;
    // A line as in a cookie file, parted by tabs: host, whether subdomains match, path, whether
    // https is required, expiry, name and value. An expiry of 0 marks a session cookie.
    store.add("127.0.0.1\tFALSE\t/\tFALSE\t0\tstored\tyes");
    ASSERT_EQ(store.cookies().size(), 1);

    HttpRequest r = get(QStringLiteral("/echo"));
    r.cookies = &store;
    // The line break must not begin a new header line, so it becomes another separator:
    // "b=2\r\nc=3" is sent as "b=2; c=3". The stored cookie stays out while this string is set and
    // comes back once it is cleared.
    r.cookiestring = QStringLiteral("a=1; b=2\r\nc=3");
    ASSERT_TRUE(httprequest(r).ok);
    EXPECT_EQ(server.lastrequest().count("Cookie"), 1);
    EXPECT_EQ(server.lastrequest().header("Cookie"), QByteArray("a=1; b=2; c=3"));

    r.cookiestring.clear();
    ASSERT_TRUE(httprequest(r).ok);
    EXPECT_EQ(server.lastrequest().count("Cookie"), 1);
    EXPECT_EQ(server.lastrequest().header("Cookie"), QByteArray("stored=yes"));
}

TEST_F(HttpClient, StoreKeepsSetCookieAndSendsItBack)
{
    Route login = Route::text("welcome");
    login.headers = {{"Set-Cookie", "sid=abc123; Path=/"}};
    server.route("/login", login);
    server.route("/echo", Route::echoing());
    CookieStore store;

    HttpRequest r = get(QStringLiteral("/login"));
    // The request holds just a pointer, so the store has to live until the call has returned.
    r.cookies = &store;
    ASSERT_TRUE(httprequest(r).ok);
    // By the time the call returns, the cookie of the answer is already in the store, ready for
    // the next request.
    ASSERT_EQ(store.cookies().size(), 1);
    EXPECT_TRUE(store.cookies().value(0).endsWith("sid\tabc123"));

    r.url = server.url(QStringLiteral("/echo"));
    ASSERT_TRUE(httprequest(r).ok);
    EXPECT_EQ(server.lastrequest().header("Cookie"), QByteArray("sid=abc123"));

    // Without the store nothing is sent; a cleared store sends nothing either.
    r.cookies = nullptr;
    httprequest(r);
    EXPECT_EQ(server.lastrequest().count("Cookie"), 0);
    store.clear();
    r.cookies = &store;
    httprequest(r);
    EXPECT_EQ(server.lastrequest().count("Cookie"), 0);

    // Cookies handed over as header lines (the login, the browser's copy) are sent as well.
    store.add("Set-Cookie: handed=over; domain=127.0.0.1; path=/");
    httprequest(r);
    EXPECT_EQ(server.lastrequest().header("Cookie"), QByteArray("handed=over"));
}

TEST_F(HttpClient, StoreSendsCookiesOnlyToTheirOwnHostAndPath)
{
    server.route("/echo", Route::echoing());
    server.route("/private/echo", Route::echoing());
    CookieStore store;
    // A handed-over cookie that names no host belongs to none; other hosts' cookies stay home.
    store.add("Set-Cookie: loose=1; path=/");
    store.add("Set-Cookie: other=1; domain=example.test; path=/");
    // Differs from the server's address in the last digit alone, so the host has to match as a
    // whole.
    store.add("127.0.0.2\tFALSE\t/\tFALSE\t0\tnear\t1");
    // The one cookie here that may go out: its path /private covers /private/echo but not /echo,
    // so the first request carries no Cookie line and the second carries just this.
    store.add("Set-Cookie: deep=1; domain=127.0.0.1; path=/private");
    // A domain that is present but empty counts like one that is absent: the cookie belongs to no
    // host.
    store.add("Set-Cookie: empty=1; domain=; path=/");
    store.add("ALL"); // a store command, not a cookie
    HttpRequest r = get(QStringLiteral("/echo"));
    r.cookies = &store;
    ASSERT_TRUE(httprequest(r).ok);
    EXPECT_EQ(server.lastrequest().count("Cookie"), 0)
        << server.lastrequest().header("Cookie").toStdString();
    r.url = server.url(QStringLiteral("/private/echo"));
    ASSERT_TRUE(httprequest(r).ok);
    EXPECT_EQ(server.lastrequest().header("Cookie"), QByteArray("deep=1"));
}

TEST_F(HttpClient, WorkersShareOneStore)
{
    Route setter = Route::echoing();
    setter.headers = {{"Set-Cookie", "visit=1; Path=/"}};
    server.route("/echo", setter);
    CookieStore store;
    std::vector<std::thread> workers;
    // The workers only count their failures; the check follows on the test's own thread, after
    // they have been joined.
    std::atomic<int> failed{0};
    for (int t = 0; t < 8; ++t)
        workers.emplace_back([&] {
            HttpRequest r = get(QStringLiteral("/echo"));
            r.cookies = &store;
            for (int i = 0; i < 5; ++i)
                if (!httprequest(r).ok) ++failed;
        });
    for (std::thread& w : workers) w.join();
    EXPECT_EQ(failed.load(), 0);
    // Eight threads with five requests each make 40. Their answers all set a cookie of the same
    // name, host and path, so each replaces the one before and a single entry remains.
    EXPECT_EQ(server.requests().size(), 40);
    EXPECT_EQ(store.cookies().size(), 1);
    HttpRequest after = get(QStringLiteral("/echo"));
    after.cookies = &store;
    httprequest(after);
    EXPECT_EQ(server.lastrequest().header("Cookie"), QByteArray("visit=1"));
}

TEST_F(HttpClient, FollowsRedirectsOnlyWhenAsked)
{
    server.route("/old", Route::redirect("/new"));
    server.route("/new", Route::text("arrived"));
    HttpRequest r = get(QStringLiteral("/old"));

    const HttpResponse stay = httprequest(r);
    // An unfollowed redirect is a success: 302 lies below 400, and the caller finds the new
    // address in the header.
    EXPECT_TRUE(stay.ok);
    EXPECT_EQ(stay.status, 302);
    // Asked for in lower case although the other checks write "Location": the case of a header's
    // name does not matter.
    EXPECT_EQ(stay.header("location"), QByteArray("/new"));
    EXPECT_EQ(server.requests().size(), 1);

    r.followredirects = true;
    const HttpResponse moved = httprequest(r);
    EXPECT_TRUE(moved.ok);
    EXPECT_EQ(moved.status, 200);
    EXPECT_EQ(moved.body, QByteArray("arrived"));
    EXPECT_EQ(moved.url, server.url(QStringLiteral("/new")));
    // Headers of the redirect are not carried over: the result describes the last answer alone,
    // which has no Location.
    EXPECT_EQ(moved.header("Location"), QByteArray());
}

TEST_F(HttpClient, OnlyHttpAndHttpsAreFetchedOrFollowed)
{
    hv::test::TempDir dir;
    // A real file with known words, so that a client which did open file addresses would betray
    // itself in the body.
    const QString secret = dir.path() + QStringLiteral("/secret.txt");
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("secret contents");
    }
    const QByteArray targets[] = {"file://" + secret.toUtf8(), "ftp://127.0.0.1:1/x",
                                  "dict://127.0.0.1:1/x", "gopher://127.0.0.1:1/x",
                                  "scp://127.0.0.1:1/x"};
    // Each scheme is tried in two ways, as the target of a redirect from an http address and as
    // the address of the request itself. Setting /away again points it at the next target.
    for (const QByteArray& target : targets) {
        server.route("/away", Route::redirect(target));
        HttpRequest r = get(QStringLiteral("/away"));
        r.followredirects = true;
        const HttpResponse moved = httprequest(r);
        EXPECT_FALSE(moved.ok) << target.toStdString();
        EXPECT_FALSE(moved.body.contains("secret")) << target.toStdString();

        HttpRequest direct;
        direct.url = QString::fromUtf8(target);
        const HttpResponse a = httprequest(direct);
        EXPECT_FALSE(a.ok) << target.toStdString();
        EXPECT_FALSE(a.body.contains("secret")) << target.toStdString();
    }

    // Redirects to itself, so the client has to give up after some number of steps and report a
    // failure.
    server.route("/loop", Route::redirect("/loop"));
    HttpRequest loop = get(QStringLiteral("/loop"));
    loop.followredirects = true;
    EXPECT_FALSE(httprequest(loop).ok);
}

TEST_F(HttpClient, DecodesGzip)
{
    Route page = Route::text(QStringLiteral("<p>Сжатая страница</p>").toUtf8().repeated(200));
    page.gzip = true;
    server.route("/gz", page);
    const HttpResponse a = httprequest(get(QStringLiteral("/gz")));
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    EXPECT_EQ(a.body, page.body);
    // The header still says gzip although the body has already been unpacked, so a caller must not
    // take it as a reason to unpack once more.
    EXPECT_EQ(a.header("Content-Encoding"), QByteArray("gzip"));
}

// Only a final answer below 400 is a success; 400 itself is the first failure.
TEST_F(HttpClient, StatusesAroundTheBounds)
{
    const struct {
        int status;
        bool ok;
    } cases[] = {
        {199, false}, {200, true},  {299, true},  {300, true},
        {399, true},  {400, false}, {401, false}, {599, false},
    };
    for (const auto& c : cases) {
        Route r = Route::text("body " + QByteArray::number(c.status));
        r.status = c.status;
        const QByteArray path = "/s" + QByteArray::number(c.status);
        server.route(path, r);
        const HttpResponse a = httprequest(get(QString::fromLatin1(path)));
        EXPECT_EQ(a.ok, c.ok) << c.status << " " << a.error.toStdString();
        EXPECT_EQ(a.error.isEmpty(), c.ok) << c.status;
        // 199 is an interim code after which a client goes on waiting for the real answer, so
        // neither its status nor its body is checked.
        if (c.status >= 200) {
            EXPECT_EQ(a.status, c.status);
            EXPECT_EQ(a.body, "body " + QByteArray::number(c.status)) << c.status;
        }
    }
}

TEST_F(HttpClient, StatusFrom400IsAFailureAndFailuresKeepWhatArrived)
{
    Route missing = Route::text("no such page");
    missing.status = 404;
    server.route("/missing", missing);
    Route broken = Route::text("oops");
    broken.status = 500;
    server.route("/broken", broken);
    Route dropped;
    dropped.drop = true;
    server.route("/drop", dropped);

    const HttpResponse a = httprequest(get(QStringLiteral("/missing")));
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.status, 404);
    // For an error status the message is the server's status line, and the body is kept beside it.
    EXPECT_EQ(a.error, QStringLiteral("HTTP/1.1 404 Not Found"));
    EXPECT_EQ(a.body, QByteArray("no such page"));

    EXPECT_FALSE(httprequest(get(QStringLiteral("/broken"))).ok);

    const HttpResponse d = httprequest(get(QStringLiteral("/drop")));
    EXPECT_FALSE(d.ok);
    // No status line came that could be quoted, so some message is asked for without fixing its
    // words. The same goes for the address below that cannot be connected to.
    EXPECT_FALSE(d.error.isEmpty());

    HttpRequest closed;
    closed.url = QStringLiteral("http://127.0.0.1:1/");
    const HttpResponse c = httprequest(closed);
    EXPECT_FALSE(c.ok);
    EXPECT_FALSE(c.error.isEmpty());
}

TEST_F(HttpClient, EndlessHeadersFail)
{
    Route flood = Route::text("after the headers");
    // About 20 MB of header lines, 20000 of roughly 1000 bytes each, ahead of a very small body.
    for (int i = 0; i < 20000; ++i) flood.headers.append({"X-Filler", QByteArray(1000, 'h')});
    server.route("/flood", flood);
    const HttpResponse a = httprequest(get(QStringLiteral("/flood")));
    EXPECT_FALSE(a.ok);
    // Shows that the client gave up early: of the 20000 lines it kept fewer than 1000, which is
    // about 1 MB at most.
    EXPECT_LT(a.headers.size(), 1000);
}

TEST_F(HttpClient, ContentTypeAndDisposition)
{
    Route file = Route::text("%PDF-1.4", "application/pdf");
    file.headers = {{"Content-Disposition", "attachment; filename=\"report.DOCX\""}};
    server.route("/file", file);
    const HttpResponse a = httprequest(get(QStringLiteral("/file")));
    EXPECT_EQ(a.contenttype, QStringLiteral("application/pdf"));
    EXPECT_EQ(a.mediatype(), QStringLiteral("application/pdf"));
    // Handed on whole, with its quotes and its case; the client does not take the file name out of
    // it.
    EXPECT_EQ(a.contentdisposition, QStringLiteral("attachment; filename=\"report.DOCX\""));
}

TEST_F(HttpClient, PostsABodyAndFormLines)
{
    server.route("/script", Route::echoing());
    HttpRequest r = get(QStringLiteral("/script"));
    r.method = HttpRequest::Method::Post;
    // Sent byte for byte with this method; the escaping belongs to the form lines below.
    r.body = "raw=1&x";
    ASSERT_TRUE(httprequest(r).ok);
    EXPECT_EQ(server.lastrequest().method, QByteArray("POST"));
    EXPECT_EQ(server.lastrequest().body, QByteArray("raw=1&x"));

    r.method = HttpRequest::Method::FormPost;
    // Each line becomes one field and "&" joins them. Blanks turn into "+", and only the first "="
    // parts name from value, so the second is escaped as "%3D". The empty third line adds nothing
    // but the "&" at the end.
    r.formlines = {QStringLiteral("Tom %26 Jerry"), QStringLiteral("name=Вася=1"), QString()};
    ASSERT_TRUE(httprequest(r).ok);
    EXPECT_EQ(server.lastrequest().header("Content-Type"),
              QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(server.lastrequest().body,
              QByteArray("Tom+%26+Jerry&name=%D0%92%D0%B0%D1%81%D1%8F%3D1&"));

    // A POST without fields, as the download macro sends it.
    r.formlines.clear();
    ASSERT_TRUE(httprequest(r).ok);
    EXPECT_EQ(server.lastrequest().method, QByteArray("POST"));
    // The length is stated even when it is zero, so the server knows that no body follows.
    EXPECT_EQ(server.lastrequest().header("Content-Length"), QByteArray("0"));
}

TEST_F(HttpClient, TimeOutsEndSlowAnswers)
{
    // The slow answer waits at the server until the test is over: only the time-out can end it.
    test::AnswerGate held;
    Route slow = Route::text("late");
    slow.before = held.hook();
    server.route("/slow", slow);
    Route drip = Route::text(QByteArray(200, 'x'));
    drip.dripms = 20; // never quiet for a whole read time-out, yet six seconds in all
    server.route("/drip", drip);
    struct Case {
        QString path;
        // The first limits the silence while waiting for data, the second the request as a whole;
        // 0 switches a limit off. The silent /slow can therefore end only by the first, and /drip,
        // which keeps sending, only by the second.
        int readtimeoutms, totaltimeoutms;
        QString error;
    } cases[] = {
        {QStringLiteral("/slow"), 1000, 0, QStringLiteral("Read timed out.")},
        {QStringLiteral("/drip"), 2000, 1000, QStringLiteral("Request timed out.")},
    };
    for (const Case& c : cases) {
        HttpRequest r = get(c.path);
        r.readtimeoutms = c.readtimeoutms;
        r.totaltimeoutms = c.totaltimeoutms;
        const auto start = Clock::now();
        const HttpResponse a = httprequest(r);
        const double took = secondssince(start);
        EXPECT_FALSE(a.ok) << c.path.toStdString();
        EXPECT_EQ(a.error, c.error);
        // Both limits are set to one second. The lower bound shows that the time-out ended the
        // request and not some earlier failure, the upper one that it did not run on long after.
        EXPECT_GE(took, 0.9) << c.path.toStdString();
        EXPECT_LT(took, 3.0) << c.path.toStdString();
    }
    EXPECT_EQ(held.letgo(), 0);
}

TEST_F(HttpClient, StopFlagAbortsATransferAtOnce)
{
    // The answer waits at the server until the test lets it go: a request that comes back
    // before that did not wait for it.
    test::AnswerGate held;
    Route slow = Route::text("late");
    slow.before = held.hook();
    server.route("/slow", slow);
    std::atomic<bool> stop{false};
    HttpRequest r = get(QStringLiteral("/slow"));
    r.stop = &stop;
    // Waits until the server holds the request before it sets the flag, so the stop falls into the
    // transfer itself and not before it.
    std::thread stopper([&] {
        while (held.held() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stop = true;
    });
    const HttpResponse a = httprequest(r);
    stopper.join();
    EXPECT_FALSE(a.ok);
    // Reported apart from ok, so that a caller can tell a stop from a download that failed.
    EXPECT_TRUE(a.stopped);
    EXPECT_EQ(held.letgo(), 0) << "the request waited for the answer";

    // A flag already set sends nothing.
    const auto before = server.requests().size();
    EXPECT_TRUE(httprequest(r).stopped);
    EXPECT_EQ(server.settledrequests().size(), before);
}

TEST_F(HttpClient, AnswerOver64MiBFails)
{
    // One byte over the bound, the smallest size that has to fail. A run of equal letters packs
    // down to very little.
    Route huge = Route::text(QByteArray(max_response_bytes + 1, 'x'), "application/octet-stream");
    huge.gzip = true; // small on the wire: only the decoded size can tell
    server.route("/huge", huge);

    const HttpResponse a = httprequest(get(QStringLiteral("/huge")));
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.error, QStringLiteral("answer larger than 64 MiB"));
    // Part of the answer may remain in the body after the failure, but no more than the bound
    // allows.
    EXPECT_LE(a.body.size(), max_response_bytes);
}

// The next test shows that the system's authorities do not vouch for this server's certificate, so
// the success here means that the default mode took it unchecked.
TEST(HttpsClient, RequestsOverTlsWithoutVerifyingTheCertificate)
{
    LoopbackServer tls(LoopbackServer::Scheme::Https);
    tls.route("/secure", Route::text("secret page"));
    HttpRequest r;
    r.url = tls.url(QStringLiteral("/secure"));
    ASSERT_TRUE(r.url.startsWith(QStringLiteral("https://")));
    const HttpResponse a = httprequest(r);
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    EXPECT_EQ(a.body, QByteArray("secret page"));
}

// The verified mode: an https address whose certificate a trusted authority vouches for (the
// test's own file here) is fetched; the system's authorities, a plain http address or a
// redirect to one are refused before anything is taken from the answer.
TEST(HttpsClient, VerifiedModeTakesOnlyTrustedHttps)
{
    LoopbackServer tls(LoopbackServer::Scheme::Https);
    LoopbackServer plain;
    tls.route("/secure", Route::text("secret page"));
    tls.route("/down", Route::redirect(plain.url(QStringLiteral("/p")).toUtf8()));
    plain.route("/p", Route::text("plain page"));
    test::TempDir dir;
    // The server's own certificate doubles as the authority file, which makes it trusted in the
    // cases that name this path.
    const QString trusted = dir.write(QStringLiteral("ca.pem"), LoopbackServer::certificatepem());
    struct Case {
        const char* what;
        QString url;
        // Empty leaves the decision to the authorities installed on the system, which do not know
        // this certificate.
        QString authorities;
        bool ok;
    };
    const Case cases[] = {
        {"trusted certificate", tls.url(QStringLiteral("/secure")), trusted, true},
        {"system authorities only", tls.url(QStringLiteral("/secure")), QString(), false},
        {"plain http", plain.url(QStringLiteral("/p")), trusted, false},
        {"redirect to plain http", tls.url(QStringLiteral("/down")), trusted, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpRequest r;
        r.url = c.url;
        // Needed for the last case: without it the request would end at the redirect and the plain
        // address behind it would never come into question.
        r.followredirects = true;
        r.verifiedhttpsonly = true;
        r.trustedcertificates = c.authorities;
        const HttpResponse a = httprequest(r);
        EXPECT_EQ(a.ok, c.ok) << a.error.toStdString();
        if (c.ok)
            EXPECT_EQ(a.body, QByteArray("secret page"));
        else
            EXPECT_TRUE(a.body.isEmpty());
    }
    // The refusal comes before the plain server is asked, both for the direct address and for the
    // redirect, so it has recorded nothing.
    EXPECT_TRUE(plain.settledrequests().isEmpty());
}

TEST(ProxiedClient, RequestGoesThroughTinyproxy)
{
    if (test::TinyproxyRunner::program().isEmpty()) GTEST_SKIP() << "tinyproxy is not installed";
    // The server and its routes first: in the ThreadSanitizer build the locks this thread takes
    // after QProcess has started a program go unrecorded (its child runs in this process's
    // memory until the exec), so a route set then would look unlocked.
    LoopbackServer server;
    server.route("/page", Route::echoing());
    test::TinyproxyRunner proxy;
    QString error;
    ASSERT_TRUE(proxy.start(&error)) << error.toStdString();

    HttpRequest r;
    r.url = server.url(QStringLiteral("/page"));
    r.proxyhost = QStringLiteral("127.0.0.1");
    r.proxyport = proxy.port();
    r.readtimeoutms = 5000;
    const HttpResponse a = httprequest(r);
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    // The answer names the proxy it came through, as host and port.
    EXPECT_EQ(a.proxy, QStringLiteral("127.0.0.1:") + QString::number(proxy.port()));
    ASSERT_EQ(server.requests().size(), 1);
    // Proxies add a Via line to what they pass on, so finding it at the server proves the way the
    // request took; the answer's proxy field alone would show no more than what the client meant
    // to use.
    EXPECT_TRUE(server.lastrequest().header("Via").contains("tinyproxy"))
        << server.lastrequest().header("Via").toStdString();

    HttpRequest direct = r;
    // The port stays set in this copy: an empty host is enough to go directly.
    direct.proxyhost.clear();
    const HttpResponse b = httprequest(direct);
    EXPECT_TRUE(b.proxy.isEmpty());
    EXPECT_EQ(server.lastrequest().count("Via"), 0);
}

TEST_F(HttpClient, TheTwoLibraryChoicesSendWhatTheyShould)
{
    server.route("/echo", Route::echoing());
    server.route("/go", Route::redirect("/echo"));
    CookieStore store;
    store.add("127.0.0.1\tFALSE\t/\tFALSE\t0\tstored\tyes");
    RequestSettingsValues s;
    s.http_timeout_ms = 4000;
    s.use_cookie_manager = true;
    s.extra_header_string = QStringLiteral("X-Custom: 1");

    // The single time-out of the settings goes into both the connect and the read limit of the
    // request.
    HttpRequest first = defaultclientrequest(server.url(QStringLiteral("/echo")), s, &store);
    first.useragent = QStringLiteral("UA");
    EXPECT_EQ(first.connecttimeoutms, 4000);
    EXPECT_EQ(first.readtimeoutms, 4000);
    ASSERT_TRUE(httprequest(first).ok);
    auto got = server.lastrequest();
    EXPECT_EQ(got.header("Cookie"), QByteArray("stored=yes"));
    EXPECT_EQ(got.header("X-Custom"), QByteArray("1"));
    EXPECT_EQ(got.header("User-Agent"), QByteArray("UA"));

    // The store still holds its cookie and is still handed over, but a fixed string takes
    // precedence and is the one Cookie line sent.
    s.cookie_string = QStringLiteral("fixed=1");
    first = defaultclientrequest(server.url(QStringLiteral("/echo")), s, &store);
    ASSERT_TRUE(httprequest(first).ok);
    EXPECT_EQ(server.lastrequest().header("Cookie"), QByteArray("fixed=1"));
    EXPECT_EQ(server.lastrequest().count("Cookie"), 1);

    s.use_cookie_manager = false;
    s.cookie_string.clear();
    // With the cookie manager off the store is not attached, although it is passed in.
    EXPECT_EQ(defaultclientrequest(QString(), s, &store).cookies, nullptr);
    s.http_timeout_ms = 0;
    // Zero is passed through as it is and not replaced with some default.
    EXPECT_EQ(defaultclientrequest(QString(), s, &store).readtimeoutms, 0);

    s.use_cookie_manager = true;
    // Filled in again, along with the extra header from above, so that the alternative request has
    // something to leave out.
    s.cookie_string = QStringLiteral("fixed=1");
    const HttpResponse second =
        httprequest(alternativeclientrequest(server.url(QStringLiteral("/go")), s));
    ASSERT_TRUE(second.ok) << second.error.toStdString();
    got = server.lastrequest();
    // The second choice follows the redirect from /go without being told to. Neither the cookie
    // string nor the extra header of the settings goes with it.
    EXPECT_EQ(got.target, QByteArray("/echo"));
    EXPECT_EQ(got.count("Cookie"), 0);
    EXPECT_EQ(got.count("X-Custom"), 0);
    EXPECT_EQ(got.count("User-Agent"), 0);
}

// A thread's requests to one server go over one connection; another thread opens its own, and
// a connection the server closed meanwhile is replaced without a failed request.
TEST(HttpConnections, AThreadReusesItsConnectionAndRecoversWhenTheServerClosesIt)
{
    {
        KeepAliveServer server;
        // Made on a thread of its own so that its connection ends with it. Were it kept open on
        // the test's thread, the server's destructor would wait for it without end.
        std::thread([&] {
            for (int i = 0; i < 5; ++i) EXPECT_EQ(getfrom(server.url("/a")).body, "ok");
        }).join();
        EXPECT_EQ(server.connections(), 1);
        std::thread([&] { EXPECT_EQ(getfrom(server.url("/b")).body, "ok"); }).join();
        // The second thread did not inherit the first one's connection. The answers add up to 5
        // and 1.
        EXPECT_EQ(server.connections(), 2);
        EXPECT_EQ(server.answers(), 6);
    }
    // Closes after two answers, so five requests need three connections: two, two and one. The
    // third and the fifth request each find the old connection gone.
    KeepAliveServer closing(2);
    std::thread([&] {
        for (int i = 0; i < 5; ++i) {
            const HttpResponse r = getfrom(closing.url("/c"));
            EXPECT_TRUE(r.ok) << i << ' ' << r.error.toStdString();
            EXPECT_EQ(r.body, "ok");
        }
    }).join();
    // Exactly five: a request that met a closed connection was repeated without being answered
    // twice.
    EXPECT_EQ(closing.answers(), 5);
    EXPECT_EQ(closing.connections(), 3);
}

TEST(HttpClientHostMap, NamedHostsReachTheServersTheMapGives)
{
    // Each name goes to its own server; the request still names the host it was made for.
    LoopbackServer first, second;
    first.route("/p.html", Route::text("first"));
    second.route("/p.html", Route::text("second"));
    settesthostmap({QStringLiteral("a.test:80:127.0.0.1:") + QString::number(first.port()),
                    QStringLiteral("www.a.test:80:127.0.0.1:") + QString::number(second.port())});
    HttpRequest r;
    r.url = QStringLiteral("http://a.test/p.html");
    const HttpResponse a = httprequest(r);
    r.url = QStringLiteral("http://www.a.test/p.html");
    const HttpResponse www = httprequest(r);
    // The map outlasts the requests made with it, so it is emptied here; otherwise the last check
    // and later tests would still go by it.
    settesthostmap({});
    EXPECT_TRUE(a.ok) << a.error.toStdString();
    EXPECT_EQ(a.body, "first");
    EXPECT_EQ(first.lastrequest().header("Host"), "a.test");
    EXPECT_EQ(www.body, "second");
    EXPECT_EQ(second.lastrequest().header("Host"), "www.a.test");

    // Without the map the name resolves nowhere.
    r.url = QStringLiteral("http://a.test/p.html");
    // Keeps the check short should the attempt hang instead of failing at once.
    r.connecttimeoutms = 3000;
    EXPECT_FALSE(httprequest(r).ok);
}
