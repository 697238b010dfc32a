// What the import-file writers share: the title and tag rules, the output path's parts, the
// range of an export, the texts that keep XML well-formed, and the documents taken from a real
// project.

#include "documents/workbench_project.h"
#include "export/export_documents.h"
#include "export_test_support.h"
#include "support/temp_dir.h"

#include <QStringDecoder>

using namespace hv;
using namespace hv::exporting;
using hv::test::u;

// Splitting on commas gives "a", "", " b ", and runs of two, three and four blanks. The empty
// piece and the runs of two and three go, while four blanks lose one at each end and stay as a tag
// of two.
TEST(ExportDocuments, SplittagsDropsEmptyAndShortBlankPiecesAndOneBlankAtEachEnd)
{
    EXPECT_EQ(splittags(QStringLiteral("a,, b ,  ,   ,    ")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("  ")}));
    // Only one blank comes off each end, so this is not a full trim: a second leading blank stays
    // part of the tag.
    EXPECT_EQ(splittags(QStringLiteral("  two")), QStringList{QStringLiteral(" two")});
    // Empty input must give an empty list, not a list holding one empty tag.
    EXPECT_EQ(splittags(QString()), QStringList());
}

// The title's source is tried in order: the first line when asked for, then the slot's title, then
// a heading that opens the text, then the file name with its underscores turned into blanks. Only
// a title taken from the text removes its line from it.
TEST(ExportDocuments, TitleRules)
{
    struct Case {
        QString text;
        QString slottitle;
        QString path;
        bool firstline;
        QString title;
        // What must be left in the text after the call.
        QString rest;
    };
    const std::vector<Case> cases = {
        // The slot's title leaves the text alone.
        {QStringLiteral("<h1>H</h1>\r\nbody\r\n"), QStringLiteral("Slot"),
         QStringLiteral("/a/b.htm"), false, QStringLiteral("Slot"),
         QStringLiteral("<h1>H</h1>\r\nbody\r\n")},
        // A paragraph tag and an h2 heading on one line: the heading's inner text, that line gone.
        {QStringLiteral("<p><h2>Heading <b>x</b></h2></p>\r\nbody\r\n"), QString(),
         QStringLiteral("/a/b.htm"), false, QStringLiteral("Heading <b>x</b>"),
         QStringLiteral("body\r\n")},
        // A word before the first heading: no heading title, the file name instead.
        {QStringLiteral("word <h1>H</h1>\r\n"), QString(), QStringLiteral("/a/_my_file_.htm"),
         false, QStringLiteral(" my file "), QStringLiteral("word <h1>H</h1>\r\n")},
        // A heading without its closing tag gives no title; a name without "." gives none either.
        {QStringLiteral("<h3>open\r\n"), QString(), QStringLiteral("C:\\docs\\noext"), false,
         QString(), QStringLiteral("<h3>open\r\n")},
        // From the first line, its heading tags removed whatever their case.
        {QStringLiteral("<H2>First</h2> line\r\nsecond\r\n"), QStringLiteral("Slot"),
         QStringLiteral("/a/b.htm"), true, QStringLiteral("First line"),
         QStringLiteral("second\r\n")},
    };
    for (const Case& c : cases) {
        // taketitle cuts the title's line out of its argument, so each case works on a copy and
        // the remainder is checked as well as the title.
        QString text = c.text;
        EXPECT_EQ(taketitle(text, c.slottitle, c.path, c.firstline), c.title)
            << c.text.toStdString();
        EXPECT_EQ(text, c.rest) << c.text.toStdString();
    }
    // A cut of 300 never splits a surrogate pair.
    QString text;
    // The emoji takes two UTF-16 units, so the title is 301 long and a plain cut at 300 would keep
    // only the first half of the pair. The cut falls back to 299.
    const QString emoji = QString(299, u'x') + u(u"😀");
    EXPECT_EQ(taketitle(text, emoji, QString(), false), QString(299, u'x'));
    EXPECT_EQ(taketitle(text, QString(301, u'y'), QString(), false), QString(300, u'y'));
}

// Dots in folder names such as "first.last" or "a.b" must not be taken for the start of an
// extension, with either slash as separator. withextension replaces an existing extension, leaves
// a name without one as it is, and compares without regard to case, so ".XML" stays.
TEST(ExportDocuments, TheExtensionRuleAndPartNamesLookAtTheFileNameOnly)
{
    struct Case {
        QString path;
        QString xml;
        QString base;
        QString extension;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("/home/first.last/import"), QStringLiteral("/home/first.last/import"),
         QStringLiteral("/home/first.last/import"), QString()},
        {QStringLiteral("/home/first.last/import.txt"),
         QStringLiteral("/home/first.last/import.xml"), QStringLiteral("/home/first.last/import"),
         QStringLiteral(".txt")},
        {QStringLiteral("c:\\a.b\\import.XML"), QStringLiteral("c:\\a.b\\import.XML"),
         QStringLiteral("c:\\a.b\\import"), QStringLiteral(".XML")},
        {QStringLiteral("c:\\a.b\\import"), QStringLiteral("c:\\a.b\\import"),
         QStringLiteral("c:\\a.b\\import"), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withextension(c.path, QStringLiteral("xml")), c.xml) << c.path.toStdString();
        const PathParts parts = splitoutputpath(c.path);
        EXPECT_EQ(parts.base, c.base);
        EXPECT_EQ(parts.extension, c.extension);
    }
}

// The nodes lie in tree order: a 0, sub 1, 1.htm 2, 2.htm 3, empty 4, b 5, 3.htm 6. Ranges are
// half-open and leave out the chosen group itself, so a gives 1 to 4.
TEST(ExportDocuments, RangesAndCounts)
{
    test::FakeDocuments f;
    const int a = f.group(QStringLiteral("a"));
    const int sub = f.group(QStringLiteral("sub"), a);
    f.document(QStringLiteral("/d/1.htm"), sub, QString());
    f.document(QStringLiteral("/d/2.htm"), a, QString());
    const int empty = f.group(QStringLiteral("empty"));
    const int b = f.group(QStringLiteral("b"));
    f.document(QStringLiteral("/d/3.htm"), b, QString());

    const DocumentRange all = documentrange(f.docs, true, documents::nonode);
    EXPECT_EQ(all.start, 0);
    EXPECT_EQ(all.end, 7);
    const DocumentRange ra = documentrange(f.docs, false, f.id(a));
    EXPECT_EQ(ra.start, 1);
    EXPECT_EQ(ra.end, 4);
    // The range of a holds three nodes, but the nested group is not counted, only the documents at
    // any depth.
    EXPECT_EQ(countselected(f.docs, f.id(a)), 2);
    EXPECT_EQ(countselected(f.docs, f.id(sub)), 1);
    // A group with nothing in it gives 0 to 0, not an empty range at its own position.
    const DocumentRange re = documentrange(f.docs, false, f.id(empty));
    EXPECT_EQ(re.start, 0);
    EXPECT_EQ(re.end, 0);
    EXPECT_EQ(countselected(f.docs, f.id(empty)), 0);
    EXPECT_EQ(countselected(f.docs, f.id(b)), 1);
    // Halves round to the even number: 1 of 8 is 12.5 and shows 12, 3 of 8 is 37.5 and shows 38.
    EXPECT_EQ(progresstext(1, 8), QStringLiteral(" выполнено: 12%"));
    EXPECT_EQ(progresstext(3, 8), QStringLiteral(" выполнено: 38%"));
}

TEST(ExportDocuments, XmlTextsAreUnchangedWhenCleanAndEscapedOtherwise)
{
    const QString clean = u(u"Обычный текст 😀 with 'quotes' \"and\" tabs\t\r\n");
    // Comparing the data pointers shows that the result shares the buffer of the input; equal
    // contents alone would not prove that.
    EXPECT_EQ(xmltext(clean).constData(), clean.constData()) << "no copy when nothing changes";
    EXPECT_EQ(cdatatext(clean + QStringLiteral("<&>")), clean + QStringLiteral("<&>"));
    struct Case {
        QString in;
        QString text;
        QString attribute;
        QString cdata;
    };
    // Quotes are escaped only in attributes. CDATA cannot hold "]]>", so the section is closed
    // between "]]" and ">" and a new one opened. Control characters, U+FFFF and unpaired
    // surrogates are dropped, since XML 1.0 has no way to hold them, even as references.
    const std::vector<Case> cases = {
        {QStringLiteral("a&b<c>\"d\""), QStringLiteral("a&amp;b&lt;c&gt;\"d\""),
         QStringLiteral("a&amp;b&lt;c&gt;&quot;d&quot;"), QStringLiteral("a&b<c>\"d\"")},
        {QStringLiteral("x]]>y]]]>z"), QStringLiteral("x]]&gt;y]]]&gt;z"),
         QStringLiteral("x]]&gt;y]]]&gt;z"), QStringLiteral("x]]]]><![CDATA[>y]]]]]><![CDATA[>z")},
        {QStringLiteral("a") + QChar(0x0B) + QChar(0x00) + QChar(0x1F) + QChar(0xFFFF) +
             QChar(0xDC00) + QStringLiteral("b") + QChar(0xD83D),
         QStringLiteral("ab"), QStringLiteral("ab"), QStringLiteral("ab")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xmltext(c.in), c.text);
        EXPECT_EQ(xmlattribute(c.in), c.attribute);
        EXPECT_EQ(cdatatext(c.in), c.cdata);
    }
}

TEST(ExportDocuments, AnsiBytesWriteWhatTheCodePageLacksAsReferences)
{
    // The emoji's surrogate pair becomes one reference with its full code point, 128512, not one
    // for each half.
    EXPECT_EQ(encode1251withreferences(u(u"Да ★ 😀 ok")),
              QByteArray("\xC4\xE0 &#9733; &#128512; ok"));
    // A question mark the user typed must stay one, though encoders commonly put the same byte for
    // a character they lack.
    EXPECT_EQ(encode1251withreferences(QStringLiteral("?")), QByteArray("?"));
    // Question marks of the text beside characters the code page lacks, in texts long enough to
    // be encoded eight characters at a time; a lone surrogate and the unassigned byte's U+0098.
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {u(u"Вопрос? Ответ? Да, вопрос?"),
         QByteArray("\xC2\xEE\xEF\xF0\xEE\xF1? \xCE\xF2\xE2\xE5\xF2? \xC4\xE0, "
                    "\xE2\xEE\xEF\xF0\xEE\xF1?")},
        {u(u"Вопрос? ★ и ещё вопрос?"),
         QByteArray("\xC2\xEE\xEF\xF0\xEE\xF1? &#9733; \xE8 \xE5\xF9\xB8 "
                    "\xE2\xEE\xEF\xF0\xEE\xF1?")},
        {QStringLiteral("twelve chars") + QChar(0xD83D) + QStringLiteral("?"),
         QByteArray("twelve chars&#55357;?")},
        {QStringLiteral("twelve chars") + QChar(0x98), QByteArray("twelve chars\x98")},
    };
    for (const auto& c : cases) EXPECT_EQ(encode1251withreferences(c.text), c.bytes);
}

// The nodes are expected parents first: group 0, sub 1, a 2, b 3. Here a comes before b because it
// lies under sub.
TEST(ExportDocuments, TakenFromARealProjectWithTheChangedTextFromItsCache)
{
    test::TempDir program;
    test::TempDir docs;
    documents::WorkbenchProject project(program.path());
    const int group = project.nodeat(0);
    const int sub = project.insertsubgroup(group, QStringLiteral("sub"));
    const int a = project.adddocument(sub, docs.write(QStringLiteral("a.htm"), "file a\n"));
    const int b = project.adddocument(group, docs.write(QStringLiteral("b.htm"), "file b"));
    project.setattribute(project.slot(a), documents::TitleField, QStringLiteral("Title A"));
    // The changed state is what makes the text of b come from the cache instead of its own file.
    // The cached copy is found by slot number and file name.
    project.setstate(b, documents::ChangedState);
    program.write(QStringLiteral("cache/%1_b.htm").arg(project.slot(b)), "cached b\r\nline");

    const ExportDocuments taken = takeexportdocuments(project);
    // A fatal check, because the lines below index the nodes up to 3.
    ASSERT_EQ(taken.nodes.size(), 4u);
    EXPECT_EQ(taken.doc_count, 2);
    EXPECT_TRUE(taken.nodes[0].group);
    EXPECT_EQ(taken.nodes[1].text, QStringLiteral("sub"));
    EXPECT_EQ(taken.nodes[1].parentindex, 0);
    EXPECT_EQ(taken.nodes[2].level, 2);
    EXPECT_EQ(taken.nodes[2].attributes.title, QStringLiteral("Title A"));
    // Line ends are made CR LF whatever the file has, and a last line without one gets it, as
    // "line" does in the cached text.
    EXPECT_EQ(taken.documenttext(taken.nodes[2]), QStringLiteral("file a\r\n"));
    EXPECT_EQ(taken.documenttext(taken.nodes[3]), QStringLiteral("cached b\r\nline\r\n"));
    EXPECT_EQ(taken.parentgrouptext(taken.nodes[2]), QStringLiteral("sub"));
}
