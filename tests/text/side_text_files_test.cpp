// The program's own text files: Windows-1251 unless a character needs UTF-8, written through a
// temporary file.

#include "support/temp_dir.h"
#include "support/test_support.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <random>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace hv;
using hv::test::u;

TEST(TextFiles, ListsAreAnsiUnlessACharacterNeedsUtf8)
{
    test::TempDir dir;
    // "тест" in Windows-1251, read back as such.
    dir.write("fllist.hvf", QByteArray("\xF2\xE5\xF1\xF2\r\nabc\r\n"));
    EXPECT_EQ(readsidefile(dir.file("fllist.hvf")), u(u"тест\r\nabc\r\n"));

    const QStringList ansi = {u(u"тест"), QStringLiteral("abc")};
    ASSERT_TRUE(writesidelines(dir.file("a.txt"), ansi));
    EXPECT_EQ(dir.read("a.txt"), QByteArray("\xF2\xE5\xF1\xF2\r\nabc\r\n"));

    // A character Windows-1251 lacks: the whole text goes as UTF-8 with its mark.
    const QStringList wide = {u(u"тест"), u(u"日本"), u(u"€")};
    ASSERT_TRUE(writesidelines(dir.file("w.txt"), wide));
    EXPECT_TRUE(dir.read("w.txt").startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(readsidefile(dir.file("w.txt")), u(u"тест\r\n日本\r\n€\r\n"));

    // The write replaces the file through a temporary one and leaves nothing else behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// A "?" of the text stays Windows-1251; only a character the code page lacks, wherever it
// stands, sends the whole text to UTF-8.
TEST(TextFiles, OnlyALostCharacterChoosesUtf8)
{
    struct Case {
        const char16_t* text;
        bool utf8;
    };
    const Case cases[] = {
        {u"", false},     {u"?", false},  {u"что? где?", false},
        {u"a?b日", true}, {u"日?", true}, {u"тест\U0001F600", true},
        {u"€№ё", false},  {u"ü", true},   {u"??????????????????ü", true},
    };
    for (const Case& c : cases) {
        const QString text = u(c.text);
        const QByteArray bytes = encodesidetext(text);
        EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), c.utf8) << text.toStdString();
        EXPECT_EQ(decodebybom(bytes), text) << text.toStdString();
    }
}

// Readers go by the mark, so a text whose Windows-1251 bytes would begin as one goes as UTF-8
// with its mark; any other Cyrillic text stays Windows-1251.
TEST(TextFiles, TextThatBeginsLikeAMarkComesBackAsWritten)
{
    struct Case {
        const char16_t* text;
        bool utf8;
    };
    const Case cases[] = {
        {u"яюбуква", true},     // FF FE: UTF-16 LE
        {u"юябуква", true},     // FE FF: UTF-16 BE
        {u"п»їНазвание", true}, // EF BB BF: UTF-8
        {u"п»", false},         {u"яя", false}, {u"аяюбуква", false}, {u"обычный текст", false},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        const QString text = u(c.text) + QStringLiteral("\r\nюя вторая\r\n");
        // (A text that begins with the mark's own character is written with it, as UTF-8.)
        for (const QString& t : {text, QString(QChar(0xFEFF) + text)}) {
            ASSERT_TRUE(writesidefile(dir.file("m.txt"), t));
            EXPECT_EQ(readsidefile(dir.file("m.txt")), t) << t.toStdString();
        }
        const QByteArray bytes = encodesidetext(text);
        EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), c.utf8) << text.toStdString();
        ASSERT_TRUE(writesidefile(dir.file("t.txt"), text));
        EXPECT_EQ(readsidefile(dir.file("t.txt")), text) << text.toStdString();
        EXPECT_EQ(readtextfile(dir.file("t.txt")), text) << text.toStdString();
    }
}

// A NUL in a side file is read as U+FFFD: the lines after it are kept.
TEST(TextFiles, ANulInASideFileKeepsTheLinesAfterIt)
{
    test::TempDir dir;
    dir.write("list.txt", QByteArray("a\0b\r\n\xF2\xE5\xF1\xF2\r\n", 11));
    EXPECT_EQ(splitlines(readsidefile(dir.file("list.txt"))),
              (QStringList{u(u"a\uFFFDb"), u(u"тест")}));
}

TEST(TextFiles, JoinedLinesAreKeptAsTheyAre)
{
    using namespace std::literals;
    const std::u16string_view cases[] = {
        u""sv,       u"a\r\n"sv,        u"a\r\nb\r\n"sv, u"a"sv,
        u"a\r\nb"sv, u"a\nb\r\n"sv,     u"a\rb\r\n"sv,   u"a\r\n\r"sv,
        u"\r\n\n"sv, u"a\r\n\0b\r\n"sv, u"\r\n\r\n"sv};
    for (const std::u16string_view c : cases) {
        const QString plain = QString::fromUtf16(c.data(), qsizetype(c.size()));
        // Longer than the eight-at-a-time pass, with the case's breaks at both ends of a block.
        const QString longer = QString(13, u'ж') + plain + QString(3, u'x') + plain;
        for (const QString& text : {plain, longer})
            EXPECT_EQ(asjoinedlines(text), joinlines(splitlines(text))) << text.toStdString();
    }
    // Joined already: the same text, not a copy.
    const QString joined = QString::fromLatin1("a\r\nb\r\n");
    EXPECT_EQ(asjoinedlines(joined).constData(), joined.constData());
}

// Line breaks at every place of the eight-at-a-time pass and across its blocks.
TEST(TextFiles, CrLfBreaksOnlyAtEveryPlace)
{
    const auto reference = [](const QString& t) {
        for (qsizetype k = 0; k < t.size(); ++k) {
            if (t[k] == QChar(0)) return false;
            if (t[k] == u'\r' && (k + 1 >= t.size() || t[k + 1] != u'\n')) return false;
            if (t[k] == u'\n' && (k == 0 || t[k - 1] != u'\r')) return false;
        }
        return true;
    };
    std::mt19937 rng(3);
    const char16_t units[] = {u'a', u'\r', u'\n', u'ж', 0};
    for (int round = 0; round < 20000; ++round) {
        QString text;
        const int n = std::uniform_int_distribution<int>(0, 40)(rng);
        for (int i = 0; i < n; ++i) {
            // Mostly whole CR LF pairs, so that texts often pass.
            const int pick = std::uniform_int_distribution<int>(0, 21)(rng);
            if (pick < 4)
                text += QStringLiteral("\r\n");
            else
                text += QChar(units[pick < 18 ? (pick % 2 ? 0 : 3) : pick - 17]);
        }
        ASSERT_EQ(crlfbreaksonly(text), reference(text)) << round;
    }
}

namespace {

QStringList everyentry(const test::TempDir& dir)
{
    return QDir(dir.path())
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

// A run replaces files by trading them with a spare: each file holds exactly its new content,
// keeps its permissions, a file that is not there yet is made, and nothing is left behind when
// the run ends.
TEST(ReplacingRun, ReplacesFilesAndLeavesNothingBehind)
{
    test::TempDir dir;
    dir.write("a.htm", QByteArray(5000, 'a'));
    dir.write("b.htm", "b");
    dir.write("c.htm", QByteArray(3000, 'c'));
    QFile::setPermissions(dir.file("b.htm"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        ReplacingRun run;
        // Shorter and longer than the files whose places the spare took before.
        ASSERT_TRUE(run.replacefile(dir.file("a.htm"), "new a"));
        ASSERT_TRUE(run.replacefile(dir.file("b.htm"), QByteArray(4000, 'B')));
        ASSERT_TRUE(run.replacefile(dir.file("c.htm"), ""));
        ASSERT_TRUE(run.replacefile(dir.file("new.htm"), "fresh"));
        ASSERT_TRUE(run.replacefile(dir.file("a.htm"), "again"));
        EXPECT_EQ(dir.read("a.htm"), QByteArray("again"));
        EXPECT_EQ(dir.read("b.htm"), QByteArray(4000, 'B'));
        EXPECT_EQ(dir.read("c.htm"), QByteArray());
        EXPECT_EQ(dir.read("new.htm"), QByteArray("fresh"));
        ASSERT_TRUE(writesidefile(dir.file("c.htm"), u(u"тест"), &run));
        EXPECT_EQ(dir.read("c.htm"), QByteArray("\xF2\xE5\xF1\xF2"));
    }
    const QFileDevice::Permissions kept = QFile::permissions(dir.file("b.htm"));
    EXPECT_TRUE(kept.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(kept & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_EQ(everyentry(dir), (QStringList{"a.htm", "b.htm", "c.htm", "new.htm"}));
}

// What a trade would harm goes the ordinary way: another name of the same file keeps the old
// content, a link at the name is replaced and its target untouched, and a failed write leaves
// the old file whole.
TEST(ReplacingRun, LinksAndFailuresKeepEveryOtherFileWhole)
{
    test::TempDir dir;
    dir.write("a.htm", "old a");
    ASSERT_TRUE(QFile::link(dir.file("a.htm"), dir.file("symbolic.htm")));
    dir.write("b.htm", "old b");
    ASSERT_EQ(::link(QFile::encodeName(dir.file("b.htm")).constData(),
                     QFile::encodeName(dir.file("hard.htm")).constData()),
              0);
    QDir(dir.path()).mkpath("folder.htm");
    dir.write("folder.htm/inside", "keep");
    {
        ReplacingRun run;
        ASSERT_TRUE(run.replacefile(dir.file("other.htm"), "x")); // no spare needed
        dir.write("spare-maker.htm", "s");
        ASSERT_TRUE(run.replacefile(dir.file("spare-maker.htm"), "t"));
        ASSERT_TRUE(run.replacefile(dir.file("symbolic.htm"), "new link"));
        ASSERT_TRUE(run.replacefile(dir.file("b.htm"), "new b"));
        EXPECT_FALSE(run.replacefile(dir.file("folder.htm"), "no"));
        EXPECT_FALSE(run.replacefile(dir.file("missing/x.htm"), "no"));
    }
    EXPECT_EQ(dir.read("a.htm"), QByteArray("old a"));
    EXPECT_FALSE(QFileInfo(dir.file("symbolic.htm")).isSymLink());
    EXPECT_EQ(dir.read("symbolic.htm"), QByteArray("new link"));
    EXPECT_EQ(dir.read("b.htm"), QByteArray("new b"));
    EXPECT_EQ(dir.read("hard.htm"), QByteArray("old b"));
    EXPECT_EQ(dir.read("folder.htm/inside"), QByteArray("keep"));
    EXPECT_EQ(everyentry(dir), (QStringList{"a.htm", "b.htm", "folder.htm", "hard.htm", "other.htm",
                                            "spare-maker.htm", "symbolic.htm"}));
}

// A write that fails halfway leaves the old file as it was; a spare that something else took the
// place of is left alone.
TEST(ReplacingRun, AFailedWriteKeepsTheOldFile)
{
    test::TempDir dir;
    dir.write("a.htm", "old");
    ReplacingRun run;
    ASSERT_TRUE(run.replacefile(dir.file("a.htm"), "first"));
    {
        // Files may grow to 100 bytes only, for this process, for a moment.
        const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
        rlimit before{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit small = before;
        small.rlim_cur = 100;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = run.replacefile(dir.file("a.htm"), QByteArray(1000, 'x'));
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, ignored);
        EXPECT_FALSE(written);
    }
    EXPECT_EQ(dir.read("a.htm"), QByteArray("first"));

    const QStringList spares =
        QDir(dir.path()).entryList({QStringLiteral(".hv-spare-*")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(spares.size(), 1);
    dir.write("elsewhere.txt", "untouched");
    QFile::remove(dir.file(spares[0]));
    ASSERT_TRUE(QFile::link(dir.file("elsewhere.txt"), dir.file(spares[0])));
    EXPECT_TRUE(run.replacefile(dir.file("a.htm"), "second"));
    EXPECT_EQ(dir.read("a.htm"), QByteArray("second"));
    EXPECT_EQ(dir.read("elsewhere.txt"), QByteArray("untouched"));
}

namespace {

QStringList sparesin(const test::TempDir& dir)
{
    return QDir(dir.path())
        .entryList({QStringLiteral(".hv-spare-*")}, QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

// A run killed halfway leaves its spare, a hidden old copy of a file; the next run in that
// folder removes it, and leaves a living run's spare alone.
TEST(ReplacingRun, TheSpareOfAKilledRunGoesWithTheNextRunThere)
{
    test::TempDir dir;
    dir.write("a.htm", "old a");
    dir.write("b.htm", "old b");
    dir.write(".hv-spare-12-x", "not a spare's name");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ReplacingRun run;
        const bool written = run.replacefile(dir.file("a.htm"), "new a");
        ::kill(::getpid(), written ? SIGKILL : SIGTERM);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(dir.read("a.htm"), QByteArray("new a"));
    QStringList left = sparesin(dir);
    left.removeAll(QStringLiteral(".hv-spare-12-x"));
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(dir.read(left[0]), QByteArray("old a"));

    ReplacingRun living;
    ASSERT_TRUE(living.replacefile(dir.file("b.htm"), "new b"));
    // The killed run's spare is gone; this run's own spare and the other name stay.
    const QStringList now = sparesin(dir);
    ASSERT_EQ(now.size(), 2);
    EXPECT_TRUE(now.contains(QStringLiteral(".hv-spare-12-x")));
    EXPECT_TRUE(now.filter(QStringLiteral(".hv-spare-%1-").arg(::getpid())).size() == 1);
    {
        // Another run beside the living one leaves its spare where it is.
        ReplacingRun other;
        ASSERT_TRUE(other.replacefile(dir.file("a.htm"), "again"));
        EXPECT_EQ(sparesin(dir).filter(QStringLiteral(".hv-spare-%1-").arg(::getpid())).size(), 2);
    }
    EXPECT_EQ(dir.read("b.htm"), QByteArray("new b"));
}
