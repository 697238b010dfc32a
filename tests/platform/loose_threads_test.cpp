// Threads nobody joins: the wait for them says whether they ended, what a thread's work held is
// gone once it counts as ended, and a program that ends while one works waits for it.

#include "platform/loose_threads.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

TEST(LooseThreads, TheWaitSaysWhetherEveryThreadEndedAndWhatTheyHeldIsGoneBy)
{
    std::atomic<bool> go{false};
    auto held = std::make_shared<int>(7);
    for (int i = 0; i < 3; ++i) {
        hv::platform::startloosethread([&go, held] {
            while (!go) std::this_thread::sleep_for(1ms);
        });
    }
    EXPECT_FALSE(hv::platform::waitforloosethreads(20ms));
    EXPECT_GT(held.use_count(), 1);
    go = true;
    ASSERT_TRUE(hv::platform::waitforloosethreads(60s));
    EXPECT_EQ(held.use_count(), 1);
}

TEST(LooseThreads, AProgramEndingWhileOneWorksWaitsForIt)
{
    hv::test::TempDir dir;
    const QString out = dir.file(QStringLiteral("sorted.txt"));
    QProcess child;
    child.start(QStringLiteral(HV_LOOSE_THREADS_CHILD), {out});
    ASSERT_TRUE(child.waitForFinished(60000)) << "the program did not end";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit)
        << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitCode(), 0);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the thread's work was cut off";
    EXPECT_EQ(file.readAll(), QByteArray("a,b,c"));
}
