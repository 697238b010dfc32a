// The Session without a window: a content run against the loopback server seen through its
// signals, and the project commands over the services windows register.

#include "app/session.h"
#include "project/project_reader.h"
#include "project/project_writer.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <functional>

namespace {

using hv::app::Session;
using hv::test::LoopbackServer;
using hv::test::Route;
using hv::test::TempDir;

using hv::test::waituntil;

// Pages "/p1" to "/p<count>" of one short paragraph each; their addresses in order.
QStringList servesmallpages(LoopbackServer& server, int count)
{
    QStringList links;
    for (int i = 1; i <= count; ++i) {
        server.route("/p" + QByteArray::number(i), Route::text("<p>x</p>"));
        links << server.url(QStringLiteral("/p%1").arg(i));
    }
    return links;
}

TEST(Session, RunsATenPageContentRunWithNoWindowAndSignalsItInOrder)
{
    LoopbackServer server;
    QStringList links;
    for (int i = 1; i <= 10; ++i) {
        server.route(
            "/p" + QByteArray::number(i),
            Route::text("<html><body><p>page " + QByteArray::number(i) + "</p></body></html>"));
        links << server.url(QStringLiteral("/p%1").arg(i));
    }
    TempDir home;
    auto messages = std::make_shared<hv::platform::FakeMessages>();
    Session session(home.path(), messages);
    hv::project::SettingsStore& store = session.store();
    store.settext(u"TForm1.Edit7", home.path() + QStringLiteral("out"));
    store.settext(u"TForm1.Edit35", QStringLiteral("4"));
    store.list(u"TForm1.ListBox1")->setitems(links);

    // Every signal of the run, in the order it arrived.
    struct Event {
        char kind; // 's' started, 'p' progress, 'f' finished
        qint64 a = 0, b = 0;
        bool stopped = false;
    };
    std::vector<Event> events;
    QObject::connect(&session, &Session::runstarted, [&](const hv::engine::RunStarted& s) {
        events.push_back({'s', s.total, s.preview ? 1 : 0});
    });
    QObject::connect(&session, &Session::progress, [&](qint64 done, qint64 total) {
        events.push_back({'p', done, total});
    });
    QObject::connect(&session, &Session::runfinished, [&](const hv::engine::RunEnded& e) {
        events.push_back({'f', e.remaining, e.preview ? 1 : 0, e.stopped});
    });

    ASSERT_TRUE(session.canstartrun());
    ASSERT_TRUE(session.engine().websnew());
    EXPECT_FALSE(session.canstartrun());
    ASSERT_TRUE(waituntil([&] { return !events.empty() && events.back().kind == 'f'; }));
    ASSERT_TRUE(waituntil([&] { return session.canstartrun(); }));

    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().kind, 's');
    EXPECT_EQ(events.front().a, 10);
    EXPECT_EQ(events.front().b, 0);
    EXPECT_EQ(events.back().kind, 'f');
    EXPECT_EQ(events.back().a, 0);
    EXPECT_FALSE(events.back().stopped);
    // One progress per page, between the start and the end, never going back and reaching the
    // total (with several workers, a progress reads the count as it stands when it arrives).
    std::vector<qint64> done;
    for (size_t i = 1; i + 1 < events.size(); ++i) {
        ASSERT_EQ(events[i].kind, 'p') << i;
        EXPECT_EQ(events[i].b, 10);
        done.push_back(events[i].a);
    }
    ASSERT_EQ(done.size(), 10u);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_GE(done.front(), 1);
    EXPECT_EQ(done.back(), 10);

    EXPECT_EQ(server.requests().size(), 10);
    EXPECT_EQ(QDir(home.path() + QStringLiteral("out")).entryList(QDir::Files).size(), 10);
    EXPECT_TRUE(store.list(u"TForm1.ListBox1")->items().isEmpty());
    EXPECT_TRUE(messages->calls().empty());
}

// Two Sessions in one process keep their files apart: a preview writes into its own program
// folder's preview folder, and an empty save folder field saves into its own "content".
TEST(Session, PreviewAndDefaultSaveFolderLieInItsOwnProgramFolder)
{
    LoopbackServer server;
    server.route("/p", Route::text("<html><body><p>page</p></body></html>"));
    const QString link = server.url(QStringLiteral("/p"));
    TempDir first, second;
    for (const TempDir* home : {&first, &second}) {
        Session session(home->path(), std::make_shared<hv::platform::FakeMessages>());
        session.store().list(u"TForm1.ListBox1")->setitems({link});
        session.store().settext(u"TForm1.Edit7", QString());
        hv::engine::RunStart preview;
        preview.preview = true;
        preview.preview_entry = link;
        ASSERT_TRUE(session.engine().websnew(preview));
        ASSERT_TRUE(waituntil([&] { return session.canstartrun(); }));
        const QString file = session.engine().currentrun()->preview_result_file();
        EXPECT_TRUE(file.startsWith(home->path() + QStringLiteral("preview_files/")))
            << file.toStdString();
        EXPECT_TRUE(QFileInfo::exists(file));

        ASSERT_TRUE(session.engine().websnew());
        ASSERT_TRUE(waituntil([&] { return session.canstartrun(); }));
        EXPECT_EQ(session.store().text(u"TForm1.Edit7"), home->path() + QStringLiteral("content"));
        EXPECT_EQ(QDir(home->path() + QStringLiteral("content")).entryList(QDir::Files).size(), 1);
    }
}

// The "[INT_ID]" window's start value follows the documents of a run when asked to, with no
// window open: the Session keeps it in the store.
TEST(Session, AdvancesTheIntIdStartValueForEveryDocument)
{
    LoopbackServer server;
    const QStringList links = servesmallpages(server, 3);
    TempDir home;
    Session session(home.path(), std::make_shared<hv::platform::FakeMessages>());
    hv::project::SettingsStore& store = session.store();
    namespace keys = hv::project::keys;
    store.settext(keys::save_folder, home.path() + QStringLiteral("out"));
    store.settext(keys::thread_count, QStringLiteral("1"));
    store.setflag(keys::use_template, true);
    store.settext(keys::output_template, QStringLiteral("[INT_ID]"));
    store.setnumber(keys::int_id_start, 5);
    store.setflag(keys::int_id_increment, true);
    store.list(keys::link_list)->setitems(links);
    int finished = 0;
    QObject::connect(&session, &Session::runfinished, [&] { ++finished; });

    ASSERT_TRUE(session.engine().websnew());
    ASSERT_TRUE(waituntil([&] { return finished == 1 && session.canstartrun(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(store.number(keys::int_id_start), 8);
}

// Records what the reset and the readers do to the main window.
class RecordingMainWindow : public hv::project::MainWindowServices {
public:
    void setmaincaption(const QString& c) override { log << QStringLiteral("caption ") + c; }
    void setstatuspanel0(const QString& t) override { log << QStringLiteral("panel0") + t; }
    void focuslinklist() override { log << QStringLiteral("focus"); }
    void setlinklistenabled(bool) override {}
    void processevents() override
    {
        if (onprocessevents) onprocessevents();
    }
    void resizetabs() override { log << QStringLiteral("resize"); }
    void clearsavedialogname() override { log << QStringLiteral("savename"); }
    QStringList log;
    // What happens while a reader lets the window paint.
    std::function<void()> onprocessevents;
};

TEST(Session, ProjectCommandsReachOnlyTheRegisteredWindows)
{
    TempDir home;
    Session session(home.path(), std::make_shared<hv::platform::FakeMessages>());
    int resets = 0;
    QStringList loaded;
    QObject::connect(&session, &Session::projectreset, [&] { ++resets; });
    QObject::connect(&session, &Session::projectloaded, [&](const QString& p) { loaded << p; });

    // No window registered: the reset still resets the store.
    session.store().settext(u"TForm1.Edit35", QStringLiteral("3"));
    session.resetproject();
    EXPECT_EQ(session.store().text(u"TForm1.Edit35"), QStringLiteral("10"));
    EXPECT_EQ(resets, 1);

    RecordingMainWindow window;
    session.setmainwindowservices(&window);
    session.resetproject();
    EXPECT_EQ(window.log, QStringList({"savename", "caption Harvella II (безымянный.hvp)",
                                       "panel0 элементов к обработке 0", "focus"}));
    EXPECT_EQ(resets, 2);

    // Gone again: nothing reaches it.
    session.setmainwindowservices(nullptr);
    window.log.clear();
    session.resetproject();
    EXPECT_TRUE(window.log.isEmpty());

    EXPECT_FALSE(session.loadproject(home.file(QStringLiteral("missing.hvp"))));
    EXPECT_TRUE(loaded.isEmpty());
}

TEST(Session, TheRequestValuesOfItsStoreReachItsOwnRequestSettings)
{
    TempDir home;
    Session one(home.path(), std::make_shared<hv::platform::FakeMessages>());
    Session two(home.path(), std::make_shared<hv::platform::FakeMessages>());
    one.store().setnumber(u"TForm82.SpinEdit1", 4321);
    one.store().settext(u"TForm40.edit2", QStringLiteral("Agent-A\r\nAgent-B"));
    EXPECT_EQ(one.requestsettings().http_timeout_ms(), 4321);
    EXPECT_EQ(one.useragents().list(), QStringList({"Agent-A", "Agent-B"}));
    EXPECT_NE(two.requestsettings().http_timeout_ms(), 4321);
    EXPECT_NE(two.useragents().list(), QStringList({"Agent-A", "Agent-B"}));
}

// The auto-project of a Session, as each background write left it.
struct AutoProjectWrites {
    explicit AutoProjectWrites(Session& session)
        : path(session.programfolder() + QStringLiteral("new_options.ini"))
    {
        QObject::connect(
            &session.autoproject(), &hv::project::AutoProject::written, [this](bool ok) {
                EXPECT_TRUE(ok);
                seen.push_back(hv::project::projecttextfrombytes(hv::test::readfile(path)));
            });
    }
    QString path;
    QStringList seen;
};

// A run's start writes the auto-project at once, with the list the run starts from: a kill
// during the run finds it there, not the list of the last quiet moment.
TEST(Session, ARunsStartWritesTheAutoProjectWithTheListItStartsFrom)
{
    LoopbackServer server;
    const QStringList links = servesmallpages(server, 4);
    TempDir home;
    Session session(home.path(), std::make_shared<hv::platform::FakeMessages>());
    AutoProjectWrites writes(session);
    session.autoproject().start();
    session.store().settext(u"TForm1.Edit7", home.path() + QStringLiteral("out"));
    session.store().settext(u"TForm1.Edit5", QStringLiteral("<p>"));
    session.store().list(u"TForm1.ListBox1")->setitems(links);

    ASSERT_TRUE(session.engine().websnew());
    ASSERT_TRUE(waituntil([&] { return !writes.seen.isEmpty(); }));
    EXPECT_EQ(hv::project::projectentry(writes.seen[0], QLatin1StringView("HV_PARSING_LB_1")),
              links.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    EXPECT_EQ(hv::project::projectentry(writes.seen[0], QLatin1StringView("HV_PARSING_EDIT_5")),
              QStringLiteral("<p>"));
    ASSERT_TRUE(waituntil([&] { return session.canstartrun(); }));
}

// A project read resets every setting before it applies the file's, and lets the window paint
// on the way: a write due at that moment would put half a project on disk. It waits for the
// end of the read and writes the whole project.
TEST(Session, AProjectReadIsWrittenWholeOnceItEnds)
{
    TempDir home, elsewhere;
    auto messages = std::make_shared<hv::platform::FakeMessages>();
    hv::project::SettingsStore saved;
    saved.settext(u"TForm1.Edit5", QStringLiteral("<h2>"));
    saved.setflag(u"TForm1.CheckBox12", true);
    saved.list(u"TForm1.ListBox1")->setitems({QStringLiteral("http://a.ru/1")});
    const QString file = elsewhere.file(QStringLiteral("p.hvp"));
    ASSERT_TRUE(hv::project::saveproj(saved, file, *messages));

    Session session(home.path(), messages);
    AutoProjectWrites writes(session);
    RecordingMainWindow window;
    // The moment the write falls due: in the middle of the read.
    window.onprocessevents = [&] { session.autoproject().savenow(); };
    session.setmainwindowservices(&window);
    session.autoproject().start();
    ASSERT_TRUE(session.loadproject(file));
    ASSERT_TRUE(waituntil([&] { return !writes.seen.isEmpty(); }));
    EXPECT_EQ(writes.seen[0], hv::project::projecttext(session.store()));
    EXPECT_EQ(hv::project::projectentry(writes.seen[0], QLatin1StringView("HV_PARSING_LB_1")),
              QStringLiteral("http://a.ru/1\r\n"));
    EXPECT_EQ(writes.seen.size(), 1);
    EXPECT_TRUE(messages->calls().empty());
}

} // namespace
