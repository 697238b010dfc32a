// Requests through proxies (a real tinyproxy) and many workers at once.

#include "engine/result_codes.h"
#include "engine_fixture.h"
#include "support/loopback_server.h"
#include "support/tinyproxy_runner.h"

#include <QDir>
#include <QSet>

namespace hv::test {

namespace {

using engine::splitreportline;

} // namespace

// A bad proxy and a working one in turn: each item fails once through the first and loads
// through the second; the report names the proxy that served it.
TEST_F(EngineTest, ProxiesAreTakenInTurnAndNamedInTheReport)
{
    if (TinyproxyRunner::program().isEmpty()) GTEST_SKIP() << "tinyproxy is not installed";
    TinyproxyRunner proxy;
    QString error;
    ASSERT_TRUE(proxy.start(&error)) << error.toStdString();
    LoopbackServer server;
    server.route("/p1", Route::text("one"));
    server.route("/p2", Route::text("two"));
    const QString good = QStringLiteral("127.0.0.1:") + QString::number(proxy.port());
    store.list(QStringLiteral("TForm54.ListBox1"))->setitems({QStringLiteral("127.0.0.1:1"), good});
    store.setflag(QStringLiteral("TForm54.CheckBox1"), true);
    setlinks({server.url(QStringLiteral("/p1")), server.url(QStringLiteral("/p2"))});

    ASSERT_TRUE(runtoend());
    const QStringList report = engine->report().lines();
    ASSERT_EQ(report.size(), 2);
    // Attempts: bad with UA-1, good with UA-2; bad with UA-3, good with UA-1.
    EXPECT_EQ(report[0], server.url(QStringLiteral("/p1")) + "{1}" +
                             out(QStringLiteral("article_1.htm")) + "{2}UA-2{3}" + good);
    EXPECT_EQ(report[1], server.url(QStringLiteral("/p2")) + "{1}" +
                             out(QStringLiteral("article_2.htm")) + "{2}UA-1{3}" + good);
    ASSERT_EQ(server.requests().size(), 2);
    for (const ReceivedRequest& r : server.requests())
        EXPECT_TRUE(r.header("Via").contains("tinyproxy"));
}

TEST_F(EngineTest, TwelveAttemptsThroughProxiesThenCode1)
{
    if (TinyproxyRunner::program().isEmpty()) GTEST_SKIP() << "tinyproxy is not installed";
    TinyproxyRunner proxy;
    QString error;
    ASSERT_TRUE(proxy.start(&error)) << error.toStdString();
    LoopbackServer server;
    const QString good = QStringLiteral("127.0.0.1:") + QString::number(proxy.port());
    store.list(QStringLiteral("TForm54.ListBox1"))->setitems({good});
    store.setflag(QStringLiteral("TForm54.CheckBox1"), true);
    setlinks({server.url(QStringLiteral("/gone"))});

    ASSERT_TRUE(runtoend());
    int attempts = 0;
    for (const ReceivedRequest& r : server.requests()) attempts += r.target.endsWith("/gone");
    EXPECT_EQ(attempts, 12);
    // The report shows the last attempt's user agent (the twelfth of three in turn) and proxy.
    ASSERT_EQ(engine->report().lines().size(), 1);
    EXPECT_EQ(engine->report().lines()[0],
              server.url(QStringLiteral("/gone")) + "{1}1{2}UA-3{3}" + good);
}

// The loopback server standing in as the proxy shows the addresses as sent: a failed request
// is tried again with "www." in front of its host, in every attempt.
TEST_F(EngineTest, FailedRequestIsRetriedWithWww)
{
    LoopbackServer server;
    store.list(QStringLiteral("TForm54.ListBox1"))
        ->setitems({QStringLiteral("127.0.0.1:") + QString::number(server.port())});
    store.setflag(QStringLiteral("TForm54.CheckBox1"), true);
    setlinks({QStringLiteral("site.test/x")});
    ASSERT_TRUE(runtoend());
    const QList<ReceivedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 24);
    for (qsizetype i = 0; i < requests.size(); i += 2) {
        EXPECT_EQ(requests[i].target, "http://site.test/x");
        EXPECT_EQ(requests[i + 1].target, "http://www.site.test/x");
    }
    // The address was requested with "http://" put in front.
    EXPECT_TRUE(
        engine->report().lines()[0].startsWith(QStringLiteral("http://site.test/x{1}1{2}")));
}

// Through the loopback server as the proxy: an "https://" address is retried as
// "https://www.", through a tunnel again, so its cookie and header lines never travel in clear;
// a numeric host or "localhost" is not retried at all.
TEST_F(EngineTest, TheWwwRetryKeepsTheSchemeAndLeavesNumericHostsAlone)
{
    LoopbackServer server;
    store.list(QStringLiteral("TForm54.ListBox1"))
        ->setitems({QStringLiteral("127.0.0.1:") + QString::number(server.port())});
    store.setflag(QStringLiteral("TForm54.CheckBox1"), true);
    requests.set_cookie_string(QStringLiteral("session=secret"));
    requests.set_extra_header_string(QStringLiteral("X-Token: secret"));
    const struct {
        const char* link;
        QByteArray method;
        QList<QByteArray> targets; // of one attempt
    } cases[] = {
        {"https://site.test/x", "CONNECT", {"site.test:443", "www.site.test:443"}},
        {"https://www.site.test/x", "CONNECT", {"www.site.test:443", "www.site.test:443"}},
        {"http://site.test/x", "GET", {"http://site.test/x", "http://www.site.test/x"}},
        {"http://10.1.2.3/x", "GET", {"http://10.1.2.3/x"}},
        {"http://10.1.2.3:8080/x", "GET", {"http://10.1.2.3:8080/x"}},
        {"http://[2001:db8::1]/x", "GET", {"http://[2001:db8::1]/x"}},
        {"http://localhost/x", "GET", {"http://localhost/x"}},
        {"http://LocalHost:81/x", "GET", {"http://LocalHost:81/x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const qsizetype before = server.requests().size();
        setlinks({QString::fromLatin1(c.link)});
        ASSERT_TRUE(runtoend());
        const QList<ReceivedRequest> sent = server.requests().mid(before);
        ASSERT_EQ(sent.size(), 12 * c.targets.size());
        for (qsizetype i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].method, c.method);
            EXPECT_EQ(sent[i].target, c.targets[i % c.targets.size()]);
            if (c.method == "CONNECT") {
                EXPECT_TRUE(sent[i].header("Cookie").isEmpty());
                EXPECT_TRUE(sent[i].header("X-Token").isEmpty());
            }
        }
    }
}

TEST_F(EngineTest, RequestCarriesCookiesHeaderAndTheRepairedAddress)
{
    LoopbackServer server;
    server.route("/a%20b", Route::text("x"));
    requests.set_cookie_string(QStringLiteral("session=1"));
    requests.set_extra_header_string(QStringLiteral("X-Test: yes"));
    setlinks({server.url(QStringLiteral("/a b")) + QStringLiteral("[PARAM]:Cars")});
    ASSERT_TRUE(runtoend());
    ASSERT_EQ(server.requests().size(), 1);
    const ReceivedRequest r = server.lastrequest();
    EXPECT_EQ(r.target, "/a%20b");
    EXPECT_EQ(r.header("Cookie"), "session=1");
    EXPECT_EQ(r.header("X-Test"), "yes");
    EXPECT_EQ(r.header("User-Agent"), "UA-1");
    EXPECT_EQ(engine->report().lines()[0], server.url(QStringLiteral("/a%20b")) + "{1}" +
                                               out(QStringLiteral("article_1.htm")) + "{2}UA-1{3}");
}

// An entry that is not host, ":" and a port number sends the request without a proxy.
TEST_F(EngineTest, ProxyEntryWithoutAPortNumberIsSkipped)
{
    LoopbackServer server;
    server.route("/p", Route::text("x"));
    store.list(QStringLiteral("TForm54.ListBox1"))->setitems({QStringLiteral("localhost:abc")});
    store.setflag(QStringLiteral("TForm54.CheckBox1"), true);
    setlinks({server.url(QStringLiteral("/p"))});
    ASSERT_TRUE(runtoend());
    EXPECT_EQ(engine->report().lines(),
              QStringList{server.url(QStringLiteral("/p")) + "{1}" +
                          out(QStringLiteral("article_1.htm")) + "{2}UA-1{3}"});
    EXPECT_EQ(server.lastrequest().target, "/p");
}

// The alternative client carries none of the user agent, cookie and header settings; the
// report still names the user agent the item took.
TEST_F(EngineTest, AlternativeClientSendsNoUserAgentCookieOrHeader)
{
    LoopbackServer server;
    server.route("/p", Route::text("x"));
    requests.set_use_clever_http(true);
    requests.set_cookie_string(QStringLiteral("session=1"));
    requests.set_extra_header_string(QStringLiteral("X-Test: yes"));
    setlinks({server.url(QStringLiteral("/p"))});
    ASSERT_TRUE(runtoend());
    const ReceivedRequest r = server.lastrequest();
    EXPECT_EQ(r.header("Cookie"), QByteArray());
    EXPECT_EQ(r.header("X-Test"), QByteArray());
    EXPECT_NE(r.header("User-Agent"), "UA-1");
    EXPECT_TRUE(engine->report().lines().value(0).endsWith(QStringLiteral("{2}UA-1{3}")));
}

// A scheme in capitals is a scheme: no "http://" is put in front of it.
TEST_F(EngineTest, SchemeInCapitalsIsKept)
{
    LoopbackServer server;
    server.route("/p", Route::text("x"));
    const QString link =
        QStringLiteral("HTTP://127.0.0.1:") + QString::number(server.port()) + QStringLiteral("/p");
    setlinks({link});
    ASSERT_TRUE(runtoend());
    EXPECT_EQ(engine->report().lines(),
              QStringList{link + "{1}" + out(QStringLiteral("article_1.htm")) + "{2}UA-1{3}"});
}

// Many workers over many small pages: every page saved once under its own number.
TEST_F(EngineTest, FiftyWorkersOverFiveHundredPages)
{
    LoopbackServer server;
    setlinks(servepages(server, 500, [](int i) { return QByteArray::number(i); }));
    store.settext(QStringLiteral("TForm1.Edit35"), QStringLiteral("50"));
    ASSERT_TRUE(runtoend(engine::RunStart(), hv::test::kExpectMs));
    settle();

    ASSERT_EQ(host.finished.size(), 1u);
    EXPECT_EQ(engine->report().lines().size(), 500);
    EXPECT_EQ(engine->report().savedcount(), 500);
    EXPECT_EQ(engine->currentrun()->run_done_count.load(), 500);
    const QStringList files = QDir(dir.path() + QStringLiteral("out")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 500);
    QSet<QByteArray> contents;
    for (const QString& f : files) contents.insert(outbytes(f));
    EXPECT_EQ(contents.size(), 500);
    for (int i = 1; i <= 500; ++i)
        EXPECT_TRUE(files.contains(QStringLiteral("article_%1.htm").arg(i))) << i;
}

} // namespace hv::test
