// The pause of a content run as the user drives it: the pages it cuts short come back at the
// top of the link list, the report and the counters say nothing of them, and the next start
// fetches them.

#include "app/report_window.h"
#include "engine/result_codes.h"
#include "engine/run_report.h"
#include "main_window_fixture.h"
#include "support/answer_gate.h"
#include "support/loopback_server.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QSet>

namespace hv::test {

namespace {

class MainWindowPauseTest : public MainWindowFixture {
protected:
    QAction* action(const char* name)
    {
        return form->findChild<QAction*>(QString::fromLatin1(name));
    }
    project::SettingsList& links() { return *store().list(u"TForm1.ListBox1"); }
    bool waitidle()
    {
        return waituntil([&] {
            return session->canstartrun() && action("ToolButton2")->isEnabled() &&
                   !action("ToolButton5")->isEnabled();
        });
    }
    void f5() { QTest::keyClick(form.get(), Qt::Key_F5); }
};

QByteArray page(int i)
{
    return "<p>page " + QByteArray::number(i) + "</p>";
}

} // namespace

TEST_F(MainWindowPauseTest, PausedPagesComeBackAtTheTopAndTheNextStartFetchesThem)
{
    LoopbackServer server;
    QStringList list;
    for (int i = 1; i <= 3; ++i) {
        Route never = Route::text(page(i));
        never.delayms = 60000;
        server.route("/p" + QByteArray::number(i), never);
        list << server.url(QStringLiteral("/p%1").arg(i));
    }
    store().settext(u"TForm1.Edit35", QStringLiteral("2"));
    store().settext(u"TForm1.Edit7", home.path() + QStringLiteral("out"));
    links().setitems(list);
    ASSERT_TRUE(action("ToolButton2") && action("ToolButton5"));

    f5();
    ASSERT_TRUE(waituntil([&] { return server.requests().size() == 2; }));
    action("ToolButton5")->trigger();
    // Ends at once: a worker waiting for its page would hold the run for a minute.
    ASSERT_TRUE(waitidle());
    form->report().flush();

    EXPECT_EQ(links().items(), list);
    EXPECT_EQ(form->statuspanel(0), u(u" элементов к обработке 3"));
    EXPECT_EQ(form->report().model().rowCount(), 0);
    EXPECT_TRUE(session->engine().report().lines().isEmpty());
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("Label6"))->text(),
              u(u"загружено элементов: 0 из 3"));

    // Answering now, the same addresses are fetched by the next start and saved.
    for (int i = 1; i <= 3; ++i) server.route("/p" + QByteArray::number(i), Route::text(page(i)));
    f5();
    ASSERT_TRUE(waitidle());
    form->report().flush();
    EXPECT_EQ(links().count(), 0);
    const QStringList report = session->engine().report().lines();
    ASSERT_EQ(report.size(), 3);
    EXPECT_EQ(session->engine().report().savedcount(), 3);
    QSet<QByteArray> saved;
    for (const QString& line : report) {
        QFile f(engine::splitreportline(line).result);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << line.toStdString();
        saved.insert(f.readAll());
    }
    EXPECT_EQ(saved, (QSet<QByteArray>{page(1) + "\r\n", page(2) + "\r\n", page(3) + "\r\n"}));
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("Label6"))->text(),
              u(u"загружено элементов: 3 из 3"));
}

// The before-parsing script is posted while the window goes on: with the script's answer held,
// the pause button is there to press, and it ends the run at once, before any page is asked for;
// the list stays as it was.
TEST_F(MainWindowPauseTest, ThePauseCutsTheBeforeParsingScriptShort)
{
    LoopbackServer server;
    AnswerGate gate;
    Route script = Route::text("ok");
    script.before = gate.hook();
    server.route("/before", script);
    server.route("/p1", Route::text(page(1)));
    const QStringList list{server.url(QStringLiteral("/p1"))};
    store().settext(u"TForm1.Edit7", home.path() + QStringLiteral("out"));
    store().settext(u"TForm40.Memo3", server.url(QStringLiteral("/before")));
    links().setitems(list);

    f5();
    ASSERT_TRUE(waituntil([&] { return gate.held() == 1; }));
    ASSERT_TRUE(action("ToolButton5")->isEnabled());
    action("ToolButton5")->trigger();
    ASSERT_TRUE(waitidle());
    EXPECT_EQ(gate.letgo(), 0) << "the run waited for the script's answer";
    gate.open();
    ASSERT_TRUE(server.waitidle());
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(links().items(), list);
}

} // namespace hv::test
