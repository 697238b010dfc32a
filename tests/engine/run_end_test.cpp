// The end of a content run and the parsing scripts, against the loopback server.

#include "engine/parsing_scripts.h"
#include "engine_fixture.h"
#include "support/answer_gate.h"
#include "support/loopback_server.h"

namespace hv::test {

namespace {

QList<ReceivedRequest> requeststo(const LoopbackServer& server, const QByteArray& target)
{
    QList<ReceivedRequest> found;
    for (const ReceivedRequest& r : server.requests())
        if (r.target == target) found.append(r);
    return found;
}

} // namespace

// Every line takes a user agent, posted or not; a dead address does not keep the next line
// from being posted.
TEST(ParsingScripts, EachLongEnoughLinePostedWithTheRequestSettings)
{
    LoopbackServer server;
    server.route("/one", Route::text("ok"));
    server.route("/two", Route::text("ok"));
    RequestSettings requests;
    requests.set_cookie_string(QStringLiteral("sid=1"));
    requests.set_extra_header_string(QStringLiteral("X-Run: end"));
    UserAgentRotation agents;
    agents.loaduseragentstring(QStringLiteral("UA-1\r\nUA-2\r\nUA-3"));
    const QString text = QStringLiteral("  ") + server.url(QStringLiteral("/one")) +
                         QStringLiteral("  \r\nab cd\r\n\r\nhttp://127.0.0.1:1/dead\r\n") +
                         server.url(QStringLiteral("/two"));
    engine::doscripts(text, RequestServices{&requests, &agents, nullptr});
    const QList<ReceivedRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/one");
    EXPECT_EQ(seen[0].body, "");
    EXPECT_EQ(seen[0].header("User-Agent"), "UA-1");
    EXPECT_EQ(seen[0].header("Cookie"), "sid=1");
    EXPECT_EQ(seen[0].header("X-Run"), "end");
    EXPECT_EQ(seen[1].target, "/two");
    EXPECT_EQ(seen[1].header("User-Agent"), "UA-2");
}

TEST_F(EngineTest, AfterParsingScriptsArePostedOnceWhenTheLastWorkerEnds)
{
    LoopbackServer server;
    server.route("/after", Route::text("ok"));
    setlinks(servepages(server, 6));
    store.settext(QStringLiteral("TForm1.Edit35"), QStringLiteral("3"));
    store.settext(QStringLiteral("TForm40.Memo4"), server.url(QStringLiteral("/after")));
    ASSERT_TRUE(runtoend());
    settle();
    EXPECT_EQ(host.finished.size(), 1u);
    EXPECT_EQ(engine->report().lines().size(), 6);
    EXPECT_EQ(requeststo(server, "/after").size(), 1);
}

// The scripts are posted away from the main thread: while the server holds the before-parsing
// script, the start has returned and the run counts as going on; the pause button then cuts the
// post short, and the run ends stopped without asking for a page. Held at the after-parsing
// script, the run's end has been told and the run still counts as going on until the post is
// done; the program's close cuts it short.
TEST_F(EngineTest, ScriptsArePostedAwayFromTheMainThreadAndCutShortByAStop)
{
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "before parsing" : "after parsing");
        LoopbackServer server;
        AnswerGate gate;
        Route script = Route::text("ok");
        script.before = gate.hook();
        server.route("/script", script);
        const QStringList list = servepages(server, 2);
        setlinks(list);
        store.settext(QStringLiteral("TForm40.Memo3"),
                      before ? server.url(QStringLiteral("/script")) : QString());
        store.settext(QStringLiteral("TForm40.Memo4"),
                      before ? QString() : server.url(QStringLiteral("/script")));
        const int ends = host.ends();
        ASSERT_TRUE(engine->websnew());
        ASSERT_TRUE(waituntil([&] { return gate.held() == 1; }));
        EXPECT_TRUE(engine->running());
        EXPECT_EQ(host.ends() - ends, before ? 0 : 1);
        if (before)
            engine->stop();
        else
            engine->close();
        ASSERT_TRUE(waitforend(ends));
        EXPECT_EQ(gate.letgo(), 0) << "the run waited for the script's answer";
        gate.open();
        ASSERT_TRUE(server.waitidle());
        EXPECT_EQ(requeststo(server, "/script").size(), 1);
        EXPECT_EQ(requeststo(server, "/p1").size(), before ? 0 : 1);
        if (before) {
            EXPECT_TRUE(host.finished.back().stopped);
            EXPECT_EQ(links(), list);
        }
    }
}

// A ban run puts the link back and raises the notice, unless the scheduler moves on instead.
TEST_F(EngineTest, BanRunRaisesTheNoticeOrHandsOverToTheScheduler)
{
    LoopbackServer server;
    server.route("/ok", Route::text("x"));
    server.route("/after", Route::text("ok"));
    store.setflag(QStringLiteral("TForm1.CheckBox94"), true);
    store.settext(QStringLiteral("TForm40.Memo4"), server.url(QStringLiteral("/after")));
    const QStringList list{server.url(QStringLiteral("/gone")), server.url(QStringLiteral("/ok"))};
    for (const bool scheduler : {false, true}) {
        SCOPED_TRACE(scheduler ? "scheduler" : "no scheduler");
        host.scheduler = scheduler;
        const int notices = host.bannotices, projects = host.nextprojects;
        const qsizetype posts = requeststo(server, "/after").size();
        setlinks(list);
        ASSERT_TRUE(runtoend());
        settle();
        EXPECT_EQ(links(), QStringList({list[1], list[0]}));
        EXPECT_EQ(host.bannotices - notices, scheduler ? 0 : 1);
        EXPECT_EQ(host.nextprojects - projects, scheduler ? 1 : 0);
        EXPECT_EQ(requeststo(server, "/after").size() - posts, 1);
    }
}

} // namespace hv::test
