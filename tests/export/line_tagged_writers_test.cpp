// Zebrum Lite, Satellite-X and Zerber files over a plain tree: golden files, strict decoding,
// depth markers, the schedule and failed writes.

#include "export/line_tagged_writers.h"
#include "export_test_support.h"
#include "support/temp_dir.h"
#include "text/core/codec1251.h"

#include <QDir>
#include <QStringDecoder>

using namespace hv;
using namespace hv::exporting;
using hv::test::u;

namespace {

// Compares bytes with a stored file, or rewrites that file when HV_UPDATE_GOLDEN is 1. A rewriting
// run returns before the comparison, so it passes whatever the writer gave; the new files have to
// be read before they are kept. A failed ASSERT_TRUE leaves only this helper, and the calling test
// goes on.
void expectgolden(const QByteArray& bytes, const QString& golden)
{
    const QString path = QStringLiteral(HV_TESTS_DIR "/export/data/") + golden;
    if (qEnvironmentVariableIntValue("HV_UPDATE_GOLDEN") == 1) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return;
    }
    EXPECT_EQ(bytes, test::filebytes(path)) << "differs from " << golden.toStdString();
}

// Decodes a file that must open with the UTF-8 byte order mark. The three leading bytes are cut
// whether or not they are the mark, so the text means something only when ok comes back true.
QString strictutf8(const QByteArray& bytes, bool* ok)
{
    *ok = bytes.startsWith("\xEF\xBB\xBF");
    // Stateless makes a sequence cut off at the end of the bytes count as an error, where a
    // decoder that keeps state would hold it back for the next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes.mid(3));
    *ok = *ok && !decoder.hasError();
    return text;
}

// Every byte of a Windows-1251 file means a character (0x98 is the one the code page leaves
// unassigned).
bool strict1251(const QByteArray& bytes)
{
    return !bytes.contains('\x98') && !bytes.startsWith("\xEF\xBB\xBF");
}

// The concatenated per-document files of a folder, each under its name.
QByteArray folderbytes(const QString& folder)
{
    QByteArray all;
    // Sorting by name keeps the joined bytes independent of the order in which the disk lists
    // files. The name goes into the bytes, so a changed file number shows in the golden comparison
    // too.
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        all += "== " + name.toUtf8() + "\r\n" + test::filebytes(folder + u'/' + name);
    return all;
}

} // namespace

TEST(LineTaggedWriters, SmallTreeGivesTheGoldenFiles)
{
    test::TempDir dir;
    test::FakeDocuments tree = test::smalltree();
    // A character Windows-1251 lacks.
    tree.docs.nodes[1].attributes.title += u(u" ★");

    ZebrumOptions zebrum;
    zebrum.output = dir.file(QStringLiteral("zebrum/import.txt"));
    zebrum.scheduled = true;
    // The seconds have one digit and the second string is null; what the writer makes of either is
    // checked through the golden file alone.
    zebrum.schedule = {QStringLiteral("2030-01-02 03:04:5"), QString()};
    ASSERT_FALSE(writezebrumlite(tree.docs, zebrum).failed);
    const QByteArray zebrumbytes = dir.read(QStringLiteral("zebrum/import.txt"));
    bool ok = false;
    const QString zebrumtext = strictutf8(zebrumbytes, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(zebrumtext.contains(u(u"###Первая новость ★\r\n")));
    expectgolden(zebrumbytes, QStringLiteral("small_tree_zebrum.txt"));

    SatelliteOptions satellite;
    satellite.folder = dir.file(QStringLiteral("satellite/"));
    satellite.announcestart = QStringLiteral("10");
    const ExportOutcome sat = writesatellitex(tree.docs, satellite);
    ASSERT_FALSE(sat.failed);
    // The folder was given with a trailing slash, and the outcome names it without one.
    EXPECT_EQ(sat.writtenfile, dir.file(QStringLiteral("satellite")));
    const QByteArray satbytes = folderbytes(dir.file(QStringLiteral("satellite")));
    EXPECT_TRUE(strict1251(satbytes));
    // The star is U+2605, 9733 in decimal: the UTF-8 file keeps the character itself, while here
    // it becomes a numeric reference in plain ASCII.
    EXPECT_TRUE(satbytes.contains(encode1251(u(u"Первая новость &#9733;\r\n"))));
    expectgolden(satbytes, QStringLiteral("small_tree_satellite.txt"));

    ZerberOptions zerber;
    zerber.folder = dir.file(QStringLiteral("zerber"));
    ASSERT_FALSE(writezerber(tree.docs, zerber).failed);
    const QByteArray zerberbytes = folderbytes(dir.file(QStringLiteral("zerber")));
    EXPECT_TRUE(strict1251(zerberbytes));
    expectgolden(zerberbytes, QStringLiteral("small_tree_zerber.txt"));
    // Places count from 0 and groups take numbers too, so the five documents stand at 1, 3, 5, 6
    // and 7, and 0, 2 and 4 give no file.
    EXPECT_EQ(QDir(dir.file(QStringLiteral("zerber"))).entryList(QDir::Files),
              (QStringList{"ru7v_1.txt", "ru7v_3.txt", "ru7v_5.txt", "ru7v_6.txt", "ru7v_7.txt"}))
        << "numbered by their place in the tree, with gaps where groups stand";
}

TEST(LineTaggedWriters, ZebrumDepthMarkersFollowTheBaseLevel)
{
    test::FakeDocuments f;
    const QString body = QString(30, u'x');
    const int top = f.group(QStringLiteral("top"));
    // The attributes are filled by position: tags first, then the title.
    f.document(QStringLiteral("/d/a.htm"), top, body,
               {QStringLiteral("a, b"), QStringLiteral("A"), {}, {}});
    const int sub = f.group(QStringLiteral("sub"), top);
    f.document(QStringLiteral("/d/b.htm"), sub, body, {{}, QStringLiteral("B"), {}, {}});
    test::TempDir dir;
    ZebrumOptions o;
    o.output = dir.file(QStringLiteral("z.txt"));
    o.split = true;
    ASSERT_FALSE(writezebrumlite(f.docs, o).failed);
    bool ok = false;
    QString text = strictutf8(dir.read(QStringLiteral("z.txt")), &ok);
    // With the whole tree exported, a top-level group gets two marks and each level below one
    // more: top 2, A and sub 3, B 4. The one tags value fills both the keywords and the tags line.
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("##top\r\n@@title=top\r\n@@module=zmodule_listpages\r\n"
                                       "@@type=page\r\n\r\n###A\r\n@@title=A\r\n"
                                       "@@keywords=a, b\r\n@@tags=a, b\r\n"
                                       "@@charset=utf-8\r\n@@filter=text2html\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("###sub\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("####B\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("nosplit")));

    // Exporting from a selected group leaves out its own heading and moves the base down one
    // level: A and sub drop from three marks to two, B from four to three.
    o.common.all = false;
    o.common.selectedgroup = f.id(top);
    ASSERT_FALSE(writezebrumlite(f.docs, o).failed);
    text = strictutf8(dir.read(QStringLiteral("z.txt")), &ok);
    EXPECT_TRUE(text.startsWith(QStringLiteral("##A\r\n"))) << text.toStdString();
    // The leading line break pins the number of marks, since "##sub" would also be found inside
    // "###sub".
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n##sub\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n###B\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("top")));
}

TEST(LineTaggedWriters, PerDocumentFilesSkipDocumentsOutsideGroupsAndReportFailedWrites)
{
    test::FakeDocuments f;
    // The parent -1 puts the document outside every group. It still takes number 0, so the group
    // is 1 and the document in it 2.
    f.document(QStringLiteral("/d/top_level.htm"), -1, QStringLiteral("text. More\r\n"),
               {QStringLiteral("t"), {}, {}, {}});
    const int g = f.group(QStringLiteral("g"));
    f.document(QStringLiteral("/d/in_group.htm"), g, QStringLiteral("short\r\n"));
    test::TempDir dir;
    SatelliteOptions sat;
    sat.folder = dir.file(QStringLiteral("sat"));
    // A start that is not a number must not make the export fail.
    sat.announcestart = QStringLiteral("not a number");
    ASSERT_FALSE(writesatellitex(f.docs, sat).failed);
    EXPECT_EQ(QDir(sat.folder).entryList(QDir::Files), QStringList{QStringLiteral("ru7v_2.txt")});
    // Without a title the file name minus its extension stands in, followed by the group's name;
    // the short text then appears twice.
    EXPECT_EQ(dir.read(QStringLiteral("sat/ru7v_2.txt")),
              QByteArray("in_group\r\ng\r\nshort\r\nshort\r\n"));

    ZerberOptions zerber;
    zerber.folder = dir.file(QStringLiteral("zerber\\"));
    zerber.folder.replace(u'\\', u'/');
    ASSERT_FALSE(writezerber(f.docs, zerber).failed);
    EXPECT_EQ(QDir(dir.file(QStringLiteral("zerber"))).entryList(QDir::Files),
              QStringList{QStringLiteral("ru7v_2.txt")});
    // With rubrics off, the document outside the groups is written as well, under its number 0.
    zerber.rubrics = false;
    ASSERT_FALSE(writezerber(f.docs, zerber).failed);
    EXPECT_EQ(dir.read(QStringLiteral("zerber/ru7v_0.txt")),
              QByteArray("#title#top_level#title#\r\n#content#\r\ntext. "
                         "More\r\n#content#\r\n#tags#t#tags#\r\n"));

    // A plain file stands where a folder is needed, which stops the writers even for a user whom
    // permissions would not. It is tried as the folder itself, as the parent of a folder and as
    // the parent of the output file.
    dir.write(QStringLiteral("blocker"), "file");
    sat.folder = dir.file(QStringLiteral("blocker"));
    EXPECT_TRUE(writesatellitex(f.docs, sat).failed);
    zerber.folder = dir.file(QStringLiteral("blocker/sub"));
    EXPECT_TRUE(writezerber(f.docs, zerber).failed);
    ZebrumOptions zebrum;
    zebrum.output = dir.file(QStringLiteral("blocker/z.txt"));
    EXPECT_TRUE(writezebrumlite(f.docs, zebrum).failed);
}
