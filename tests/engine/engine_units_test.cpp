// Decoding, names kept inside the save folder, the save folder fallback and the output names
// of the save stage, on their own.

#include "engine/item_stages.h"
#include "engine/output_files.h"
#include "engine/page_decoding.h"
#include "engine/result_codes.h"
#include "engine/run.h"
#include "engine/safe_paths.h"
#include "engine_fixture.h"
#include "support/test_support.h"
#include "text/core/codec1251.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"
#include "text/macros/user_marks.h"
#include "text/scan_levels.h"

#include <QFile>
#include <QSet>

#include <random>
#include <thread>
#include <vector>

namespace hv::test {

namespace {

using namespace hv::engine;

} // namespace

TEST(PageDecoding, Utf8Test)
{
    test::foreachscanlevel([&] {
        struct Case {
            QByteArray bytes;
            bool utf8;
        };
        const Case cases[] = {
            {"plain ascii", false},
            {"", false},
            {"\xD0\x98", true},                  // И
            {"\xE2\x82\xAC", true},              // €
            {"\xF0\x9F\x98\x80", true},          // an emoji
            {"\xED\xA0\x80", true},              // 0xED takes any two continuation bytes
            {"\xC1\xBF", false},                 // overlong lead
            {"\xE0\x80\x80", false},             // 0xE0 needs A0..BF next
            {"\xF4\x90\x80\x80", false},         // above U+10FFFF
            {"\xD0", false},                     // cut short
            {"\xCF\xF0\xE8\xE2\xE5\xF2", false}, // Windows-1251 "Привет"
        };
        for (const Case& c : cases)
            EXPECT_EQ(isutf8(c.bytes), c.utf8) << c.bytes.toHex().toStdString();
    });
}

// "auto" decodes in one pass what the test and the decoder it stands for give: UTF-8 when the
// bytes are well-formed UTF-8, Windows-1251 otherwise; for pieces at any place in long texts.
TEST(PageDecoding, AutoDecodesAsTheTestDecides)
{
    test::foreachscanlevel([&] {
        const QByteArray pieces[] = {"a",
                                     "plain text ",
                                     "\xD0\x98",
                                     "\xE2\x82\xAC",
                                     "\xF0\x9F\x98\x80",
                                     "\xED\x9F\xBF",
                                     "\xED\xA0\x80",
                                     "\xCF\xF0\xE8",
                                     "\xD0",
                                     "\xE0\x80\x80",
                                     "\xF4\x90\x80",
                                     QByteArray(1, '\0'),
                                     "\xC2\xA0",
                                     "\xEF\xBF\xBF"};
        std::mt19937 rng(7);
        for (int round = 0; round < 2000; ++round) {
            QByteArray bytes;
            const int count = std::uniform_int_distribution<int>(0, 12)(rng);
            for (int k = 0; k < count; ++k) {
                const auto& piece =
                    pieces[std::uniform_int_distribution<size_t>(0, std::size(pieces) - 1)(rng)];
                // Mostly clean pieces, so that well-formed texts come up often.
                if (round % 2 == 0 &&
                    !QString::fromUtf8(piece).contains(QChar::ReplacementCharacter) &&
                    !piece.startsWith("\xED\xA0"))
                    bytes += piece.repeated(std::uniform_int_distribution<int>(1, 9)(rng));
                else if (round % 2 == 1)
                    bytes += piece;
            }
            // Decoded page text is made inert (a NUL becomes U+FFFD) after the decoding itself.
            const QString expected =
                inerttext(isutf8(bytes) ? QString::fromUtf8(bytes) : decode1251(bytes));
            ASSERT_EQ(decodepage(bytes, InputEncoding::Auto), expected)
                << bytes.toHex().toStdString();
        }
    });
}

// The page text is the decoded text read as lines and joined again, whatever the bytes: line
// ends of every kind (at any place of the sixteen-byte steps of plain text), NULs, user marks,
// broken sequences, by every input choice, and the pages of the test data.
TEST(PageDecoding, PageTextIsTheDecodedTextWithItsLinesJoined)
{
    test::foreachscanlevel([&] {
        const auto expected = [](const QByteArray& bytes, InputEncoding e) {
            return joinlines(splitlines(decodepage(bytes, e)));
        };
        const QByteArray pieces[] = {"a",
                                     "plain text of some length ",
                                     "\r",
                                     "\n",
                                     "\r\n",
                                     "\n\r",
                                     QByteArray(1, '\0'),
                                     "\xEF\xB7\x91", // a user mark in UTF-8
                                     "\xD0\x98\xD0\xBC\xD1\x8F",
                                     "\xE2\x82\xAC",
                                     "\xF0\x9F\x98\x80",
                                     "\xED\xA0\x80",
                                     "\xCF\xF0\xE8",
                                     "\xD0",
                                     "\x98"};
        const InputEncoding encodings[] = {InputEncoding::Auto, InputEncoding::Ansi,
                                           InputEncoding::Utf8, InputEncoding::Koi};
        std::mt19937 rng(11);
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes;
            const int count = std::uniform_int_distribution<int>(0, 14)(rng);
            for (int k = 0; k < count; ++k) {
                const auto& piece =
                    pieces[std::uniform_int_distribution<size_t>(0, std::size(pieces) - 1)(rng)];
                // Pieces that make invalid UTF-8 only in every third text, so that most are valid.
                const bool valid =
                    !QString::fromUtf8(piece).contains(QChar::ReplacementCharacter) &&
                    !piece.startsWith("\xED\xA0");
                if (valid || round % 3 == 0)
                    bytes += piece.repeated(std::uniform_int_distribution<int>(1, 5)(rng));
            }
            for (InputEncoding e : encodings)
                ASSERT_EQ(pagetext(bytes, e), expected(bytes, e))
                    << int(e) << " " << bytes.toHex().toStdString();
        }
        for (const char* name : {"pages/qq/source.html", "pages/wikipedia-2/source.html",
                                 "cyrillic/windows-1251/_ude_1.txt", "cyrillic/koi8-r/_ude_1.txt",
                                 "cyrillic/utf-8/_ude_russian.txt"}) {
            QFile f(testdata(QString::fromLatin1(name)));
            if (!f.open(QIODevice::ReadOnly)) GTEST_SKIP() << "no test data";
            const QByteArray bytes = f.readAll();
            for (InputEncoding e : encodings)
                EXPECT_EQ(pagetext(bytes, e), expected(bytes, e)) << name;
        }
    });
}

// Russian words among Latin ones and markup, decoded sixteen bytes at a time where they are
// nothing else: every byte at every place of such a step, the edges of the two-byte range
// (U+0080, U+07FF), bytes that only look like it (overlong C0/C1 leads, a three-byte lead, a
// lead without its continuation, a continuation alone) and line ends among them.
TEST(PageDecoding, MixedRussianAndLatinTextDecodesAsStepByStep)
{
    test::foreachscanlevel([&] {
        const auto expected = [](const QByteArray& bytes, InputEncoding e) {
            return joinlines(splitlines(decodepage(bytes, e)));
        };
        const QByteArray words[] = {"\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8",
                                    " ",
                                    "online ",
                                    "<p class=\"text\">",
                                    "\xC2\x80",
                                    "\xDF\xBF",
                                    "\xD1\x91",
                                    "\r\n",
                                    "\n"};
        const QByteArray odd[] = {"\xC0\xAF", "\xC1\xBF", "\xE2\x82\xAC",
                                  "\xD0",     "\xBF",     QByteArray(1, '\0')};
        const InputEncoding encodings[] = {InputEncoding::Auto, InputEncoding::Utf8};
        std::mt19937 rng(5);
        for (int round = 0; round < 1500; ++round) {
            QByteArray bytes;
            const int count = std::uniform_int_distribution<int>(1, 40)(rng);
            for (int k = 0; k < count; ++k)
                bytes += words[std::uniform_int_distribution<size_t>(0, std::size(words) - 1)(rng)];
            // Every other text has one odd piece at some place.
            if (round % 2 == 1)
                bytes.insert(
                    std::uniform_int_distribution<qsizetype>(0, bytes.size())(rng),
                    odd[std::uniform_int_distribution<size_t>(0, std::size(odd) - 1)(rng)]);
            const QString decoded =
                inerttext(isutf8(bytes) ? QString::fromUtf8(bytes) : decode1251(bytes));
            ASSERT_EQ(decodepage(bytes, InputEncoding::Auto), decoded)
                << bytes.toHex().toStdString();
            for (InputEncoding e : encodings)
                ASSERT_EQ(pagetext(bytes, e), expected(bytes, e))
                    << int(e) << " " << bytes.toHex().toStdString();
        }
    });
}

TEST(PageDecoding, ABufferToWriteIntoChangesNothingButWhereTheTextLives)
{
    // A worker hands over the text of its last page; what stood there never shows, a buffer
    // too small or held elsewhere is not written into, and one that fits is.
    const QByteArray bytes = "line one\r\n\xD0\x98\xD0\xBC\xD1\x8F\nline three";
    const QString expected = pagetext(bytes, InputEncoding::Auto);
    const auto stale = [](qsizetype capacity) {
        QString room(capacity, u'#');
        room.resize(0);
        return room;
    };
    const QString small = stale(4);
    QString shared(4096, u'#');
    const QString other = shared;
    QString fits = stale(4096);
    const void* fitsdata = fits.constData();
    for (const InputEncoding e : {InputEncoding::Auto, InputEncoding::Ansi}) {
        const QString plain = pagetext(bytes, e);
        EXPECT_EQ(pagetext(bytes, e, small), plain);
        EXPECT_EQ(pagetext(bytes, e, shared), plain);
        EXPECT_EQ(pagetext(bytes, e, stale(4096)), plain);
    }
    EXPECT_EQ(other, QString(4096, u'#'));
    const QString text = pagetext(bytes, InputEncoding::Auto, std::move(fits));
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.constData(), fitsdata);
    // Windows-1251 bytes that are no UTF-8 still decode right with a buffer handed over.
    const QByteArray ansi = "\xCF\xF0\xE8\xE2\xE5\xF2\r\nmir";
    EXPECT_EQ(pagetext(ansi, InputEncoding::Auto, stale(4096)),
              pagetext(ansi, InputEncoding::Auto));
}

TEST(PageDecoding, ByteOrderMarkWinsOverTheChoice)
{
    const QByteArray utf16 =
        QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(u"Мир"), 6);
    for (InputEncoding e : {InputEncoding::Auto, InputEncoding::Ansi, InputEncoding::Koi,
                            InputEncoding::Iso, InputEncoding::Utf8}) {
        EXPECT_EQ(decodepage(utf16, e), QStringLiteral("Мир"));
        EXPECT_EQ(decodepage("\xEF\xBB\xBF\xD0\x9C\xD0\xB8\xD1\x80", e), QStringLiteral("Мир"));
    }
    // Without a mark, "utf-8" decodes UTF-8 and "ansi" Windows-1251.
    EXPECT_EQ(decodepage("\xD0\x9C", InputEncoding::Utf8), QStringLiteral("М"));
    EXPECT_EQ(decodepage("\xD0\x9C", InputEncoding::Ansi), QStringLiteral("Рњ"));
}

// The address a failed request is tried again with: "www." in front of the host, the scheme
// as it was ("http://" when there was none); no retry (the empty text) for a host that "www."
// cannot name.
TEST(PageDownload, RetryAddress)
{
    const struct {
        const char* address;
        const char* retry;
    } cases[] = {
        {"http://site.ru/a?b", "http://www.site.ru/a?b"},
        {"https://site.ru/a", "https://www.site.ru/a"},
        {"HTTPS://site.ru/a", "HTTPS://www.site.ru/a"},
        {"site.ru/a", "http://www.site.ru/a"},
        {"http://www.site.ru/a", "http://www.site.ru/a"},
        {"https://www.site.ru/a", "https://www.site.ru/a"},
        {"https://WWW.site.ru/a", "https://WWW.site.ru/a"},
        {"http://site.ru:8080/a", "http://www.site.ru:8080/a"},
        {"http://user:pw@site.ru/a", "http://user:pw@www.site.ru/a"},
        {"http://1a.example/a", "http://www.1a.example/a"},
        {"http://localhost.example/a", "http://www.localhost.example/a"},
        {"http://127.0.0.1/a", ""},
        {"http://127.0.0.1:8080/a", ""},
        {"https://10.0.0.1/a", ""},
        {"10.0.0.1/a", ""},
        {"http://user@10.0.0.1/a", ""},
        {"http://[::1]:8080/a", ""},
        {"https://[2001:db8::1]/a", ""},
        {"http://localhost/a", ""},
        {"http://LOCALHOST:3000", ""},
        {"http://localhost./a", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::retryaddress(QString::fromLatin1(c.address)),
                  QString::fromLatin1(c.retry))
            << c.address;
}

TEST(SafePaths, NamesFromDocumentsStayInside)
{
    struct Case {
        const char* text;
        const char* path;
    };
    const Case cases[] = {
        {"a.htm", "a.htm"},
        {"sub/a.htm", "sub/a.htm"},
        {"sub\\deeper\\a.htm", "sub/deeper/a.htm"},
        {"../../etc/passwd", "etc/passwd"},
        {"a/./b//c", "a/b/c"},
        {"/etc/passwd", ""},
        {"\\\\server\\share", ""},
        {"c:\\windows\\x", ""},
        {"a\nb", ""},
        {"..", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safesubpath(QString::fromUtf8(c.text)), QString::fromUtf8(c.path)) << c.text;
}

TEST(SaveFolder, EmptyOrUnusableFolderFallsBackToContent)
{
    TempDir dir;
    const QString fallback = getexefolder() + QStringLiteral("content");
    dir.write(QStringLiteral("file"), "x");
    EXPECT_EQ(validatesavefolder(QString()), fallback);
    EXPECT_EQ(validatesavefolder(QStringLiteral("/\\/")), fallback);
    EXPECT_EQ(validatesavefolder(dir.path() + QStringLiteral("file/sub")), fallback);
    EXPECT_EQ(validatesavefolder(dir.path() + QStringLiteral("new\\deep")),
              dir.path() + QStringLiteral("new/deep"));
    EXPECT_TRUE(dir.exists(QStringLiteral("new/deep")));
}

TEST(ResultCodes, ReportLineAndMessages)
{
    EXPECT_EQ(reportline(QStringLiteral("http://a"), 0, QStringLiteral("/o/a.htm"),
                         QStringLiteral("UA"), QString()),
              QStringLiteral("http://a{1}/o/a.htm{2}UA{3}"));
    EXPECT_EQ(reportline(QStringLiteral("http://a"), 17, QStringLiteral("/o/a.htm"),
                         QStringLiteral("UA"), QStringLiteral("h:1")),
              QStringLiteral("http://a{1}17{2}UA{3}h:1"));
    EXPECT_EQ(resultmessage(7),
              QStringLiteral("файл не сохранен: сработал фильтр \"минимальная длина статей"));
    EXPECT_EQ(resultmessage(0), QString());
}

// The naming and save stages on items made by hand, as the worker runs them.
class SaveStageTest : public ::testing::Test {
protected:
    TempDir dir;
    LinkQueue links;
    RunReport report;
    RecordingHost host;
    RequestSettings requests;
    UserAgentRotation agents;
    ProxyRotation proxies;

    std::unique_ptr<engine::Run> makerun(RunSnapshot s)
    {
        s.save_folder = dir.path();
        return std::make_unique<engine::Run>(std::make_shared<const RunSnapshot>(std::move(s)),
                                             links, report, host,
                                             RunServices{&requests, &agents, &proxies});
    }
    // Names and saves one document; its output path.
    static ItemRecord save(engine::Run& run, const QString& page, const QString& title = QString())
    {
        ItemRecord it;
        it.item = it.requestaddress = it.documentaddress = QStringLiteral("http://x/");
        it.pagetext = page;
        it.titletext = title;
        ItemContext c{run, it};
        namedocument(c);
        limitlength(c);
        savedocument(c);
        return it;
    }
};

TEST_F(SaveStageTest, EqualTitlesGetANumberedSecondName)
{
    RunSnapshot s;
    s.opt_title_in_file_names = true;
    const auto run = makerun(s);
    EXPECT_EQ(save(*run, QStringLiteral("one"), QStringLiteral("t")).outputpath,
              dir.path() + QStringLiteral("t.htm"));
    EXPECT_EQ(save(*run, QStringLiteral("two"), QStringLiteral("t")).outputpath,
              dir.path() + QStringLiteral("t-1.htm"));
    EXPECT_EQ(dir.read(QStringLiteral("t.htm")), QByteArray("one\r\n"));
    EXPECT_EQ(dir.read(QStringLiteral("t-1.htm")), QByteArray("two\r\n"));
}

// Documents of equal titles saved side by side pass over the files already there, and each
// gets a name of its own.
TEST_F(SaveStageTest, EqualTitlesSavedSideBySideEachGetANameOfTheirOwn)
{
    RunSnapshot s;
    s.opt_title_in_file_names = true;
    const auto run = makerun(s);
    dir.write(QStringLiteral("t.htm"), "old");
    dir.write(QStringLiteral("t-2.htm"), "old");
    constexpr int threads = 8, each = 5;
    std::vector<QStringList> paths(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int k = 0; k < each; ++k)
                paths[size_t(t)] << save(*run, QStringLiteral("%1-%2").arg(t).arg(k),
                                         QStringLiteral("t"))
                                        .outputpath;
        });
    for (std::thread& w : workers) w.join();

    EXPECT_EQ(dir.read(QStringLiteral("t.htm")), QByteArray("old"));
    EXPECT_EQ(dir.read(QStringLiteral("t-2.htm")), QByteArray("old"));
    QSet<QString> names;
    for (int t = 0; t < threads; ++t)
        for (int k = 0; k < each; ++k) {
            const QString path = paths[size_t(t)].value(k);
            names.insert(path);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            EXPECT_EQ(f.readAll(), QStringLiteral("%1-%2\r\n").arg(t).arg(k).toLatin1());
        }
    QSet<QString> expected;
    for (int n = 1; n <= threads * each + 1; ++n)
        if (n != 2) expected.insert(dir.path() + QStringLiteral("t-%1.htm").arg(n));
    EXPECT_EQ(names, expected);
}

TEST_F(SaveStageTest, DocumentNamesStayInsideTheSaveFolder)
{
    struct Case {
        const char* page;
        const char* file;
    };
    const Case cases[] = {
        {"DOCSNAMES_sub/own.htm\r\nbody", "sub/own.htm"},
        {"DOCSNAMES_../../escape.htm\r\nbody", "escape.htm"},
        {"DOCSNAMES_a:b?.htm\r\nbody", "a_b_.htm"},
        {"DOCSNAMES_/etc/rooted.htm\r\nbody", "article_1.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        TempDir fresh;
        RunSnapshot s;
        s.save_folder = fresh.path();
        engine::Run run(std::make_shared<const RunSnapshot>(s), links, report, host,
                        RunServices{&requests, &agents, &proxies});
        const ItemRecord it = save(run, QString::fromUtf8(c.page));
        EXPECT_EQ(it.resultcode, 0);
        EXPECT_EQ(it.outputpath, fresh.path() + QLatin1String(c.file));
        EXPECT_EQ(fresh.read(QLatin1String(c.file)), QByteArray("body\r\n"));
    }
}

TEST_F(SaveStageTest, LengthLimitsAndEmptyDocuments)
{
    RunSnapshot s;
    s.opt_min_length = 6; // "abcd" and CR LF make 6
    s.opt_max_length = 8;
    const auto run = makerun(s);
    // A rejected document writes nothing and gives its unwritten name back; an empty one keeps
    // its name from the next documents.
    EXPECT_EQ(save(*run, QStringLiteral("abc")).resultcode, code::tooshort);
    EXPECT_EQ(save(*run, QStringLiteral("abcd")).resultcode, code::saved);
    EXPECT_EQ(save(*run, QStringLiteral("abcdefg")).resultcode, code::toolong);
    EXPECT_EQ(save(*run, QStringLiteral(" \r\n\t")).outputpath,
              dir.path() + QStringLiteral("article_2.htm"));
    EXPECT_EQ(save(*run, QStringLiteral("abcde")).outputpath,
              dir.path() + QStringLiteral("article_3.htm"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList({QStringLiteral("article_1.htm"), QStringLiteral("article_3.htm")}));
    EXPECT_EQ(dir.read(QStringLiteral("article_1.htm")), QByteArray("abcd\r\n"));

    // Limits that cross: a document below the minimum and above the maximum ends with the
    // maximum's code, the later of the two tests.
    RunSnapshot crossed;
    crossed.opt_min_length = 10;
    crossed.opt_max_length = 5;
    EXPECT_EQ(save(*makerun(crossed), QStringLiteral("abcdefg")).resultcode, code::toolong);
}

// Pictures only, all in one file: no text is written, and none is held back for a write that
// never comes.
TEST_F(SaveStageTest, ImagesOnlyInOneFileWritesAndKeepsNoText)
{
    RunSnapshot s;
    s.opt_one_file = true;
    s.opt_images_only = true;
    const auto run = makerun(s);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(save(*run, QStringLiteral("text %1").arg(i)).resultcode, code::saved);
    EXPECT_TRUE(run->output.onefile_buffer.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(SaveStageTest, FoldersByFirstLine)
{
    RunSnapshot s;
    s.opt_folders_by_first_lines = true;
    const auto run = makerun(s);
    const ItemRecord a = save(*run, QStringLiteral("Cars 2024\r\ntext"));
    EXPECT_EQ(a.outputpath, dir.path() + QStringLiteral("Cars 2024/article_1.htm"));
    EXPECT_EQ(dir.read(QStringLiteral("Cars 2024/article_1.htm")), QByteArray("text\r\n"));
    const ItemRecord b = save(*run, QStringLiteral("\r\ntext"));
    EXPECT_EQ(b.outputpath, dir.path() + QStringLiteral("unknown/article_1.htm"));
}

} // namespace hv::test
