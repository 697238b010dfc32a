// The browser's article saver against the loopback server and real folders: numbering,
// picture names and references, failures, encoding, concurrent saves, and its settings file.

#include "net/request_settings.h"
#include "net/rotation.h"
#include "setup/article_saver.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "text/core/codec1251.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

using hv::setup::ArticleJob;
using hv::setup::ArticleSaver;
using hv::setup::BrowserSaveSettings;
using hv::test::LoopbackServer;
using hv::test::Route;
using hv::test::TempDir;

namespace {

// Fills in what the tests have in common; the title and the switches keep their defaults unless a
// test sets them. The folder "out" is not created here, so the saver has to make it.
ArticleJob job(const TempDir& dir, const QString& article, const QString& page)
{
    ArticleJob j;
    j.article = article;
    j.pageaddress = page;
    j.savepath = dir.path() + QStringLiteral("out");
    j.picturesfolder = QStringLiteral("images");
    return j;
}

QStringList filesin(const QString& folder)
{
    // Files and folders are listed together and sorted by name, so a test can compare the whole
    // content of a folder and an unexpected entry fails it.
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(PictureExtension, TakesOnlyASafeExtensionFromTheLastSegment)
{
    // Query and fragment are cut off before the dot is looked for, and letter case is kept:
    // x.JPEG?w=1#top gives .JPEG. A dot in a folder name does not count, and an ending that is too
    // long, empty or holds other characters than letters, as .j%2Fg does, gives no extension at
    // all.
    const struct {
        const char* address;
        const char* extension;
    } cases[] = {
        {"http://a.test/p/x.jpg", ".jpg"}, {"http://a.test/p/x.JPEG?w=1#top", ".JPEG"},
        {"http://a.test/img?id=5", ""},    {"http://a.test/x.php?f=../../evil.sh", ".php"},
        {"http://a.test/dir.v2/pic", ""},  {"http://a.test/x.toolong", ""},
        {"http://a.test/x.j%2Fg", ""},     {"http://a.test/x.", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hv::setup::pictureextension(QString::fromLatin1(c.address)),
                  QString::fromLatin1(c.extension))
            << c.address;
}

TEST(ArticleSaver, WritesTitleArticleAndPicturesWithRelativeOrAbsoluteReferences)
{
    LoopbackServer server;
    server.route("/p.jpg", Route::text("JPEGDATA", "image/jpeg"));
    server.route("/img", Route::text("PHPDATA", "image/png"));
    for (bool absolute : {false, true}) {
        // Each round has a new folder and a new saver, so the numbers start from 0 both times.
        TempDir dir;
        ArticleSaver saver;
        // The tag and the address are written in different letter case on purpose: /p.jpg and
        // /P.JPG are one picture, so both references must end up at images/0.jpg, though the
        // server knows only the first spelling.
        ArticleJob j = job(dir,
                           QStringLiteral("<p>text <IMG SRC=\"/p.jpg\"> 中文</p>\r\n"
                                          "<a href=\"/P.JPG\">big</a>"),
                           server.url(QStringLiteral("/dir/page.html")));
        // The line break in the title becomes a single space, so the heading stays on one line.
        j.title = QStringLiteral("Заголовок\r\nв две строки");
        j.absolutepaths = absolute;
        const auto result = saver.save(j);
        ASSERT_TRUE(result.saved) << result.failedpath.toStdString();
        const QString out = dir.path() + QStringLiteral("out/");
        EXPECT_EQ(result.articlepath, out + QStringLiteral("article-0.htm"));
        EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("images/0.jpg")));
        QFile f(result.articlepath);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QString text = hv::decode1251(bytes);
        EXPECT_TRUE(text.startsWith(QStringLiteral("<h1>Заголовок в две строки</h1>\r\n")))
            << text.toStdString();
        // The file is written in windows-1251, which has no Chinese letters, so they are kept as
        // decimal references: U+4E2D is 20013 and U+6587 is 25991.
        EXPECT_TRUE(bytes.contains("&#20013;&#25991;"));
        const QString ref = absolute
                                ? QStringLiteral("file://") + out + QStringLiteral("images/0.jpg")
                                : QStringLiteral("images/0.jpg");
        // Every reference to the picture, in any letter case.
        EXPECT_TRUE(text.contains(QStringLiteral("<IMG SRC=\"") + ref + u'"'))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("<a href=\"") + ref + u'"')) << text.toStdString();
    }
}

TEST(ArticleSaver, ScriptPicturesStayInsideThePicturesFolderWithoutExtension)
{
    LoopbackServer server;
    server.route("/img", Route::text("PHPDATA", "image/png"));
    TempDir dir;
    ArticleSaver saver;
    ArticleJob j =
        job(dir, QStringLiteral("<img src=\"/img?id=5\">"), server.url(QStringLiteral("/a.html")));
    // With this switch on, the picture of /img?id=5 is saved under its bare number. The address
    // has no extension to take, the query does not get into the name, and the type image/png sent
    // by the server does not add one.
    j.phpimages = true;
    const auto result = saver.save(j);
    ASSERT_TRUE(result.saved);
    const QString out = dir.path() + QStringLiteral("out/");
    // The three listings go from the inside out: the pictures folder, the save folder, then the
    // folder around it, so a file written to any wrong place among them would show up.
    EXPECT_EQ(filesin(out + QStringLiteral("images")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(filesin(out),
              (QStringList{QStringLiteral("article-0.htm"), QStringLiteral("images")}));
    EXPECT_EQ(filesin(dir.path()), QStringList{QStringLiteral("out")});
    QFile f(out + QStringLiteral("article-0.htm"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The article has no line end of its own; the saver adds the CR LF. The comparison is by
    // bytes, so nothing else may be added.
    EXPECT_EQ(f.readAll(), QByteArray("<img src=\"images/0\">\r\n"));
}

TEST(ArticleSaver, AFailedPictureKeepsItsNumber)
{
    LoopbackServer server;
    server.route("/good.jpg", Route::text("JPEGDATA", "image/jpeg"));
    TempDir dir;
    ArticleSaver saver;
    // A number is given to a picture whether or not its download succeeds: the missing one takes 0
    // and leaves no file, and the good one is saved as 1.jpg.
    const auto result =
        saver.save(job(dir, QStringLiteral("<img src=\"/missing.jpg\"><img src=\"/good.jpg\">"),
                       server.url(QStringLiteral("/a.html"))));
    ASSERT_TRUE(result.saved);
    const QString images = dir.path() + QStringLiteral("out/images");
    EXPECT_EQ(filesin(images), QStringList{QStringLiteral("1.jpg")});
    const auto second = saver.save(job(dir, QStringLiteral("<img src=\"/missing.jpg\">"),
                                       server.url(QStringLiteral("/a.html"))));
    // The numbering goes on after 1. pictures lists the path given to each picture, so 2.jpg is
    // named here although its download fails.
    EXPECT_EQ(second.pictures, QStringList{images + QStringLiteral("/2.jpg")});
}

// Pictures go out as the program's other requests do: its user agent and its cookie.
TEST(ArticleSaver, PicturesAreRequestedWithTheProgramsRequestSettings)
{
    LoopbackServer server;
    server.route("/p.jpg", Route::text("JPEGDATA", "image/jpeg"));
    TempDir dir;
    hv::RequestSettings requests;
    requests.set_cookie_string(QStringLiteral("session=7"));
    hv::UserAgentRotation agents;
    agents.loaduseragentstring(QStringLiteral("SaverAgent/1.0"));
    hv::ProxyRotation proxies;
    // The services are passed as pointers, so the three objects are declared before the saver and
    // outlive it.
    ArticleSaver saver(hv::RequestServices{&requests, &agents, &proxies});
    const auto result = saver.save(
        job(dir, QStringLiteral("<img src=\"/p.jpg\">"), server.url(QStringLiteral("/a.html"))));
    ASSERT_TRUE(result.saved);
    const auto seen = server.requests();
    // Asserted, because the lines below index the first request.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].header("User-Agent"), QByteArray("SaverAgent/1.0"));
    EXPECT_EQ(seen[0].header("Cookie"), QByteArray("session=7"));
    EXPECT_EQ(filesin(dir.path() + QStringLiteral("out/images")),
              QStringList{QStringLiteral("0.jpg")});
}

TEST(ArticleSaver, EmptyArticleSavesNothingAndUncreatableFolderIsReported)
{
    TempDir dir;
    ArticleSaver saver;
    // An empty article is told apart from a failure by its empty failedpath. It must not even
    // create the save folder, as the listing shows.
    const auto empty = saver.save(job(dir, QString(), QStringLiteral("http://127.0.0.1/")));
    EXPECT_FALSE(empty.saved);
    EXPECT_TRUE(empty.failedpath.isEmpty());
    EXPECT_TRUE(filesin(dir.path()).isEmpty());

    dir.write(QStringLiteral("blocker"), "a file, not a folder");
    ArticleJob j = job(dir, QStringLiteral("text"), QStringLiteral("http://127.0.0.1/"));
    // No folder can be made below a plain file, so this path fails on creation. It is given with
    // backslashes, and failedpath comes back with forward slashes.
    j.savepath = dir.path() + QStringLiteral("blocker\\sub\\");
    const auto failed = saver.save(j);
    EXPECT_FALSE(failed.saved);
    EXPECT_EQ(failed.failedpath, dir.path() + QStringLiteral("blocker/sub/"));

    // The save thread reports it. Its end is awaited, not the signal: a failure this quick can
    // come before a spy's wait begins, and that wait counts only what comes after. The thread
    // frees itself from the event loop, which does not run until the checks are done.
    auto* thread = hv::setup::loadx::startsave(std::make_shared<ArticleSaver>(), j);
    // startsave only prepares the thread, so the spy can be connected before start() and misses
    // nothing.
    QSignalSpy spy(thread, &hv::setup::loadx::failed);
    thread->start();
    ASSERT_TRUE(thread->wait(15000));
    // wait() has returned, so the thread no longer writes to the spy and it can be read from here.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), failed.failedpath);
}

// Two saves started together into a folder that holds article 0: each keeps its own text and
// they take numbers 1 and 2; the pictures of both get different numbers.
TEST(ArticleSaver, ConcurrentSavesKeepTheirOwnArticles)
{
    LoopbackServer server;
    server.route("/a.jpg", Route::text("A", "image/jpeg"));
    TempDir dir;
    // The name article-0.htm is taken before the saver starts, so numbering has to look at what
    // the folder holds.
    dir.write(QStringLiteral("out/article-0.htm"), "old");
    ArticleSaver saver;
    QStringList written[2];
    std::thread threads[2];
    // i is captured by value because the loop goes on while the thread runs. Each thread writes
    // only its own element of written, so no lock is needed; the saver itself is shared by both.
    for (int i = 0; i < 2; ++i)
        threads[i] = std::thread([&, i] {
            const auto r =
                saver.save(job(dir, QStringLiteral("article %1 <img src=\"/a.jpg\">").arg(i),
                               server.url(QStringLiteral("/x.html"))));
            written[i] << r.articlepath << r.pictures;
        });
    for (auto& t : threads) t.join();
    const QString out = dir.path() + QStringLiteral("out/");
    // Which save gets number 1 is left to chance, so the folder is checked as a whole and each
    // text is found through the path its own save returned.
    EXPECT_EQ(filesin(out),
              (QStringList{QStringLiteral("article-0.htm"), QStringLiteral("article-1.htm"),
                           QStringLiteral("article-2.htm"), QStringLiteral("images")}));
    EXPECT_EQ(filesin(out + QStringLiteral("images")),
              (QStringList{QStringLiteral("0.jpg"), QStringLiteral("1.jpg")}));
    for (int i = 0; i < 2; ++i) {
        QFile f(written[i].at(0));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(f.readAll());
        EXPECT_TRUE(text.startsWith(QStringLiteral("article %1 ").arg(i))) << text.toStdString();
        // Entry 0 is the article's path and entry 1 its picture's. The text must name that
        // picture, not the one the other save wrote.
        EXPECT_TRUE(text.contains(QFileInfo(written[i].at(1)).fileName()));
    }
}

TEST(BrowserSettingsFile, WrittenByteForByteAndReadByItsRules)
{
    TempDir dir;
    // Only three fields are set; C2, C4 and E4 in the expected bytes show the defaults of the
    // others.
    BrowserSaveSettings s;
    s.htmtotxt = true;
    s.absolutepaths = false;
    s.savepath = QStringLiteral("/tmp/статьи/");
    const QString path = dir.file(QStringLiteral("browser_x.hvp"));
    ASSERT_TRUE(hv::setup::savebrowsersettings(path, s));
    // The heading carries the file's name without its extension. The Cyrillic part of the path
    // takes one byte a letter, as in windows-1251, and each line ends in CR LF.
    QByteArray expected = "Harvella project file 2.07++ (browser_x)\r\n<C2>1</C2>\r\n<C3>1</C3>\r\n"
                          "<C4>1</C4>\r\n<C5>0</C5>\r\n<E2>/tmp/\xF1\xF2\xE0\xF2\xFC\xE8/</E2>\r\n"
                          "<E4>images</E4>\r\n";
    EXPECT_EQ(dir.read(QStringLiteral("browser_x.hvp")), expected);

    BrowserSaveSettings back;
    hv::setup::loadbrowsersettings(path, back);
    EXPECT_TRUE(back.htmtotxt);
    EXPECT_EQ(back.savepath, s.savepath);

    dir.write(QStringLiteral("b.hvp"), "<C3>yes</C3><C5>1</C5><E2>c:\\x\\</E2>");
    // other starts with htmtotxt on and absolutepaths off, the opposite of what is expected below,
    // so both results must come from the file.
    BrowserSaveSettings other = back;
    other.picturesfolder = QStringLiteral("pics");
    hv::setup::loadbrowsersettings(dir.file(QStringLiteral("b.hvp")), other);
    // "yes" is read as off, not skipped. E4 is absent from this file, so the pictures folder keeps
    // "pics", and the backslashes in E2 are taken as they stand. The heading line is not needed.
    EXPECT_FALSE(other.htmtotxt);
    EXPECT_TRUE(other.absolutepaths);
    EXPECT_EQ(other.savepath, QStringLiteral("c:\\x\\"));
    EXPECT_EQ(other.picturesfolder, QStringLiteral("pics"));

    BrowserSaveSettings untouched = other;
    // A file that is not there leaves the settings as they were.
    hv::setup::loadbrowsersettings(dir.file(QStringLiteral("missing.hvp")), untouched);
    EXPECT_EQ(untouched.savepath, other.savepath);
}
