#pragma once
// A content engine over a settings store, its own request settings and rotations, a recording
// host and a temporary save folder; runs are waited for in the main thread's event loop.

#include "engine/content_engine.h"
#include "net/request_settings.h"
#include "net/rotation.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"
#include "support/recording_run_host.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

namespace hv::test {

using RecordingHost = engine::RecordingRunHost;

class EngineTest : public ::testing::Test {
protected:
    TempDir dir;
    project::SettingsStore store;
    RecordingHost host;
    RequestSettings requests;
    UserAgentRotation agents;
    ProxyRotation proxies;
    std::shared_ptr<platform::FakeMessages> messages = std::make_shared<platform::FakeMessages>();
    std::unique_ptr<engine::ContentEngine> engine;

    void SetUp() override
    {
        agents.loaduseragentstring(QStringLiteral("UA-1\r\nUA-2\r\nUA-3"));
        store.settext(QStringLiteral("TForm1.Edit7"), dir.path() + QStringLiteral("out"));
        store.settext(QStringLiteral("TForm1.Edit35"), QStringLiteral("1"));
        engine = std::make_unique<engine::ContentEngine>(
            store, host, engine::RunServices{&requests, &agents, &proxies}, *messages);
    }
    void TearDown() override { engine.reset(); }

    void setlinks(const QStringList& links)
    {
        store.list(QStringLiteral("TForm1.ListBox1"))->setitems(links);
    }
    QStringList links() const { return store.list(QStringLiteral("TForm1.ListBox1"))->items(); }
    QString out(const QString& name) const { return dir.path() + QStringLiteral("out/") + name; }
    QByteArray outbytes(const QString& name) const
    {
        return dir.read(QStringLiteral("out/") + name);
    }

    // Routes "/p1" to "/p<count>" answering body(i) (by default "x"); their addresses in order.
    static QStringList servepages(LoopbackServer& server, int count,
                                  const std::function<QByteArray(int)>& body = {})
    {
        QStringList links;
        for (int i = 1; i <= count; ++i) {
            server.route("/p" + QByteArray::number(i), Route::text(body ? body(i) : "x"));
            links << server.url(QStringLiteral("/p%1").arg(i));
        }
        return links;
    }
    // Lets the event loop run until the condition holds; false when it did not in time.
    static bool waituntil(const std::function<bool()>& condition, int ms = hv::test::kExpectMs)
    {
        return hv::test::waituntil(condition, ms);
    }
    // Waits in the event loop until the engine has ended a run more than `before` times and
    // posted its after-parsing scripts.
    bool waitforend(int before, int ms = hv::test::kExpectMs)
    {
        return waituntil([&] { return host.ends() > before && !engine->running(); }, ms);
    }
    // Starts a run and waits for its end; false when it did not start or end.
    bool runtoend(const engine::RunStart& start = engine::RunStart(), int ms = hv::test::kExpectMs)
    {
        const int before = host.ends();
        if (!engine->websnew(start)) return false;
        return waitforend(before, ms);
    }
    // Starts a preview of the entry and waits for its end and its late signals.
    bool previewtoend(const QString& entry)
    {
        engine::RunStart start;
        start.preview = true;
        start.preview_entry = entry;
        const bool ended = runtoend(start);
        settle();
        return ended;
    }
    // Lets queued events run (after a run, for late signals).
    static void settle() { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }
};

} // namespace hv::test
