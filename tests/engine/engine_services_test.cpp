// An engine sends every request of its run, the template's network macros included, with the
// request settings and rotations it was built with.

#include "engine/run_snapshot.h"
#include "engine_fixture.h"
#include "project/store_listeners.h"
#include "support/loopback_server.h"
#include "text/core/codec1251.h"

#include <atomic>

namespace hv::test {

// Two runs, so that no answer a run waits for has to beat the short time-out: under it the page
// is a file and the one script sent never answers by itself; without it, the script answers.
TEST_F(EngineTest, ScriptPostMacrosGoOutWithTheEnginesOwnUserAgentsHeaderAndTimeOut)
{
    std::atomic<bool> answered{false};
    LoopbackServer server;
    // Held until the run has ended: a client on its default time-out would still be waiting.
    HeldAnswers held;
    server.route("/p1", Route::text("<m>B</m>"));
    server.route("/s", Route::text("answer"));
    Route slow = Route::text("late");
    slow.before = [&answered, hook = held.hook()] {
        hook();
        answered = true;
    };
    server.route("/slow", slow);
    const QString local = dir.write(QStringLiteral("p1.htm"), "<m>B</m>");

    agents.loaduseragentstring(QStringLiteral("Own-Agent/1"));
    requests.set_extra_header_string(QStringLiteral("X-Engine: own"));
    store.checkbutton(QStringLiteral("TForm1.RadioButton1"));
    store.setflag(QStringLiteral("TForm1.CheckBox11"), true);
    store.settext(QStringLiteral("TForm1.Edit5"), QStringLiteral("<m>"));
    store.settext(QStringLiteral("TForm1.Edit6"), QStringLiteral("</m>"));
    store.settext(QStringLiteral("TForm1.Edit14"), QStringLiteral("0"));
    store.settext(QStringLiteral("TForm1.Edit15"), QStringLiteral("0"));
    store.setflag(QStringLiteral("TForm1.CheckBox35"), true);

    // The script that never answers is given up after the engine's own time-out, not the
    // client's default one: the run ends while its answer is still held.
    requests.set_http_timeout_ms(300);
    store.settext(QStringLiteral("TForm46.SynEdit1"), QStringLiteral("<PHP_SCRIPT_2=") +
                                                          server.url(QStringLiteral("/slow")) +
                                                          QStringLiteral(">x</PHP_SCRIPT_2>|"));
    setlinks({local});
    ASSERT_TRUE(runtoend(engine::RunStart(), hv::test::kExpectMs));
    EXPECT_FALSE(answered.load());
    held.release();
    EXPECT_EQ(outbytes(QStringLiteral("article_1.htm")), encode1251(QStringLiteral("|\r\n")));

    requests.set_http_timeout_ms(0);
    store.settext(QStringLiteral("TForm46.SynEdit1"), QStringLiteral("<PHP_SCRIPT=") +
                                                          server.url(QStringLiteral("/s")) +
                                                          QStringLiteral(">text</PHP_SCRIPT>|"));
    setlinks({server.url(QStringLiteral("/p1"))});
    ASSERT_TRUE(runtoend());
    EXPECT_EQ(outbytes(QStringLiteral("article_2.htm")), encode1251(QStringLiteral("answer|\r\n")));

    QList<QByteArray> targets;
    for (const ReceivedRequest& r : server.settledrequests()) {
        targets << r.target;
        EXPECT_EQ(r.header("User-Agent"), "Own-Agent/1") << r.target.toStdString();
        EXPECT_EQ(r.header("X-Engine"), "own") << r.target.toStdString();
        EXPECT_EQ(r.method, r.target == "/p1" ? "GET" : "POST") << r.target.toStdString();
    }
    EXPECT_EQ(targets, (QList<QByteArray>{"/slow", "/p1", "/s"}));
}

} // namespace hv::test

namespace hv::test {

// The pause field is read by one rule wherever it is read: the store's request_pause_ms, the
// run snapshot and the running run's pause all agree, for any text.
TEST_F(EngineTest, ThePauseFieldIsReadByOneRule)
{
    project::installstorelisteners(store, project::RequestTargets{&requests, &agents});
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"250", 250}, {" 250 ", 250}, {"\t40", 40},  {"+7", 7},          {"-3", -3},
        {"5x", {}},   {"", {}},       {"1 000", {}}, {"2147483648", {}}, {"0x10", {}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(project::integerfield(text), c.value);
        store.settext(QStringLiteral("TForm1.Edit13"), text);
        engine::FilterMethods methods;
        EXPECT_EQ(store.number(u"request_pause_ms"), c.value.value_or(0));
        EXPECT_EQ(engine::takesnapshot(store, false, methods).request_pause_ms,
                  c.value.value_or(0));
    }
}

} // namespace hv::test
