// Threads kept between runs: work goes to idle threads before new ones are started, a thread
// idle for longer than its limit ends, and runs whose many workers go to threads of an earlier
// run save every page exactly as it came.

#include "engine/run.h"
#include "engine/worker_threads.h"
#include "engine_fixture.h"

#include <QDir>

#include <algorithm>
#include <atomic>
#include <thread>

namespace hv::test {

namespace {

using namespace std::chrono_literals;

// Runs `count` works that all wait until every one of them has begun, so that each holds a
// thread of its own, and waits until all have ended.
bool runtogether(engine::WorkerThreads& threads, int count)
{
    std::atomic<int> begun{0}, ended{0};
    for (int i = 0; i < count; ++i)
        threads.run([&] {
            ++begun;
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (begun.load() < count && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            ++ended;
        });
    return waituntil([&] { return ended.load() == count; });
}

} // namespace

TEST(WorkerThreadsTest, IdleThreadsTakeTheNextWorksAndEndAfterTheirIdleLimit)
{
    // Threads that stay idle for the whole test, however long its steps take: no thread ends
    // by itself in between to be started again. Never destroyed, as its idle threads wait on it.
    auto& threads = *new engine::WorkerThreads(std::chrono::hours(1));
    ASSERT_TRUE(runtogether(threads, 6));
    EXPECT_EQ(threads.started(), 6u);
    ASSERT_TRUE(waituntil([&] { return threads.idle() == 6; }));
    // Fewer works than idle threads: no thread is started.
    ASSERT_TRUE(runtogether(threads, 4));
    EXPECT_EQ(threads.started(), 6u);
    ASSERT_TRUE(waituntil([&] { return threads.idle() == 6; }));
    // More works than idle threads: only the ones beyond them get new threads.
    ASSERT_TRUE(runtogether(threads, 9));
    EXPECT_EQ(threads.started(), 9u);
    ASSERT_TRUE(waituntil([&] { return threads.idle() == 9; }));
    EXPECT_EQ(threads.alive(), 9u);

    // Left idle past their limit, every thread ends; the next work starts a thread again.
    engine::WorkerThreads brief(50ms);
    ASSERT_TRUE(runtogether(brief, 3));
    EXPECT_EQ(brief.started(), 3u);
    ASSERT_TRUE(waituntil([&] { return brief.alive() == 0; }));
    ASSERT_TRUE(runtogether(brief, 1));
    EXPECT_EQ(brief.started(), 4u);
    // The last thread ends before its set does.
    ASSERT_TRUE(waituntil([&] { return brief.alive() == 0; }));
}

namespace {

// A page of `size` bytes or a little more, Russian and Latin text among markup, different for
// every `seed`.
QByteArray variedpage(int seed, int size)
{
    QByteArray page = "<html><body><h1>Страница " + QByteArray::number(seed) + "</h1>\n";
    int line = 0;
    while (page.size() < size)
        page += "<p>Строка " + QByteArray::number(++line) + " of page " + QByteArray::number(seed) +
                ": новости, weather, курс рубля.</p>\n";
    return page + "</body></html>\n";
}

} // namespace

class WorkerReuseTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        store.settext(QStringLiteral("TForm1.Edit35"), QStringLiteral("16"));
        // UTF-8 documents, so that a saved file can be compared with its page.
        store.checkbutton(QStringLiteral("TForm1.RadioButton11"));
    }
    // The saved documents' texts, sorted, as the pages were sent.
    QList<QByteArray> saved() const
    {
        QList<QByteArray> texts;
        const QDir folder(out(QString()));
        for (const QString& name : folder.entryList(QDir::Files)) {
            QByteArray text = outbytes(name);
            if (text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);
            text.replace("\r\n", "\n");
            texts << text;
        }
        std::sort(texts.begin(), texts.end());
        return texts;
    }
};

// Two runs of 16 workers over pages from 2 KB to 400 KB (one read of the answer or several,
// buffers of earlier pages too small or large enough): the second run's workers go to the
// first run's threads, and both save every page byte for byte.
TEST_F(WorkerReuseTest, RunsOnThreadsOfAnEarlierRunSaveEveryPageWhole)
{
    LoopbackServer server;
    const int pages = 64;
    QList<QByteArray> expected;
    const QStringList links = servepages(server, pages, [&](int i) {
        const int sizes[] = {2000, 150000, 40000, 400000, 90000, 260000, 9000, 120000};
        QByteArray page = variedpage(i, sizes[i % 8]);
        expected << page;
        return page;
    });
    std::sort(expected.begin(), expected.end());
    engine::WorkerThreads& threads = engine::WorkerThreads::shared();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        QDir(out(QString())).removeRecursively();
        setlinks(links);
        // The first run's threads are idle again before the second begins.
        if (run == 1) {
            ASSERT_TRUE(waituntil([&] { return threads.idle() >= 16; }));
        }
        const std::size_t before = threads.started();
        ASSERT_TRUE(runtoend(engine::RunStart(), hv::test::kExpectMs));
        if (run == 1) {
            EXPECT_EQ(threads.started(), before);
        }
        ASSERT_EQ(engine->report().lines().size(), pages);
        EXPECT_EQ(engine->report().savedcount(), pages);
        EXPECT_TRUE(saved() == expected);
        EXPECT_EQ(engine->currentrun()->memory.used(), 0);
    }
}

} // namespace hv::test
