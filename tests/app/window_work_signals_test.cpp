// Ending the program with signals while someone may be at the desk: the helper program
// (window_work_child.h, the way "desk") asks its questions in the program's real boxes and says
// so, and the test sends SIGTERM, SIGINT or SIGHUP (the terminal it was started from closed)
// itself. The first signal stops the work at once and
// parks the open workbench document before it asks about changed documents; a second one, while
// the question waits or after "нет", ends the program without asking again, the changed texts in
// their cache files. No signal is ever ignored.

#include "../workbench/pipe_hold.h"
#include "window_work_test.h"

#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <ostream>
#include <string>

using namespace hv;
using namespace hv::test;

namespace {

const QByteArray question = "asked: В проекте обработки контента есть несохраненные "
                            "документы. Закрыть программу?";

// The document a.htm as the test writes it; the bulk run deletes its lines holding "extra".
const QByteArray documenta = "keep 1\r\nextra 2\r\nkeep 3\r\n";

// The names of the cache files, and the bytes of the one of a document ("<slot>_<name>").
QStringList cachenames(const TempDir& home)
{
    return QDir(home.file(QStringLiteral("cache"))).entryList(QDir::Files, QDir::Name);
}
std::string cached(const TempDir& home, const QString& name)
{
    for (const QString& file : cachenames(home))
        if (file.endsWith(u'_' + name))
            return home.read(QStringLiteral("cache/") + file).toStdString();
    return "(no cache file)";
}

qsizetype count(const QByteArrayList& lines, const QByteArray& line)
{
    return lines.count(line);
}

bool saidmessage(const QByteArrayList& lines)
{
    for (const QByteArray& line : lines)
        if (line.startsWith("message: ")) return true;
    return false;
}

struct SignalCase {
    const char* name;
    int signal;
    // "нет" is pressed in the question before the second signal.
    bool answerno;
};

void PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string signalcasename(const ::testing::TestParamInfo<SignalCase>& info)
{
    return info.param.name;
}

ChildProgram startdesk(const char* operation, const TempDir& home)
{
    return ChildProgram(
        QStringLiteral(HV_WINDOW_WORK_CHILD), home.path(),
        {QString::fromLatin1(operation), QStringLiteral("desk"), QStringLiteral("-")});
}

void send(ChildProgram& child, int signal)
{
    ::kill(pid_t(child.pid()), signal);
}

class EditedDocument : public ::testing::TestWithParam<SignalCase> {};

const SignalCase editedcases[] = {
    {"SecondSigtermWhileAsked", SIGTERM, false}, {"SigtermAfterNo", SIGTERM, true},
    {"SecondSigintWhileAsked", SIGINT, false},   {"SigintAfterNo", SIGINT, true},
    {"SecondSighupWhileAsked", SIGHUP, false},   {"SighupAfterNo", SIGHUP, true},
};

} // namespace

// a.htm is open in the workbench with text typed into it, not yet in its cache file. The first
// signal parks it there before it asks; after "нет" the program goes on (more is typed), and the
// second signal keeps that too.
TEST_P(EditedDocument, TheSecondSignalEndsTheProgramWithTheTextKept)
{
    const SignalCase& c = GetParam();
    TempDir home;
    home.write(QStringLiteral("docs/a.htm"), documenta);
    home.write(QStringLiteral("docs/b.htm"), "b\r\n");
    ChildProgram child = startdesk("workbench-edited", home);
    ASSERT_TRUE(child.waitline("started")) << child.told();
    send(child, c.signal);
    ASSERT_TRUE(child.waitline(question)) << child.told();
    EXPECT_EQ(cached(home, QStringLiteral("a.htm")), "typed " + documenta.toStdString());
    QByteArray expected = "typed " + documenta;
    if (c.answerno) {
        child.tell("no\n");
        ASSERT_TRUE(child.waitline("answered no")) << child.told();
        child.tell("type\n");
        ASSERT_TRUE(child.waitline("typed")) << child.told();
        expected = "typed more " + documenta;
    }
    send(child, c.signal);
    EXPECT_TRUE(child.waitclean()) << child.told();
    EXPECT_EQ(count(child.lines(), question), 1) << child.told();
    EXPECT_FALSE(saidmessage(child.lines())) << child.told();
    EXPECT_EQ(cached(home, QStringLiteral("a.htm")), expected.toStdString());
    EXPECT_EQ(home.read(QStringLiteral("docs/a.htm")), documenta);
}

INSTANTIATE_TEST_SUITE_P(, EditedDocument, ::testing::ValuesIn(editedcases), signalcasename);

namespace {

class BulkRun : public ::testing::TestWithParam<SignalCase> {};

const SignalCase bulkcases[] = {
    {"SecondSigtermWhileAsked", SIGTERM, false},
    {"SigtermAfterNo", SIGTERM, true},
    {"SecondSigintWhileAsked", SIGINT, false},
};

} // namespace

// "удалить" runs over a.htm (open, typed into), the long b.htm, c.htm and d.htm, and the signal
// comes inside b.htm, where the run serves the window's events. The run stops there, before
// anything is asked: a.htm keeps its result (typed text and all, its "extra" line gone), b.htm's
// is dropped, c.htm and d.htm are never taken, and no end message comes. The question follows;
// a second signal ends the program.
TEST_P(BulkRun, TheRunStopsBeforeTheQuestionAndTheSecondSignalEndsTheProgram)
{
    const SignalCase& c = GetParam();
    TempDir home;
    home.write(QStringLiteral("docs/a.htm"), documenta);
    home.write(QStringLiteral("docs/b.htm"), longdocument());
    home.write(QStringLiteral("docs/c.htm"), "c\r\nextra\r\n");
    home.write(QStringLiteral("docs/d.htm"), "d\r\nextra\r\n");
    ChildProgram child = startdesk("workbench-bulk-edited", home);
    ASSERT_TRUE(child.waitline("started") && child.waitline("held")) << child.told();
    // Sent while the run waits inside b.htm; it goes on when told, and hears of the signal at the
    // next events it serves there.
    send(child, c.signal);
    child.tell("quit\n");
    ASSERT_TRUE(child.waitline(question)) << child.told();
    const QByteArrayList said = child.lines();
    EXPECT_TRUE(said.contains("bulk stopped") &&
                said.indexOf("bulk stopped") < said.indexOf(question))
        << "the run was still going when the question came\n"
        << child.told();
    if (c.answerno) {
        child.tell("no\n");
        ASSERT_TRUE(child.waitline("answered no")) << child.told();
    }
    send(child, c.signal);
    EXPECT_TRUE(child.waitclean()) << child.told();
    EXPECT_FALSE(child.lines().contains("bulk done")) << child.told();
    EXPECT_EQ(count(child.lines(), question), 1) << child.told();
    EXPECT_FALSE(saidmessage(child.lines())) << child.told();
    ASSERT_EQ(cachenames(home).size(), 1) << cachenames(home).join(u' ').toStdString();
    EXPECT_EQ(cached(home, QStringLiteral("a.htm")), "typed keep 1\r\nkeep 3\r\n");
    EXPECT_EQ(home.read(QStringLiteral("docs/b.htm")), longdocument());
}

INSTANTIATE_TEST_SUITE_P(, BulkRun, ::testing::ValuesIn(bulkcases), signalcasename);

namespace {

class NothingUnsaved : public ::testing::TestWithParam<int> {};

} // namespace

// With nothing changed the first signal ends the program on the normal close-down path, which
// writes the auto-project.
TEST_P(NothingUnsaved, TheFirstSignalEndsTheProgram)
{
    TempDir home;
    home.write(QStringLiteral("docs/a.htm"), documenta);
    ChildProgram child = startdesk("workbench-opened", home);
    ASSERT_TRUE(child.waitline("started")) << child.told();
    send(child, GetParam());
    EXPECT_TRUE(child.waitclean()) << child.told();
    EXPECT_EQ(count(child.lines(), question), 0) << child.told();
    EXPECT_TRUE(home.exists(QStringLiteral("new_options.ini")));
}

INSTANTIATE_TEST_SUITE_P(, NothingUnsaved, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM  ? "Sigterm"
                                                : info.param == SIGINT ? "Sigint"
                                                                       : "Sighup");
                         });

// The terminal the program was started from is closed while text typed into the workbench is not
// yet parked: the text is in its cache file by the time the question about changed documents
// comes, and the second SIGHUP ends the program with exit code 0 within the bound the signal
// handler keeps (1.9 s), here asked within 2 s of it.
TEST(ClosedTerminal, KeepsTheTypedTextAndTheSecondSighupEndsTheProgramWithinTwoSeconds)
{
    TempDir home;
    home.write(QStringLiteral("docs/a.htm"), documenta);
    home.write(QStringLiteral("docs/b.htm"), "b\r\n");
    ChildProgram child = startdesk("workbench-edited", home);
    ASSERT_TRUE(child.waitline("started")) << child.told();
    ASSERT_EQ(cached(home, QStringLiteral("a.htm")), "(no cache file)");
    QElapsedTimer clock;
    clock.start();
    send(child, SIGHUP);
    ASSERT_TRUE(child.waitline(question)) << child.told();
    const qint64 asked = clock.elapsed();
    EXPECT_EQ(cached(home, QStringLiteral("a.htm")), "typed " + documenta.toStdString());
    clock.restart();
    send(child, SIGHUP);
    EXPECT_TRUE(child.waitclean()) << child.told();
    const qint64 ended = clock.elapsed();
    EXPECT_LT(ended, 2000);
    EXPECT_EQ(home.read(QStringLiteral("docs/a.htm")), documenta);
    ::testing::Test::RecordProperty("question_ms", int(asked));
    ::testing::Test::RecordProperty("end_ms", int(ended));
    std::printf("first SIGHUP to the question: %lld ms; second SIGHUP to the end: %lld ms\n",
                static_cast<long long>(asked), static_cast<long long>(ended));
}

// Started as nohup starts a program, with SIGHUP ignored, it outlives its terminal: a SIGHUP
// changes nothing (the program goes on typing as told, and asks nothing), and SIGTERM still
// ends it.
TEST(ClosedTerminal, AProgramStartedToOutliveItsTerminalGoesOn)
{
    TempDir home;
    home.write(QStringLiteral("docs/a.htm"), documenta);
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGHUP, &ignore, &before);
    ChildProgram child = startdesk("workbench-edited", home);
    const bool started = child.waitline("started");
    ::sigaction(SIGHUP, &before, nullptr);
    ASSERT_TRUE(started) << child.told();
    send(child, SIGHUP);
    // Two turns of its event loop after the signal: a caught one would have asked by then.
    for (qsizetype turn = 1; turn <= 2; ++turn) {
        child.tell("type\n");
        ASSERT_TRUE(child.waitfor([&] { return count(child.lines(), "typed") == turn; }))
            << child.told();
    }
    EXPECT_EQ(count(child.lines(), question), 0) << child.told();
    send(child, SIGTERM);
    ASSERT_TRUE(child.waitline(question)) << child.told();
    EXPECT_EQ(cached(home, QStringLiteral("a.htm")), "typed more more " + documenta.toStdString());
    send(child, SIGTERM);
    EXPECT_TRUE(child.waitclean()) << child.told();
}

// An import-file export reading a document that never comes holds the end of the program (it
// gives its whole output first). A second signal ends it all the same, with exit code 0.
TEST(SecondSignal, EndsTheProgramWhileItsEndWaitsForWorkThatDoesNotEnd)
{
    TempDir home;
    for (const char* name : {"a", "b", "c", "d"})
        home.write(QStringLiteral("docs/") + QLatin1String(name) + QStringLiteral(".htm"),
                   "<p>x</p>");
    PipeHold held(home.file(QStringLiteral("docs/b.htm")));
    ASSERT_TRUE(held.made());
    ChildProgram child = startdesk("workbench-export", home);
    ASSERT_TRUE(child.waitline("started")) << child.told();
    ASSERT_TRUE(child.waitfor([&] { return held.reached(); })) << child.told();
    send(child, SIGTERM);
    // Once the close-down has begun, it ends with the program's windows and then waits for the
    // export.
    ASSERT_TRUE(child.waitfor([&] { return home.exists(QStringLiteral("zoom.ini")); }))
        << child.told();
    send(child, SIGTERM);
    EXPECT_TRUE(child.waitclean()) << child.told();
}

// The user's own close asks first; a signal that comes while that question waits stops the work
// and parks the document, and leaves the question to its answer. After "нет" the next signal
// ends the program.
TEST(SignalDuringTheUsersQuestion, LeavesItToItsAnswerAndTheNextSignalEndsTheProgram)
{
    TempDir home;
    home.write(QStringLiteral("docs/a.htm"), documenta);
    ChildProgram child = startdesk("workbench-edited", home);
    ASSERT_TRUE(child.waitline("started")) << child.told();
    child.tell("close\n");
    ASSERT_TRUE(child.waitline(question)) << child.told();
    ASSERT_EQ(cached(home, QStringLiteral("a.htm")), "(no cache file)");
    send(child, SIGTERM);
    // The signal is heard once the document is parked.
    ASSERT_TRUE(child.waitfor([&] {
        return cached(home, QStringLiteral("a.htm")) == "typed " + documenta.toStdString();
    })) << child.told();
    child.tell("no\n");
    ASSERT_TRUE(child.waitline("answered no")) << child.told();
    send(child, SIGTERM);
    EXPECT_TRUE(child.waitclean()) << child.told();
    EXPECT_EQ(count(child.lines(), question), 1) << child.told();
}
