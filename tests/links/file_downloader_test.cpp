// The mass file downloader's engine, headless: real downloads from the loopback server into a
// temporary folder, the hand-out's naming and its hostile addresses, and the addresses both
// download tools fetch.

#include "links/file_downloader.h"
#include "links/image_search_parser.h"
#include "support/answer_gate.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <functional>

using namespace hv;
using hv::links::DownloadHandout;
using hv::links::MassDownloadEngine;
using hv::links::MassDownloadOptions;
using hv::test::filesbelow;
using hv::test::LoopbackServer;
using hv::test::readfile;
using hv::test::Route;

namespace {

QByteArray body(int i)
{
    return QByteArray("file ") + QByteArray::number(i) + QByteArray(2000 + i, char('a' + i % 26));
}

class MassDownloadTest : public ::testing::Test {
protected:
    test::TempDir home;
    LoopbackServer server;
    MassDownloadEngine engine{home.path()};

    QString save() const { return home.path() + QStringLiteral("save/"); }
    MassDownloadOptions options(int threads = 10, bool rename = true, bool mirror = false) const
    {
        return MassDownloadOptions{save(), threads, rename, mirror};
    }
    // The engine's options set without a download (an empty list ends the workers at once).
    void prepare(const MassDownloadOptions& o)
    {
        engine.queue().clear();
        ASSERT_GT(engine.start(o), 0);
        ASSERT_TRUE(engine.wait(hv::test::kExpectMs));
    }
    bool finish() { return engine.wait(hv::test::kExpectMs); }
    // `count` routes at `pattern` ("%1" standing for 0 to count-1) answering body(i), each made
    // slow by `slow`: their addresses.
    QStringList routebodies(const QString& pattern, int count,
                            const std::function<void(Route&)>& slow)
    {
        QStringList urls;
        for (int i = 0; i < count; ++i) {
            const QString path = pattern.arg(i);
            Route r = Route::text(body(i), "application/octet-stream");
            slow(r);
            server.route(path.toUtf8(), r);
            urls << server.url(path);
        }
        return urls;
    }
};

TEST(MassDownloadThreads, ThreadCountFieldFallsBackToTen)
{
    const struct {
        const char* field;
        int threads;
    } cases[] = {{"1", 1},   {"7", 7},   {"10", 10},  {"0", 10},
                 {"25", 10}, {"-3", 10}, {"abc", 10}, {"", 10}};
    for (const auto& c : cases)
        EXPECT_EQ(links::downloadthreadcount(QString::fromLatin1(c.field)), c.threads) << c.field;
}

TEST_F(MassDownloadTest, ThirtyFilesWithRepeatedNamesAllArriveUnderNumberedNames)
{
    // The answers wait at the server until all ten workers have their file: four of them named
    // image.jpg, on their way at once.
    test::AnswerGate gate;
    QStringList lines;
    QMap<QString, QByteArray> served;
    for (int i = 0; i < 30; ++i) {
        const QString name =
            i % 3 == 0 ? QStringLiteral("image.jpg") : QStringLiteral("f%1.bin").arg(i);
        const QString path = QStringLiteral("/d%1/").arg(i) + name;
        Route r = Route::text(body(i), "image/jpeg");
        r.before = gate.hook();
        server.route(path.toUtf8(), r);
        lines << server.url(path);
        served[path] = body(i);
    }
    engine.queue().append(lines);
    int ended = 0;
    QObject::connect(&engine, &MassDownloadEngine::finished, [&] { ++ended; });
    EXPECT_EQ(engine.start(options()), 10);
    EXPECT_TRUE(engine.busy());
    ASSERT_TRUE(test::waituntil([&] { return gate.held() == 10; }));
    EXPECT_TRUE(engine.busy());
    // The names handed out against the paths being written, none of which is on the disk yet.
    QStringList reserved = engine.reservedpaths();
    reserved.sort();
    QStringList first{QStringLiteral("image.jpg"), QStringLiteral("1_image.jpg"),
                      QStringLiteral("2_image.jpg"), QStringLiteral("3_image.jpg")};
    for (const int i : {1, 2, 4, 5, 7, 8}) first << QStringLiteral("f%1.bin").arg(i);
    for (QString& name : first) name.prepend(save());
    first.sort();
    EXPECT_EQ(reserved, first);
    gate.open();
    ASSERT_TRUE(finish());
    ASSERT_TRUE(test::waituntil([&] { return ended == 1; }));

    QStringList expected;
    for (int i = 0; i < 30; ++i)
        if (i % 3 != 0) expected << QStringLiteral("f%1.bin").arg(i);
    expected << QStringLiteral("image.jpg");
    for (int n = 1; n < 10; ++n) expected << QStringLiteral("%1_image.jpg").arg(n);
    expected.sort();
    EXPECT_EQ(filesbelow(save()), expected);

    // Each file holds one served answer whole, and every answer arrived once.
    QSet<QByteArray> seen;
    for (const QString& f : filesbelow(save())) seen.insert(readfile(save() + f));
    QSet<QByteArray> all;
    for (const QByteArray& b : served) all.insert(b);
    EXPECT_EQ(seen, all);
    EXPECT_EQ(engine.queue().count(), 0);
    EXPECT_TRUE(engine.reservedpaths().isEmpty());
    // The list model follows the taken lines.
    ASSERT_TRUE(test::waituntil([&] { return engine.queue().model().count() == 0; }));
}

TEST_F(MassDownloadTest, PauseLeavesTheLinesNotDownloadedAndTheNextStartGoesOn)
{
    // Three files are answered; the next one each worker asks for waits at the server until the
    // pause has cut it short.
    test::AnswerGate gate(3);
    const QStringList lines =
        routebodies(QStringLiteral("/p/%1.bin"), 12, [&gate](Route& r) { r.before = gate.hook(); });
    engine.queue().append(lines);
    ASSERT_EQ(engine.start(options(2)), 2);
    // Both workers wait, so each has saved the files it was answered before.
    ASSERT_TRUE(test::waituntil([&] { return gate.held() == 2; }));
    engine.pause();
    ASSERT_TRUE(finish());
    EXPECT_EQ(gate.letgo(), 0);
    const int left = engine.queue().count();
    EXPECT_EQ(left, 9);
    // What arrived whole left the list; the downloads the pause cut short are listed again.
    EXPECT_EQ(filesbelow(save()).size(), 12 - left);
    // The remaining lines are the ones not downloaded, in the list's order.
    QStringList notdownloaded;
    for (int i = 0; i < 12; ++i)
        if (!QFile::exists(save() + QStringLiteral("%1.bin").arg(i))) notdownloaded << lines.at(i);
    EXPECT_EQ(engine.queue().lines(), notdownloaded);

    gate.open();
    ASSERT_EQ(engine.start(options(4)), 4);
    ASSERT_TRUE(finish());
    EXPECT_EQ(filesbelow(save()).size(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(readfile(save() + QStringLiteral("%1.bin").arg(i)), body(i));
}

// Files that drip a byte a second once half of them has come: no time-out fires while they
// come. The pause cuts the three downloads short at once; no file is left of them, and their
// lines stand again on top of the list in their order, so the next start fetches them whole.
TEST_F(MassDownloadTest, PauseCutsDrippingDownloadsShortAndKeepsTheirLines)
{
    QStringList lines = routebodies(QStringLiteral("/drip/%1.bin"), 3, [](Route& r) {
        r.dripms = 1000;
        r.dripafter = 1000;
    });
    server.route("/after.bin", Route::text(body(9), "application/octet-stream"));
    lines << server.url(QStringLiteral("/after.bin"));
    engine.queue().append(lines);
    int ended = 0;
    QObject::connect(&engine, &MassDownloadEngine::finished, [&] { ++ended; });
    ASSERT_EQ(engine.start(options(3)), 3);
    ASSERT_TRUE(test::waituntil([&] { return server.requests().size() == 3; }));
    engine.pause();
    // Every worker ends at once; a hang would wait for half an hour of dripping.
    ASSERT_TRUE(test::waituntil([&] { return ended == 1; }, hv::test::kExpectMs));
    EXPECT_FALSE(engine.busy());
    EXPECT_EQ(engine.queue().lines(), lines);
    ASSERT_TRUE(test::waituntil([&] { return engine.queue().model().items() == lines; }));
    EXPECT_TRUE(engine.reservedpaths().isEmpty());
    EXPECT_TRUE(
        QDir(save()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    // The next start takes them again, first, and they arrive whole.
    routebodies(QStringLiteral("/drip/%1.bin"), 3, [](Route&) {});
    ASSERT_EQ(engine.start(options(1)), 1);
    ASSERT_TRUE(finish());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readfile(save() + QStringLiteral("%1.bin").arg(i)), body(i));
    EXPECT_EQ(readfile(save() + QStringLiteral("after.bin")), body(9));
    EXPECT_EQ(QString::fromUtf8(server.requests().at(3).target), QStringLiteral("/drip/0.bin"));
    EXPECT_EQ(engine.queue().count(), 0);
}

TEST_F(MassDownloadTest, MirroredFoldersFollowTheAddressLevels)
{
    server.route("/images/5/image.jpg", Route::text("jpeg bytes", "image/jpeg"));
    engine.queue().append({server.url(QStringLiteral("/images/5/image.jpg"))});
    ASSERT_GT(engine.start(options(10, true, true)), 0);
    ASSERT_TRUE(finish());
    const QString folder = QStringLiteral("127_0_0_1_%1/images/5/").arg(server.port());
    EXPECT_EQ(filesbelow(save()), QStringList{folder + QStringLiteral("image.jpg")});
    EXPECT_EQ(readfile(save() + folder + QStringLiteral("image.jpg")), "jpeg bytes");
}

TEST_F(MassDownloadTest, RenamingOffTwoSlowDownloadsOfOneNameNeverMix)
{
    // Two answers of the same length trickle in at the same time into one path: each stops half
    // way until both have come that far.
    test::AnswerGate halfway;
    const QByteArray a(400, 'A'), b(400, 'B');
    Route ra = Route::text(a, "image/jpeg"), rb = Route::text(b, "image/jpeg");
    ra.dripms = rb.dripms = 1;
    ra.dripafter = rb.dripafter = 200;
    ra.midway = rb.midway = halfway.hook();
    server.route("/a/image.jpg", ra);
    server.route("/b/image.jpg", rb);
    server.route("/c/missing.jpg", Route{404, "not here", "text/plain", {}});
    engine.queue().append({server.url(QStringLiteral("/a/image.jpg")),
                           server.url(QStringLiteral("/b/image.jpg")),
                           server.url(QStringLiteral("/c/missing.jpg"))});
    ASSERT_EQ(engine.start(options(3, false)), 3);
    ASSERT_TRUE(test::waituntil([&] { return halfway.held() == 2; }));
    halfway.open();
    ASSERT_TRUE(finish());
    EXPECT_EQ(filesbelow(save()), QStringList{QStringLiteral("image.jpg")});
    const QByteArray got = readfile(save() + QStringLiteral("image.jpg"));
    EXPECT_TRUE(got == a || got == b) << got.left(40).constData();
    EXPECT_FALSE(QFileInfo::exists(save() + QStringLiteral("missing.jpg")));
}

TEST_F(MassDownloadTest, HandOutNamesAgainstDiskAndReservedPaths)
{
    prepare(options());
    engine.queue().append(
        {QStringLiteral("http://h/x/image.jpg"), QStringLiteral("http://h/y/image.jpg")});
    // Both handed out while neither file exists yet.
    const DownloadHandout first = engine.handout();
    const DownloadHandout second = engine.handout();
    EXPECT_EQ(first.path, save() + QStringLiteral("image.jpg"));
    EXPECT_EQ(second.path, save() + QStringLiteral("1_image.jpg"));
    // Once both exist and their downloads have ended, the next is 2_.
    QDir().mkpath(save());
    for (const QString& p : {first.path, second.path}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    prepare(options());
    engine.queue().append({QStringLiteral("http://h/z/image.jpg")});
    EXPECT_EQ(engine.handout().path, save() + QStringLiteral("2_image.jpg"));

    // Renaming off: the existing file's path is handed out again.
    prepare(options(10, false));
    engine.queue().append({QStringLiteral("http://h/z/image.jpg")});
    EXPECT_EQ(engine.handout().path, save() + QStringLiteral("image.jpg"));
}

TEST_F(MassDownloadTest, HandOutOfHostileAddressesStaysInTheSaveFolder)
{
    const QString longname = QString(300, u'n') + QStringLiteral(".jpg");
    const struct {
        QString line;
        bool mirror;
        QString link; // empty: skipped
        QString path; // below the save folder
    } cases[] = {
        {QStringLiteral("http:///etc/x"), false, QStringLiteral("http:///etc/x"),
         QStringLiteral("x")},
        {QStringLiteral("http:///etc/x"), true, QStringLiteral("http:///etc/x"),
         QStringLiteral("etc/x")},
        {QStringLiteral("http://h/.."), true, {}, {}},
        {QStringLiteral("http://h/."), false, {}, {}},
        // Fetched as written; the folders and the name made from it carry "_" for "%".
        {QStringLiteral("http://h/a/%2e%2e/b"), true, QStringLiteral("http://h/a/%2e%2e/b"),
         QStringLiteral("h/a/_2e_2e/b")},
        {QStringLiteral("..\\..\\x.png"), true, QStringLiteral("http://../../x.png"),
         QStringLiteral("__/__/x.png")},
        {QStringLiteral("http://h/dir/"), false, {}, {}},
        {QString(), false, {}, {}},
        {QStringLiteral("site.test/a b.png"), false, QStringLiteral("http://site.test/a b.png"),
         QStringLiteral("a b.png")},
        {QStringLiteral("HTTP://h/q.gif"), false, QStringLiteral("HTTP://h/q.gif"),
         QStringLiteral("q.gif")},
        {QStringLiteral("http://h/") + longname, false, QStringLiteral("http://h/") + longname,
         QString(251, u'n') + QStringLiteral(".jpg")},
    };
    for (const auto& c : cases) {
        prepare(options(10, true, c.mirror));
        engine.queue().append({c.line, QStringLiteral("http://h/next.txt")});
        const DownloadHandout h = engine.handout();
        if (c.link.isEmpty()) {
            // Skipped: the next line is handed out and the skipped one is gone.
            EXPECT_EQ(h.link, QStringLiteral("http://h/next.txt")) << c.line.toStdString();
            EXPECT_EQ(engine.queue().count(), 0) << c.line.toStdString();
            continue;
        }
        EXPECT_EQ(h.link, c.link) << c.line.toStdString();
        EXPECT_EQ(h.path, save() + c.path) << c.line.toStdString();
        EXPECT_TRUE(links::pathinside(h.path, save())) << h.path.toStdString();
        EXPECT_LE(QFileInfo(h.path).fileName().toUtf8().size(), 255);
        EXPECT_EQ(engine.queue().count(), 1) << c.line.toStdString();
    }
    // Nothing was made outside the save folder.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("save")});
}

TEST_F(MassDownloadTest, BothDownloadToolsFetchTheAddressAsTheUserGaveIt)
{
    // The server holds each file at the address as written; where the address read another
    // way (its "%" turned into "_", or encoded a second time) names a path too, that path holds
    // another file, which must never be what is saved.
    const struct {
        QString written; // the path of the line, after the server's address
        QByteArray served;
        QByteArray other; // empty: none
        QString name;     // the mass downloader's file name
        QString ending;   // the image downloader's file ending
    } cases[] = {
        // A Cyrillic file name as sites write it ("Отчет.pdf").
        {QStringLiteral("/files/%D0%9E%D1%82%D1%87%D0%B5%D1%82.pdf"),
         "/files/%D0%9E%D1%82%D1%87%D0%B5%D1%82.pdf", "/files/_D0_9E_D1_82_D1_87_D0_B5_D1_82.pdf",
         QStringLiteral("_D0_9E_D1_82_D1_87_D0_B5_D1_82.pdf"), QStringLiteral(".pdf")},
        // The name as a Windows-1251 site writes it; escapes in lower case.
        {QStringLiteral("/files/%CE%F2%F7%E5%F2.doc"), "/files/%CE%F2%F7%E5%F2.doc",
         "/files/_CE_F2_F7_E5_F2.doc", QStringLiteral("_CE_F2_F7_E5_F2.doc"),
         QStringLiteral(".doc")},
        {QStringLiteral("/files/%d1%84.jpg"), "/files/%d1%84.jpg", "/files/_d1_84.jpg",
         QStringLiteral("_d1_84.jpg"), QStringLiteral(".jpg")},
        {QStringLiteral("/files/x%20y.png"), "/files/x%20y.png", "/files/x_20y.png",
         QStringLiteral("x_20y.png"), QStringLiteral(".png")},
        {QStringLiteral("/files/100%25.txt"), "/files/100%25.txt", "/files/100_25.txt",
         QStringLiteral("100_25.txt"), QStringLiteral(".txt")},
        // Blanks and letters written as such are escaped once, on the way.
        {QStringLiteral("/files/a b.png"), "/files/a%20b.png", "/files/a%2520b.png",
         QStringLiteral("a b.png"), QStringLiteral(".png")},
        {QStringLiteral("/files/Смета.pdf"), "/files/%D0%A1%D0%BC%D0%B5%D1%82%D0%B0.pdf",
         "/files/%25D0%25A1%25D0%25BC%25D0%25B5%25D1%2582%25D0%25B0.pdf",
         QStringLiteral("Смета.pdf"), QStringLiteral(".pdf")},
    };
    const qsizetype count = std::size(cases);
    const auto content = [](const char* kind, qsizetype i) -> QByteArray {
        return kind + QByteArray::number(i);
    };
    QStringList lines;
    QSet<QByteArray> served, others;
    for (qsizetype i = 0; i < count; ++i) {
        server.route(cases[i].served,
                     Route::text(content("right ", i), "application/octet-stream"));
        served.insert(cases[i].served);
        if (!cases[i].other.isEmpty()) {
            server.route(cases[i].other,
                         Route::text(content("wrong ", i), "application/octet-stream"));
            others.insert(cases[i].other);
        }
        lines << server.url(cases[i].written);
    }

    links::ImageDownloadEngine images{home.path()};
    const QString pictures = home.path() + QStringLiteral("pictures/");
    const struct {
        const char* tool;
        std::function<void()> download;          // the lines, to the end
        std::function<QString(qsizetype)> saved; // where a case's file is saved
    } tools[] = {
        {"mass file downloader",
         [&] {
             engine.queue().append(lines);
             ASSERT_GT(engine.start(options(3)), 0);
             ASSERT_TRUE(finish());
         },
         [&](qsizetype i) -> QString { return save() + cases[i].name; }},
        {"image-search downloader",
         [&] {
             images.queue().append(lines);
             ASSERT_GT(images.start({pictures, false}), 0);
             ASSERT_TRUE(images.wait(hv::test::kExpectMs));
         },
         // Numbered in the list's order.
         [&](qsizetype i) -> QString {
             return pictures + QStringLiteral("image-%1").arg(i + 1) + cases[i].ending;
         }},
    };
    for (const auto& tool : tools) {
        const qsizetype before = server.requests().size();
        tool.download();
        for (qsizetype i = 0; i < count; ++i)
            EXPECT_EQ(readfile(tool.saved(i)), content("right ", i))
                << tool.tool << ": " << cases[i].written.toStdString();
        QSet<QByteArray> asked;
        for (const auto& r : server.requests().mid(before)) asked.insert(r.target);
        EXPECT_EQ(asked, served) << tool.tool;
        EXPECT_FALSE(asked.intersects(others)) << tool.tool;
    }
    EXPECT_EQ(filesbelow(save()).size(), count);
    EXPECT_EQ(filesbelow(pictures).size(), count);
}

// Answers that stop after their first kilobyte until the gate lets them go: a download that
// ends while its answer is held did not wait for it.
Route stalled(test::AnswerGate& gate)
{
    Route r = Route::text(QByteArray(5000, 'z'), "application/octet-stream");
    r.dripafter = 1000;
    r.midway = gate.hook();
    return r;
}

TEST_F(MassDownloadTest, AbortEndsTenSlowDownloadsWithoutPartialFiles)
{
    test::AnswerGate gate;
    QStringList lines;
    for (int i = 0; i < 10; ++i) {
        const QString path = QStringLiteral("/slow/%1.bin").arg(i);
        server.route(path.toUtf8(), stalled(gate));
        lines << server.url(path);
    }
    engine.queue().append(lines);
    ASSERT_EQ(engine.start(options()), 10);
    ASSERT_TRUE(test::waituntil([&] { return gate.held() == 10; }));
    engine.abort();
    EXPECT_TRUE(engine.wait(hv::test::kExpectMs));
    EXPECT_EQ(gate.letgo(), 0) << "a download waited for its answer";
    EXPECT_FALSE(engine.busy());
    EXPECT_TRUE(filesbelow(save()).isEmpty()) << filesbelow(save()).join(u' ').toStdString();
}

TEST(MassDownloadEnd, DestroyingTheEngineJoinsItsWorkers)
{
    test::TempDir home;
    LoopbackServer server;
    test::AnswerGate gate;
    server.route("/slow.bin", stalled(gate));
    auto engine = std::make_unique<MassDownloadEngine>(home.path());
    QStringList lines;
    for (int i = 0; i < 10; ++i) lines << server.url(QStringLiteral("/slow.bin"));
    engine->queue().append(lines);
    engine->start(MassDownloadOptions{home.path(), 10, true, false});
    ASSERT_TRUE(test::waituntil([&] { return gate.held() == 10; }));
    engine.reset();
    EXPECT_EQ(gate.letgo(), 0) << "the engine waited for the answers";
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Lines put back go to the top in the order they were taken, whatever order they come back in,
// and the list model follows every step by rows.
TEST_F(MassDownloadTest, PutBackLinesReturnInTakenOrderAndTheModelFollows)
{
    auto& q = engine.queue();
    q.append({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    qint64 ta = 0, tb = 0, tc = 0;
    EXPECT_EQ(q.takefront(&ta), QStringLiteral("a"));
    EXPECT_EQ(q.takefront(&tb), QStringLiteral("b"));
    EXPECT_EQ(q.takefront(&tc), QStringLiteral("c"));
    q.sync();
    EXPECT_EQ(q.model().items(), QStringList{QStringLiteral("d")});

    int resets = 0;
    QObject::connect(&q.model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    q.putback(QStringLiteral("c"), tc);
    q.sync();
    EXPECT_EQ(q.model().items(), (QStringList{"c", "d"}));
    // "a" comes back before "c" though later; the model has not looked when a row is removed.
    q.putback(QStringLiteral("a"), ta);
    EXPECT_EQ(q.lines(), (QStringList{"a", "c", "d"}));
    q.removerows({1}); // the model's "d"
    EXPECT_EQ(q.lines(), (QStringList{"a", "c"}));
    EXPECT_EQ(q.model().items(), (QStringList{"a", "c"}));
    q.putback(QStringLiteral("b"), tb);
    EXPECT_EQ(q.lines(), (QStringList{"a", "b", "c"}));
    // A line taken again before the model saw it come back leaves no row behind.
    EXPECT_EQ(q.takefront(), QStringLiteral("a"));
    EXPECT_EQ(q.takefront(), QStringLiteral("b"));
    q.sync();
    EXPECT_EQ(q.model().items(), QStringList{QStringLiteral("c")});
    EXPECT_EQ(resets, 0);
}

TEST_F(MassDownloadTest, WindowEditsKeepTheModelInStepWithTakenLines)
{
    auto& q = engine.queue();
    q.append({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    EXPECT_EQ(q.model().items(), (QStringList{"a", "b", "c", "d"}));
    // A worker takes "a" and "b"; the model still shows them until it looks.
    EXPECT_EQ(q.takefront(), QStringLiteral("a"));
    EXPECT_EQ(q.takefront(), QStringLiteral("b"));
    EXPECT_EQ(q.model().count(), 4);
    // The window removes rows 1 ("b", already taken) and 2 ("c") as it shows them.
    q.removerows({1, 2});
    EXPECT_EQ(q.lines(), QStringList{QStringLiteral("d")});
    EXPECT_EQ(q.model().items(), QStringList{QStringLiteral("d")});
    q.append({QStringLiteral("e")});
    EXPECT_EQ(q.takefront(), QStringLiteral("d"));
    ASSERT_TRUE(test::waituntil([&] { return q.model().count() == 1; }));
    EXPECT_EQ(q.model().items(), QStringList{QStringLiteral("e")});
}

} // namespace
