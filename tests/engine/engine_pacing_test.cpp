// The request pause, measured where it matters: at the server. Only what holds however loaded
// the machine is asserted: a request arrives no sooner than its pauses allow (none can arrive
// before it was sent, however late a busy machine delivers it), and the first request of a run
// is not paused at all.

#include "engine_fixture.h"
#include "support/loopback_server.h"

#include <algorithm>
#include <chrono>

namespace hv::test {

namespace {

qint64 steadynowms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TEST_F(EngineTest, RequestPauseSpacesRequests)
{
    constexpr int pausems = 1200;
    LoopbackServer server;
    setlinks(servepages(server, 3));
    store.settext(QStringLiteral("TForm1.Edit35"), QStringLiteral("2"));
    store.settext(QStringLiteral("TForm1.Edit13"), QString::number(pausems));
    const qint64 started = steadynowms();
    ASSERT_TRUE(runtoend());
    QList<qint64> times;
    for (const ReceivedRequest& r : server.requests()) times << r.receivedms;
    std::sort(times.begin(), times.end());
    ASSERT_EQ(times.size(), 3);
    // Each request goes at the earliest a pause after the one before it, whichever worker
    // sends it: the k-th no sooner than k pauses after the start.
    for (int k = 1; k < times.size(); ++k) EXPECT_GE(times[k] - started, k * pausems - 10) << k;

    // The first request is not paused: it arrives while the second waits out a pause far
    // longer than the test may take (the stop ends that wait).
    store.settext(QStringLiteral("TForm1.Edit13"), QStringLiteral("3600000"));
    setlinks(servepages(server, 3));
    const qsizetype earlier = server.requests().size();
    const int before = host.ends();
    ASSERT_TRUE(engine->websnew());
    ASSERT_TRUE(
        waituntil([&] { return server.requests().size() == earlier + 1; }, hv::test::kExpectMs));
    engine->stop();
    ASSERT_TRUE(waitforend(before));
    EXPECT_EQ(server.settledrequests().size(), earlier + 1);
    EXPECT_EQ(engine->report().lines().size(), 1);
}

} // namespace hv::test
