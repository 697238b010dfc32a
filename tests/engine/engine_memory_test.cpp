// The run's memory budget against the loopback server: pages larger than the budget allows at
// once all go through, an answer larger than the whole budget fails its item alone, and the
// process does not hold more than the budget lets it.

#include "engine/result_codes.h"
#include "engine/run.h"
#include "engine_fixture.h"

#include <QFile>

namespace hv::test {

namespace {

using engine::splitreportline;

constexpr qint64 mib = 1024 * 1024;

// A page of about `size` bytes of UTF-8 text, different for every `seed`.
QByteArray bigpage(int seed, qint64 size)
{
    const QByteArray line = "<p>Страница " + QByteArray::number(seed) +
                            ": новости города, text of the day, строка за строкой.</p>\n";
    QByteArray page;
    page.reserve(size + line.size());
    while (page.size() < size) page += line;
    return page;
}

// The process's resident size now, or its peak since the last reset, in bytes.
qint64 residentbytes(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

void resetpeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

class MemoryBudgetTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        store.settext(QStringLiteral("TForm1.Edit35"), QStringLiteral("10"));
        // UTF-8 documents, so that a saved file can be compared with its page.
        store.checkbutton(QStringLiteral("TForm1.RadioButton11"));
    }
    QStringList results() const
    {
        QStringList r;
        for (const QString& line : engine->report().lines()) r << splitreportline(line).result;
        return r;
    }
};

} // namespace

// Ten workers over pages of which only two fit the budget at once: every page is saved whole,
// the budget was used and never passed, and (outside sanitizer builds, whose allocator keeps
// freed memory) the process grew by little more than the budget.
TEST_F(MemoryBudgetTest, PagesLargerThanTheBudgetAllowsAtOnceAllGoThrough)
{
    LoopbackServer server;
    const int pages = 12;
    const qint64 pagesize = 3 * mib;
    QStringList links = servepages(server, pages, [&](int i) { return bigpage(i, pagesize); });
    setlinks(links);
    const qint64 budget = 24 * mib;
    engine->setmemorybudget(budget);
    const qint64 before = residentbytes("VmRSS:");
    resetpeak();
    ASSERT_TRUE(runtoend(engine::RunStart(), hv::test::kExpectMs));
    const qint64 growth = residentbytes("VmHWM:") - before;
    const QStringList r = results();
    ASSERT_EQ(r.size(), pages);
    for (const QString& result : r)
        EXPECT_TRUE(result.endsWith(QStringLiteral(".htm"))) << result.toStdString();
    const auto run = engine->currentrun();
    EXPECT_LE(run->memory.peak(), budget);
    EXPECT_GE(run->memory.peak(), 2 * pagesize * 3);
    EXPECT_EQ(run->memory.used(), 0);
    QByteArray saved = outbytes(QStringLiteral("article_1.htm"));
    if (saved.startsWith("\xEF\xBB\xBF")) saved.remove(0, 3);
    saved.replace("\r\n", "\n");
    bool found = false;
    for (int i = 1; i <= pages && !found; ++i) found = saved == bigpage(i, pagesize);
    EXPECT_TRUE(found);
#if defined(__SANITIZE_ADDRESS__)
    (void)growth;
#else
    // Without the budget ten pages are held at once, each with its text and its copies.
    EXPECT_LT(growth, budget + 100 * mib) << growth / mib << " MiB";
#endif
}

// An answer larger than the whole budget fails its item with the too-large code, whether its
// length is announced, it arrives compressed without one, or it is a local file; the others
// are saved.
TEST_F(MemoryBudgetTest, AnswerLargerThanTheWholeBudgetFailsItsItemAlone)
{
    LoopbackServer server;
    server.route("/small", Route::text("<p>small</p>"));
    server.route("/large", Route::text(bigpage(1, 2 * mib)));
    Route packed = Route::text(bigpage(2, 2 * mib));
    packed.gzip = true;
    server.route("/packed", packed);
    const QString local = dir.path() + QStringLiteral("large.htm");
    {
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bigpage(3, 2 * mib));
    }
    setlinks({server.url(QStringLiteral("/large")), server.url(QStringLiteral("/packed")), local,
              server.url(QStringLiteral("/small"))});
    store.settext(QStringLiteral("TForm1.Edit35"), QStringLiteral("1"));
    engine->setmemorybudget(mib);
    ASSERT_TRUE(runtoend());
    const QString toolarge = QString::number(engine::code::toolarge);
    EXPECT_EQ(results(),
              QStringList({toolarge, toolarge, toolarge, out(QStringLiteral("article_1.htm"))}));
    EXPECT_EQ(engine->currentrun()->memory.used(), 0);
}

// Compressed answers announce no length, so their buffers grow as they arrive; workers that
// find no room while holding part of an answer give it back and ask again once there is room.
// Every page arrives whole.
TEST_F(MemoryBudgetTest, AnswersWithoutLengthBackOffAndArriveWhole)
{
    LoopbackServer server;
    const int pages = 10;
    QStringList links;
    for (int i = 1; i <= pages; ++i) {
        Route r = Route::text(bigpage(i, mib));
        r.gzip = true;
        server.route("/p" + QByteArray::number(i), r);
        links << server.url(QStringLiteral("/p%1").arg(i));
    }
    setlinks(links);
    engine->setmemorybudget(5 * mib);
    ASSERT_TRUE(runtoend(engine::RunStart(), hv::test::kExpectMs));
    const QStringList r = results();
    ASSERT_EQ(r.size(), pages);
    for (const QString& result : r)
        EXPECT_TRUE(result.endsWith(QStringLiteral(".htm"))) << result.toStdString();
    for (int n = 1; n <= pages; ++n) {
        QByteArray saved = outbytes(QStringLiteral("article_%1.htm").arg(n));
        if (saved.startsWith("\xEF\xBB\xBF")) saved.remove(0, 3);
        saved.replace("\r\n", "\n");
        bool found = false;
        for (int i = 1; i <= pages && !found; ++i) found = saved == bigpage(i, mib);
        EXPECT_TRUE(found) << n;
    }
    EXPECT_LE(engine->currentrun()->memory.peak(), 5 * mib);
}

} // namespace hv::test
