#include "support/fake_disk.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "text/core/codec1251.h"
#include "text/core/text_core.h"
#include "text/files/output_writers.h"
#include "text/files/temporary_files.h"
#include "text/files/text_files.h"
#include "text/run_context.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <random>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using hv::test::TempDir;

const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");

struct WriterCase {
    const char16_t* text;
    const char* mode;
    QByteArray bytes;
};

// What lands on disk for each text and mode: the text with one final CR LF dropped; only
// exactly "UTF8" writes UTF-8, without mark.
const WriterCase writercases[] = {
    {u"a", "ANSI", "a"},
    {u"a\r\n", "ANSI", "a"},
    {u"a\r\n\r\n", "ANSI", "a\r\n"},
    {u"\u0430\r\n\u0431\r\n", "UTF8", "\xD0\xB0\r\n\xD0\xB1"},
    {u"a\n", "ANSI", "a\n"},
    {u"\r\n", "ANSI", ""},
    {u"", "UTF8", ""},
    {u"ё", "UTF8", "\xD1\x91"},
    {u"ё", "utf8", "\xB8"},
    {u"ё", "ANSI", "\xB8"},
    {u"Привет ü", "", "\xCF\xF0\xE8\xE2\xE5\xF2 ?"},
    {u"Привет ü", "UTF8", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xC3\xBC"},
};

TEST(OutputWriters, WriteTextFileBytesPerMode)
{
    TempDir dir;
    for (const WriterCase& c : writercases) {
        const QString text = QString::fromUtf16(c.text);
        const QString path = dir.write(QStringLiteral("out.htm"), "old content");
        EXPECT_TRUE(hv::writetextfile(text, path, QString::fromLatin1(c.mode)));
        EXPECT_EQ(dir.read(QStringLiteral("out.htm")), c.bytes)
            << text.toStdString() << " " << c.mode;
    }
}

TEST(OutputWriters, AppendTextFileAddsTheSameBytesAtTheEnd)
{
    TempDir dir;
    for (const WriterCase& c : writercases) {
        const QString path = dir.write(QStringLiteral("out.htm"), "x\r\n");
        EXPECT_TRUE(
            hv::appendtextfile(QString::fromUtf16(c.text), path, QString::fromLatin1(c.mode)));
        EXPECT_EQ(dir.read(QStringLiteral("out.htm")), QByteArray("x\r\n") + c.bytes);
    }
    EXPECT_FALSE(hv::appendtextfile(QStringLiteral("a"), dir.file(QStringLiteral("missing.htm")),
                                    QStringLiteral("UTF8")));
    EXPECT_FALSE(dir.exists(QStringLiteral("missing.htm")));
}

// The writers leave no final line break, so a file may end inside its last line: an appended
// text then starts a line of its own instead of being glued to it.
TEST(OutputWriters, AppendedTextStartsALineOfItsOwn)
{
    const struct {
        const char* before;
        const char16_t* text;
        QByteArray after;
    } cases[] = {
        {"x", u"a\r\n", "x\r\na"},
        {"x", u"\r\na", "x\r\na"},
        {"x", u"\na", "x\na"},
        {"x", u"", "x"},
        {"x", u"\r\n", "x"},
        {"x\r\n", u"a", "x\r\na"},
        {"x\n", u"a", "x\na"},
        {"x\r", u"a", "x\ra"},
        {"", u"a", "a"},
        {"\xEF\xBB\xBF", u"a",
         "\xEF\xBB\xBF"
         "a"},
        {"\xEF\xBB\xBFx", u"a", "\xEF\xBB\xBFx\r\na"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const QString path = dir.write(QStringLiteral("out.htm"), c.before);
        EXPECT_TRUE(hv::appendtextfile(QString::fromUtf16(c.text), path, QStringLiteral("UTF8")))
            << c.before;
        EXPECT_EQ(dir.read(QStringLiteral("out.htm")), c.after) << c.before;
    }

    // A shared file in UTF-8 without mark: created empty, the header, then two documents.
    TempDir dir;
    const QString path = dir.file(QStringLiteral("all.csv"));
    ASSERT_TRUE(hv::writetextfile(QString(), path, QStringLiteral("UTF8")));
    ASSERT_TRUE(hv::appendifempty(QStringLiteral("h;б"), path, QStringLiteral("UTF8")));
    ASSERT_TRUE(hv::appendtextfile(QStringLiteral("а\r\nб\r\n"), path, QStringLiteral("UTF8")));
    ASSERT_TRUE(hv::appendtextfile(QStringLiteral("в\r\n"), path, QStringLiteral("UTF8")));
    EXPECT_EQ(dir.read(QStringLiteral("all.csv")), QStringLiteral("h;б\r\nа\r\nб\r\nв").toUtf8());
}

TEST(OutputWriters, ReserveAndCreateEmptyFiles)
{
    TempDir dir;
    const QString path = dir.write(QStringLiteral("pic.jpg"), "content");
    EXPECT_TRUE(hv::reservefile(path));
    EXPECT_EQ(dir.read(QStringLiteral("pic.jpg")), QByteArray());

    EXPECT_TRUE(hv::createemptyfile(dir.file(QStringLiteral("u.csv")), true));
    EXPECT_EQ(dir.read(QStringLiteral("u.csv")), bom);
    EXPECT_TRUE(hv::createemptyfile(dir.file(QStringLiteral("a.csv")), false));
    EXPECT_TRUE(dir.exists(QStringLiteral("a.csv")));
    EXPECT_EQ(dir.read(QStringLiteral("a.csv")), QByteArray());
}

TEST(OutputWriters, HeaderLineGoesOnlyIntoAFileWithoutLines)
{
    struct Case {
        const char* name;
        const char* before; // nullptr: no file
        bool utf8;
        bool written;
        QByteArray after;
    };
    const Case cases[] = {
        {"missing", nullptr, false, false, ""},
        {"holds x", "x", false, false, "x"},
        {"holds a line break", "\r\n", false, false, "\r\n"},
        {"empty, ANSI", "", false, true, "a;\xE1\r\n"},
        {"empty, UTF-8", "", true, true,
         "\xEF\xBB\xBF"
         "a;\xD0\xB1\r\n"},
        {"only a mark", "\xEF\xBB\xBF", true, true,
         "\xEF\xBB\xBF"
         "a;\xD0\xB1\r\n"},
        {"only a UTF-16 mark", "\xFF\xFE", false, true, "a;\xE1\r\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const QString path = dir.file(QStringLiteral("out.csv"));
        if (c.before) dir.write(QStringLiteral("out.csv"), c.before);
        EXPECT_EQ(hv::writefirstline(path, QStringLiteral("a;б"), c.utf8), c.written) << c.name;
        EXPECT_EQ(dir.exists(QStringLiteral("out.csv")), c.before != nullptr) << c.name;
        EXPECT_EQ(dir.read(QStringLiteral("out.csv")), c.after) << c.name;
    }
}

TEST(OutputWriters, AppendIfEmptyCountsAMarkAsEmpty)
{
    struct Case {
        const char* name;
        const char* before; // nullptr: no file
        const char16_t* text;
        bool written;
        QByteArray after;
    };
    const Case cases[] = {
        {"only a mark", "\xEF\xBB\xBF", u"заголовок", true,
         "\xEF\xBB\xBF\xD0\xB7\xD0\xB0\xD0\xB3\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE\xD0\xBA"},
        {"empty file", "", u"h", true, "h"},
        {"a lone line break", "\r\n", u"h", false, "\r\n"},
        {"holds a line", "x", u"h", false, "x"},
        {"empty text", "", u"", false, ""},
        {"text of a line break only", "", u"\r\n", false, ""},
        {"missing", nullptr, u"h", false, ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const QString path = dir.file(QStringLiteral("out.csv"));
        if (c.before) dir.write(QStringLiteral("out.csv"), c.before);
        EXPECT_EQ(hv::appendifempty(QString::fromUtf16(c.text), path, QStringLiteral("UTF8")),
                  c.written)
            << c.name;
        EXPECT_EQ(dir.exists(QStringLiteral("out.csv")), c.before != nullptr) << c.name;
        EXPECT_EQ(dir.read(QStringLiteral("out.csv")), c.after) << c.name;
    }
}

// A folder that cannot be written (its "parent" is a regular file, which stops root too): every
// writer says so, and nothing appears or changes.
TEST(OutputWriters, FailuresAreReportedAndLeaveNothingBehind)
{
    TempDir dir;
    const QString blocker = dir.write(QStringLiteral("blocker"), "keep");
    const QString path = blocker + QStringLiteral("/out.htm");
    EXPECT_FALSE(hv::writetextfile(QStringLiteral("a"), path, QStringLiteral("UTF8")));
    EXPECT_FALSE(hv::appendtextfile(QStringLiteral("a"), path, QStringLiteral("UTF8")));
    EXPECT_FALSE(hv::appendifempty(QStringLiteral("a"), path, QStringLiteral("UTF8")));
    EXPECT_FALSE(hv::writefirstline(path, QStringLiteral("a"), true));
    EXPECT_FALSE(hv::createemptyfile(path, true));
    EXPECT_FALSE(hv::reservefile(path));
    hv::RunContext run;
    EXPECT_FALSE(hv::logloadedlink(run, QStringLiteral("http://a.ru/"), QStringLiteral("/p/n.hvp"),
                                   blocker + QLatin1Char('/')));
    EXPECT_EQ(dir.read(QStringLiteral("blocker")), QByteArray("keep"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("blocker")});
}

// A new content that cannot take the place of the old leaves the old in place and no temporary
// file beside it.
TEST(OutputWriters, AFailedReplaceKeepsTheOldFile)
{
    TempDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("out.htm"));
    dir.write(QStringLiteral("out.htm/inside"), "keep");
    EXPECT_FALSE(hv::writetextfile(QStringLiteral("a"), dir.file(QStringLiteral("out.htm")),
                                   QStringLiteral("ANSI")));
    EXPECT_EQ(dir.read(QStringLiteral("out.htm/inside")), QByteArray("keep"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("out.htm")});
}

TEST(OutputWriters, AFailedAppendReportsFailure)
{
    if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
    EXPECT_FALSE(hv::appendtextfile(QStringLiteral("a"), QStringLiteral("/dev/full"),
                                    QStringLiteral("ANSI")));
}

TEST(LoadedLinksLog, ChoosesItsNameOnceARun)
{
    TempDir dir;
    const QString folder = dir.path();
    {
        hv::RunContext run;
        EXPECT_TRUE(run.loaded_links_file_path.isEmpty());
        EXPECT_TRUE(hv::logloadedlink(run, QStringLiteral("http://a.ru/1"),
                                      QStringLiteral("/home/u/p/news.hvp"), folder));
        EXPECT_EQ(run.loaded_links_file_path, folder + QStringLiteral("news.txt"));
        // Later calls of the run keep the file, whatever the project path says now.
        EXPECT_TRUE(hv::logloadedlink(run, QStringLiteral("http://a.ru/стр"),
                                      QStringLiteral("/home/u/p/other.hvp"), folder));
        EXPECT_EQ(dir.read(QStringLiteral("news.txt")),
                  QByteArray("http://a.ru/1\r\nhttp://a.ru/\xF1\xF2\xF0\r\n"));
        EXPECT_FALSE(dir.exists(QStringLiteral("other.txt")));
    }
    // Each new run of the project takes the first free number.
    dir.write(QStringLiteral("news_3.txt"), "");
    const QString expected[] = {QStringLiteral("news_2.txt"), QStringLiteral("news_4.txt")};
    for (const QString& name : expected) {
        hv::RunContext run;
        EXPECT_TRUE(
            hv::logloadedlink(run, QStringLiteral("l"), QStringLiteral("C:\\p\\news.hvp"), folder));
        EXPECT_EQ(run.loaded_links_file_path, folder + name);
        EXPECT_EQ(dir.read(name), QByteArray("l\r\n"));
    }
}

TEST(LoadedLinksLog, NamesTheLogAfterTheProject)
{
    const struct {
        const char16_t* project;
        const char16_t* log;
    } cases[] = {
        {u"безымянный.hvp", u"loadedlinks.txt"}, // never saved: no folder in the path
        {u"/p/news.HVP", u"news.HVP.txt"},       // the ending is compared with its case
        {u"/p/.hvp", u"loadedlinks.txt"},
        {u"/p/", u"loadedlinks.txt"},
        {u"", u"loadedlinks.txt"},
        {u"/p/новости.hvp", u"новости.txt"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        hv::RunContext run;
        EXPECT_TRUE(
            hv::logloadedlink(run, QStringLiteral("l"), QString::fromUtf16(c.project), dir.path()));
        EXPECT_EQ(run.loaded_links_file_path, dir.path() + QString::fromUtf16(c.log));
    }
}

TEST(LoadedLinksLog, WorkersLogWholeLinesToOneFile)
{
    TempDir dir;
    hv::RunContext run;
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < 50; ++i)
                hv::logloadedlink(run, QStringLiteral("http://a.ru/%1/%2").arg(w).arg(i),
                                  QStringLiteral("/p/run%1.hvp").arg(w), dir.path());
        });
    }
    for (auto& t : workers) t.join();
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QList<QByteArray> lines = dir.read(files.first()).split('\n');
    EXPECT_EQ(lines.size(), 401); // 400 lines and the empty rest after the last break
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith("http://a.ru/") && lines[i].endsWith('\r'))
            << lines[i].constData();
}

} // namespace

// Replacing keeps the old file's permissions, a new file is readable by a web server, and no
// temporary file is left beside either.
TEST(OutputWriters, ReplaceKeepsPermissionsAndLeavesNoTemporaryFile)
{
    TempDir dir;
    const QString old = dir.write(QStringLiteral("old.htm"), "old");
    QFile::setPermissions(old, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(hv::replacefile(old, "new"));
    EXPECT_EQ(dir.read(QStringLiteral("old.htm")), QByteArray("new"));
    const QFileDevice::Permissions kept = QFile::permissions(old);
    EXPECT_TRUE(kept.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(kept & (QFileDevice::ReadGroup | QFileDevice::ReadOther));

    ASSERT_TRUE(hv::replacefile(dir.file(QStringLiteral("fresh.htm")), "x"));
    EXPECT_TRUE(QFile::permissions(dir.file(QStringLiteral("fresh.htm"))) & QFileDevice::ReadOther);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("fresh.htm"), QStringLiteral("old.htm")}));
}

// A new file appears under its name only whole, at the commit; a link standing at the name is
// replaced, not written through; a writer never committed leaves nothing.
TEST(OutputWriters, ANewFileAppearsWholeAndReplacesALinkAtItsName)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("new.htm"));
    {
        hv::ReplacingFile f(path);
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.write("part one, "));
        EXPECT_FALSE(QFileInfo::exists(path));
        ASSERT_TRUE(f.write("part two"));
        ASSERT_TRUE(f.commit());
    }
    EXPECT_EQ(dir.read(QStringLiteral("new.htm")), QByteArray("part one, part two"));

    const QString target = dir.write(QStringLiteral("target.txt"), "untouched");
    const QString link = dir.file(QStringLiteral("link.htm"));
    const QString dangling = dir.file(QStringLiteral("dangling.htm"));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("nowhere")), dangling));
    ASSERT_TRUE(hv::replacefile(link, "new"));
    ASSERT_TRUE(hv::replacefile(dangling, "new"));
    EXPECT_EQ(dir.read(QStringLiteral("target.txt")), QByteArray("untouched"));
    for (const QString& p : {link, dangling}) {
        EXPECT_FALSE(QFileInfo(p).isSymLink()) << p.toStdString();
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("new"));
    }
    {
        hv::ReplacingFile f(dir.file(QStringLiteral("never.htm")));
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.write("never"));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("dangling.htm"), QStringLiteral("link.htm"),
                           QStringLiteral("new.htm"), QStringLiteral("target.txt")}));
}

// A file that must replace nothing passes over every name where something stands (a file, a
// dangling link, a folder) to the next its caller gives, and leaves all of them as they were;
// when the caller gives up, nothing is written.
TEST(OutputWriters, AFileThatReplacesNothingTakesTheNextFreeName)
{
    TempDir dir;
    dir.write(QStringLiteral("a1.htm"), "one");
    ASSERT_TRUE(
        QFile::link(dir.file(QStringLiteral("nowhere")), dir.file(QStringLiteral("a2.htm"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a3.htm")));
    QStringList asked;
    const hv::NextPath next = [&](const QString& taken) {
        asked << QFileInfo(taken).fileName();
        const int n = QFileInfo(taken).baseName().mid(1).toInt();
        return n < 4 ? dir.file(QStringLiteral("a%1.htm").arg(n + 1)) : QString();
    };
    {
        hv::ReplacingFile f(dir.file(QStringLiteral("a1.htm")), next);
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.write("new"));
        ASSERT_TRUE(f.commit());
        EXPECT_EQ(f.path(), dir.file(QStringLiteral("a4.htm")));
    }
    EXPECT_EQ(asked, (QStringList{"a1.htm", "a2.htm", "a3.htm"}));
    EXPECT_EQ(dir.read(QStringLiteral("a1.htm")), QByteArray("one"));
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("a2.htm"))).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("a3.htm"))).isDir());
    EXPECT_EQ(dir.read(QStringLiteral("a4.htm")), QByteArray("new"));

    // Every name taken and the caller gives up: a failure, and no file made.
    EXPECT_FALSE(
        hv::writelinesfile(dir.file(QStringLiteral("a3.htm")), u"text", false, false, next));
    EXPECT_EQ(dir.read(QStringLiteral("a4.htm")), QByteArray("new"));
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              (QStringList{"a1.htm", "a2.htm", "a3.htm", "a4.htm"}));
}

namespace {

struct WriterDisk {
    const char* name;
    hv::test::DiskKind kind;
};

hv::test::DiskKind modeerror(int error)
{
    hv::test::DiskKind kind;
    kind.modeerror = error;
    return kind;
}

hv::test::DiskKind unnamedwithoutlinks()
{
    hv::test::DiskKind kind;
    kind.nolinks = true;
    return kind;
}

} // namespace

// On a disk that holds no file modes (EPERM as FAT and exFAT answer, ENOSYS, EOPNOTSUPP), has no
// hard links and no unnamed files (FAT), or unnamed files that cannot be linked to a name, every
// writer still writes: a new file, a file replaced, one run's replacements, a file that must
// replace nothing and passes over a taken name, which stays as it was; nothing hidden is left.
TEST(OutputWriters, EveryWriteLandsOnDisksWithoutModesOrLinks)
{
    const WriterDisk disks[] = {
        {"modes EPERM", modeerror(EPERM)},
        {"modes ENOSYS", modeerror(ENOSYS)},
        {"modes EOPNOTSUPP", modeerror(EOPNOTSUPP)},
        {"fat", hv::test::fatdisk()},
        {"unnamed files without links", unnamedwithoutlinks()},
    };
    for (const WriterDisk& disk : disks) {
        SCOPED_TRACE(disk.name);
        TempDir dir;
        dir.write(QStringLiteral("old.htm"), "old");
        dir.write(QStringLiteral("a1.htm"), "one");
        hv::test::FakeDisk fake(dir.path(), disk.kind);
        EXPECT_TRUE(hv::replacefile(dir.file(QStringLiteral("new.htm")), "new"));
        EXPECT_TRUE(hv::replacefile(dir.file(QStringLiteral("old.htm")), "replaced"));
        EXPECT_TRUE(hv::writelinesfile(dir.file(QStringLiteral("lines.htm")), u"a\r\nb", false));
        {
            hv::ReplacingRun run;
            EXPECT_TRUE(run.replacefile(dir.file(QStringLiteral("old.htm")), "by the run"));
            EXPECT_TRUE(run.replacefile(dir.file(QStringLiteral("old.htm")), "by the run again"));
        }
        const hv::NextPath next = [&](const QString&) {
            return dir.file(QStringLiteral("a2.htm"));
        };
        hv::ReplacingFile elsewhere(dir.file(QStringLiteral("a1.htm")), next);
        ASSERT_TRUE(elsewhere.open());
        ASSERT_TRUE(elsewhere.write("two"));
        EXPECT_TRUE(elsewhere.commit());
        EXPECT_EQ(elsewhere.path(), dir.file(QStringLiteral("a2.htm")));

        EXPECT_EQ(dir.read(QStringLiteral("new.htm")), QByteArray("new"));
        EXPECT_EQ(dir.read(QStringLiteral("old.htm")), QByteArray("by the run again"));
        EXPECT_EQ(dir.read(QStringLiteral("lines.htm")), QByteArray("a\r\nb\r\n"));
        EXPECT_EQ(dir.read(QStringLiteral("a1.htm")), QByteArray("one"));
        EXPECT_EQ(dir.read(QStringLiteral("a2.htm")), QByteArray("two"));
        EXPECT_EQ(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            (QStringList{"a1.htm", "a2.htm", "lines.htm", "new.htm", "old.htm"}));
    }
}

// What killed writers left is removed, and only that: the hidden files of the program's kinds
// whose process is gone. A living process's (one writing now), another kind's, a name of
// another form, and a link of such a name stay.
TEST(TemporaryFiles, OnlyTheLeftoversOfDeadProcessesAreRemoved)
{
    TempDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()).chopped(1);
    // A process that makes one file of each kind and dies.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (const char* kind :
             {hv::replacingkind, hv::sparekind, hv::picturekind, hv::downloadkind}) {
            QByteArray path;
            if (hv::createowntemporary(folder, kind, O_WRONLY, path) < 0) ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const QString dead = QString::number(child);
    const QStringList killed = QDir(dir.path())
                                   .entryList({QStringLiteral(".*-") + dead + QStringLiteral("-*")},
                                              QDir::Files | QDir::Hidden);
    ASSERT_EQ(killed.size(), 4) << killed.join(u' ').toStdString();

    QStringList stay;
    for (const char* kind : {hv::replacingkind, hv::picturekind}) {
        QByteArray path;
        const int fd = hv::createowntemporary(folder, kind, O_WRONLY, path);
        ASSERT_GE(fd, 0);
        ::close(fd);
        stay << QFileInfo(QFile::decodeName(path)).fileName();
    }
    const QStringList others{
        QStringLiteral(".hv-%1").arg(dead),  QStringLiteral(".picture-%1-x").arg(dead),
        QStringLiteral(".picture-AbC123"),   QStringLiteral(".hv-%1-1.bak").arg(dead),
        QStringLiteral("hv-%1-1").arg(dead), QStringLiteral(".other-%1-1").arg(dead)};
    for (const QString& name : others) {
        dir.write(name, "other");
        stay << name;
    }
    const QString link = QStringLiteral(".download-") + dead + QStringLiteral("-99");
    dir.write(QStringLiteral("target"), "target");
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("target")), dir.file(link)));
    stay << link << QStringLiteral("target");

    hv::removedeadleftovers(dir.path());
    QStringList left =
        QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    left.sort();
    stay.sort();
    EXPECT_EQ(left, stay);
}

namespace {

// The bytes of a string list's own save of the text's lines.
QByteArray listsave(const QString& text, bool utf8)
{
    const QString joined = hv::joinlines(hv::splitlines(text));
    return utf8 ? bom + joined.toUtf8() : hv::encode1251(joined);
}

} // namespace

// Written piece by piece, a document's lines land as the list's own save would put them, also
// where a piece ends inside a line, a line break or a pair of surrogates.
TEST(OutputWriters, LinesFileMatchesTheListSave)
{
    TempDir dir;
    const QString path = dir.path() + QStringLiteral("doc.htm");
    QString longtext;
    for (int i = 0; longtext.size() < 200 * 1024; ++i)
        longtext +=
            QStringLiteral("строка %1 😀\r").arg(i) + (i % 3 ? QStringLiteral("\n") : QString());
    const QString texts[] = {QString(),
                             QStringLiteral("a"),
                             QStringLiteral("a\r\nb\rc\nd\n\r"),
                             QString::fromUtf16(u"до\0после", 8),
                             QString(64 * 1024 - 1, u'x') + QStringLiteral("😀 конец"),
                             longtext};
    for (const QString& text : texts)
        for (const bool utf8 : {true, false}) {
            ASSERT_TRUE(hv::writelinesfile(path, text, utf8));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), listsave(text, utf8)) << text.left(20).toStdString() << utf8;
        }
    // Nothing but the document is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.htm"});
}

// Texts whose lines are joined already (every break a CR LF, no NUL), as page texts are, and
// texts that only nearly are: the same bytes as the list's own save, across the writer's pieces.
TEST(OutputWriters, JoinedTextsLandAsTheListSave)
{
    TempDir dir;
    const QString path = dir.path() + QStringLiteral("doc.htm");
    const QString edge(64 * 1024 - 1, u'x');
    std::vector<QString> texts = {
        QStringLiteral("a\r\nb"),
        QStringLiteral("a\r\n"),
        QStringLiteral("\r\n"),
        QStringLiteral("\r\n\r\n"),
        QStringLiteral("строка\r\n\r\nещё"),
        edge + QStringLiteral("\r\nпосле"),
        edge + QStringLiteral("😀\r\n"),
        QStringLiteral("a\r\nb\r"),
        QStringLiteral("\na\r\nb"),
        QStringLiteral("a\r\r\nb"),
        QString::fromUtf16(u"a\r\n\0b\r\n", 6),
    };
    std::mt19937 rng(7);
    const char16_t* const pieces[] = {u"\r\n", u"\r\n", u"word", u"слово", u" ",
                                      u"😀",    u"\r",   u"\n",   u"<p>"};
    for (int round = 0; round < 300; ++round) {
        QString text;
        for (int k = int(rng() % 40); k > 0; --k)
            text += QString::fromUtf16(pieces[rng() % (round % 2 ? 6 : std::size(pieces))]);
        texts.push_back(text);
    }
    for (const QString& text : texts)
        for (const bool utf8 : {true, false}) {
            ASSERT_TRUE(hv::writelinesfile(path, text, utf8));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            ASSERT_EQ(f.readAll(), listsave(text, utf8)) << text.left(40).toStdString() << utf8;
            // A caller that knows the lines are joined saves the look through them, not a byte.
            if (!hv::crlfbreaksonly(text)) continue;
            ASSERT_TRUE(hv::writelinesfile(path, text, utf8, true));
            QFile joined(path);
            ASSERT_TRUE(joined.open(QIODevice::ReadOnly));
            ASSERT_EQ(joined.readAll(), listsave(text, utf8)) << text.left(40).toStdString();
        }
}
