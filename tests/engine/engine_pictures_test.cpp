// Pictures of whole-document runs against the loopback server: files on disk, names, folders,
// the references the saved document gets, and the picture codes.

#include "engine/pictures.h"
#include "engine/result_codes.h"
#include "engine_fixture.h"
#include "platform/program_folder.h"
#include "support/fake_disk.h"
#include "support/file_size_limit.h"
#include "support/loopback_server.h"
#include "text/core/codec1251.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>

namespace hv::test {

namespace {

using engine::splitreportline;

Route picture(const QByteArray& bytes)
{
    return Route::text(bytes, "image/png");
}

class PictureTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        store.setflag(QStringLiteral("TForm1.CheckBox1"), true);
        // Pictures are renamed unless a test keeps their names.
        store.setflag(QStringLiteral("TForm24.CheckBox2"), false);
    }
    QString document(const QString& name = QStringLiteral("article_1.htm")) const
    {
        return decode1251(outbytes(name));
    }
    QString result(int line = 0) const
    {
        return splitreportline(engine->report().lines().value(line)).result;
    }
};

} // namespace

TEST_F(PictureTest, SameFileNameFromTwoPathsGivesNumberedFilesAndOwnReferences)
{
    LoopbackServer server;
    server.route("/one/a.png", picture("first"));
    server.route("/two/a.png", picture("second"));
    server.route("/p", Route::text("<p><img src=\"/one/a.png\"> and <img src=\"/two/a.png\"></p>"));
    setlinks({server.url(QStringLiteral("/p"))});
    ASSERT_TRUE(runtoend());
    EXPECT_EQ(outbytes(QStringLiteral("images/image_1.png")), "first");
    EXPECT_EQ(outbytes(QStringLiteral("images/image_2.png")), "second");
    EXPECT_EQ(document(), QStringLiteral("<p><img src=\"images/image_1.png\"> and "
                                         "<img src=\"images/image_2.png\"></p>\r\n"));
    EXPECT_EQ(result(), out(QStringLiteral("article_1.htm")));
}

// Names already taken on disk, by a file or a folder, are passed over and left as they were.
TEST_F(PictureTest, NamesTakenOnDiskArePassedOver)
{
    LoopbackServer server;
    server.route("/a.png", picture("new"));
    server.route("/p", Route::text("<img src=\"/a.png\">"));
    dir.write(QStringLiteral("out/images/image_1.png"), "old");
    QDir(dir.path()).mkpath(QStringLiteral("out/images/image_2.png"));
    setlinks({server.url(QStringLiteral("/p"))});
    ASSERT_TRUE(runtoend());
    EXPECT_EQ(outbytes(QStringLiteral("images/image_1.png")), "old");
    EXPECT_TRUE(QFileInfo(out(QStringLiteral("images/image_2.png"))).isDir());
    EXPECT_EQ(outbytes(QStringLiteral("images/image_3.png")), "new");
    EXPECT_EQ(document(), QStringLiteral("<img src=\"images/image_3.png\">\r\n"));
}

// Pictures per folder 1: the document during which the folder passes its limit keeps its
// pictures there; the next one starts the first numbered folder.
TEST_F(PictureTest, FolderLimitMovesTheNextDocumentToANumberedFolder)
{
    LoopbackServer server;
    server.route("/a.png", picture("a"));
    server.route("/b.png", picture("b"));
    server.route("/c.png", picture("c"));
    server.route("/p1", Route::text("<img src=\"/a.png\"><img src=\"/b.png\">"));
    server.route("/p2", Route::text("<img src=\"/c.png\">"));
    store.setnumber(QStringLiteral("TForm1.SpinEdit1"), 1);
    setlinks({server.url(QStringLiteral("/p1")), server.url(QStringLiteral("/p2"))});
    ASSERT_TRUE(runtoend());
    EXPECT_EQ(outbytes(QStringLiteral("images/image_1.png")), "a");
    EXPECT_EQ(outbytes(QStringLiteral("images/image_2.png")), "b");
    EXPECT_EQ(outbytes(QStringLiteral("images_1/image_3.png")), "c");
    EXPECT_EQ(document(QStringLiteral("article_2.htm")),
              QStringLiteral("<img src=\"images_1/image_3.png\">\r\n"));
}

// A script-made picture keeps a name from its address, fetched with the page as referrer and
// the run's cookie; "&amp;" in the page is sent as "&".
TEST_F(PictureTest, ScriptPictureIsNamedFromItsAddressAndSentWithReferrerAndCookie)
{
    LoopbackServer server;
    server.route("/pic.php", picture("php"));
    server.route("/p", Route::text("<img src=\"/pic.php?id=5&amp;s=2\">"));
    store.setflag(QStringLiteral("TForm24.CheckBox1"), true);
    store.settext(QStringLiteral("TForm24.Edit2"), QStringLiteral(".jpg"));
    store.setflag(QStringLiteral("TForm24.CheckBox2"), true);
    requests.set_cookie_string(QStringLiteral("sid=7"));
    setlinks({server.url(QStringLiteral("/p"))});
    ASSERT_TRUE(runtoend());
    const QString name = QStringLiteral("pic.php-id-5-amp;s-2.jpg");
    EXPECT_EQ(outbytes(QStringLiteral("images/") + name), "php");
    EXPECT_EQ(document(), QStringLiteral("<img src=\"images/") + name + QStringLiteral("\">\r\n"));
    ReceivedRequest seen;
    for (const ReceivedRequest& r : server.requests())
        if (r.target.startsWith("/pic.php")) seen = r;
    EXPECT_EQ(seen.target, "/pic.php?id=5&s=2");
    EXPECT_EQ(seen.header("Referer"), server.url(QStringLiteral("/p")).toLatin1());
    EXPECT_EQ(seen.header("Cookie"), "sid=7");
}

// The codes of the picture step, with the missing picture never kept as a file.
TEST_F(PictureTest, MissingOrAbsentPicturesGiveTheirCodesWhenAsked)
{
    LoopbackServer server;
    server.route("/ok.png", picture("ok"));
    server.route("/empty.png", picture(""));
    server.route("/broken", Route::text("<img src=\"/gone.png\"><img src=\"/ok.png\">"));
    server.route("/empty", Route::text("<img src=\"/empty.png\">"));
    server.route("/plain", Route::text("<p>no pictures</p>"));
    struct Case {
        const char* page;
        const char* option; // TForm40 box, or nullptr
        int code;
    };
    const Case cases[] = {
        {"/broken", "CheckBox9", engine::code::brokenimages},
        {"/empty", "CheckBox9", engine::code::brokenimages},
        {"/broken", nullptr, engine::code::saved},
        {"/plain", "CheckBox10", engine::code::noimages},
        {"/plain", nullptr, engine::code::saved},
        {"/broken", "CheckBox10", engine::code::saved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + (c.option ? c.option : "-"));
        QDir(out(QString())).removeRecursively();
        for (const char* box : {"CheckBox9", "CheckBox10"})
            store.setflag(QString(QStringLiteral("TForm40.") + QLatin1String(box)),
                          c.option && qstrcmp(box, c.option) == 0);
        setlinks({server.url(QString::fromLatin1(c.page))});
        ASSERT_TRUE(runtoend());
        const QString shown = result();
        EXPECT_EQ(shown,
                  c.code == 0 ? out(QStringLiteral("article_1.htm")) : QString::number(c.code));
        // No error page or empty answer is ever left as a picture.
        for (const QFileInfo& f : QDir(out(QStringLiteral("images"))).entryInfoList(QDir::Files))
            EXPECT_EQ(f.size(), 2) << f.fileName().toStdString();
    }
}

// A preview fetches into the preview folder and hands its pictures to the preview window; the
// after-parsing scripts are posted once.
TEST_F(PictureTest, PreviewWritesIntoThePreviewFolderAndPostsTheScriptsOnce)
{
    LoopbackServer server;
    server.route("/a.png", picture("a"));
    server.route("/after", Route::text("ok"));
    server.route("/p", Route::text("<img src=\"/a.png\">"));
    const QStringList list{server.url(QStringLiteral("/q")), server.url(QStringLiteral("/p"))};
    setlinks(list);
    store.settext(QStringLiteral("TForm1.Edit35"), QStringLiteral("3"));
    store.settext(QStringLiteral("TForm40.Memo4"), server.url(QStringLiteral("/after")));
    ASSERT_TRUE(previewtoend(list[1]));
    ASSERT_EQ(host.previews.size(), 1u);
    EXPECT_TRUE(host.finished.empty());
    const QString folder = platform::programfolder() + QStringLiteral("preview_files/");
    EXPECT_EQ(host.previews[0].file, folder + QStringLiteral("article_1.htm"));
    ASSERT_EQ(host.previews[0].files.size(), 1);
    EXPECT_TRUE(host.previews[0].files[0].startsWith(folder + QStringLiteral("images/image_")));
    EXPECT_TRUE(QFileInfo(host.previews[0].files[0]).size() == 1);
    EXPECT_EQ(links(), list);
    EXPECT_TRUE(host.steps.contains(QStringLiteral("загрузка изображений 1/1")));
    QStringList targets;
    for (const ReceivedRequest& r : server.requests()) targets << QString::fromLatin1(r.target);
    EXPECT_EQ(targets, QStringList({QStringLiteral("/p"), QStringLiteral("/a.png"),
                                    QStringLiteral("/after")}));
}

// A preview stopped while its pictures are fetched ends at once: no further picture, no report
// line, and the end says it was stopped.
TEST_F(PictureTest, PreviewStoppedDuringPicturesEndsAtOnce)
{
    LoopbackServer server;
    Route slow = picture("a");
    slow.delayms = 60000;
    server.route("/a.png", slow);
    server.route("/b.png", picture("b"));
    server.route("/p", Route::text("<img src=\"/a.png\"><img src=\"/b.png\">"));
    const QString entry = server.url(QStringLiteral("/p"));
    setlinks({entry});
    engine::RunStart start;
    start.preview = true;
    start.preview_entry = entry;
    const int before = host.ends();
    ASSERT_TRUE(engine->websnew(start));
    ASSERT_TRUE(waituntil([&] { return server.requests().size() == 2; }));
    engine->stop();
    ASSERT_TRUE(waitforend(before));
    settle();
    ASSERT_EQ(host.previews.size(), 1u);
    EXPECT_TRUE(host.previews[0].stopped);
    EXPECT_TRUE(engine->report().lines().isEmpty());
    EXPECT_EQ(server.settledrequests().size(), 2);
    EXPECT_FALSE(host.steps.contains(QStringLiteral("загрузка изображений 2/2")));
}

// A run stopped while a page's 10,000 pictures are fetched ends at once, whether the stop finds
// a picture on its way (its answer held until the run has ended) or comes as one has arrived:
// no later picture is asked for, the item goes back to the list unreported, no document refers
// to pictures that were never written, and the pictures it had saved are gone with it.
TEST_F(PictureTest, StopDuringManyPicturesEndsTheRunWithTheItemBackInTheList)
{
    constexpr int stoppedat = 21; // the picture during which the stop comes
    for (const bool onitsway : {true, false}) {
        SCOPED_TRACE(onitsway ? "a picture on its way" : "a picture arrived");
        QDir(out(QString())).removeRecursively();
        std::atomic<bool> answered{false};
        std::atomic<bool>* stop = nullptr;
        LoopbackServer server;
        HeldAnswers held;
        HeldAnswers known; // let go once the run's stop flag is known
        QByteArray page;
        for (int i = 1; i <= 10000; ++i) {
            const QByteArray path = "/img/" + QByteArray::number(i) + ".png";
            Route route = picture("p" + QByteArray::number(i));
            if (i == stoppedat && onitsway) {
                route.before = [&answered, hook = held.hook()] {
                    hook();
                    answered = true;
                };
            }
            if (i == stoppedat && !onitsway) {
                route.before = [&stop, wait = known.hook()] {
                    wait();
                    *stop = true;
                };
            }
            server.route(path, route);
            page += "<img src=\"" + path + "\">\n";
        }
        server.route("/p", Route::text(page));
        const QStringList list{server.url(QStringLiteral("/p"))};
        setlinks(list);
        const int before = host.ends();
        ASSERT_TRUE(engine->websnew());
        // Without a picture on its way, the server stops the run itself as the answer goes.
        stop = &engine->currentrun()->context.run_stop_flag;
        known.release();
        if (onitsway) {
            ASSERT_TRUE(waituntil([&] { return server.requests().size() == 1 + stoppedat; }));
            engine->stop();
        }
        // Well within the hold: the stop itself ends the transfer.
        ASSERT_TRUE(waitforend(before, hv::test::kExpectMs));
        EXPECT_FALSE(answered.load());
        held.release();
        settle();
        EXPECT_TRUE(engine->report().lines().isEmpty());
        EXPECT_EQ(links(), list);
        EXPECT_EQ(server.settledrequests().size(), 1 + stoppedat);
        // No document was written, so nothing refers to a missing picture; nor is any picture
        // of the page left, whole or in part.
        EXPECT_EQ(filesbelow(out(QString())), QStringList());
    }
}

// How the document refers to its pictures: by the folder name, by the file name alone, or by
// the file's absolute address.
TEST_F(PictureTest, ReferenceForms)
{
    LoopbackServer server;
    server.route("/a.png", picture("a"));
    server.route("/p", Route::text("<img src=\"/a.png\">"));
    struct Case {
        const char* option; // TForm1 box, or nullptr
        QString reference;
    };
    const Case cases[] = {
        {nullptr, QStringLiteral("images/image_1.png")},
        {"CheckBox81", QStringLiteral("image_1.png")},
        {"CheckBox61", QStringLiteral("file://") + out(QStringLiteral("images/image_1.png"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option ? c.option : "-");
        QDir(out(QString())).removeRecursively();
        for (const char* box : {"CheckBox81", "CheckBox61"})
            store.setflag(QString(QStringLiteral("TForm1.") + QLatin1String(box)),
                          c.option && qstrcmp(box, c.option) == 0);
        setlinks({server.url(QStringLiteral("/p"))});
        ASSERT_TRUE(runtoend());
        EXPECT_EQ(document(),
                  QStringLiteral("<img src=\"") + c.reference + QStringLiteral("\">\r\n"));
    }
}

// The template names the picture folder and the pictures; a folder name that climbs out of the
// save folder stays inside it.
TEST_F(PictureTest, TemplateNamesThePictureFolderAndThePictures)
{
    LoopbackServer server;
    server.route("/a.png", picture("a"));
    server.route("/p", Route::text("<img src=\"/a.png\">"));
    store.setflag(QStringLiteral("TForm1.CheckBox35"), true);
    store.settext(QStringLiteral("TForm46.SynEdit1"),
                  QStringLiteral("IMAGESPATH_../../pics\r\nIMAGESNAMES_Фото.дня\r\n[DOCSOURCE]"));
    setlinks({server.url(QStringLiteral("/p"))});
    ASSERT_TRUE(runtoend());
    EXPECT_EQ(outbytes(QStringLiteral("pics/Фотодня.png")), "a");
    EXPECT_EQ(document(), QStringLiteral("<img src=\"pics/Фотодня.png\">\r\n"));
}

TEST(PictureSources, OnePassPrefersTheLongestReference)
{
    const QString text = QStringLiteral("<img src=\"a.png\"><img src=\"x/a.png\"> a.png");
    EXPECT_EQ(engine::replacesources(text, {QStringLiteral("a.png"), QStringLiteral("x/a.png")},
                                     {QStringLiteral("images/x/a.png"), QStringLiteral("B")}),
              QStringLiteral("<img src=\"images/x/a.png\"><img src=\"B\"> images/x/a.png"));
}

// Sources that end inside one another, start inside one another or share a beginning are all
// found where they stand.
TEST(PictureSources, NestedAndOverlappingSources)
{
    struct Case {
        QString text;
        QStringList sources, replacements;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("xab.png b.png"),
         {QStringLiteral("b.png"), QStringLiteral("ab.png")},
         {QStringLiteral("1"), QStringLiteral("2")},
         QStringLiteral("x2 1")},
        {QStringLiteral("a/b/c.png a/b/c.pngx b/c.png"),
         {QStringLiteral("a/b/c.pngx"), QStringLiteral("b/c.png"), QStringLiteral("a/b/c.png")},
         {QStringLiteral("L"), QStringLiteral("S"), QStringLiteral("M")},
         QStringLiteral("M L S")},
        {QStringLiteral("aaab"),
         {QStringLiteral("aab"), QStringLiteral("ab")},
         {QStringLiteral("X"), QStringLiteral("Y")},
         QStringLiteral("aX")},
        {QStringLiteral("no pictures here"),
         {QStringLiteral("p.png")},
         {QStringLiteral("X")},
         QStringLiteral("no pictures here")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::replacesources(c.text, c.sources, c.replacements), c.expected)
            << c.text.toStdString();
}

} // namespace hv::test

namespace hv::test {

namespace {

// Parts mode with ordinary boundary n at the first occurrences of its markers.
void setboundary(project::SettingsStore& store, int n, const QString& start, const QString& end)
{
    const engine::BoundaryControlKeys keys = engine::boundarycontrolkeys(n);
    store.checkbutton(QStringLiteral("TForm1.RadioButton1"));
    store.setflag(keys.enable, true);
    store.settext(keys.start, start);
    store.settext(keys.end, end);
    store.settext(keys.startoccurrence, QStringLiteral("0"));
    store.settext(keys.endoccurrence, QStringLiteral("0"));
}

} // namespace

TEST_F(PictureTest, NamesFromBoundaryOneTransliterated)
{
    LoopbackServer server;
    for (const char* name : {"/a.png", "/b.png", "/c.png"}) server.route(name, picture("p"));
    server.route("/p", Route::text(QStringLiteral("<h1>Привет Мир</h1><div><img src=\"/a.png\">"
                                                  "<img src=\"/b.png\"><img src=\"/c.png\"></div>")
                                       .toUtf8()));
    setboundary(store, 1, QStringLiteral("<h1>"), QStringLiteral("</h1>"));
    setboundary(store, 2, QStringLiteral("<div>"), QStringLiteral("</div>"));
    for (const char* box : {"CheckBox3", "CheckBox4", "CheckBox6"})
        store.setflag(QString(QStringLiteral("TForm24.") + QLatin1String(box)), true);
    setlinks({server.url(QStringLiteral("/p"))});
    ASSERT_TRUE(runtoend());
    for (const char* name : {"privet_mir.png", "privet_mir_2.png", "privet_mir_3.png"})
        EXPECT_EQ(outbytes(QStringLiteral("images/") + QLatin1String(name)), "p") << name;
    EXPECT_EQ(document(), QStringLiteral("Привет Мир\r\n<img src=\"images/privet_mir.png\">"
                                         "<img src=\"images/privet_mir_2.png\">"
                                         "<img src=\"images/privet_mir_3.png\">\r\n"));
}

namespace {

// The ways a run names its pictures: kept names (alone, for script pictures, for pictures
// saved beside the documents, with bare-name references), numbered names, names from boundary 1.
struct PictureNaming {
    std::string name;
    bool keep;            // "не переименовывать изображения"
    QString option;       // a further box, or empty
    QString picture;      // the picture's name in its folder on the site
    QString firstname;    // the file the first picture of that name gets in an empty folder
    QString folder;       // the picture folder below the save folder
    QString referencedin; // what a reference in the document is relative to
    bool documents = true;
};

void PrintTo(const PictureNaming& n, std::ostream* os)
{
    *os << n.name;
}

const PictureNaming picturenamings[] = {
    {"kept", true, {}, "photo.png", "photo.png", "images/", ""},
    {"script", true, "TForm24.CheckBox1", "pic.php?id=1", "pic.php-id-1.jpg", "images/", ""},
    {"besidedocuments", true, "TForm1.CheckBox63", "photo.png", "photo.png", "", "", false},
    {"barenames", true, "TForm1.CheckBox81", "photo.png", "photo.png", "images/", "images/"},
    {"numbered", false, {}, "photo.png", "image_1.png", "images/", ""},
    {"fromboundary", false, "TForm24.CheckBox3", "photo.png", "photo.png", "images/", ""},
};

// Holds the pictures' answers until each of the run's workers has asked for one, so that the
// pictures of one name are on their way side by side and their names are decided side by side.
struct PictureGate {
    std::mutex mutex;
    std::condition_variable arrived;
    int asked = 0;
    int expected = 1;
    void pass()
    {
        std::unique_lock lock(mutex);
        ++asked;
        arrived.notify_all();
        arrived.wait_for(lock, std::chrono::seconds(5), [this] { return asked >= expected; });
    }
    void reset(int workers)
    {
        std::lock_guard lock(mutex);
        asked = 0;
        expected = workers;
    }
};

// Runs pictures of one name through the scenes below, with the naming given.
class PictureScenesTest : public PictureTest {
protected:
    void picturesofonenamestayapart(const PictureNaming& naming);
};

class PictureNamingTest : public PictureScenesTest,
                          public ::testing::WithParamInterface<PictureNaming> {};

} // namespace

// Pictures of one name from different addresses, on different pages fetched side by side, on
// one page, and against the file of an earlier run: every document points at a file that holds
// its own picture, and no file's content is ever replaced. Where names are kept, one picture is
// one file, whether two pages show it or an earlier run left it.
TEST_P(PictureNamingTest, PicturesOfOneNameStayApart)
{
    picturesofonenamestayapart(GetParam());
}

void PictureScenesTest::picturesofonenamestayapart(const PictureNaming& naming)
{
    PictureGate gate;
    LoopbackServer server;
    // Picture "a" lives at "/a/photo.png" and holds "picture a"; all of one length, so only
    // their bytes tell them apart.
    const QString path = naming.picture.left(naming.picture.indexOf(u'?'));
    for (const char* key : {"a", "b", "c"}) {
        Route route = picture(QByteArray("picture ") + key);
        route.before = [&gate] { gate.pass(); };
        server.route(QByteArray("/") + key + '/' + path.toUtf8(), route);
    }
    setboundary(store, 1, QStringLiteral("<h1>"), QStringLiteral("</h1>"));
    setboundary(store, 2, QStringLiteral("<div>"), QStringLiteral("</div>"));
    store.setflag(QStringLiteral("TForm24.CheckBox2"), naming.keep);
    if (!naming.option.isEmpty()) store.setflag(naming.option, true);
    store.settext(QStringLiteral("TForm24.Edit2"), QStringLiteral(".jpg"));

    struct Scene {
        const char* name;
        QList<QStringList> pages; // the pictures of each page
        QByteArray earlier;       // what an earlier run left under the first name
        int workers = 0;          // 0: a worker for every page
    };
    const Scene scenes[] = {
        {"different pictures on three pages", {{"a"}, {"b"}, {"c"}}, {}},
        {"different pictures on one page", {{"a", "b"}}, {}},
        {"an earlier run's other picture", {{"a"}}, "picture z"},
        {"one picture on two pages", {{"a"}, {"a"}}, {}},
        {"an earlier run's same picture", {{"a"}}, "picture a"},
        {"pictures of one name coming back", {{"a"}, {"b"}, {"b"}, {"c"}, {"a"}}, {}, 1},
        {"three pictures on twelve pages side by side",
         {{"a"}, {"b"}, {"c"}, {"a"}, {"b"}, {"c"}, {"a"}, {"b"}, {"c"}, {"a"}, {"b"}, {"c"}},
         {},
         4},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        ASSERT_TRUE(QDir(out(QString())).removeRecursively());
        const QString folder = out(naming.folder);
        if (!scene.earlier.isEmpty())
            dir.write(QStringLiteral("out/") + naming.folder + naming.firstname, scene.earlier);
        QStringList list;
        for (qsizetype i = 0; i < scene.pages.size(); ++i) {
            QByteArray page = "<h1>photo</h1><div>";
            for (const QString& key : scene.pages[i])
                page += ('[' + key + "]<img src=\"/" + key + '/' + naming.picture + "\">").toUtf8();
            const QByteArray address = "/page" + QByteArray::number(i + 1);
            server.route(address, Route::text(page + "</div>"));
            list << server.url(QString::fromLatin1(address));
        }
        // Unless a scene says otherwise every page has a worker of its own; the workers' first
        // pictures are all on their way at once.
        const int workers = scene.workers > 0 ? scene.workers : int(scene.pages.size());
        gate.reset(workers);
        store.settext(QStringLiteral("TForm1.Edit35"), QString::number(workers));
        setlinks(list);
        ASSERT_TRUE(runtoend());
        EXPECT_EQ(engine->report().lines().size(), scene.pages.size());

        if (!scene.earlier.isEmpty()) {
            EXPECT_EQ(readfile(folder + naming.firstname), scene.earlier);
        }
        if (naming.documents) {
            const QStringList names =
                QDir(out(QString())).entryList({QStringLiteral("*.htm")}, QDir::Files);
            EXPECT_EQ(names.size(), scene.pages.size());
            QStringList seen;
            static const QRegularExpression reference(
                QStringLiteral("\\[(\\w)\\]<img src=\"([^\"]*)\""));
            for (const QString& name : names) {
                const QString text = document(name);
                for (const QRegularExpressionMatch& m : reference.globalMatch(text)) {
                    seen << m.captured(1);
                    EXPECT_EQ(readfile(out(naming.referencedin + m.captured(2))),
                              "picture " + m.captured(1).toUtf8())
                        << name.toStdString() << ": " << text.toStdString();
                }
            }
            seen.sort();
            QStringList given;
            for (const QStringList& page : scene.pages) given << page;
            given.sort();
            EXPECT_EQ(seen, given);
        }
        // Nothing but whole pictures in the folder: no download left half-way, no picture lost;
        // with kept names every picture is there once.
        QList<QByteArray> contents;
        for (const QString& file : filesbelow(folder)) {
            EXPECT_FALSE(file.startsWith(u'.')) << file.toStdString();
            contents << readfile(folder + file);
        }
        QList<QByteArray> expected;
        if (!scene.earlier.isEmpty()) expected << scene.earlier;
        for (const QStringList& page : scene.pages)
            for (const QString& key : page) {
                const QByteArray bytes = "picture " + key.toUtf8();
                if (!naming.keep || !expected.contains(bytes)) expected << bytes;
            }
        std::sort(contents.begin(), contents.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(contents, expected) << filesbelow(folder).join(u' ').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Namings, PictureNamingTest, ::testing::ValuesIn(picturenamings),
                         [](const ::testing::TestParamInfo<PictureNaming>& info) {
                             return info.param.name;
                         });

namespace {

// A disk of another kind under the save folder.
struct PictureDisk {
    std::string name;
    DiskKind kind;
};

void PrintTo(const PictureDisk& d, std::ostream* os)
{
    *os << d.name;
}

DiskKind modeerrordisk(int error)
{
    DiskKind kind;
    kind.modeerror = error;
    return kind;
}

DiskKind nolinksdisk()
{
    DiskKind kind;
    kind.nolinks = true;
    return kind;
}

class PictureDiskTest
    : public PictureScenesTest,
      public ::testing::WithParamInterface<std::tuple<PictureDisk, PictureNaming>> {};

} // namespace

// On a disk that refuses file modes (EPERM as the FAT and exFAT drivers answer, ENOSYS as some
// FUSE file systems do), one without hard links (FAT: no unnamed files either; or unnamed files
// that cannot be linked to a name), every picture is saved under its name, every document
// points at its own, and nothing hidden is left in the folder.
TEST_P(PictureDiskTest, PicturesOfOneNameStayApart)
{
    const auto& [disk, naming] = GetParam();
    ASSERT_TRUE(QDir().mkpath(out(QString())));
    FakeDisk fake(out(QString()), disk.kind);
    picturesofonenamestayapart(naming);
}

INSTANTIATE_TEST_SUITE_P(
    Disks, PictureDiskTest,
    ::testing::Combine(::testing::Values(PictureDisk{"modesEPERM", modeerrordisk(EPERM)},
                                         PictureDisk{"modesENOSYS", modeerrordisk(ENOSYS)},
                                         PictureDisk{"fat", fatdisk()},
                                         PictureDisk{"unnamedwithoutlinks", nolinksdisk()}),
                       ::testing::Values(picturenamings[0], picturenamings[4])),
    [](const ::testing::TestParamInfo<std::tuple<PictureDisk, PictureNaming>>& info) {
        return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
    });

namespace {

// How a picture fails to come.
enum class Failure { notfound, refused, emptyanswer, fulldisk, readonlyfolder };

struct FailedPicture {
    std::string name;
    Failure failure;
};

void PrintTo(const FailedPicture& f, std::ostream* os)
{
    *os << f.name;
}

class FailedPictureTest : public PictureTest,
                          public ::testing::WithParamInterface<FailedPicture> {};

} // namespace

// With names kept, a picture that does not come (an error answer, a refused connection, an
// empty answer, a full disk, a read-only picture folder) never leaves its document pointing at
// the kept name, where an earlier run's "photo.png" and another page's picture of that name
// stand: the document keeps the picture's own web address, and its report line names it.
TEST_P(FailedPictureTest, NoDocumentPointsAtAnotherPicture)
{
    const Failure failure = GetParam().failure;
    store.setflag(QStringLiteral("TForm24.CheckBox2"), true);
    LoopbackServer server;
    server.route("/a/photo.png", picture("picture a"));
    if (failure == Failure::emptyanswer) server.route("/b/photo.png", picture(""));
    // Larger than the disk has room for, while the other files fit.
    if (failure == Failure::fulldisk) server.route("/b/photo.png", picture(QByteArray(65536, 'b')));
    const QString own = failure == Failure::refused
                            ? QStringLiteral("http://127.0.0.1:1/b/photo.png")
                            : server.url(QStringLiteral("/b/photo.png"));
    server.route("/page1", Route::text("[a]<img src=\"/a/photo.png\">"));
    server.route("/page2", Route::text("[b]<img src=\"" + own.toUtf8() + "\">"));
    dir.write(QStringLiteral("out/images/photo.png"), "picture z");
    const QStringList list{server.url(QStringLiteral("/page1")),
                           server.url(QStringLiteral("/page2"))};
    setlinks(list);
    {
        std::optional<FileSizeLimit> full;
        if (failure == Failure::fulldisk) full.emplace(16384);
        DiskKind readonly;
        readonly.readonly = true;
        std::optional<FakeDisk> fake;
        if (failure == Failure::readonlyfolder)
            fake.emplace(out(QStringLiteral("images")), readonly);
        ASSERT_TRUE(runtoend());
    }

    EXPECT_EQ(outbytes(QStringLiteral("images/photo.png")), "picture z");
    // What each page's picture is on the web, and which failed.
    const QMap<QString, QString> addresses{
        {QStringLiteral("a"), server.url(QStringLiteral("/a/photo.png"))},
        {QStringLiteral("b"), own}};
    QStringList failed{QStringLiteral("b")};
    if (failure == Failure::readonlyfolder) failed.prepend(QStringLiteral("a"));
    const QStringList report = engine->report().lines();
    ASSERT_EQ(report.size(), 2);
    static const QRegularExpression reference(QStringLiteral("\\[(\\w)\\]<img src=\"([^\"]*)\""));
    for (const QString& line : report) {
        const engine::ReportLineParts parts = splitreportline(line);
        SCOPED_TRACE(line.toStdString());
        const QString key = parts.address == list[0] ? QStringLiteral("a") : QStringLiteral("b");
        // The document is saved, and its line says which of its pictures did not come.
        ASSERT_TRUE(parts.result.startsWith(out(QString()))) << parts.result.toStdString();
        const QString text = decode1251(readfile(parts.result));
        const QRegularExpressionMatch m = reference.match(text);
        ASSERT_TRUE(m.hasMatch()) << text.toStdString();
        EXPECT_EQ(m.captured(1), key);
        if (failed.contains(key)) {
            EXPECT_EQ(m.captured(2), addresses[key]);
            EXPECT_EQ(parts.missingpictures, QStringList{addresses[key]});
        } else {
            EXPECT_EQ(readfile(out(m.captured(2))), "picture " + key.toUtf8());
            EXPECT_TRUE(parts.missingpictures.isEmpty());
        }
        EXPECT_TRUE(parts.missingfiles.isEmpty());
    }
    // No part of a failed picture is left behind.
    for (const QString& file : filesbelow(out(QStringLiteral("images")))) {
        const QByteArray bytes = readfile(out(QStringLiteral("images/") + file));
        EXPECT_TRUE(bytes == "picture z" || bytes == "picture a") << file.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedPictureTest,
    ::testing::Values(FailedPicture{"notfound", Failure::notfound},
                      FailedPicture{"refused", Failure::refused},
                      FailedPicture{"emptyanswer", Failure::emptyanswer},
                      FailedPicture{"fulldisk", Failure::fulldisk},
                      FailedPicture{"readonlyfolder", Failure::readonlyfolder}),
    [](const ::testing::TestParamInfo<FailedPicture>& info) { return info.param.name; });

// A file of "<DOWNLOADFILE>" that does not come leaves no path in the document, and its
// report line names it beside the saved document.
TEST_F(EngineTest, AFileThatDoesNotComeIsNamedInTheReportLine)
{
    LoopbackServer server;
    server.route("/p", Route::text("<b>own</b>"));
    server.route("/file.bin", Route::text("data", "application/octet-stream"));
    store.setflag(QStringLiteral("TForm1.CheckBox35"), true);
    store.settext(QStringLiteral("TForm46.SynEdit1"),
                  QStringLiteral("[<DOWNLOADFILE>/file.bin</DOWNLOADFILE>]"
                                 "[<DOWNLOADFILE>/gone.bin</DOWNLOADFILE>]"));
    store.settext(QStringLiteral("TForm68.Edit3"), QStringLiteral(".bin"));
    setlinks({server.url(QStringLiteral("/p"))});
    ASSERT_TRUE(runtoend());
    EXPECT_EQ(decode1251(outbytes(QStringLiteral("article_1.htm"))),
              QStringLiteral("[files/file.bin][]\r\n"));
    const engine::ReportLineParts parts =
        engine::splitreportline(engine->report().lines().value(0));
    EXPECT_EQ(parts.result, out(QStringLiteral("article_1.htm")));
    EXPECT_EQ(parts.missingfiles, QStringList{server.url(QStringLiteral("/gone.bin"))});
    EXPECT_TRUE(parts.missingpictures.isEmpty());
}

// The template's further content and files, in a run: the piece of another page, and a file
// named by the template and fetched beside the document.
TEST_F(EngineTest, TemplateBringsInFurtherContentAndFiles)
{
    LoopbackServer server;
    server.route("/p", Route::text("<b>own</b>"));
    server.route("/more", Route::text("<i>more</i>"));
    server.route("/file.bin", Route::text("data", "application/octet-stream"));
    store.setflag(QStringLiteral("TForm1.CheckBox35"), true);
    store.settext(QStringLiteral("TForm46.SynEdit1"),
                  QStringLiteral("<GETMORECONTENT><URL=\"%1\"><START=\"<i>\"><STARTCOUNT=\"0\">"
                                 "<END=\"</i>\"><ENDCOUNT=\"0\"><PARAMS=\"\"></GETMORECONTENT>\r\n"
                                 "DOWNLOADFILENAMES_doc\r\n<DOWNLOADFILE>/file.bin</DOWNLOADFILE>")
                      .arg(server.url(QStringLiteral("/more"))));
    store.settext(QStringLiteral("TForm68.Edit3"), QStringLiteral(".bin"));
    setlinks({server.url(QStringLiteral("/p"))});
    ASSERT_TRUE(runtoend());
    const QStringList files = QDir(out(QStringLiteral("files"))).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("doc"))) << files[0].toStdString();
    EXPECT_EQ(outbytes(QStringLiteral("files/") + files[0]), "data");
    EXPECT_EQ(decode1251(outbytes(QStringLiteral("article_1.htm"))),
              QStringLiteral("more\r\nfiles/") + files[0] + QStringLiteral("\r\n"));
}

} // namespace hv::test
