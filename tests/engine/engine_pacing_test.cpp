// The request pause, measured where it matters: at the server. It runs alone (RUN_SERIAL), so
// that other tests' load does not move the requests.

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
    // A pause long enough that an unpaused first request stands out even on a loaded machine
    // (the first request is bounded from above, so its margin must be wide).
    LoopbackServer server;
    setlinks(servepages(server, 3));
    store.settext(QStringLiteral("TForm1.Edit35"), QStringLiteral("2"));
    store.settext(QStringLiteral("TForm1.Edit13"), QStringLiteral("1000"));
    const qint64 started = steadynowms();
    ASSERT_TRUE(runtoend());
    QList<qint64> times;
    for (const ReceivedRequest& r : server.requests()) times << r.receivedms;
    std::sort(times.begin(), times.end());
    ASSERT_EQ(times.size(), 3);
    // The first request is not paused.
    EXPECT_LT(times[0] - started, 800);
    for (int i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 990) << i;
}

} // namespace hv::test
