// The program itself started twice: a later start on a folder a running program holds brings
// that program's main window to the front (or says that it runs) and changes nothing of the
// folder; a killed program's folder is taken over at once; programs on two folders run side by
// side. Each program is the built executable on the offscreen platform with a program folder of
// the test's, and tells what its starts did on its log (harvella.instance).

#include "platform/program_folder_lock.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <functional>

using hv::platform::ProgramFolderLock;

namespace {

const QByteArray shownline =
    "main window brought to the front at a later start's request (visible, "
    "not minimised)";

// One start of the program on `home`, what it says gathered as it comes.
class StartedProgram {
public:
    explicit StartedProgram(const QString& home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HARVELLA_HOME"), home);
        env.insert(QStringLiteral("QT_LOGGING_RULES"),
                   QStringLiteral("harvella.instance.info=true"));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        clock_.start();
        process_.start(QStringLiteral(HV_HARVELLA_BIN), {});
        process_.waitForStarted(hv::test::kExpectMs);
    }
    ~StartedProgram()
    {
        if (process_.state() == QProcess::NotRunning) return;
        ::kill(pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished(hv::test::kExpectMs);
    }

    qint64 pid() const { return process_.processId(); }
    bool running() const { return process_.state() == QProcess::Running; }
    // Milliseconds since the start.
    qint64 elapsed() const { return clock_.elapsed(); }

    // True once the condition holds, what the program says gathered meanwhile.
    bool waitfor(const std::function<bool()>& condition)
    {
        QDeadlineTimer deadline(hv::test::kExpectMs);
        while (!condition() && !deadline.hasExpired() && running()) {
            process_.waitForReadyRead(5);
            said_ += process_.readAll();
        }
        said_ += process_.readAll();
        return condition();
    }
    // How often the program said the line.
    qsizetype count(const QByteArray& line) const { return said_.count(line); }
    // The exit code once the program ended by itself, -1 when it did not.
    int waitexit()
    {
        const bool ended = process_.waitForFinished(hv::test::kExpectMs);
        said_ += process_.readAll();
        return ended && process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    void signal(int number) { ::kill(pid_t(process_.processId()), number); }
    QString said() const { return QString::fromLocal8Bit(said_); }

private:
    QProcess process_;
    QElapsedTimer clock_;
    QByteArray said_;
};

QString lockpath(const hv::test::TempDir& home)
{
    return home.file(QLatin1String(hv::platform::programfolderlockfile));
}

// The process the folder's lock file names; 0 when there is none.
qint64 lockedby(const hv::test::TempDir& home)
{
    return hv::test::readfile(lockpath(home)).split('\n').value(0).toLongLong();
}

// Asks the program on `home` to show its main window, as a later start does, until it answers
// and has said so: its main window is then up and its start is done. False when it ended first.
bool waitanswer(StartedProgram& program, const hv::test::TempDir& home)
{
    const qsizetype before = program.count(shownline);
    bool answered = false;
    return program.waitfor([&] {
        if (!answered)
            answered = hv::platform::askrunningprogramtoshow(home.path(), hv::test::kExpectMs);
        return answered;
    }) && program.waitfor([&] { return program.count(shownline) == before + 1; });
}

// Every entry below the folder with its bytes and time, and each folder's own time, which
// changes when an entry is made or removed in it even for a moment.
QStringList snapshot(const QString& folder)
{
    QStringList all;
    const auto stamp = [](const QFileInfo& info) {
        return QString::number(info.lastModified().toMSecsSinceEpoch());
    };
    all << u"./ " + stamp(QFileInfo(folder));
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        all << QDir(folder).relativeFilePath(info.filePath()) + u' ' + stamp(info) + u' ' +
                   QString::fromLatin1(hv::test::readfile(info.filePath()).toHex());
    }
    all.sort();
    return all;
}

// A figure for the report of the run.
void tell(const char* what, qint64 ms)
{
    std::printf("[ figure ] %s: %lld ms\n", what, static_cast<long long>(ms));
    std::fflush(stdout);
}

} // namespace

TEST(ProgramFolderStart, ALaterStartBringsTheRunningProgramForwardAndChangesNothing)
{
    hv::test::TempDir home;
    StartedProgram first(home.path());
    ASSERT_TRUE(waitanswer(first, home)) << first.said().toStdString();
    // The first start is done: its templates and "testp" are in.
    ASSERT_TRUE(home.exists(QStringLiteral("testp")));
    ASSERT_TRUE(home.exists(QStringLiteral("gen_template.hvc")));
    EXPECT_EQ(lockedby(home), first.pid());
    const QStringList before = snapshot(home.path());

    StartedProgram second(home.path());
    EXPECT_EQ(second.waitexit(), 0) << second.said().toStdString();
    tell("a later start on a running program's folder ended after", second.elapsed());
    EXPECT_TRUE(second.said().contains(QStringLiteral("shows its main window")))
        << second.said().toStdString();
    EXPECT_TRUE(first.waitfor([&] { return first.count(shownline) == 2; }))
        << first.said().toStdString();
    EXPECT_EQ(snapshot(home.path()), before);

    // The first runs on undisturbed, and its close keeps its work.
    EXPECT_TRUE(first.running());
    EXPECT_EQ(lockedby(home), first.pid());
    first.signal(SIGTERM);
    EXPECT_EQ(first.waitexit(), 0) << first.said().toStdString();
    EXPECT_TRUE(home.exists(QStringLiteral("new_options.ini")));
    EXPECT_FALSE(QFileInfo::exists(lockpath(home))) << "the lock goes with the program";
}

TEST(ProgramFolderStart, ALaterStartThatReachesNoWindowSaysSoAndChangesNothing)
{
    hv::test::TempDir home;
    home.write(QStringLiteral("new_options.ini"), "the last use's settings");
    // Held by a program that answers no later start.
    ProgramFolderLock holder(home.path());
    ASSERT_EQ(holder.take(), ProgramFolderLock::State::held);
    const QStringList before = snapshot(home.path());

    StartedProgram second(home.path());
    EXPECT_EQ(second.waitexit(), 1) << second.said().toStdString();
    tell("a later start that reached no window ended after", second.elapsed());
    const QString said = second.said();
    EXPECT_TRUE(
        said.contains(QStringLiteral("Harvella II уже запущена с этой папкой программы:\n") +
                      QDir::toNativeSeparators(QDir(home.path()).absolutePath())))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("HARVELLA_HOME"))) << said.toStdString();
    EXPECT_EQ(snapshot(home.path()), before);
    EXPECT_FALSE(home.exists(QStringLiteral("testp")));
}

TEST(ProgramFolderStart, AKilledProgramsFolderIsTakenOverAtOnce)
{
    hv::test::TempDir home;
    qint64 killedpid = 0;
    {
        StartedProgram first(home.path());
        ASSERT_TRUE(waitanswer(first, home)) << first.said().toStdString();
        killedpid = first.pid();
        tell("a first start on a fresh folder held it after", first.elapsed());
        first.signal(SIGKILL);
        ASSERT_EQ(first.waitexit(), -1);
    }
    ASSERT_EQ(lockedby(home), killedpid) << "the killed program left its lock";

    StartedProgram next(home.path());
    ASSERT_TRUE(next.waitfor([&] { return lockedby(home) == next.pid(); }))
        << next.said().toStdString();
    tell("a start on a killed program's folder held it after", next.elapsed());
    // It works: its main window is up and answers a later start.
    ASSERT_TRUE(waitanswer(next, home)) << next.said().toStdString();
    tell("a start on a killed program's folder answered after", next.elapsed());
    next.signal(SIGTERM);
    EXPECT_EQ(next.waitexit(), 0) << next.said().toStdString();
}

TEST(ProgramFolderStart, ProgramsOnTwoFoldersRunSideBySide)
{
    hv::test::TempDir home1;
    hv::test::TempDir home2;
    StartedProgram one(home1.path());
    StartedProgram two(home2.path());
    ASSERT_TRUE(waitanswer(one, home1)) << one.said().toStdString();
    ASSERT_TRUE(waitanswer(two, home2)) << two.said().toStdString();
    EXPECT_EQ(lockedby(home1), one.pid());
    EXPECT_EQ(lockedby(home2), two.pid());
    EXPECT_TRUE(one.running());
    EXPECT_TRUE(two.running());
    for (StartedProgram* program : {&one, &two}) {
        program->signal(SIGTERM);
        EXPECT_EQ(program->waitexit(), 0) << program->said().toStdString();
    }
    EXPECT_TRUE(home1.exists(QStringLiteral("new_options.ini")));
    EXPECT_TRUE(home2.exists(QStringLiteral("new_options.ini")));
}
