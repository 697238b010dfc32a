// A stopped link run goes on after the program was closed or killed: a helper program that is
// the program's Session and main window runs the link run with F5 on loopback pages and stops it
// with the stop button (or is closed during it); the program is then closed or killed with
// SIGKILL, started again over the same folder, the list perhaps changed, and F5 pressed. The
// output file holds the links of both parts, each once, in the order found, as long as the list
// still holds an entry the stop left; a list with none of them starts afresh.

#include "child_program.h"
#include "project/project_writer.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "stopped_link_run_child.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <ostream>

using namespace hv;
using hv::test::LoopbackServer;
using hv::test::Route;

namespace {

enum class First {
    // The stop button in the pause after entry 5, then the program closed.
    stopclosed,
    // The stop button in the pause after entry 5, then the program killed.
    stopkilled,
    // The program closed in the pause after entry 5.
    closedduring,
};

enum class Between {
    nothing,
    // Entry 6 taken off the list, a new address put at its end.
    oneremovedoneadded,
    // Every entry the stop left taken off, a new address put in.
    noneleft,
    // A run started on the list as it was left, killed while it fetches entry 7.
    killedrun,
};

struct StopCase {
    const char* name;
    First first;
    Between between;
};

void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

const StopCase stopcases[] = {
    {"StoppedClosedAsLeft", First::stopclosed, Between::nothing},
    {"StoppedKilledAsLeft", First::stopkilled, Between::nothing},
    {"StoppedClosedOneRemovedOneAdded", First::stopclosed, Between::oneremovedoneadded},
    {"StoppedKilledOneRemovedOneAdded", First::stopkilled, Between::oneremovedoneadded},
    {"ClosedDuringTheRunAsLeft", First::closedduring, Between::nothing},
    {"StoppedClosedThenTheRunGoingOnKilled", First::stopclosed, Between::killedrun},
    {"StoppedClosedNoneLeft", First::stopclosed, Between::noneleft},
};

class StoppedLinkRun : public ::testing::TestWithParam<StopCase> {
protected:
    test::TempDir home;
    LoopbackServer server;
    QStringList entries;

    // Eight listing pages, each with a link of its own; entry 7's page finds entry 2's link
    // again in other letters. Each entry carries a "[PARAM]:" part its links take along.
    void SetUp() override
    {
        for (int i = 1; i <= 8; ++i) {
            server.route("/" + QByteArray::number(i) + ".html", page(i));
            entries << server.url(QStringLiteral("/%1.html").arg(i)) +
                           QStringLiteral("[PARAM]:p%1").arg(i);
        }
        server.route("/new.html", Route::text("<a href=\"/fresh.html\">"));
    }
    static Route page(int i)
    {
        QByteArray html = "<a href=\"/l" + QByteArray::number(i) + ".html\">";
        if (i == 7) html += "<a href=\"/L2.HTML\">";
        return Route::text(html);
    }
    QByteArray link(int i) const
    {
        return server.url().toLatin1() + "/l" + QByteArray::number(i) + ".html[PARAM]:p" +
               QByteArray::number(i) + "\r\n";
    }
    QByteArray links(std::initializer_list<int> which) const
    {
        QByteArray all;
        for (int i : which) all += link(i);
        return all;
    }
    QByteArray fresh() const { return server.url().toLatin1() + "/fresh.html\r\n"; }
    QString outputpath() const
    {
        return home.file(QLatin1String(test::stoppedlinkrun::linkoutput));
    }
    QByteArray output() const { return test::readfile(outputpath()); }
    // Waits for the line, and for a clean end when the job closes the program.
    void runjob(const QStringList& args, const QByteArray& line)
    {
        test::ChildProgram child(QStringLiteral(HV_STOPPED_LINK_RUN_CHILD), home.path(), args);
        ASSERT_TRUE(child.waitline(line)) << child.told();
        if (args.last() == u"close") {
            ASSERT_TRUE(child.waitclean()) << child.told();
        } else if (args.last() == u"wait") {
            ASSERT_TRUE(child.kill());
        }
    }
};

} // namespace

TEST_P(StoppedLinkRun, TheOutputHoldsTheLinksOfBothPartsEachOnce)
{
    const StopCase& c = GetParam();
    // The list and settings as the last use left them in the auto-project: a pause after each
    // entry, in which the stop is pressed.
    {
        project::SettingsStore store;
        store.list(project::keys::link_list)->setitems(entries);
        store.settext(project::keys::link_request_pause, QStringLiteral("20"));
        store.settext(project::keys::link_output_path, outputpath());
        platform::FakeMessages messages;
        ASSERT_TRUE(
            project::saveproj(store, home.file(QStringLiteral("new_options.ini")), messages));
    }

    switch (c.first) {
    case First::stopclosed:
        ASSERT_NO_FATAL_FAILURE(runjob({"stop", "5", "close"}, "stopped"));
        break;
    case First::stopkilled:
        ASSERT_NO_FATAL_FAILURE(runjob({"stop", "5", "wait"}, "stopped"));
        break;
    case First::closedduring:
        ASSERT_NO_FATAL_FAILURE(runjob({"closeduring", "5"}, "closed"));
        break;
    }
    // The stopped part's links are in the output file at once.
    EXPECT_EQ(output(), links({1, 2, 3, 4, 5}));

    QStringList job{QStringLiteral("run")};
    QByteArray expected = links({1, 2, 3, 4, 5, 6, 7, 8});
    switch (c.between) {
    case Between::nothing:
        break;
    case Between::oneremovedoneadded:
        job << QStringLiteral("remove") << entries[5] << QStringLiteral("add")
            << server.url(QStringLiteral("/new.html"));
        // Entry 7's page finds entry 2's link, which the first part found.
        expected = links({1, 2, 3, 4, 5, 7, 8}) + fresh();
        break;
    case Between::noneleft:
        for (int i = 5; i < 8; ++i) job << QStringLiteral("remove") << entries[i];
        job << QStringLiteral("add") << server.url(QStringLiteral("/new.html"));
        expected = fresh();
        break;
    case Between::killedrun: {
        // Entry 7's page never comes: the program is killed while it waits for it, with entry
        // 6 done and its links nowhere but in memory.
        Route never = page(7);
        never.headonly = true;
        server.route("/7.html", never);
        const auto asked7 = [&] {
            for (const auto& r : server.requests())
                if (r.target == "/7.html") return true;
            return false;
        };
        test::ChildProgram child(QStringLiteral(HV_STOPPED_LINK_RUN_CHILD), home.path(),
                                 {"run", "wait"});
        ASSERT_TRUE(child.waitline("ready")) << child.told();
        ASSERT_TRUE(child.waitfor(asked7)) << child.told();
        ASSERT_TRUE(child.kill());
        server.route("/7.html", page(7));
        EXPECT_EQ(output(), links({1, 2, 3, 4, 5}));
        break;
    }
    }
    job << QStringLiteral("close");
    ASSERT_NO_FATAL_FAILURE(runjob(job, "ended"));
    EXPECT_EQ(output(), expected);
    // The run's end leaves nothing to go on from.
    EXPECT_FALSE(home.exists(QStringLiteral("stopped_link_run.txt")));
}

INSTANTIATE_TEST_SUITE_P(AfterARestart, StoppedLinkRun, ::testing::ValuesIn(stopcases),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                             return std::string(info.param.name);
                         });
