// Pages whose transfers a stop cuts short: they go back to the front of the link list in the
// order they were taken, leave no report line, count neither as done nor as failed, and the
// next run fetches them. Pages that fail by themselves stay failed.

#include "engine/result_codes.h"
#include "engine_fixture.h"
#include "support/loopback_server.h"

#include <QFile>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hv::test {

namespace {

using engine::splitreportline;

QByteArray page(int i)
{
    return "<p>page " + QByteArray::number(i) + "</p>";
}

// The report's saved documents: address and file contents, in report order.
QList<QPair<QString, QByteArray>> saveddocuments(const QStringList& report)
{
    QList<QPair<QString, QByteArray>> documents;
    for (const QString& line : report) {
        const engine::ReportLineParts parts = splitreportline(line);
        QFile f(parts.result);
        documents.append({parts.address, f.open(QIODevice::ReadOnly) ? f.readAll() : "(none)"});
    }
    return documents;
}

// A port on 127.0.0.1 that nothing listens at: a connection to it is refused.
quint16 closedport()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

} // namespace

// Four links, two threads: the first page is saved, the other three never come whole (a server
// that never answers, one that sends the head only, one that never accepts the connection).
// Two of them are in flight when the stop comes, the second taken after the first had been
// saved; the fourth was never taken.
TEST_F(EngineTest, PagesTheStopCutShortGoBackToTheFrontInTheOrderTaken)
{
    enum class Kind { neveranswers, headonly, neveraccepted };
    struct Case {
        const char* name;
        Kind kind;
    };
    const Case cases[] = {{"never answers", Kind::neveranswers},
                          {"head only", Kind::headonly},
                          {"never accepted", Kind::neveraccepted}};
    store.settext(QStringLiteral("TForm1.Edit35"), QStringLiteral("2"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->report().clear();
        LoopbackServer quick, stalled;
        quick.route("/p1", Route::text(page(1)));
        for (int i = 2; i <= 4; ++i) {
            Route r = Route::text(page(i));
            if (c.kind == Kind::neveranswers) r.delayms = 60000;
            if (c.kind == Kind::headonly) {
                r.headonly = true;
                r.dripafter = 3;
            }
            stalled.route("/p" + QByteArray::number(i), r);
        }
        if (c.kind == Kind::neveraccepted) stalled.holdaccepts(true);
        const QStringList list = {
            quick.url(QStringLiteral("/p1")), stalled.url(QStringLiteral("/p2")),
            stalled.url(QStringLiteral("/p3")), stalled.url(QStringLiteral("/p4"))};
        setlinks(list);
        const int before = host.ends();
        ASSERT_TRUE(engine->websnew());
        // Both workers wait for a stalled page: the server has seen both requests.
        ASSERT_TRUE(waituntil([&] {
            return c.kind == Kind::neveraccepted ? stalled.waitingconnections() == 2
                                                 : stalled.requests().size() == 2;
        }));
        engine->stop();
        ASSERT_TRUE(waitforend(before, hv::test::kExpectMs));
        settle();

        EXPECT_EQ(links(), list.mid(1));
        const QStringList report = engine->report().lines();
        ASSERT_EQ(report.size(), 1);
        EXPECT_EQ(splitreportline(report[0]).address, list[0]);
        EXPECT_EQ(engine->report().savedcount(), 1);
        ASSERT_FALSE(host.finished.empty());
        EXPECT_TRUE(host.finished.back().stopped);
        EXPECT_EQ(host.finished.back().remaining, 3);
        EXPECT_EQ(host.lastlinkcount, 3);
        // Done counts the saved page alone, of the run's four.
        EXPECT_EQ(engine->currentrun()->run_done_count.load(), 1);
        EXPECT_EQ(engine->currentrun()->run_total.load(), 4);
        EXPECT_EQ(host.lastdone, 1);

        // The next start fetches the cut pages first, now that they answer.
        for (int i = 2; i <= 4; ++i)
            stalled.route("/p" + QByteArray::number(i), Route::text(page(i)));
        stalled.holdaccepts(false);
        engine->report().clear();
        ASSERT_TRUE(runtoend());
        settle();
        EXPECT_TRUE(links().isEmpty());
        const auto documents = saveddocuments(engine->report().lines());
        ASSERT_EQ(documents.size(), 3);
        QStringList addresses;
        for (const auto& [address, bytes] : documents) {
            addresses << address;
            const int i = address.right(1).toInt();
            EXPECT_EQ(bytes, page(i) + "\r\n") << address.toStdString();
        }
        std::sort(addresses.begin(), addresses.end());
        EXPECT_EQ(addresses, list.mid(1));
        EXPECT_EQ(engine->report().savedcount(), 3);
    }
}

// A preview's entry never leaves the list: a stop during its page leaves the list as it was,
// with no second copy of the entry and no report line.
TEST_F(EngineTest, AStoppedPreviewLeavesTheListAsItWas)
{
    LoopbackServer server;
    Route never = Route::text("x");
    never.delayms = 60000;
    server.route("/never", never);
    const QStringList list = {QStringLiteral("http://other.test/"),
                              server.url(QStringLiteral("/never"))};
    setlinks(list);
    engine::RunStart start;
    start.preview = true;
    start.preview_entry = list[1];
    const int before = host.ends();
    ASSERT_TRUE(engine->websnew(start));
    ASSERT_TRUE(waituntil([&] { return server.requests().size() == 1; }));
    engine->stop();
    ASSERT_TRUE(waitforend(before));
    settle();
    EXPECT_EQ(links(), list);
    EXPECT_TRUE(engine->report().lines().isEmpty());
    ASSERT_EQ(host.previews.size(), 1u);
    EXPECT_TRUE(host.previews[0].stopped);
}

// Pages that fail by themselves (a read time-out, an HTTP error, a refused connection) are
// reported as not loaded and leave the list, as before; the run goes on to the page after them.
// The short time-out has a run of its own, in which nothing the run waits for comes from the
// server but the page that never answers: no answer has to beat it.
TEST_F(EngineTest, PagesThatFailByThemselvesStayFailed)
{
    LoopbackServer server;
    Route never = Route::text("x");
    never.delayms = 60000;
    server.route("/never", never);
    Route error = Route::text("gone");
    error.status = 500;
    server.route("/error", error);
    server.route("/ok", Route::text(page(1)));
    const QString refused = QStringLiteral("http://127.0.0.1:%1/p").arg(closedport());
    const QString local = dir.write(QStringLiteral("local.htm"), page(2));
    struct Case {
        const char* name;
        int timeoutms; // 0: the client's default
        QStringList list;
        QString saved; // the page that is saved, after those that fail
    };
    const Case cases[] = {
        {"read time-out", 300, {server.url(QStringLiteral("/never")), refused}, local},
        {"error answer",
         0,
         {server.url(QStringLiteral("/error")), refused},
         server.url(QStringLiteral("/ok"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        requests.set_http_timeout_ms(c.timeoutms);
        const QStringList list = c.list + QStringList{c.saved};
        setlinks(list);
        ASSERT_TRUE(runtoend());
        settle();
        EXPECT_TRUE(links().isEmpty());
        const QStringList report = engine->report().lines();
        ASSERT_EQ(report.size(), list.size());
        for (qsizetype i = 0; i < c.list.size(); ++i) {
            EXPECT_EQ(splitreportline(report[i]).address, list[i]);
            EXPECT_EQ(splitreportline(report[i]).result, QString::number(engine::code::notloaded));
        }
        EXPECT_EQ(splitreportline(report.last()).address, c.saved);
        EXPECT_TRUE(splitreportline(report.last()).result.startsWith(out(QString())))
            << report.last().toStdString();
        EXPECT_EQ(engine->report().savedcount(), 1);
        EXPECT_EQ(host.lastdone, list.size());
        ASSERT_FALSE(host.finished.empty());
        EXPECT_FALSE(host.finished.back().stopped);
    }
}

} // namespace hv::test
