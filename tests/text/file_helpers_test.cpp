#include "platform/program_folder.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "text/files/file_helpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using hv::test::TempDir;

TEST(FileHelpers, ProgramFolderEndsWithASlash)
{
    EXPECT_EQ(hv::getexefolder(), hv::platform::programfolder());
    EXPECT_TRUE(hv::getexefolder().endsWith(QLatin1Char('/')));
}

TEST(FileHelpers, EnsureFolderCreatesMissingParents)
{
    TempDir dir;
    const QString deep = dir.file(QStringLiteral("a/b/c"));
    hv::ensurefolder(deep);
    EXPECT_TRUE(QFileInfo(deep).isDir());
    hv::ensurefolder(deep); // an existing folder is left as it is
    EXPECT_TRUE(QFileInfo(deep).isDir());
    hv::ensurefolder(QString()); // nothing to create, and no error
    // Below a regular file no folder can be made; the attempts end quietly.
    const QString blocker = dir.write(QStringLiteral("f"), "x");
    hv::ensurefolder(blocker + QStringLiteral("/sub"));
    EXPECT_EQ(dir.read(QStringLiteral("f")), QByteArray("x"));
}

TEST(FileHelpers, FileSizeIsSixtyFourBit)
{
    TempDir dir;
    EXPECT_EQ(hv::findfilesize(dir.file(QStringLiteral("missing"))), -1);
    EXPECT_EQ(hv::findfilesize(dir.write(QStringLiteral("empty"), "")), 0);
    EXPECT_EQ(hv::findfilesize(dir.write(QStringLiteral("five"), "12345")), 5);
    // A sparse file takes no room on disk but reports its whole length.
    QFile big(dir.file(QStringLiteral("big")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    if (!big.resize(5000000000LL)) GTEST_SKIP() << "no sparse files here";
    big.close();
    EXPECT_EQ(hv::findfilesize(big.fileName()), 5000000000LL);
}

// Nothing to wait for: not one step is taken. (A wait that took one anyway ends there, at the
// stop its first step raises.)
TEST(WaitMs, ZeroAndNegativeReturnAtOnce)
{
    for (const int ms : {0, -500}) {
        std::atomic<bool> stop{false};
        int steps = 0;
        hv::waitms(ms, stop, [&] {
            ++steps;
            stop = true;
        });
        EXPECT_EQ(steps, 0) << ms;
    }
}

// The wait ends at its next step after the stop from another thread: a 10-second wait does not
// run its course. The stop comes once the waiter has taken a few steps, and it is counted in
// steps, not in milliseconds.
TEST(WaitMs, EndsSoonAfterTheStopFromAnotherThread)
{
    std::atomic<bool> stop{false};
    std::atomic<int> steps{0};
    int atstop = -1;
    std::thread stopper([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (steps.load() < 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stop = true;
        atstop = steps.load();
    });
    hv::waitms(10000, stop, [&] { ++steps; });
    stopper.join();
    EXPECT_GE(atstop, 3);
    // A step may have been under way as the stop came; no further one begins.
    EXPECT_LE(steps.load(), atstop + 1);
}

// A caller on the GUI thread keeps its events running during the wait with its own step: here
// the event is what stops it. Without a step the wait pumps no events.
TEST(WaitMs, RunsTheCallersStepBetweenSteps)
{
    std::atomic<bool> stop{false};
    int steps = 0;
    int firedin = -1; // the step during which the event came
    QTimer::singleShot(20, [&] {
        stop = true;
        firedin = steps;
    });
    hv::waitms(60, stop);
    EXPECT_FALSE(stop.load());

    hv::waitms(10000, stop, [&] {
        ++steps;
        QCoreApplication::processEvents();
    });
    EXPECT_TRUE(stop.load());
    EXPECT_GE(firedin, 1);
    // The step that ran the event was the last.
    EXPECT_EQ(steps, firedin);
}

} // namespace

// One split rule for paths from stored values, templates and users: "/" and "\" alike.
TEST(PathParts, SplitAtTheLastSlashOrBackslash)
{
    const struct {
        const char16_t* path;
        const char16_t* folder;
        const char16_t* name;
    } cases[] = {
        {u"/home/u/p.hvp", u"/home/u/", u"p.hvp"},
        {u"C:\\Проекты\\p.hvp", u"C:\\Проекты\\", u"p.hvp"},
        {u"C:\\mixed/dir\\file.txt", u"C:\\mixed/dir\\", u"file.txt"},
        {u"a/b\\", u"a/b\\", u""},
        {u"file.txt", u"", u"file.txt"},
        {u"", u"", u""},
    };
    for (const auto& c : cases) {
        const QString path = QString::fromUtf16(c.path);
        EXPECT_EQ(hv::folderpart(path), QString::fromUtf16(c.folder)) << path.toStdString();
        EXPECT_EQ(hv::filenamepart(path), QString::fromUtf16(c.name)) << path.toStdString();
        EXPECT_EQ(hv::folderpart(path) + hv::filenamepart(path), path);
    }
}
