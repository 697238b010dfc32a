/*
 * Checks how the two rotations hand out their lists and how the request settings read back, alone
 * first and then with threads. The rotation tests load a list, draw entries and compare the order,
 * so an expected value depends on the draws, refills and restarts before it. In the threaded tests
 * the main thread changes the shared objects while other threads read them and count wrong values
 * in an atomic, which is asserted only after the joins.
 */
#include "net/request_settings.h"
#include "net/rotation.h"
#include "support/test_support.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace hv;

TEST(UserAgentRotation, HandsOutEntriesInTurn)
{
    UserAgentRotation r;
    EXPECT_EQ(r.getnewuseragent(), QString());
    EXPECT_EQ(r.defaultuseragent(), QString());
    // The call on the empty list advanced the index too; a run starts from the first entry.
    r.restart();

    // CRLF and LF both end a line here. The empty line after A and the one at the end are dropped,
    // but the line of two blanks is an entry and takes its turn.
    r.loaduseragentstring(QStringLiteral("A\r\n\r\nB\n  \nC\r\n"));
    EXPECT_EQ(r.list(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("  "),
                                     QStringLiteral("C")}));
    EXPECT_EQ(r.defaultuseragent(), QStringLiteral("A"));
    QStringList got;
    // Six draws from four entries wrap once and leave the third place next, which is why the
    // refill with three entries goes on with Z.
    for (int i = 0; i < 6; ++i) got << r.getnewuseragent();
    EXPECT_EQ(got.join(u'|'), QStringLiteral("A|B|  |C|A|B"));

    // A refill keeps the index; a shorter list starts again from its first entry.
    r.loaduseragentstring(QStringLiteral("X\nY\nZ"));
    EXPECT_EQ(r.getnewuseragent(), QStringLiteral("Z"));
    r.loaduseragentstring(QStringLiteral("P\nQ"));
    EXPECT_EQ(r.getnewuseragent(), QStringLiteral("P"));
    r.restart();
    EXPECT_EQ(r.getnewuseragent(), QStringLiteral("P"));
    EXPECT_EQ(r.getnewuseragent(), QStringLiteral("Q"));

    r.loaduseragentstring(QString());
    EXPECT_EQ(r.defaultuseragent(), QString());
    EXPECT_EQ(r.getnewuseragent(), QString());
}

TEST(ProxyRotation, KeepsOnlyUsableLinesAndRestartsOnRefill)
{
    ProxyRotation p;
    EXPECT_EQ(p.nextproxy(), QString());
    // Lines of at most six characters go, whatever they hold ("srv:1", "srv1:1").
    p.loadproxylist({QStringLiteral("proxy:8080"), QStringLiteral("p:80"),
                     QStringLiteral("abcdefg"), QString(), QStringLiteral("srv:1"),
                     QStringLiteral("srv1:1"), QStringLiteral("srv12:1")});
    // "abcdefg" is long enough but has no colon, so it goes too; "srv12:1" has seven characters,
    // the shortest length that stays.
    EXPECT_EQ(p.list(), (QStringList{QStringLiteral("proxy:8080"), QStringLiteral("srv12:1")}));
    EXPECT_EQ(p.nextproxy(), QStringLiteral("proxy:8080"));
    EXPECT_EQ(p.nextproxy(), QStringLiteral("srv12:1"));
    EXPECT_EQ(p.nextproxy(), QStringLiteral("proxy:8080"));
    // The three draws before would make "srv12:1" next. Getting "proxy:8080" shows that even a
    // refill with the same lines starts over.
    p.loadproxylist(p.list());
    EXPECT_EQ(p.nextproxy(), QStringLiteral("proxy:8080"));

    struct Case {
        QString entry;
        bool ok;
        QString host;
        int port;
    } cases[] = {
        {QStringLiteral("10.0.0.1:3128"), true, QStringLiteral("10.0.0.1"), 3128},
        {QStringLiteral("host:80:90"), false, {}, 0},
        {QStringLiteral("host:http"), false, {}, 0},
        {QStringLiteral(":8080"), false, {}, 0},
        {QStringLiteral("host:0"), false, {}, 0},
        {QStringLiteral("host:70000"), false, {}, 0},
    };
    // Host and port are fresh for each entry, and after a refusal they must still be empty and 0.
    // The refused entries have a second colon, a port that is no number, no host, port 0 and a
    // port above 65535.
    for (const Case& c : cases) {
        QString host;
        int port = 0;
        EXPECT_EQ(splitproxy(c.entry, host, port), c.ok) << c.entry.toStdString();
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
    }
}

// 50 workers rotate while the main thread refills both lists: every call must return a whole
// entry of some list that was loaded, never a torn or empty one.
TEST(Rotation, FiftyThreadsRotateWhileTheListsAreRefilled)
{
    UserAgentRotation agents;
    ProxyRotation proxies;
    // One to seven entries, never none, so an empty draw is an error. Generation 6 has seven
    // entries and generation 7 only one, so the list also shrinks under an advanced index.
    const auto agentlist = [](int generation) {
        QStringList l;
        for (int i = 0; i < 1 + generation % 7; ++i)
            l << QStringLiteral("agent-%1-%2").arg(generation).arg(i);
        return l.join(QStringLiteral("\r\n"));
    };
    const auto proxylist = [](int generation) {
        QStringList l;
        for (int i = 0; i < 1 + generation % 5; ++i)
            l << QStringLiteral("proxy%1.example:%2").arg(generation).arg(1000 + i);
        return l;
    };
    // Both lists are filled before a worker exists, since a draw from an empty list gives the
    // empty text and would count as bad.
    agents.loaduseragentstring(agentlist(0));
    proxies.loadproxylist(proxylist(0));

    std::atomic<int> bad{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < 50; ++t)
        workers.emplace_back([&] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < 10000; ++i) {
                const QString a = agents.getnewuseragent();
                const QString p = proxies.nextproxy();
                if (!a.startsWith(QStringLiteral("agent-")) ||
                    !p.startsWith(QStringLiteral("proxy")))
                    ++bad;
            }
        });
    go = true;
    for (int g = 1; g <= 100; ++g) {
        agents.loaduseragentstring(agentlist(g));
        proxies.loadproxylist(proxylist(g));
        std::this_thread::yield();
    }
    for (std::thread& w : workers) w.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST(RequestSettings, ReadWhileTheMainThreadChangesThem)
{
    RequestSettings s;
    EXPECT_EQ(s.http_timeout_ms(), 0);
    EXPECT_EQ(s.proxy_timeout_ms(), 20000);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done) {
            const RequestSettingsValues v = s.values();
            // An empty cookie is no error: the reader may take its snapshot before the first set.
            // Both checks look at the one copy in v, so a change between them cannot mislead them.
            if (!v.cookie_string.isEmpty() && !v.cookie_string.startsWith(QStringLiteral("sid=")))
                ++torn;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        s.set_cookie_string(QStringLiteral("sid=%1").arg(i));
        s.set_http_timeout_ms(i);
        s.set_use_cookie_manager(i % 2);
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(s.values().cookie_string, QStringLiteral("sid=1999"));
    EXPECT_EQ(s.values().http_timeout_ms, 1999);
}
