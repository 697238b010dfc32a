// Whole-document runs against the loopback server: files, report lines, run ends.

#include "engine/result_codes.h"
#include "engine_fixture.h"
#include "support/loopback_server.h"
#include "text/core/codec1251.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>

#include <sys/stat.h>

namespace hv::test {

namespace {

using engine::splitreportline;

QStringList outputfiles(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    return names;
}

} // namespace

TEST_F(EngineTest, WholeDocumentRunOfTwentyPagesWithFiveThreads)
{
    LoopbackServer server;
    const auto body = [](int i) {
        return QStringLiteral("<html><body><p>Страница %1</p></body></html>").arg(i);
    };
    const QStringList list = servepages(server, 20, [&](int i) { return body(i).toUtf8(); });
    QSet<QString> served;
    for (int i = 1; i <= 20; ++i) served.insert(body(i) + CRLF);
    setlinks(list);
    store.settext(QStringLiteral("TForm1.Edit35"), QStringLiteral("5"));
    qint64 signalled = 0;
    QObject::connect(engine.get(), &engine::ContentEngine::progress,
                     [&](qint64 done, qint64) { signalled = std::max(signalled, done); });

    ASSERT_TRUE(runtoend());
    settle();

    ASSERT_EQ(host.finished.size(), 1u);
    EXPECT_FALSE(host.finished[0].stopped);
    EXPECT_FALSE(engine->running());
    EXPECT_EQ(host.lastdone, 20);
    EXPECT_EQ(host.lasttotal, 20);
    EXPECT_EQ(signalled, 20);
    EXPECT_TRUE(links().isEmpty());

    QStringList expectednames;
    for (int i = 1; i <= 20; ++i) expectednames << QStringLiteral("article_%1.htm").arg(i);
    std::sort(expectednames.begin(), expectednames.end());
    EXPECT_EQ(outputfiles(dir.path() + QStringLiteral("out")), expectednames);

    // Every served text once, in Windows-1251 (the default output encoding).
    QSet<QString> written;
    for (const QString& name : expectednames) written.insert(decode1251(outbytes(name)));
    EXPECT_EQ(written, served);

    const QStringList report = engine->report().lines();
    ASSERT_EQ(report.size(), 20);
    EXPECT_EQ(engine->report().savedcount(), 20);
    QSet<QString> addresses;
    for (const QString& line : report) {
        const auto parts = splitreportline(line);
        addresses.insert(parts.address);
        EXPECT_TRUE(QFile::exists(parts.result)) << parts.result.toStdString();
        EXPECT_TRUE(parts.result.startsWith(dir.path() + QStringLiteral("out/article_")));
        EXPECT_TRUE(QStringList({"UA-1", "UA-2", "UA-3"}).contains(parts.useragent));
        EXPECT_EQ(line, parts.address + "{1}" + parts.result + "{2}" + parts.useragent + "{3}");
    }
    EXPECT_EQ(addresses, QSet<QString>(list.begin(), list.end()));
}

// The same Russian text arrives in five encodings; the matching input choice (or the mark)
// gives it back.
// The workers' notices to the main thread go in batches; the end of the run must still come
// after every report line, even when the main thread looks only once all workers are done.
TEST_F(EngineTest, TheRunEndsAfterItsReportLinesReachTheMainThread)
{
    LoopbackServer server;
    setlinks(
        servepages(server, 3, [](int i) -> QByteArray { return "<p>" + QByteArray::number(i); }));
    store.settext(QStringLiteral("TForm1.Edit35"), QStringLiteral("2"));
    int shown = 0;
    int shownatend = -1;
    QObject::connect(&engine->report(), &engine::RunReport::lineadded, engine.get(),
                     [&] { ++shown; });
    QObject::connect(engine.get(), &engine::ContentEngine::runended, [&] { shownatend = shown; });
    const int before = host.ends();
    ASSERT_TRUE(engine->websnew());
    // Every worker posts its last notices while the main thread is busy here.
    engine->currentrun()->join();
    ASSERT_TRUE(waitforend(before, hv::test::kExpectMs));
    EXPECT_EQ(shownatend, 3);
}

// While a run goes on, its workers do not wake the main thread for every page: the main thread
// takes their notices on a timer of its own. They still arrive in the main thread, in order,
// the report lines carrying their saved counts in turn, the end behind all of them, and they
// arrive while a worker waits for a slow page, not only when its next notice comes.
TEST_F(EngineTest, NoticesReachTheMainThreadInOrderAndWhileAWorkerWaits)
{
    struct Case {
        const char* name;
        int threads;
        int pages;
        // The page that answers late (1-based), 0 for none: once the test has seen the lines
        // before it.
        int slowpage;
    };
    const Case cases[] = {
        {"one thread, a slow page in the middle", 1, 6, 4},
        {"five threads", 5, 30, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        LoopbackServer server;
        HeldAnswers late;
        QStringList list;
        for (int i = 1; i <= t.pages; ++i) {
            Route route = Route::text("<p>" + QByteArray::number(i));
            if (i == t.slowpage) route.before = late.hook();
            server.route("/p" + QByteArray::number(i), route);
            list << server.url(QStringLiteral("/p%1").arg(i));
        }
        setlinks(list);
        store.settext(QStringLiteral("TForm1.Edit35"), QString::number(t.threads));
        engine = std::make_unique<engine::ContentEngine>(
            store, host, engine::RunServices{&requests, &agents, &proxies}, *messages);

        QStringList lines;
        QList<qint64> saved;
        QList<qint64> done;
        bool elsewhere = false;
        int linesatend = -1;
        qint64 doneatend = -1;
        QThread* const main = QCoreApplication::instance()->thread();
        QObject::connect(&engine->report(), &engine::RunReport::lineadded, engine.get(),
                         [&](const QString& line, qint64 count) {
                             elsewhere = elsewhere || QThread::currentThread() != main;
                             lines << splitreportline(line).address;
                             saved << count;
                         });
        QObject::connect(engine.get(), &engine::ContentEngine::progress, [&](qint64 d, qint64) {
            elsewhere = elsewhere || QThread::currentThread() != main;
            done << d;
        });
        QObject::connect(engine.get(), &engine::ContentEngine::runended, [&] {
            linesatend = int(lines.size());
            doneatend = done.isEmpty() ? -1 : done.last();
        });

        const int before = host.ends();
        ASSERT_TRUE(engine->websnew());
        if (t.slowpage > 0) {
            // The worker has asked for the slow page only after it handed over the pages
            // before it; their lines come while it waits, with nothing more from it.
            ASSERT_TRUE(
                waituntil([&] { return lines.size() >= t.slowpage - 1; }, hv::test::kExpectMs));
            EXPECT_EQ(lines.size(), t.slowpage - 1);
            EXPECT_EQ(host.ends(), before);
            late.release();
        }
        ASSERT_TRUE(waitforend(before, hv::test::kExpectMs));
        settle();

        EXPECT_FALSE(elsewhere);
        EXPECT_EQ(linesatend, t.pages);
        EXPECT_EQ(doneatend, t.pages);
        ASSERT_EQ(lines.size(), t.pages);
        // Every page saved: the n-th line carries the saved count n, whichever worker gave it.
        for (int n = 0; n < t.pages; ++n) EXPECT_EQ(saved[n], n + 1);
        // One worker takes the list in order.
        if (t.threads == 1) {
            EXPECT_EQ(lines, list);
        }
        EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    }
}

// A run whose engine goes while a worker waits for its page: the worker ends with that item,
// the notices it leaves behind are dropped, nothing runs on the engine that is gone.
TEST_F(EngineTest, AnEngineDestroyedWhileItsWorkerWaitsEndsCleanly)
{
    LoopbackServer server;
    Route slow = Route::text("<p>2");
    slow.delayms = 60000;
    server.route("/p1", Route::text("<p>1"));
    server.route("/p2", slow);
    server.route("/p3", Route::text("<p>3"));
    setlinks({server.url(QStringLiteral("/p1")), server.url(QStringLiteral("/p2")),
              server.url(QStringLiteral("/p3"))});
    int shown = 0;
    QObject::connect(&engine->report(), &engine::RunReport::lineadded, engine.get(),
                     [&] { ++shown; });
    ASSERT_TRUE(engine->websnew());
    ASSERT_TRUE(waituntil([&] { return shown >= 1 && server.requests().size() == 2; },
                          hv::test::kExpectMs));
    engine.reset();
    settle();
    // No later item began.
    EXPECT_FALSE(QFile::exists(out(QStringLiteral("article_3.htm"))));
    EXPECT_EQ(host.ends(), 0);
}

// The whole page as decoded holds no user mark, so its own naming tag is text; a tag the user's
// main-code rules put into it names the file.
TEST_F(EngineTest, AWholePageIsNamedOnlyByATagTheUsersRulesBroughtIn)
{
    struct Case {
        const char* name;
        QByteArray page;
        QString rules;
        QString file;
        QByteArray written;
    };
    const Case cases[] = {
        {"the page's own tag", "<p>x\r\nDOCSNAMES_page.htm", QString(),
         QStringLiteral("article_1.htm"), "<p>x\r\nDOCSNAMES_page.htm\r\n"},
        {"a tag of the rules", "<p>x\r\n<q>", QStringLiteral("<q>|DOCSNAMES_own.htm"),
         QStringLiteral("own.htm"), "<p>x\r\n"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        TempDir folder;
        store.settext(QStringLiteral("TForm1.Edit7"), folder.path() + QStringLiteral("out"));
        store.settext(QStringLiteral("TForm84.Memo1"), t.rules);
        LoopbackServer server;
        server.route("/p", Route::text(t.page));
        setlinks({server.url(QStringLiteral("/p"))});
        ASSERT_TRUE(runtoend());
        EXPECT_EQ(QDir(folder.path() + QStringLiteral("out")).entryList(QDir::Files),
                  QStringList{t.file});
        EXPECT_EQ(folder.read(QStringLiteral("out/") + t.file), t.written);
    }
}

TEST_F(EngineTest, EncodingsGiveTheSameRussianText)
{
    const QString win = testdata(QStringLiteral(
        "cyrillic/windows-1251/_chromium_windows-1251_with_no_encoding_specified.html"));
    const QString koi = testdata(
        QStringLiteral("cyrillic/koi8-r/_chromium_KOI8-R_with_no_encoding_specified.html"));
    const QString iso = testdata(
        QStringLiteral("cyrillic/iso-8859-5/_chromium_ISO-8859-5_with_no_encoding_specified.html"));
    const QString udewin = testdata(QStringLiteral("cyrillic/windows-1251/_ude_1.txt"));
    const QString udeutf8 = testdata(QStringLiteral("cyrillic/utf-8/_ude_russian.txt"));
    const QString udekoi = testdata(QStringLiteral("cyrillic/koi8-r/_ude_1.txt"));
    for (const QString& f : {win, koi, iso, udewin, udeutf8, udekoi}) HV_REQUIRE_TESTDATA(f);
    const auto readall = [](const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    // The page's text without its title line (each file's title names its own encoding).
    const auto body = [](const QString& text) {
        QStringList lines;
        for (const QString& line : splitlines(text))
            if (!line.contains(QStringLiteral("<title>"))) lines << line;
        return lines;
    };
    const QByteArray winbytes = readall(win);
    const QString reference = decode1251(winbytes);
    const QByteArray utf8 = reference.toUtf8();
    const QByteArray utf8bom = QByteArray("\xEF\xBB\xBF") + utf8;

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* button;
        QString expected;
    };
    const Case cases[] = {
        {"windows-1251 as ansi", winbytes, "RadioButton5", reference},
        {"windows-1251 under auto", winbytes, "RadioButton7", reference},
        {"koi8-r as koi", readall(koi), "RadioButton3", reference},
        {"iso-8859-5 as ISO", readall(iso), "RadioButton14", reference},
        {"utf-8 as utf-8", utf8, "RadioButton6", reference},
        {"utf-8 under auto", utf8, "RadioButton7", reference},
        {"utf-8 with mark under koi", utf8bom, "RadioButton3", reference},
        {"real utf-8 under auto", readall(udeutf8), "RadioButton7", decode1251(readall(udewin))},
        {"real utf-8 as utf-8", readall(udeutf8), "RadioButton6", decode1251(readall(udewin))},
        {"real koi8-r as koi", readall(udekoi), "RadioButton3", decode1251(readall(udewin))},
        // "И" is D0 98 in UTF-8; 0x98 has no Windows-1251 letter.
        {"D0 98 under auto", QByteArray("<p>\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD</p>"), "RadioButton7",
         QStringLiteral("<p>Иван</p>")},
        {"D0 98 as utf-8", QByteArray("<p>\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD</p>"), "RadioButton6",
         QStringLiteral("<p>Иван</p>")},
    };
    LoopbackServer server;
    store.checkbutton(QStringLiteral("TForm1.RadioButton11")); // output in UTF-8 with its mark
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++k;
        const QByteArray path = "/page" + QByteArray::number(k);
        server.route(path, Route::text(c.bytes, "text/html"));
        const QString folder = dir.path() + QStringLiteral("enc%1").arg(k);
        store.settext(QStringLiteral("TForm1.Edit7"), folder);
        store.checkbutton(QString(QStringLiteral("TForm1.") + QLatin1String(c.button)));
        setlinks({server.url(QString::fromLatin1(path))});
        ASSERT_TRUE(runtoend());
        const QString written = readtextfile(folder + QStringLiteral("/article_1.htm"));
        EXPECT_EQ(body(written), body(c.expected));
    }
}

TEST_F(EngineTest, OutputBytesInTheThreeEncodings)
{
    LoopbackServer server;
    server.route("/p", Route::text(QStringLiteral("Привет").toUtf8()));
    struct Case {
        const char* button;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"RadioButton8", QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2\r\n")},
        {"RadioButton11",
         QByteArray("\xEF\xBB\xBF\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\r\n")},
        // "utf-8 без BOM" drops the page's final line break.
        {"RadioButton12", QByteArray("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82")},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const QString folder = dir.path() + QStringLiteral("bytes%1").arg(++k);
        store.settext(QStringLiteral("TForm1.Edit7"), folder);
        store.checkbutton(QString(QStringLiteral("TForm1.") + QLatin1String(c.button)));
        setlinks({server.url(QStringLiteral("/p"))});
        ASSERT_TRUE(runtoend());
        QFile f(folder + QStringLiteral("/article_1.htm"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.bytes);
    }
}

// In every output encoding the header stands on a line of its own above the documents; the
// writers of "utf-8 без BOM" leave no final line break, and what they append still starts a
// line of its own.
TEST_F(EngineTest, OneFileModeWritesTheHeaderOncePerFile)
{
    LoopbackServer server;
    const QStringList list =
        servepages(server, 4, [](int i) -> QByteArray { return "D" + QByteArray::number(i); });
    store.setflag(QStringLiteral("TForm1.CheckBox38"), true);
    store.settext(QStringLiteral("TForm46.Edit1"), QStringLiteral("HEAD"));
    const QByteArray bom("\xEF\xBB\xBF");
    struct Case {
        const char* encoding; // the output encoding's radio button
        const char* perfile;
        QByteArray first;
        QByteArray second; // empty: no second file
    };
    const Case cases[] = {
        {"RadioButton8", "3", "HEAD\r\nD1\r\nD2\r\nD3\r\n", "HEAD\r\nD4\r\n"},
        {"RadioButton8", "0", "HEAD\r\nD1\r\nD2\r\nD3\r\nD4\r\n", ""},
        {"RadioButton11", "3", bom + "HEAD\r\nD1\r\nD2\r\nD3\r\n", bom + "HEAD\r\nD4\r\n"},
        {"RadioButton11", "0", bom + "HEAD\r\nD1\r\nD2\r\nD3\r\nD4\r\n", ""},
        {"RadioButton12", "3", "HEAD\r\nD1\r\nD2\r\nD3", "HEAD\r\nD4"},
        {"RadioButton12", "0", "HEAD\r\nD1\r\nD2\r\nD3\r\nD4", ""},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + " " + c.perfile);
        const QString folder = dir.path() + QStringLiteral("one%1/").arg(++k);
        store.settext(QStringLiteral("TForm1.Edit7"), folder);
        store.settext(QStringLiteral("TForm1.ComboBox5"), QLatin1String(c.perfile));
        store.checkbutton(QString(QStringLiteral("TForm1.") + QLatin1String(c.encoding)));
        setlinks(list);
        ASSERT_TRUE(runtoend());
        QFile first(folder + QStringLiteral("article_all_1.htm"));
        ASSERT_TRUE(first.open(QIODevice::ReadOnly));
        EXPECT_EQ(first.readAll(), c.first);
        QFile second(folder + QStringLiteral("article_all_2.htm"));
        if (c.second.isEmpty()) {
            EXPECT_FALSE(second.exists());
        } else {
            ASSERT_TRUE(second.open(QIODevice::ReadOnly));
            EXPECT_EQ(second.readAll(), c.second);
        }
        EXPECT_EQ(engine->report().savedcount(), 4);
    }
}

TEST_F(EngineTest, ExistingFileMakesTheFirstDocumentNumberTwo)
{
    LoopbackServer server;
    server.route("/p", Route::text("new"));
    dir.write(QStringLiteral("out/article_1.htm"), "old");
    setlinks({server.url(QStringLiteral("/p"))});
    ASSERT_TRUE(runtoend());
    EXPECT_EQ(outbytes(QStringLiteral("article_1.htm")), QByteArray("old"));
    EXPECT_EQ(outbytes(QStringLiteral("article_2.htm")), QByteArray("new\r\n"));
}

// Workers that name documents side by side pass over the files already there and never
// share a number: the run's documents fill exactly the free numbers from 1 on. Names that only
// look alike take no number.
TEST_F(EngineTest, ManyWorkersNumberAroundTheFilesAlreadyThere)
{
    LoopbackServer server;
    const QStringList list =
        servepages(server, 40, [](int i) { return QStringLiteral("page %1").arg(i).toUtf8(); });
    const QList<int> existing = {1, 5, 6, 30};
    for (int n : existing) dir.write(QStringLiteral("out/article_%1.htm").arg(n), "old");
    const QStringList alike = {"article_02.htm", "article_3.txt", "Article_4.htm",
                               "article_7.htm.bak", "article_-8.htm"};
    for (const QString& name : alike) dir.write(QStringLiteral("out/") + name, "alike");
    setlinks(list);
    store.settext(QStringLiteral("TForm1.Edit35"), QStringLiteral("10"));
    ASSERT_TRUE(runtoend());

    QStringList expectednames = alike;
    for (int n = 1; n <= 44; ++n) expectednames << QStringLiteral("article_%1.htm").arg(n);
    QStringList names = outputfiles(dir.path() + QStringLiteral("out"));
    std::sort(expectednames.begin(), expectednames.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expectednames);
    for (const QString& name : alike)
        EXPECT_EQ(outbytes(name), QByteArray("alike")) << name.toStdString();
    QSet<QString> written;
    for (int n = 1; n <= 44; ++n) {
        const QByteArray bytes = outbytes(QStringLiteral("article_%1.htm").arg(n));
        if (existing.contains(n))
            EXPECT_EQ(bytes, QByteArray("old")) << n;
        else
            written.insert(QString::fromLatin1(bytes));
    }
    QSet<QString> served;
    for (int i = 1; i <= 40; ++i) served.insert(QStringLiteral("page %1\r\n").arg(i));
    EXPECT_EQ(written, served);
}

// The numbered names are chosen from what the folder held when the run first looked; files
// made there while a document is on its way (by another program, another run) are left as
// they are and the document takes the next free number, whichever writer saves it.
TEST_F(EngineTest, FilesMadeWhileTheDocumentIsOnItsWayAreNotReplaced)
{
    LoopbackServer server;
    Route picture = Route::text("png", "image/png");
    // The picture is fetched after the document was named and before it is written.
    picture.before = [this] {
        dir.write(QStringLiteral("out/article_1.htm"), "made meanwhile");
        dir.write(QStringLiteral("out/article_2.htm"), "made meanwhile too");
    };
    server.route("/a.png", picture);
    server.route("/p", Route::text("<img src=\"/a.png\">"));
    store.setflag(QStringLiteral("TForm1.CheckBox1"), true);
    // Windows-1251 through the line writer, then UTF-8 without its mark through the text writer.
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8);
        ASSERT_TRUE(QDir(dir.path() + QStringLiteral("out")).removeRecursively());
        setlinks({server.url(QStringLiteral("/p"))});
        if (utf8) store.checkbutton(QStringLiteral("TForm1.RadioButton12"));
        ASSERT_TRUE(runtoend());
        EXPECT_EQ(outbytes(QStringLiteral("article_1.htm")), QByteArray("made meanwhile"));
        EXPECT_EQ(outbytes(QStringLiteral("article_2.htm")), QByteArray("made meanwhile too"));
        EXPECT_TRUE(outbytes(QStringLiteral("article_3.htm")).startsWith("<img src=\"images/"));
        EXPECT_EQ(splitreportline(engine->report().lines().value(0)).result,
                  out(QStringLiteral("article_3.htm")));
    }
}

// Failed items: the code in the report line, nothing written.
TEST_F(EngineTest, FailedItemsReportTheirCode)
{
    LoopbackServer server;
    dir.write(QStringLiteral("local.htm"), "on disk");
    // A local path that names no file of its own: a pipe would block the worker for good.
    const QString pipe = dir.path() + QStringLiteral("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case {
        QString link;
        QString result;
    };
    const Case cases[] = {
        {server.url(QStringLiteral("/missing")), QStringLiteral("1")},
        {dir.path() + QStringLiteral("nothing-here.htm"), QStringLiteral("6")},
        {pipe, QStringLiteral("6")},
        {dir.path() + QStringLiteral("out"), QStringLiteral("6")},
        {dir.path() + QStringLiteral("local.htm"),
         dir.path() + QStringLiteral("out/article_1.htm")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        setlinks({c.link});
        ASSERT_TRUE(runtoend());
        const QStringList report = engine->report().lines();
        ASSERT_EQ(report.size(), 1);
        EXPECT_EQ(report[0], c.link + "{1}" + c.result + "{2}UA-1{3}");
    }
    EXPECT_EQ(outbytes(QStringLiteral("article_1.htm")), QByteArray("on disk\r\n"));
    EXPECT_EQ(outputfiles(dir.path() + QStringLiteral("out")), QStringList{"article_1.htm"});
}

// A document whose folder cannot be made is not saved, not counted and not recorded as
// loaded; its neighbour is, with the link-list line as it stood.
TEST_F(EngineTest, FailedWriteGivesCode30AndRecordsNothing)
{
    LoopbackServer server;
    server.route("/p", Route::text("text"));
    dir.write(QStringLiteral("out/blocker"), "a file where the folder would go");
    const QString loaded = dir.path() + QStringLiteral("loaded.txt");
    store.settext(QStringLiteral("TForm1.Edit95"), loaded);
    store.setflag(QStringLiteral("TForm64.CheckBox2"), true); // folders by [PARAM]
    store.setflag(QStringLiteral("TForm70.CheckBox3"), true); // project loaded-links log
    const QString blocked = server.url(QStringLiteral("/p")) + QStringLiteral("[PARAM]:blocker");
    const QString fine = server.url(QStringLiteral("/p?b")) + QStringLiteral("[PARAM]:Cars");
    setlinks({blocked});

    ASSERT_TRUE(runtoend());
    ASSERT_EQ(engine->report().lines().size(), 1);
    EXPECT_EQ(engine->report().lines()[0],
              server.url(QStringLiteral("/p")) + QStringLiteral("{1}30{2}UA-1{3}"));
    EXPECT_EQ(engine->report().savedcount(), 0);
    EXPECT_EQ(dir.read(QStringLiteral("loaded.txt")), QByteArray());
    EXPECT_FALSE(dir.exists(QStringLiteral("out/loadedlinks.txt")));
    EXPECT_EQ(engine::resultmessage(30),
              QStringLiteral("файл не сохранен: не удалось записать файл"));

    setlinks({fine});
    ASSERT_TRUE(runtoend());
    EXPECT_EQ(dir.read(QStringLiteral("out/cars/article_1.htm")), QByteArray("text\r\n"));
    EXPECT_EQ(dir.read(QStringLiteral("loaded.txt")), (fine + CRLF).toUtf8());
    EXPECT_EQ(dir.read(QStringLiteral("out/loadedlinks.txt")),
              (server.url(QStringLiteral("/p?b")) + CRLF).toUtf8());
}

// A loaded-links file written by hand may end without a line break; a saved address still
// goes on a line of its own, so that the next run drops both.
TEST_F(EngineTest, LoadedLinkGoesOnALineOfItsOwn)
{
    LoopbackServer server;
    server.route("/p", Route::text("text"));
    dir.write(QStringLiteral("loaded.txt"), "http://old.example/");
    store.settext(QStringLiteral("TForm1.Edit95"), dir.path() + QStringLiteral("loaded.txt"));
    const QString link = server.url(QStringLiteral("/p"));
    setlinks({link});
    ASSERT_TRUE(runtoend());
    EXPECT_EQ(dir.read(QStringLiteral("loaded.txt")),
              QByteArray("http://old.example/\r\n") + (link + CRLF).toUtf8());
}

TEST_F(EngineTest, StopEndsTheRunAfterTheItemInProgress)
{
    LoopbackServer server;
    // The third page is held until the run has ended: the stop comes while it is on its way.
    HeldAnswers third;
    const QStringList list = servepages(server, 8);
    Route held = Route::text("x");
    held.before = third.hook();
    server.route("/p3", held);
    setlinks(list);
    const int before = host.ends();
    ASSERT_TRUE(engine->websnew());
    ASSERT_TRUE(waituntil([&] { return server.requests().size() == 3; }));
    engine->stop();
    // Well within the hold: the stop itself ends the transfer.
    ASSERT_TRUE(waitforend(before, hv::test::kExpectMs));
    third.release();
    settle();

    EXPECT_EQ(server.settledrequests().size(), 3);
    const QStringList report = engine->report().lines();
    ASSERT_EQ(report.size(), 2);
    EXPECT_EQ(splitreportline(report[1]).address, list[1]);
    // The transfer in progress was cut short: its page is back at the top, unreported.
    ASSERT_EQ(host.finished.size(), 1u);
    EXPECT_TRUE(host.finished[0].stopped);
    EXPECT_EQ(host.finished[0].remaining, 6);
    EXPECT_EQ(links(), list.mid(2));
}

// A transfer cut short by the stop is no failed page: neither the ban option (which would put
// the link back at the end and restart the run after its notice) nor the fallback text (which
// would save a stand-in document for a page that never failed) reacts to it. The page is back
// at the top once, unreported.
TEST_F(EngineTest, StoppedTransferIsNeitherBannedNorReplacedByTheFallback)
{
    struct Case {
        const char* name;
        bool ban;
        bool fallback;
    };
    const Case cases[] = {{"ban", true, false}, {"fallback", false, true}, {"both", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        // Held until the run has ended: the stop comes while the page is on its way.
        HeldAnswers held;
        Route slow = Route::text("x");
        slow.before = held.hook();
        server.route("/slow", slow);
        server.route("/next", Route::text("y"));
        store.setflag(QStringLiteral("TForm1.CheckBox94"), c.ban);
        store.settext(QStringLiteral("TForm83.Memo1"),
                      c.fallback ? QStringLiteral("запасной текст") : QString());
        const QStringList list = {server.url(QStringLiteral("/slow")),
                                  server.url(QStringLiteral("/next"))};
        setlinks(list);
        const int before = host.ends();
        const int notices = host.bannotices;
        ASSERT_TRUE(engine->websnew());
        ASSERT_TRUE(waituntil([&] { return server.requests().size() == 1; }));
        engine->stop();
        ASSERT_TRUE(waitforend(before, hv::test::kExpectMs));
        held.release();
        settle();

        ASSERT_FALSE(host.finished.empty());
        EXPECT_FALSE(host.finished.back().ban_requeued);
        EXPECT_EQ(host.bannotices, notices);
        EXPECT_EQ(links(), list);
        EXPECT_TRUE(engine->report().lines().isEmpty());
        EXPECT_FALSE(QFile::exists(out(QStringLiteral("article_1.htm"))));
    }
}

// A worker waiting out the request pause stops waiting at the stop, and sends nothing.
TEST_F(EngineTest, StopEndsAPauseAtOnce)
{
    LoopbackServer server;
    const QStringList list = servepages(server, 4);
    setlinks(list);
    store.settext(QStringLiteral("TForm1.Edit35"), QStringLiteral("2"));
    store.settext(QStringLiteral("TForm1.Edit13"), QStringLiteral("60000"));
    const int before = host.ends();
    ASSERT_TRUE(engine->websnew());
    ASSERT_TRUE(waituntil([&] { return !engine->report().lines().isEmpty(); }));
    engine->stop();
    ASSERT_TRUE(waitforend(before, hv::test::kExpectMs));
    settle();
    ASSERT_EQ(server.settledrequests().size(), 1);
    // One page was loaded; the item the other worker held in its pause and those waiting their
    // turn went back to the list in their order. Which of the first two workers passes the
    // pacing gate first is up to the scheduler.
    EXPECT_EQ(engine->report().lines().size(), 1);
    QStringList rest = list;
    const QString loaded = QString::fromLatin1(server.requests()[0].target);
    rest.removeIf([&](const QString& l) { return l.endsWith(loaded); });
    EXPECT_EQ(rest.size(), 3);
    EXPECT_EQ(links(), rest);
    EXPECT_EQ(engine->report().savedcount(), 1);
}

TEST_F(EngineTest, LoadedLinksFileDropsLoadedAndRepeatedLinesIgnoringCase)
{
    LoopbackServer server;
    const QString a = server.url(QStringLiteral("/a")), b = server.url(QStringLiteral("/b"));
    const QString bupper = server.url(QStringLiteral("/B"));
    const QString file = dir.path() + QStringLiteral("loaded.txt");
    store.settext(QStringLiteral("TForm1.Edit95"), file);
    struct Case {
        QByteArray filetext;
        QList<QByteArray> requested;
    };
    const Case cases[] = {
        {a.toUpper().toLatin1() + "\r\n", {"/b"}},
        // An empty file drops nothing, not even repeats.
        {"", {"/a", "/b", "/B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filetext.toStdString());
        dir.write(QStringLiteral("loaded.txt"), c.filetext);
        const qsizetype seen = server.requests().size();
        setlinks({a, b, bupper});
        ASSERT_TRUE(runtoend());
        QList<QByteArray> requested;
        for (const ReceivedRequest& r : server.requests().mid(seen))
            if (!r.target.startsWith("/www")) requested << r.target;
        EXPECT_EQ(requested, c.requested);
    }
    // A list the filter empties while the scheduler runs hands over to it; no run starts.
    dir.write(QStringLiteral("loaded.txt"), a.toLatin1() + "\r\n");
    host.scheduler = true;
    setlinks({a.toUpper()});
    EXPECT_FALSE(engine->websnew());
    EXPECT_EQ(host.nextprojects, 1);
    EXPECT_FALSE(engine->running());
}

// The 404 answer's own body ("not found") must not become the page: it would empty the
// fallback text and be saved in its place.
TEST_F(EngineTest, FallbackTextStandsInForAFailedPage)
{
    LoopbackServer server;
    store.settext(QStringLiteral("TForm83.Memo1"), QStringLiteral("запасной текст"));
    setlinks({server.url(QStringLiteral("/gone"))});
    ASSERT_TRUE(runtoend());
    EXPECT_EQ(decode1251(outbytes(QStringLiteral("article_1.htm"))),
              QStringLiteral("запасной текст\r\n"));
    EXPECT_EQ(engine->report().savedcount(), 1);
}

TEST_F(EngineTest, BanPutsTheLinkBackWithItsParameterAndEndsTheRun)
{
    LoopbackServer server;
    server.route("/ok1", Route::text("1"));
    server.route("/ok2", Route::text("2"));
    store.setflag(QStringLiteral("TForm1.CheckBox94"), true);
    const QString banned = server.url(QStringLiteral("/gone")) + QStringLiteral("[PARAM]:Cars");
    setlinks({banned, server.url(QStringLiteral("/ok1")), server.url(QStringLiteral("/ok2"))});
    ASSERT_TRUE(runtoend());
    settle();
    ASSERT_EQ(host.finished.size(), 1u);
    EXPECT_TRUE(host.finished[0].ban_requeued);
    EXPECT_EQ(links(), QStringList({server.url(QStringLiteral("/ok1")),
                                    server.url(QStringLiteral("/ok2")), banned}));
    ASSERT_EQ(engine->report().lines().size(), 1);
    EXPECT_EQ(splitreportline(engine->report().lines()[0]).result, QStringLiteral("1"));
}

TEST_F(EngineTest, NewRunIsRefusedWhileOneIsGoingOn)
{
    LoopbackServer server;
    // The run's page is held until the second start has been refused.
    HeldAnswers held;
    Route slow = Route::text("x");
    slow.before = held.hook();
    server.route("/slow", slow);
    setlinks({server.url(QStringLiteral("/slow"))});
    const int before = host.ends();
    ASSERT_TRUE(engine->websnew());
    ASSERT_TRUE(waituntil([&] { return server.requests().size() == 1; }));
    EXPECT_FALSE(engine->websnew());
    EXPECT_EQ(messages->texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Пожалуйста, дождитесь завершения предыдущей операции.")});
    held.release();
    ASSERT_TRUE(waitforend(before));
    settle();
    EXPECT_EQ(host.ends(), before + 1);
    EXPECT_EQ(host.started.size(), 1u);
}

// A refused start leaves the run going on as it was: its user agents go on in turn.
TEST_F(EngineTest, RefusedStartKeepsTheRunningRunsUserAgentTurn)
{
    LoopbackServer server;
    // The first page is held until the second start has been refused.
    HeldAnswers held;
    Route slow = Route::text("x");
    slow.before = held.hook();
    server.route("/slow", slow);
    server.route("/p", Route::text("x"));
    setlinks({server.url(QStringLiteral("/slow")), server.url(QStringLiteral("/p"))});
    const int before = host.ends();
    ASSERT_TRUE(engine->websnew());
    ASSERT_TRUE(waituntil([&] { return server.requests().size() == 1; }));
    EXPECT_FALSE(engine->websnew());
    held.release();
    ASSERT_TRUE(waitforend(before));
    const QList<ReceivedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].header("User-Agent"), QByteArray("UA-1"));
    EXPECT_EQ(requests[1].header("User-Agent"), QByteArray("UA-2"));
}

// "не очищать отчет" keeps the lines of earlier runs; the saved count is the run's own.
TEST_F(EngineTest, ReportKeepsEarlierLinesWhenAsked)
{
    LoopbackServer server;
    server.route("/p", Route::text("x"));
    store.setflag(QStringLiteral("TForm70.CheckBox2"), true);
    for (int run = 1; run <= 2; ++run) {
        setlinks({server.url(QStringLiteral("/p"))});
        ASSERT_TRUE(runtoend());
        EXPECT_EQ(engine->report().lines().size(), run);
        EXPECT_EQ(engine->report().savedcount(), 1);
    }
    store.setflag(QStringLiteral("TForm70.CheckBox2"), false);
    setlinks({server.url(QStringLiteral("/p"))});
    ASSERT_TRUE(runtoend());
    EXPECT_EQ(engine->report().lines().size(), 1);
}

TEST_F(EngineTest, PreviewTakesTheSelectedLineWhichStays)
{
    LoopbackServer server;
    server.route("/p", Route::text("preview text"));
    const QStringList list{server.url(QStringLiteral("/other")), server.url(QStringLiteral("/p"))};
    setlinks(list);
    store.settext(QStringLiteral("TForm1.Edit35"), QStringLiteral("5"));
    store.settext(QStringLiteral("TForm1.ComboBox1"), QStringLiteral("txt"));
    ASSERT_TRUE(previewtoend(list[1]));
    ASSERT_EQ(host.previews.size(), 1u);
    EXPECT_TRUE(host.finished.empty());
    EXPECT_EQ(host.previews[0].code, 0);
    EXPECT_TRUE(host.previews[0].file.endsWith(QStringLiteral("preview_files/article_1.htm")));
    EXPECT_EQ(readtextfile(host.previews[0].file), QStringLiteral("preview text\r\n"));
    EXPECT_EQ(links(), list);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(host.steps.contains(QStringLiteral("загрузка кода")));
    EXPECT_EQ(engine->currentrun()->run_thread_count.load(), 5);
}

} // namespace hv::test
