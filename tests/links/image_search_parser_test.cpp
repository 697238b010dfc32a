// The image-search parser's headless side: the result-page addresses, the entries taken from
// the answers, and the picture downloads into "image-N" files, with the project picture list.

#include "documents/workbench_project.h"
#include "links/image_search_parser.h"
#include "net/macros/image_search_macro.h"
#include "support/answer_gate.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

using namespace hv;
using hv::links::ImageDownloadEngine;
using hv::links::ImageSearchOptions;
using hv::test::filesbelow;
using hv::test::LoopbackServer;
using hv::test::Route;

namespace {

// A width or height above 0 overrides the size choice: size 1 with width 800 gives
// "isz:ex,iszw:800" and nothing of "isz:l". Zero means not set, so a side left at 0 adds no part
// of its own, and all three at 0 give an empty string.
TEST(ImageSearchRequest, SizePartForEachChoice)
{
    const struct {
        int size, width, height;
        const char* part;
    } cases[] = {
        {0, 0, 0, ""},
        {1, 0, 0, "isch:1,isz:l"},
        {2, 0, 0, "isch:1,isz:m"},
        {3, 0, 0, "isch:1,isz:s"},
        {1, 800, 0, "isz:ex,iszw:800"},
        {0, 0, 600, "isz:ex,iszh:600"},
        {3, 800, 600, "isz:ex,iszw:800,iszh:600"},
    };
    for (const auto& c : cases) {
        ImageSearchOptions o;
        o.size = c.size;
        o.width = c.width;
        o.height = c.height;
        EXPECT_EQ(links::imagesearchsizepart(o), QString::fromLatin1(c.part)) << c.part;
    }
}

// Offsets go up in steps of 20, the page size, and the wanted number is rounded up to whole pages:
// 20 fits on the page at 0, 30 needs a second one at 20, and 41 needs a third at 40 for a single
// entry. Zero asks for no page at all.
TEST(ImageSearchRequest, PagesAskedForTheWantedNumber)
{
    EXPECT_EQ(links::imagesearchoffsets(0), QList<int>{});
    EXPECT_EQ(links::imagesearchoffsets(1), QList<int>{0});
    EXPECT_EQ(links::imagesearchoffsets(20), QList<int>{0});
    EXPECT_EQ(links::imagesearchoffsets(30), (QList<int>{0, 20}));
    EXPECT_EQ(links::imagesearchoffsets(41), (QList<int>{0, 20, 40}));
}

// The query goes in already percent-encoded and must come out unchanged; encoding it again would
// turn each "%D0" into "%25D0". The size part follows the override rule, so size 1 is dropped in
// favour of the width, and the last argument becomes "start".
TEST(ImageSearchRequest, PageAddressCarriesQueryParametersInOrder)
{
    // The variable replaces the address up to the "?". It belongs to the whole process, so it is
    // removed at the end of the test; otherwise later tests in the same run would still see it.
    qputenv("HARVELLA_IMAGE_SEARCH_URL", "http://127.0.0.1:9/images");
    ImageSearchOptions o;
    o.size = 1;
    o.width = 800;
    o.nofilter = true;
    EXPECT_EQ(links::imagesearchpageurl(QStringLiteral("%D0%BA%D0%BE%D1%82"), o, 20),
              QStringLiteral("http://127.0.0.1:9/images?q=%D0%BA%D0%BE%D1%82&um=1&hl=ru&"
                             "newwindow=1&tbs=isz:ex,iszw:800&ei=") +
                  QLatin1String(session_value) + QStringLiteral("&sa=N&start=20&ndsp=20&safe=off"));
    qunsetenv("HARVELLA_IMAGE_SEARCH_URL");
}

TEST(ImageSearchEntries, TakesAtMostTheWantedNumberWithFolders)
{
    QString page;
    for (int i = 0; i < 25; ++i)
        page += QStringLiteral("<a href=\"/imgres?imgurl=http://s.test/%1.jpg&amp;x\">").arg(i);
    ImageSearchOptions o;
    o.wanted = 20;
    o.folders = false;
    const QStringList plain = links::imagesearchentries(page, QStringLiteral("кот"), o);
    ASSERT_EQ(plain.size(), 20);
    EXPECT_EQ(plain.first(), QStringLiteral("http://s.test/0.jpg"));
    // The wanted number is only an upper limit: 30 wanted from a page with 25 links gives 25.
    o.wanted = 30;
    EXPECT_EQ(links::imagesearchentries(page, QStringLiteral("кот"), o).size(), 25);
    o.folders = true;
    // The folder name is made from the query with some punctuation removed: "!" goes, while blanks
    // and brackets stay. A query of "!!!" leaves nothing, and "unfoldered" takes its place.
    const QStringList foldered = links::imagesearchentries(page, QStringLiteral("кот и (пес)!"), o);
    EXPECT_EQ(foldered.first(), QStringLiteral("http://s.test/0.jpg[foldename]:кот и (пес)"));
    EXPECT_EQ(links::imagesearchentries(page, QStringLiteral("!!!"), o).first(),
              QStringLiteral("http://s.test/0.jpg[foldename]:unfoldered"));
    // Zero means no entries, not an unlimited number.
    o.wanted = 0;
    EXPECT_TRUE(links::imagesearchentries(page, QStringLiteral("x"), o).isEmpty());
}

// The address may contain the tag's text itself, so only the last tag counts. Splitting at the
// first one would make "../../etc[foldename]:cats" the folder.
TEST(ImageSearchEntries, EntrySplitsAtItsLastFolderTag)
{
    const auto e = links::splitimageentry(
        QStringLiteral("http://s.test/a.jpg?x=[foldename]:../../etc[foldename]:cats"));
    EXPECT_EQ(e.link, QStringLiteral("http://s.test/a.jpg?x=[foldename]:../../etc"));
    EXPECT_EQ(e.folder, QStringLiteral("cats"));
    EXPECT_EQ(links::splitimageentry(QStringLiteral("http://s.test/a.jpg")).folder, QString());
}

// Query and fragment do not count, nor do dots in the host or in folder names. What follows the
// name's last dot is cut at its first "%": "a.b%2Ejpg" gives ".b", while "a.%41" has nothing left
// and gives no ending. An escaped dot is not a dot, so "pic%2Ejpg" has none either. Endings that
// are too long or hold a character such as "-" are refused whole, not shortened.
TEST(ImageSearchEntries, FileEndingFromTheLastPathSegment)
{
    const struct {
        const char* link;
        const char* ending;
    } cases[] = {
        {"http://s.test/a.jpg", ".jpg"},
        {"http://s.test/dir.v2/b.PNG?size=1.5", ".PNG"},
        {"http://s.test/c.jpeg#frag", ".jpeg"},
        {"http://s.test/d.jpg%3Fw%3D1", ".jpg"},
        {"http://s.test/noending", ""},
        {"http://s.test/dir.v2/", ""},
        {"http://s.test.com", ""},
        {"http://s.test/e.verylongending", ""},
        {"http://s.test/f.j-g", ""},
        {"http://s.test/g.", ""},
        {"s.test\\h.gif", ".gif"},
        // Escapes in the path and the name do not cost the ending; only the ending is cut at
        // its first "%".
        {"http://s.test/img/%D0%BA%D0%BE-0.jpg", ".jpg"},
        {"http://s.test/%7Euser/pic.gif", ".gif"},
        {"http://s.test/a%20b/c%2Cd.png?x=%41", ".png"},
        {"http://s.test/pic.jpg?name=a%2Eb.gif", ".jpg"},
        {"http://s.test/%D1%84.webp#%20", ".webp"},
        {"http://s.test/pic%2Ejpg", ""},
        {"http://s.test/a.%41", ""},
        {"http://s.test/a.b%2Ejpg", ".b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(links::imagefileending(QString::fromLatin1(c.link)),
                  QString::fromLatin1(c.ending))
            << c.link;
}

// Members are destroyed in reverse order, so the engine goes first, while the server and the
// temporary folder it works with still exist. Keep it declared last.
class ImageDownloadTest : public ::testing::Test {
protected:
    test::TempDir home;
    LoopbackServer server;
    ImageDownloadEngine engine{home.path()};
    QString save() const { return home.path() + QStringLiteral("pics/"); }
};

// One number runs through the whole list, not one per folder: the second entry goes to dogs as
// image-2, so cats holds 1 and 3. "/pic" has no ending in its address, and the answer's type
// image/gif does not supply one.
TEST_F(ImageDownloadTest, PicturesGetNumberedNamesInTheirQueryFolders)
{
    server.route("/a.jpg", Route::text("jpeg", "image/jpeg"));
    server.route("/b.png", Route::text("png", "image/png"));
    server.route("/pic", Route::text("plain", "image/gif"));
    engine.queue().append(
        {server.url(QStringLiteral("/a.jpg")) + QStringLiteral("[foldename]:cats"),
         server.url(QStringLiteral("/b.png")) + QStringLiteral("[foldename]:dogs"),
         server.url(QStringLiteral("/pic")) + QStringLiteral("[foldename]:cats")});
    // The hand-out goes down the list, so the names follow its order.
    links::ImageDownloadOptions o{save(), false};
    ASSERT_EQ(engine.start(o), ImageDownloadEngine::workercount);
    ASSERT_TRUE(engine.wait(hv::test::kExpectMs));
    EXPECT_EQ(filesbelow(save()),
              (QStringList{"cats/image-1.jpg", "cats/image-3", "dogs/image-2.png"}));
    QFile f(save() + QStringLiteral("cats/image-1.jpg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "jpeg");
}

TEST_F(ImageDownloadTest, HandOutSkipsNamesOnDiskAndReserved)
{
    QDir().mkpath(save());
    QFile existing(save() + QStringLiteral("image-1.jpg"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    // A start with an empty list sets the save folder and ends without a download. After the wait
    // no worker is left to take entries, so the test can call handout itself.
    ASSERT_GT(engine.start({save(), false}), 0);
    ASSERT_TRUE(engine.wait(hv::test::kExpectMs));
    engine.queue().append({QStringLiteral("http://s.test/a.jpg"),
                           QStringLiteral("http://s.test/b.jpg"),
                           QStringLiteral("http://s.test/c.gif[foldename]:..")});
    // image-1.jpg is on the disk, so the first name is number 2. That file is never written, yet
    // the next hand-out gives 3, because a name handed out stays reserved.
    EXPECT_EQ(engine.handout().path, save() + QStringLiteral("image-2.jpg"));
    EXPECT_EQ(engine.handout().path, save() + QStringLiteral("image-3.jpg"));
    // A folder name leading out of the save folder is skipped.
    EXPECT_TRUE(engine.handout().nil);
}

TEST_F(ImageDownloadTest, DownloadedPicturesReachTheProjectListOnceOnTheGuiThread)
{
    documents::WorkbenchProject project(home.path());
    project.appendpicture(QStringLiteral("/earlier.png"));
    QList<QThread*> threads;
    // Connected without a context object, the lambda runs in whichever thread emits the signal.
    // The recorded threads therefore show where the engine emits it.
    QObject::connect(&engine, &ImageDownloadEngine::pictureadded, [&](const QString& path) {
        threads << QThread::currentThread();
        project.appendpicture(path);
    });
    QStringList entries;
    for (int i = 0; i < 15; ++i) {
        const QString path = QStringLiteral("/p%1.jpg").arg(i);
        // The eighth address gets no route and fails, so 14 of the 15 pictures are expected.
        if (i != 7)
            server.route(path.toUtf8(), Route::text("x" + QByteArray::number(i), "image/jpeg"));
        entries << server.url(path) + QStringLiteral("[foldename]:q");
    }
    engine.queue().append(entries);
    int ended = 0;
    QObject::connect(&engine, &ImageDownloadEngine::finished, [&] { ++ended; });
    ASSERT_GT(engine.start({save(), true}), 0);
    ASSERT_TRUE(test::waituntil([&] { return ended == 1; }));
    // Delivers signals still queued for this thread before the list is compared.
    QCoreApplication::processEvents();

    const QStringList files = filesbelow(save());
    ASSERT_EQ(files.size(), 14); // the 404 left nothing
    QStringList expected{QStringLiteral("/earlier.png")};
    for (const QString& f : files) expected << save() + f;
    QStringList got = project.picturelist();
    // Downloads end in no fixed order, so both lists are sorted from the second element on. The
    // first stays put to show that the earlier picture keeps its place, and a picture added twice
    // would still make the lists differ.
    std::sort(got.begin() + 1, got.end());
    std::sort(expected.begin() + 1, expected.end());
    EXPECT_EQ(got, expected);
    for (QThread* t : threads) EXPECT_EQ(t, QCoreApplication::instance()->thread());
}

TEST_F(ImageDownloadTest, WithoutTheBoxNothingReachesTheProject)
{
    server.route("/a.jpg", Route::text("jpeg", "image/jpeg"));
    int added = 0;
    QObject::connect(&engine, &ImageDownloadEngine::pictureadded, [&] { ++added; });
    engine.queue().append({server.url(QStringLiteral("/a.jpg"))});
    ASSERT_GT(engine.start({save(), false}), 0);
    ASSERT_TRUE(engine.wait(hv::test::kExpectMs));
    // A signal waiting in the event queue would be delivered here and counted, so the zero below
    // is not just a matter of checking too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(filesbelow(save()), QStringList{QStringLiteral("image-1.jpg")});
    EXPECT_EQ(added, 0);
}

TEST_F(ImageDownloadTest, PauseKeepsTheEntriesNotDownloaded)
{
    // Five pictures are answered; the next one each worker asks for waits at the server until
    // the pause has cut it short.
    test::AnswerGate gate(5);
    QStringList entries;
    for (int i = 0; i < 30; ++i) {
        const QString path = QStringLiteral("/s%1.jpg").arg(i);
        Route r = Route::text("x", "image/jpeg");
        r.before = gate.hook();
        server.route(path.toUtf8(), r);
        entries << server.url(path);
    }
    engine.queue().append(entries);
    ASSERT_EQ(engine.start({save(), false}), ImageDownloadEngine::workercount);
    // Every worker waits, so each has saved the pictures it was answered before.
    ASSERT_TRUE(test::waituntil([&] { return gate.held() == ImageDownloadEngine::workercount; }));
    engine.pause();
    ASSERT_TRUE(engine.wait(hv::test::kExpectMs));
    EXPECT_EQ(gate.letgo(), 0);
    // The pictures under way when the pause came were cut short and are listed again; only
    // what arrived whole left the list.
    const int left = engine.queue().count();
    // Of 30 entries five were answered; the ten held at the gate came back to the fifteen never
    // handed out.
    EXPECT_EQ(left, 25);
    EXPECT_EQ(filesbelow(save()).size(), 30 - left);
    // The k-th entry handed out went to image-(k+1).jpg; the rest stand in their order.
    QStringList expected;
    // The first requests run side by side, so the five answered need not be the first five
    // entries. The expected rest is therefore worked out from the files on the disk.
    for (int k = 0; k < entries.size(); ++k)
        if (!QFile::exists(save() + QStringLiteral("image-%1.jpg").arg(k + 1)))
            expected << entries.at(k);
    EXPECT_EQ(engine.queue().lines(), expected);
}

// Pictures that drip a byte a second: the pause cuts all ten downloads short at once, no file is
// left of them, and the entries (with their folders) go back to the top of the list in order.
TEST_F(ImageDownloadTest, PauseCutsDrippingPicturesShortAndKeepsTheirEntries)
{
    QStringList entries;
    for (int i = 0; i < 12; ++i) {
        const QString path = QStringLiteral("/d%1.jpg").arg(i);
        Route r = Route::text(QByteArray(400, 'j'), "image/jpeg");
        r.dripms = 1000;
        r.dripafter = 200;
        server.route(path.toUtf8(), r);
        entries << server.url(path) + QStringLiteral("[foldename]:кошки");
    }
    engine.queue().append(entries);
    int ended = 0;
    QObject::connect(&engine, &ImageDownloadEngine::finished, [&] { ++ended; });
    ASSERT_EQ(engine.start({save(), true}), ImageDownloadEngine::workercount);
    // Ten of the twelve entries are now being downloaded and two still wait in the list. Pausing
    // earlier could miss downloads that had not yet reached the server.
    ASSERT_TRUE(test::waituntil([&] { return server.requests().size() == 10; }));
    engine.pause();
    // A hang would wait for the dripping's 200 seconds.
    ASSERT_TRUE(test::waituntil([&] { return ended == 1; }, hv::test::kExpectMs));
    // The ten put back must stand before the two never taken, each with its folder tag, which
    // makes the list equal to the original.
    EXPECT_EQ(engine.queue().lines(), entries);
    EXPECT_TRUE(filesbelow(save()).isEmpty()) << filesbelow(save()).join(u' ').toStdString();
    // Hidden files are listed too, so a partial file under a dot name would be noticed. A folder
    // that was never made also gives an empty list.
    EXPECT_TRUE(
        QDir(save() + QStringLiteral("кошки")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
