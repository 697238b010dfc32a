// The program folder's lock and socket: a lock file no running program holds is taken over at
// once, whatever it names; one a running program holds leaves the folder as it was; the socket
// named after the folder answers a later start, also where a killed program left its socket.

#include "platform/program_folder_lock.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QSysInfo>

#include <cstring>
#include <future>
#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace hv::platform;
using State = ProgramFolderLock::State;

namespace {

QString lockpath(const hv::test::TempDir& dir)
{
    return dir.file(QLatin1String(programfolderlockfile));
}

// The lock file as a program of `name` with the process number `pid` leaves it on this machine.
QByteArray lockcontent(qint64 pid, const QByteArray& name)
{
    return QByteArray::number(pid) + '\n' + name + '\n' + QSysInfo::machineHostName().toUtf8() +
           '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

qint64 lockedby(const QString& path)
{
    return hv::test::readfile(path).split('\n').value(0).toLongLong();
}

// Every entry below the folder with its bytes and time, and every folder's own time, which
// changes when a file is made or removed in it even for a moment.
QStringList snapshot(const QString& folder)
{
    QStringList all{QString::number(QFileInfo(folder).lastModified().toMSecsSinceEpoch())};
    for (const QString& name : hv::test::filesbelow(folder)) {
        const QFileInfo info(QDir(folder).filePath(name));
        all << name + u' ' + QString::number(info.lastModified().toMSecsSinceEpoch()) + u' ' +
                   QString::fromLatin1(hv::test::readfile(info.filePath()).toHex());
    }
    return all;
}

// What askrunningprogramtoshow answers from another thread, while this one serves the events
// of the program it asks.
bool askfromoutside(const QString& folder, int timeoutms)
{
    std::future<bool> answer = std::async(std::launch::async, [folder, timeoutms] {
        return askrunningprogramtoshow(folder, timeoutms);
    });
    hv::test::waituntil(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return answer.get();
}

} // namespace

TEST(ProgramFolderLock, ALockNoRunningProgramHoldsIsTakenOverAtOnce)
{
    // A process that has ended, for its number.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 endedpid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    // A living process of another name.
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(other.waitForStarted());
    // A running program's folder, copied into a backup while it ran.
    hv::test::TempDir running;
    ProgramFolderLock runninglock(running.path());
    ASSERT_EQ(runninglock.take(), State::held);
    const QByteArray runningcopy = hv::test::readfile(lockpath(running));

    struct Case {
        const char* left;
        QByteArray content;
    };
    const Case cases[] = {
        {"by a killed program", lockcontent(endedpid, "harvella")},
        {"by a program whose number another program has now",
         lockcontent(other.processId(), "harvella")},
        {"in a backup of a running program's folder", runningcopy},
        {"empty, by a program killed as it made it", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        hv::test::TempDir folder;
        folder.write(QLatin1String(programfolderlockfile), c.content);
        ProgramFolderLock lock(folder.path());
        EXPECT_EQ(lock.take(), State::held);
        EXPECT_EQ(lockedby(lockpath(folder)), QCoreApplication::applicationPid());
        EXPECT_EQ(hv::test::filesbelow(folder.path()),
                  QStringList{QLatin1String(programfolderlockfile)});
    }
    // The running program's folder is still its own.
    EXPECT_EQ(hv::test::readfile(lockpath(running)), runningcopy);
    other.kill();
    other.waitForFinished();
}

TEST(ProgramFolderLock, ARunningProgramsFolderIsLeftAsItWas)
{
    hv::test::TempDir folder;
    folder.write(QStringLiteral("new_options.ini"), "settings");
    auto first = std::make_unique<ProgramFolderLock>(folder.path());
    ASSERT_EQ(first->take(), State::held);
    const QStringList before = snapshot(folder.path());

    ProgramFolderLock second(folder.path());
    EXPECT_EQ(second.take(), State::heldelsewhere);
    EXPECT_EQ(second.holder(), QCoreApplication::applicationPid());
    EXPECT_EQ(snapshot(folder.path()), before);

    // Its close gives the folder free.
    first.reset();
    EXPECT_FALSE(folder.exists(QLatin1String(programfolderlockfile)));
    EXPECT_EQ(second.take(), State::held);
}

TEST(ProgramFolderLock, ARunningProgramWhoseLockFileWentKeepsItsFolder)
{
    hv::test::TempDir folder;
    ProgramFolderLock first(folder.path());
    ASSERT_EQ(first.take(), State::held);
    ProgramFolderServer server(folder.path());
    ASSERT_TRUE(server.listening());
    // Removed under it, say by a tool that made the folder like a backup.
    ASSERT_TRUE(QFile::remove(lockpath(folder)));

    ProgramFolderLock second(folder.path());
    EXPECT_EQ(second.take(), State::heldelsewhere);
    EXPECT_TRUE(server.listening());
    EXPECT_EQ(hv::test::filesbelow(folder.path()), QStringList());
}

TEST(ProgramFolderSocket, IsNamedAfterTheFolderItselfAndTheUser)
{
    hv::test::TempDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("home/sub"))));
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("other"))));
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("home")), dir.file(QStringLiteral("link"))));
    const QString name = programfoldersocketname(dir.file(QStringLiteral("home")));
    for (const char* spelling : {"home/", "home/sub/..", "link", "link/"})
        EXPECT_EQ(programfoldersocketname(dir.file(QLatin1String(spelling))), name) << spelling;
    EXPECT_NE(programfoldersocketname(dir.file(QStringLiteral("other"))), name);
    EXPECT_TRUE(name.startsWith(QStringLiteral("harvella-%1-").arg(::geteuid())))
        << name.toStdString();
    // Short enough for a socket's path in the temporary folder.
    EXPECT_LE(name.size(), 40);
}

TEST(ProgramFolderServer, AnswersLaterStartsWhereAKilledProgramLeftItsSocket)
{
    hv::test::TempDir folder;
    // A socket file bound and never removed, as a killed program leaves it.
    const QByteArray path =
        QFile::encodeName(QDir::tempPath() + u'/' + programfoldersocketname(folder.path()));
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFileInfo::exists(QFile::decodeName(path)));
    EXPECT_FALSE(askrunningprogramtoshow(folder.path(), 1000)) << "nobody listens there";

    ProgramFolderServer server(folder.path());
    ASSERT_TRUE(server.listening());
    // A start that asks while the program is still starting is answered, and its window comes
    // to the front once there is one.
    EXPECT_TRUE(askfromoutside(folder.path(), hv::test::kExpectMs));
    int shown = 0;
    server.onshow([&shown] { ++shown; });
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(askfromoutside(folder.path(), hv::test::kExpectMs));
    EXPECT_EQ(shown, 2);

    // A program that ends answers no more, and its socket goes with it.
    server.close();
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(path)));
    EXPECT_FALSE(askrunningprogramtoshow(folder.path(), 1000));
    EXPECT_EQ(shown, 2);
}

TEST(ProgramFolderServer, AListenerThatDoesNotAnswerIsNoAnswer)
{
    hv::test::TempDir folder;
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(programfoldersocketname(folder.path())));
    EXPECT_FALSE(askfromoutside(folder.path(), 300));
}
