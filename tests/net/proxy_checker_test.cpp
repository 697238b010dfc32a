// The proxy checker against real servers on 127.0.0.1: tinyproxy, a closed port and servers
// that answer the wrong page or nothing at all.

#include "net/proxy_checker.h"
#include "support/answer_gate.h"
#include "support/loopback_server.h"
#include "support/test_support.h"
#include "support/tinyproxy_runner.h"

#include <QCoreApplication>

#include <arpa/inet.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace hv;
using hv::test::LoopbackServer;
using hv::test::Route;

namespace {

using Clock = std::chrono::steady_clock;

// Runs the event loop until cond holds or the time is up.
bool waitfor(const std::function<bool()>& cond, int timeoutms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutms);
    while (!cond()) {
        if (Clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    QCoreApplication::processEvents();
    return true;
}

QString line(quint16 port)
{
    return QStringLiteral("127.0.0.1:") + QString::number(port);
}

// Everything the checker tells its observers, in the order it arrived.
struct Observer {
    explicit Observer(ProxyChecker& checker)
    {
        QObject::connect(&checker, &ProxyChecker::passed, &checker,
                         [this](const QString& l) { events << QStringLiteral("passed ") + l; });
        QObject::connect(&checker, &ProxyChecker::progress, &checker, [this](int done, int total) {
            events << QStringLiteral("progress %1/%2").arg(done).arg(total);
        });
        QObject::connect(&checker, &ProxyChecker::finished, &checker, [this] { ++finished; });
    }
    QStringList events;
    int finished = 0;
};

constexpr char marker[] = "harvella-check-page";

class ProxyCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        page.route("/check", Route::text(QByteArray("<title>") + marker + "</title>"));
        options.target = {page.url(QStringLiteral("/check")), QString::fromLatin1(marker)};
        options.proxytimeoutms = 3000;
    }
    LoopbackServer page;
    ProxyCheckOptions options;
};

} // namespace

TEST(ProxyCheckList, TrimsBlanksAndTabsAndDropsShortLines)
{
    EXPECT_EQ(
        ProxyChecker::preparechecklist({QStringLiteral(" \t127.0.0.1:80\t "), QStringLiteral("abc"),
                                        QStringLiteral(" a:1 "), QStringLiteral("    \t"),
                                        QStringLiteral("12345"), QStringLiteral("h:1 x")}),
        (QStringList{"127.0.0.1:80", "12345", "h:1 x"}));
}

TEST_F(ProxyCheck, OnlyTheWorkingProxyIsListedAndProgressFollowsTheFinishedChecks)
{
    if (test::TinyproxyRunner::program().isEmpty()) GTEST_SKIP() << "tinyproxy is not installed";
    test::TinyproxyRunner tinyproxy;
    QString error;
    ASSERT_TRUE(tinyproxy.start(&error)) << error.toStdString();

    // A server that answers whatever it is asked, but not with the check page; it answers
    // late, so its check finishes last.
    LoopbackServer wrongpage;
    Route other = Route::text("<title>some other page</title>");
    other.delayms = 300;
    wrongpage.route("/check", other);

    const QStringList pasted{line(tinyproxy.port()), line(hv::test::freeloopbackport()),
                             QStringLiteral("abc"), line(wrongpage.port()),
                             QStringLiteral("127.0.0.1:x")};
    const QStringList checklist = ProxyChecker::preparechecklist(pasted);
    ASSERT_EQ(checklist.size(), 4);

    ProxyChecker checker;
    Observer seen(checker);
    EXPECT_EQ(checker.start(checklist, options), ProxyChecker::threadcount);
    ASSERT_TRUE(waitfor([&] { return seen.finished == 1; }, 8000));
    EXPECT_FALSE(checker.busy());

    EXPECT_EQ(seen.events.filter(QStringLiteral("passed ")),
              QStringList{QStringLiteral("passed ") + line(tinyproxy.port())});
    EXPECT_EQ(seen.events.filter(QStringLiteral("progress ")),
              (QStringList{"progress 1/4", "progress 2/4", "progress 3/4"}));
    // The server passes before its own progress is told; the late wrong page ends the check.
    const qsizetype passedat =
        seen.events.indexOf(QStringLiteral("passed ") + line(tinyproxy.port()));
    ASSERT_GE(passedat, 0);
    EXPECT_TRUE(seen.events.at(passedat + 1).startsWith(QStringLiteral("progress ")));
    EXPECT_EQ(seen.events.last(), QStringLiteral("progress 3/4"));

    // The page came through tinyproxy once; the wrong server was asked for it too.
    ASSERT_EQ(page.requests().size(), 1);
    EXPECT_TRUE(page.lastrequest().header("Via").contains("tinyproxy"));
    EXPECT_EQ(wrongpage.requests().size(), 1);
}

TEST_F(ProxyCheck, LinesThatNameNoServerAreSkippedAndPortZeroNeverGoesOutDirectly)
{
    ProxyChecker checker;
    Observer seen(checker);
    checker.start({QStringLiteral(":8080"), QStringLiteral("127.0.0.1:x"),
                   QStringLiteral("127.0.0.1:0"), QStringLiteral("127.0.0.1:99999")},
                  options);
    ASSERT_TRUE(waitfor([&] { return seen.finished == 1; }, hv::test::kExpectMs));
    // The two servers with impossible ports are tested and fail; the others count nowhere.
    EXPECT_EQ(seen.events, (QStringList{"progress 1/4", "progress 2/4"}));
    EXPECT_TRUE(page.requests().isEmpty());
}

TEST_F(ProxyCheck, ASilentServerFailsAfterTheReadTimeOut)
{
    // Its answer waits until the test is over: only the time-out can end the check.
    LoopbackServer silent;
    test::AnswerGate held;
    Route late = Route::text(marker);
    late.before = held.hook();
    silent.route("/check", late);
    options.proxytimeoutms = 300;

    ProxyChecker checker;
    Observer seen(checker);
    const auto started = Clock::now();
    checker.start({line(silent.port())}, options);
    ASSERT_TRUE(waitfor([&] { return seen.finished == 1; }, 4000));
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(2500));
    EXPECT_EQ(seen.events, QStringList{"progress 1/1"});
    EXPECT_EQ(held.letgo(), 0);
}

TEST_F(ProxyCheck, TenThreadsStartThoseWithoutALineEndAndASecondStartIsRefused)
{
    // The slow server's answer waits until the test lets it go, and no read time-out comes
    // first: only the stop can end the check.
    options.proxytimeoutms = 60000;
    LoopbackServer slow;
    test::AnswerGate held;
    Route late = Route::text(marker);
    late.before = held.hook();
    slow.route("/check", late);

    ProxyChecker checker;
    Observer seen(checker);
    ASSERT_EQ(checker.start({line(slow.port())}, options), ProxyChecker::threadcount);
    EXPECT_TRUE(waitfor([&] { return checker.runningthreads() == 1; }, hv::test::kExpectMs));
    EXPECT_TRUE(checker.busy());

    // Refused while the slow check runs; the running check keeps its list.
    EXPECT_EQ(checker.start({line(page.port())}, options), 0);
    EXPECT_EQ(checker.runningthreads(), 1);

    // A stop cuts the request short (its answer still held) and reports nothing for it.
    ASSERT_TRUE(waitfor([&] { return held.held() == 1; }, hv::test::kExpectMs));
    checker.stop();
    EXPECT_TRUE(checker.wait(hv::test::kExpectMs));
    EXPECT_EQ(held.letgo(), 0) << "the check waited for the answer";
    EXPECT_FALSE(checker.busy());
    ASSERT_TRUE(waitfor([&] { return seen.finished == 1; }, hv::test::kExpectMs));
    EXPECT_TRUE(seen.events.isEmpty());

    // Once the last thread has ended a new check starts, with a fresh list.
    LoopbackServer fast;
    fast.route("/check", Route::text(marker));
    EXPECT_EQ(checker.start({line(fast.port())}, options), ProxyChecker::threadcount);
    ASSERT_TRUE(waitfor([&] { return seen.finished == 2; }, hv::test::kExpectMs));
    EXPECT_EQ(seen.events, (QStringList{QStringLiteral("passed ") + line(fast.port()),
                                        QStringLiteral("progress 1/1")}));
}

TEST_F(ProxyCheck, ACheckerGoingAwayMidCheckStopsItsThreadsAndHearsNothingMore)
{
    // The answers wait at the server until the test lets them go: the ten checks run until the
    // checker goes.
    LoopbackServer slow;
    test::AnswerGate held;
    Route late = Route::text(marker);
    late.before = held.hook();
    slow.route("/check", late);

    int heard = 0;
    {
        auto checker = std::make_unique<ProxyChecker>();
        QObject::connect(checker.get(), &ProxyChecker::progress, [&] { ++heard; });
        QObject::connect(checker.get(), &ProxyChecker::finished, [&] { ++heard; });
        QStringList many;
        for (int i = 0; i < 15; ++i) many << line(slow.port());
        checker->start(many, options);
        EXPECT_TRUE(waitfor([&] { return held.held() == 10; }, hv::test::kExpectMs));
    }
    EXPECT_EQ(held.letgo(), 0) << "the checker waited for the answers";
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(slow.settledrequests().size(), 10);
}
