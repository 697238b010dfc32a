#include "broken_projects.h"
#include "document_fakes.h"
#include "documents/document_session.h"
#include "documents/project_file.h"
#include "project_sections.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

using namespace hv::documents;
using hv::documents::test::filewithsections;
using hv::documents::test::SectionForm;
using hv::documents::test::sectionnames;
using hv::documents::test::waituntil;
using hv::documents::test::writersorder;
using hv::test::TempDir;

QByteArray goldenexample()
{
    QFile f(QStringLiteral(HV_TESTS_DIR "/documents/data/example_project.ccp"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// A whole project file around the tree's node lines (each followed by CR LF): every attribute
// section with a "NILL" line for each of `attributelines` slots (the counter's number when not
// given), the counts, an empty picture list and tags text.
QByteArray projectbytes(const QByteArray& treelines, int counter, int attributelines = -1)
{
    if (attributelines < 0) attributelines = counter;
    QByteArray out = "<TW1>" + treelines + "</TW1>\r\n";
    for (int f = 0; f < 4; ++f) {
        out += "<ATTR" + QByteArray::number(f) + ">";
        for (int slot = 0; slot < attributelines; ++slot) out += "NILL\r\n";
        out += "</ATTR" + QByteArray::number(f) + ">\r\n";
    }
    return out + "<CONTENTC>1</CONTENTC>\r\n<STATEC>" + QByteArray::number(counter) +
           "</STATEC>\r\n<HVPICTURES></HVPICTURES>\r\n<HVTAGS></HVTAGS>\r\n";
}

// The outline of a project: one line per node, with everything the file keeps of it.
QStringList outline(const WorkbenchProject& p)
{
    QStringList lines;
    for (int i = 0; i < p.nodecount(); ++i) {
        const int id = p.nodeat(i);
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(p.level(id))
                     .arg(p.state(id))
                     .arg(p.slot(id))
                     .arg(p.parent(id) == nonode ? -1 : p.absoluteindex(p.parent(id)))
                     .arg(p.text(id));
    }
    return lines;
}

TEST(ProjectFile, ExampleProjectIsWrittenByteForByte)
{
    TempDir program;
    WorkbenchProject project(program.path());
    const int group = project.nodeat(0);
    const int a = project.adddocument(group, QStringLiteral("D:\\texts\\a.htm"));
    const int b = project.adddocument(group, QStringLiteral("D:\\texts\\b.htm"));
    (void)a;
    project.setstate(b, SavedState);
    project.setattribute(2, TagsField, QStringLiteral("спорт,футбол"));
    project.setattribute(2, TitleField, QStringLiteral("Матч года"));
    const QString path = program.file(QStringLiteral("example.ccp"));
    QList<int> percents;
    ASSERT_TRUE(SaveElevateProj(project, path, [&](int p) { percents << p; }));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes, goldenexample());
    EXPECT_EQ(bytes.count("\r\n"), 24);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(percents, QList<int>{0});

    // And read back into a workbench that held something else.
    WorkbenchProject other(program.path());
    other.adddocument(other.nodeat(0), QStringLiteral("/old"));
    ASSERT_EQ(LoadElevateProj(other, path), ProjectLoad::Loaded);
    EXPECT_EQ(outline(other), outline(project));
    EXPECT_EQ(other.attributes(2), project.attributes(2));
    EXPECT_EQ(other.doc_count(), 2);
    EXPECT_EQ(other.doc_slot_counter(), 3);
}

// Progress is told for every hundredth node, from the first.
TEST(ProjectFile, ProgressEveryHundredNodes)
{
    TempDir program;
    WorkbenchProject project(program.path());
    for (int i = 0; i < 249; ++i) project.adddocument(project.nodeat(0), QString::number(i));
    QList<int> saving;
    const QString path = program.file(QStringLiteral("p.ccp"));
    ASSERT_TRUE(SaveElevateProj(project, path, [&](int p) { saving << p; }));
    EXPECT_EQ(saving, (QList<int>{0, 40, 80}));
    QList<int> loading;
    ASSERT_EQ(LoadElevateProj(project, path, [&](int p) { loading << p; }), ProjectLoad::Loaded);
    EXPECT_EQ(loading, (QList<int>{0, 40, 80}));
}

TEST(ProjectFile, RoundTripKeepsDepthOrderMarkersAndEmptyValues)
{
    TempDir program;
    WorkbenchProject project(program.path());
    const int top = project.nodeat(0);
    const int second = project.addgroup(QStringLiteral("Второй"));
    const int sub = project.insertsubgroup(top, QStringLiteral("sub"));
    const int subsub = project.insertsubgroup(sub, QStringLiteral("subsub"));
    const int d1 = project.adddocument(subsub, QStringLiteral("/deep/a{1}{2}b.htm"));
    project.adddocument(sub, QStringLiteral("/x/2.htm"));
    project.adddocument(top, QStringLiteral("/x/3.htm"));
    project.adddocument(second, QStringLiteral("/x/4.htm"));
    project.insertsubgroup(second, QStringLiteral("второй первый"));
    project.setattribute(project.slot(d1), TitleField, QStringLiteral("NILL"));
    project.setattribute(project.slot(d1), DescriptionField, QStringLiteral("a\r\nb\nc\rd"));
    project.setattribute(2, DescriptionField, QStringLiteral("second"));
    project.setattribute(4, TopLineField, QStringLiteral("12"));
    project.appendpicture(QStringLiteral("/p/1.jpg"));
    project.appendpicture(QStringLiteral("/p/2.jpg"));
    project.settagstext(QStringLiteral("a,b\r\nc"));
    const QString path = program.file(QStringLiteral("r.ccp"));
    ASSERT_TRUE(SaveElevateProj(project, path));

    WorkbenchProject back(program.path());
    ASSERT_EQ(LoadElevateProj(back, path), ProjectLoad::Loaded);
    EXPECT_EQ(outline(back), outline(project));
    EXPECT_EQ(back.level(back.nodeat(3)), 3);
    EXPECT_EQ(back.text(back.nodeat(3)), QStringLiteral("/deep/a{1}{2}b.htm"));
    // "NILL" is the file's empty value; a line break in a value becomes one blank, so the
    // later slots keep their own descriptions.
    EXPECT_EQ(back.attributes(1).title, QString());
    EXPECT_EQ(back.attributes(1).description, QStringLiteral("a b c d"));
    EXPECT_EQ(back.attributes(2).description, QStringLiteral("second"));
    EXPECT_EQ(back.attributes(4).topline, QStringLiteral("12"));
    EXPECT_EQ(back.picturelist(),
              (QStringList{QStringLiteral("/p/1.jpg"), QStringLiteral("/p/2.jpg")}));
    EXPECT_EQ(back.tagstext(), QStringLiteral("a,b\r\nc"));
    EXPECT_EQ(back.doc_count(), 4);
    EXPECT_EQ(back.doc_slot_counter(), 5);
}

TEST(ProjectFile, SlotCounterFromTheFileGivesTheNextSlot)
{
    TempDir program;
    WorkbenchProject project(program.path());
    for (int i = 0; i < 40; ++i) project.adddocument(project.nodeat(0), QString::number(i));
    for (int s = 1; s <= 40; ++s) project.setattribute(s, TitleField, QStringLiteral("used"));
    const QString path = program.write(QStringLiteral("p.ccp"),
                                       projectbytes("0{1}0{2}-1{3}G\r\n1{1}3{2}0{3}/a\r\n", 5));
    ASSERT_EQ(LoadElevateProj(project, path), ProjectLoad::Loaded);
    const int next = project.adddocument(project.nodeat(0), QStringLiteral("/b"));
    EXPECT_EQ(project.slot(next), 5);
    EXPECT_EQ(project.attributes(5), DocumentAttributes{});
}

// Files as a hand or another program may leave them: what loads and what is refused whole. A
// slot or a slot counter is the project's own only when each attribute section has its line:
// a crafted number would make every later save write a line for every slot up to it.
TEST(ProjectFile, MalformedFilesChangeNothing)
{
    TempDir program;
    const QByteArray group = "0{1}0{2}-1{3}G\r\n";
    const QByteArray whole = projectbytes(group, 1);
    const struct {
        const char* what;
        QByteArray bytes;
        ProjectLoad expected;
    } cases[] = {
        {"bad number", projectbytes(group + "x{1}1{2}0{3}/a\r\n", 2), ProjectLoad::Malformed},
        {"unknown parent", projectbytes(group + "1{1}1{2}5{3}/a\r\n", 2), ProjectLoad::Malformed},
        {"parent after the node", projectbytes("0{1}0{2}1{3}G\r\n1{1}1{2}-1{3}/a\r\n", 2),
         ProjectLoad::Malformed},
        {"missing marker", projectbytes("0{1}0-1{3}G\r\n", 1), ProjectLoad::Malformed},
        {"empty node line", projectbytes(group + "\r\n", 1), ProjectLoad::Malformed},
        {"unknown state", projectbytes("7{1}0{2}-1{3}G\r\n", 1), ProjectLoad::Malformed},
        {"slot counter zero", projectbytes(group, 0, 1), ProjectLoad::Malformed},
        {"slot counter not a number", QByteArray(whole).replace("<STATEC>1<", "<STATEC>x<"),
         ProjectLoad::Malformed},
        {"slot counter past the attribute lines", projectbytes(group, 10000000, 5),
         ProjectLoad::Malformed},
        {"slot counter past the limit", projectbytes(group, 10000001, 1), ProjectLoad::Malformed},
        {"slot past the attribute lines", projectbytes(group + "1{1}2000000000{2}0{3}/a\r\n", 2),
         ProjectLoad::Malformed},
        {"highest slot", projectbytes(group + "1{1}2147483647{2}0{3}/a\r\n", 2),
         ProjectLoad::Malformed},
        {"slot below -1", projectbytes(group + "1{1}-2{2}0{3}/a\r\n", 2), ProjectLoad::Malformed},
        // A group's "no slot": a title typed for the document would be lost at once.
        {"a document without a slot", projectbytes(group + "1{1}-1{2}0{3}/docs/a.htm\r\n", 2),
         ProjectLoad::Malformed},
        {"a saved document without a slot", projectbytes(group + "3{1}-1{2}0{3}/a\r\n", 2),
         ProjectLoad::Malformed},
        {"one attribute section short",
         QByteArray(projectbytes(group, 2)).replace("NILL\r\n</ATTR2>", "</ATTR2>"),
         ProjectLoad::Malformed},
        {"no tree", QByteArray(whole).replace("<TW1>0{1}0{2}-1{3}G\r\n</TW1>\r\n", ""),
         ProjectLoad::Malformed},
        {"a tree section not ended", "<TW1>0{1}0{2}-1{3}G\r\n", ProjectLoad::Malformed},
        {"text after the sections", whole + "<HVTA", ProjectLoad::Malformed},
        {"text before the sections", "0{1}0{2}-1{3}G\r\n" + whole, ProjectLoad::Malformed},
        {"zero bytes after the sections", whole + QByteArray(16, '\0'), ProjectLoad::Malformed},
        {"a closing marker without its opening", whole + "</ATTR3>\r\n", ProjectLoad::Malformed},
        {"no attribute lists, the counter past the node lines",
         "<TW1>0{1}0{2}-1{3}G\r\n</TW1>\r\n<STATEC>3</STATEC>\r\n", ProjectLoad::Malformed},
        {"no attribute lists, a slot past the node lines",
         "<TW1>0{1}0{2}-1{3}G\r\n1{1}3{2}0{3}/a\r\n</TW1>\r\n", ProjectLoad::Malformed},
        {"good", whole, ProjectLoad::Loaded},
        {"good, blank space around the sections", "\r\n\r\n" + whole + " \r\n\t\r\n",
         ProjectLoad::Loaded},
        {"good, no attribute lists, slots within the node lines",
         "<TW1>0{1}0{2}-1{3}G\r\n1{1}2{2}0{3}/a\r\n</TW1>\r\n<STATEC>3</STATEC>\r\n",
         ProjectLoad::Loaded},
        {"good, a group without a slot", projectbytes("0{1}-1{2}-1{3}G\r\n", 1),
         ProjectLoad::Loaded},
        {"good, a document in slot 0", projectbytes(group + "1{1}0{2}0{3}/a\r\n", 1),
         ProjectLoad::Loaded},
    };
    for (const auto& c : cases) {
        WorkbenchProject project(program.path());
        const int doc = project.adddocument(project.nodeat(0), QStringLiteral("/kept"));
        project.setstate(doc, ChangedState);
        project.setattribute(1, TitleField, QStringLiteral("kept"));
        project.appendpicture(QStringLiteral("/p.jpg"));
        const QString before = projectfiletext(project);
        const QString path = program.write(QStringLiteral("bad.ccp"), c.bytes);
        EXPECT_EQ(LoadElevateProj(project, path), c.expected) << c.what;
        if (c.expected == ProjectLoad::Loaded) continue;
        EXPECT_EQ(projectfiletext(project), before) << c.what;
        EXPECT_EQ(project.state(doc), ChangedState) << c.what;
    }
    WorkbenchProject project(program.path());
    EXPECT_EQ(LoadElevateProj(project, program.file(QStringLiteral("missing.ccp"))),
              ProjectLoad::Unreadable);
}

// A marker of any section that is not whole shows a file cut short or of another kind: the
// section opened and not ended, or a piece of it outside every section.
TEST(ProjectFile, ABrokenMarkerOfAnySectionIsRefused)
{
    TempDir program;
    const QByteArray whole = projectbytes("0{1}0{2}-1{3}G\r\n", 1);
    const char* markers[] = {
        "<TW1>",    "</TW1>",    "<ATTR0>",      "</ATTR0>",      "<ATTR1>",    "</ATTR1>",
        "<ATTR2>",  "</ATTR2>",  "<ATTR3>",      "</ATTR3>",      "<CONTENTC>", "</CONTENTC>",
        "<STATEC>", "</STATEC>", "<HVPICTURES>", "</HVPICTURES>", "<HVTAGS>",   "</HVTAGS>"};
    for (const char* marker : markers) {
        WorkbenchProject project(program.path());
        project.appendpicture(QStringLiteral("/kept.jpg"));
        const QString path =
            program.write(QStringLiteral("p.ccp"), QByteArray(whole).replace(marker, "<X>"));
        EXPECT_EQ(LoadElevateProj(project, path), ProjectLoad::Malformed) << marker;
        EXPECT_EQ(project.picturelist(), QStringList{QStringLiteral("/kept.jpg")}) << marker;
    }
}

TEST(ProjectFile, SectionsAreFoundInAnyOrder)
{
    TempDir program;
    WorkbenchProject project(program.path());
    project.appendpicture(QStringLiteral("/old.jpg"));
    project.settagstext(QStringLiteral("old"));
    // Sections out of order; an empty tree; a document's slot above the counter.
    const QString path =
        program.write(QStringLiteral("p.ccp"),
                      "<HVTAGS>new</HVTAGS>\r\n<STATEC>2</STATEC>\r\n<HVPICTURES></HVPICTURES>\r\n"
                      "<ATTR3>NILL\r\nNILL\r\n</ATTR3>\r\n<ATTR2>NILL\r\nNILL\r\n</ATTR2>\r\n"
                      "<ATTR1>NILL\r\nT1\r\n</ATTR1>\r\n<ATTR0>NILL\r\nNILL\r\n</ATTR0>\r\n"
                      "<CONTENTC>0</CONTENTC>\r\n<TW1></TW1>\r\n");
    ASSERT_EQ(LoadElevateProj(project, path), ProjectLoad::Loaded);
    ASSERT_EQ(project.nodecount(), 1);
    EXPECT_EQ(project.text(project.nodeat(0)), QStringLiteral("Новости"));
    EXPECT_EQ(project.slot(project.nodeat(0)), 0);
    EXPECT_EQ(project.attributes(1).title, QStringLiteral("T1"));
    EXPECT_TRUE(project.picturelist().isEmpty());
    EXPECT_EQ(project.tagstext(), QStringLiteral("new"));

    const QString high = program.write(QStringLiteral("h.ccp"),
                                       projectbytes("0{1}0{2}-1{3}G\r\n2{1}9{2}0{3}/a\r\n", 3, 10));
    ASSERT_EQ(LoadElevateProj(project, high), ProjectLoad::Loaded);
    EXPECT_EQ(project.doc_slot_counter(), 10);
    EXPECT_EQ(project.state(project.nodeat(1)), SavedState); // 2 reads as 3
    EXPECT_EQ(project.doc_count(), 1);
}

// Files as other versions and other hands write them load with what they hold: the sections in
// any order, and every section but the tree may be missing. A missing attribute list leaves
// that field empty; a missing counter, picture list or tags text leaves what the workbench had.
TEST(ProjectFile, FilesWithoutSomeSectionsOrInAnotherOrderLoad)
{
    TempDir program;
    WorkbenchProject saved(program.path());
    const int group = saved.addgroup(QStringLiteral("Спорт"));
    saved.adddocument(saved.nodeat(0), QStringLiteral("/d/a.htm"));
    saved.adddocument(group, QStringLiteral("/d/b.htm"));
    saved.adddocument(group, QStringLiteral("/d/c.htm"));
    for (int slot = 1; slot <= 3; ++slot) {
        for (int f = 0; f < attributefieldcount; ++f)
            saved.setattribute(slot, AttributeField(f), QStringLiteral("%1-%2").arg(f).arg(slot));
    }
    saved.appendpicture(QStringLiteral("/p/saved.jpg"));
    saved.settagstext(QStringLiteral("сохранённые"));
    ASSERT_TRUE(SaveElevateProj(saved, program.file(QStringLiteral("whole.ccp"))));
    const QByteArray whole = program.read(QStringLiteral("whole.ccp"));

    const SectionForm cases[] = {
        {"the writer's own", writersorder()},
        {"another order",
         {"HVTAGS", "STATEC", "ATTR2", "HVPICTURES", "ATTR0", "TW1", "ATTR3", "CONTENTC", "ATTR1"}},
        {"without the picture list",
         {"TW1", "ATTR0", "ATTR1", "ATTR2", "ATTR3", "CONTENTC", "STATEC", "HVTAGS"}},
        {"without the tags text",
         {"TW1", "ATTR0", "ATTR1", "ATTR2", "ATTR3", "CONTENTC", "STATEC", "HVPICTURES"}},
        {"without the top lines",
         {"TW1", "ATTR0", "ATTR1", "ATTR2", "CONTENTC", "STATEC", "HVPICTURES", "HVTAGS"}},
        {"an earlier version's", {"TW1", "ATTR0", "ATTR1", "ATTR2", "CONTENTC", "STATEC"}},
        {"an earlier version's, reordered",
         {"STATEC", "CONTENTC", "ATTR2", "ATTR1", "ATTR0", "TW1"}},
        {"without the counts", {"TW1", "ATTR0", "ATTR1", "ATTR2", "ATTR3", "HVPICTURES", "HVTAGS"}},
        {"the tree alone", {"TW1"}},
    };
    for (const auto& c : cases) {
        const QByteArray file = filewithsections(whole, c.order);
        // The workbench as it stood: six documents, so its counter is 7.
        WorkbenchProject live(program.path());
        for (int i = 0; i < 6; ++i) live.adddocument(live.nodeat(0), QStringLiteral("/old"));
        live.setattribute(5, TitleField, QStringLiteral("old"));
        live.appendpicture(QStringLiteral("/p/old.jpg"));
        live.settagstext(QStringLiteral("old tags"));
        const QString path = program.write(QStringLiteral("form.ccp"), file);
        ASSERT_EQ(LoadElevateProj(live, path), ProjectLoad::Loaded) << c.what;

        const auto has = [&c](const char* name) { return c.order.contains(QByteArray(name)); };
        EXPECT_EQ(outline(live), outline(saved)) << c.what;
        EXPECT_EQ(live.doc_count(), 3) << c.what;
        for (int slot = 1; slot <= 5; ++slot) {
            for (int f = 0; f < attributefieldcount; ++f) {
                const QString expected = has(sectionnames[1 + f])
                                             ? saved.attributes(slot).field(AttributeField(f))
                                             : QString();
                EXPECT_EQ(live.attributes(slot).field(AttributeField(f)), expected)
                    << c.what << " slot " << slot << " field " << f;
            }
        }
        EXPECT_EQ(live.doc_slot_counter(), has("STATEC") ? 4 : 7) << c.what;
        EXPECT_EQ(live.picturelist(), has("HVPICTURES")
                                          ? QStringList{QStringLiteral("/p/saved.jpg")}
                                          : QStringList{QStringLiteral("/p/old.jpg")})
            << c.what;
        EXPECT_EQ(live.tagstext(),
                  has("HVTAGS") ? QStringLiteral("сохранённые") : QStringLiteral("old tags"))
            << c.what;
        // What loaded is saved whole and loads again as it is.
        ASSERT_TRUE(SaveElevateProj(live, program.file(QStringLiteral("again.ccp")))) << c.what;
        WorkbenchProject back(program.path());
        ASSERT_EQ(LoadElevateProj(back, program.file(QStringLiteral("again.ccp"))),
                  ProjectLoad::Loaded)
            << c.what;
        EXPECT_EQ(projectfiletext(back), projectfiletext(live)) << c.what;
    }
}

// Every slot a node holds, a group's too, stays below the counter, so that what is saved with
// it loads again.
TEST(ProjectFile, AGroupsSlotCountsTowardsTheCounter)
{
    TempDir program;
    WorkbenchProject project(program.path());
    const QString path = program.write(QStringLiteral("g.ccp"),
                                       projectbytes("0{1}3{2}-1{3}G\r\n1{1}1{2}0{3}/a\r\n", 2, 4));
    ASSERT_EQ(LoadElevateProj(project, path), ProjectLoad::Loaded);
    EXPECT_EQ(project.doc_slot_counter(), 4);
    ASSERT_TRUE(SaveElevateProj(project, program.file(QStringLiteral("saved.ccp"))));
    WorkbenchProject back(program.path());
    ASSERT_EQ(LoadElevateProj(back, program.file(QStringLiteral("saved.ccp"))),
              ProjectLoad::Loaded);
    EXPECT_EQ(projectfiletext(back), projectfiletext(project));
}

// The tags text keeps the line breaks at its end: saved, loaded and saved again it stays the
// same, as every part of a project does.
TEST(ProjectFile, TheTagsTextKeepsTheBreaksAtItsEnd)
{
    TempDir program;
    // The tags text, and what it reads back as.
    const std::pair<const char*, const char*> cases[] = {
        {"a\nb\n\n", "a\r\nb\r\n\r\n"},
        {"a\r\n", "a\r\n"},
        {"\r", "\r\n"},
        {"a\rb", "a\r\nb"},
        {"", ""},
    };
    for (const auto& c : cases) {
        WorkbenchProject project(program.path());
        project.settagstext(QString::fromLatin1(c.first));
        const QString first = program.file(QStringLiteral("first.ccp"));
        ASSERT_TRUE(SaveElevateProj(project, first));
        WorkbenchProject back(program.path());
        ASSERT_EQ(LoadElevateProj(back, first), ProjectLoad::Loaded);
        EXPECT_EQ(back.tagstext(), QString::fromLatin1(c.second)) << c.first;
        EXPECT_EQ(projectfiletext(back), projectfiletext(project)) << c.first;
    }
}

// A save costs what the project holds: a 3-document project loaded and saved again writes a
// file of its own size, the same bytes; values past the counter's slots are not taken over.
TEST(ProjectFile, ASaveWritesAFileOfTheProjectsOwnSize)
{
    TempDir program;
    WorkbenchProject project(program.path());
    for (const char* name : {"/d/a.htm", "/d/b.htm", "/d/c.htm"})
        project.adddocument(project.nodeat(0), QString::fromLatin1(name));
    project.setattribute(2, TitleField, QStringLiteral("Заголовок"));
    project.setattribute(3, DescriptionField, QStringLiteral("Описание"));
    const QString first = program.file(QStringLiteral("first.ccp"));
    ASSERT_TRUE(SaveElevateProj(project, first));
    WorkbenchProject back(program.path());
    ASSERT_EQ(LoadElevateProj(back, first), ProjectLoad::Loaded);
    const QString second = program.file(QStringLiteral("second.ccp"));
    ASSERT_TRUE(SaveElevateProj(back, second));
    EXPECT_LT(QFileInfo(first).size(), 1000);
    EXPECT_EQ(program.read(QStringLiteral("second.ccp")),
              program.read(QStringLiteral("first.ccp")));

    // Attribute lines beyond the counter (a value broken over lines by an older writer) belong
    // to no slot: the next document starts empty.
    const QString shifted = program.write(
        QStringLiteral("s.ccp"),
        QByteArray(projectbytes("0{1}0{2}-1{3}G\r\n1{1}1{2}0{3}/a\r\n", 2, 3))
            .replace("<ATTR1>NILL\r\nNILL\r\nNILL", "<ATTR1>NILL\r\nfirst\r\nsecond"));
    ASSERT_EQ(LoadElevateProj(back, shifted), ProjectLoad::Loaded);
    EXPECT_EQ(back.attributes(1).title, QStringLiteral("first"));
    const int next = back.adddocument(back.nodeat(0), QStringLiteral("/b"));
    EXPECT_EQ(back.slot(next), 2);
    EXPECT_EQ(back.attributes(2).title, QString());
}

// A section's markers count where the writer puts them, at the start of a line: inside a path,
// a title or a tag they are text, and the project comes back as it was saved.
TEST(ProjectFile, MarkersInsideALineAreText)
{
    TempDir program;
    WorkbenchProject project(program.path());
    const int doc = project.adddocument(project.nodeat(0), QStringLiteral("/d/a</TW1><ATTR0>.htm"));
    project.setattribute(project.slot(doc), TitleField, QStringLiteral("Тег </ATTR1> и <STATEC>9"));
    project.setattribute(project.slot(doc), TagsField, QStringLiteral("x<HVTAGS>y"));
    project.appendpicture(QStringLiteral("/p/<HVPICTURES>.jpg"));
    // A value that would begin a line with a marker has no escape in the format: it goes after
    // a blank, and the file still loads whole.
    project.setattribute(project.slot(doc), DescriptionField, QStringLiteral("</ATTR2><ATTR3>x"));
    const QString path = program.file(QStringLiteral("p.ccp"));
    ASSERT_TRUE(SaveElevateProj(project, path));
    WorkbenchProject back(program.path());
    ASSERT_EQ(LoadElevateProj(back, path), ProjectLoad::Loaded);
    EXPECT_EQ(outline(back), outline(project));
    EXPECT_EQ(back.attributes(1).title, project.attributes(1).title);
    EXPECT_EQ(back.attributes(1).tags, project.attributes(1).tags);
    EXPECT_EQ(back.attributes(1).description, QStringLiteral(" </ATTR2><ATTR3>x"));
    EXPECT_EQ(back.picturelist(), project.picturelist());
    EXPECT_EQ(back.doc_slot_counter(), 2);
}

// Every section's markers in every text the writer writes: the file it writes loads again as
// the same project, or, for the one text the format cannot hold (the tags text ends at the
// first "</HVTAGS>"), nothing is written and the file there stays whole.
TEST(ProjectFile, TextsHoldingMarkersAreSavedSoTheyLoadOrAreRefused)
{
    TempDir program;
    const char* markers[] = {
        "<TW1>",    "</TW1>",    "<ATTR0>",      "</ATTR0>",      "<ATTR1>",    "</ATTR1>",
        "<ATTR2>",  "</ATTR2>",  "<ATTR3>",      "</ATTR3>",      "<CONTENTC>", "</CONTENTC>",
        "<STATEC>", "</STATEC>", "<HVPICTURES>", "</HVPICTURES>", "<HVTAGS>",   "</HVTAGS>"};
    // Where a text goes: a group's name, a document's path, each attribute, a picture, the tags.
    enum Place { GroupName, DocumentPath, Tags, Title, Description, TopLine, Picture, TagsText };
    const Place places[] = {GroupName,   DocumentPath, Tags,    Title,
                            Description, TopLine,      Picture, TagsText};
    const QString path = program.file(QStringLiteral("p.ccp"));
    const QByteArray old = "<TW1>0{1}0{2}-1{3}old\r\n</TW1>\r\n";
    for (const char* marker : markers) {
        const QString m = QString::fromLatin1(marker);
        // The marker alone, on a line of its own, and inside a text.
        const QString texts[] = {m, QStringLiteral("a\r\n") + m + QStringLiteral("\r\nb"),
                                 QStringLiteral("x") + m + QStringLiteral("y")};
        for (const Place place : places) {
            for (const QString& text : texts) {
                WorkbenchProject project(program.path());
                const int doc = project.adddocument(project.nodeat(0), QStringLiteral("/d/a.htm"));
                if (place == GroupName) project.settext(project.nodeat(0), text);
                if (place == DocumentPath) project.settext(doc, text);
                if (place >= Tags && place <= TopLine)
                    project.setattribute(project.slot(doc), AttributeField(place - Tags), text);
                if (place == Picture) project.setpicturelist({text, QStringLiteral("/p/b.jpg")});
                if (place == TagsText) project.settagstext(text);
                program.write(QStringLiteral("p.ccp"), old);
                const bool refused = place == TagsText && m == QStringLiteral("</HVTAGS>");
                const std::string what = std::string(marker) + " in place " +
                                         std::to_string(int(place)) + ": " + text.toStdString();
                EXPECT_EQ(projectfitsfile(project), !refused) << what;
                if (refused) {
                    EXPECT_FALSE(SaveElevateProj(project, path)) << what;
                    EXPECT_EQ(program.read(QStringLiteral("p.ccp")), old) << what;
                    continue;
                }
                ASSERT_TRUE(SaveElevateProj(project, path)) << what;
                WorkbenchProject back(program.path());
                ASSERT_EQ(LoadElevateProj(back, path), ProjectLoad::Loaded) << what;
                EXPECT_EQ(projectfiletext(back), projectfiletext(project)) << what;
                EXPECT_EQ(back.nodecount(), 2) << what;
                EXPECT_EQ(back.picturelist().size(), place == Picture ? 2 : 0) << what;
            }
        }
    }
}

// What the writer puts on a node line stays one line: a name with a line break (no command
// adds one) is written with blanks, so the file still loads whole.
TEST(ProjectFile, ALineBreakInANameNeverBreaksANodeLine)
{
    TempDir program;
    WorkbenchProject project(program.path());
    const int group = project.addgroup(QStringLiteral("two\r\nlines"));
    project.adddocument(group, QStringLiteral("/d/new\nline.htm"));
    project.appendpicture(QStringLiteral("/p/a\rb.jpg"));
    const QString path = program.file(QStringLiteral("p.ccp"));
    ASSERT_TRUE(SaveElevateProj(project, path));
    WorkbenchProject back(program.path());
    ASSERT_EQ(LoadElevateProj(back, path), ProjectLoad::Loaded);
    EXPECT_EQ(back.nodecount(), 3);
    EXPECT_EQ(back.text(back.nodeat(1)), QStringLiteral("two lines"));
    EXPECT_EQ(back.text(back.nodeat(2)), QStringLiteral("/d/new line.htm"));
    EXPECT_EQ(back.picturelist(), QStringList{QStringLiteral("/p/a b.jpg")});
}

// The session's project commands: a changed document is saved before the file is written, and a
// document that cannot be saved leaves the file unwritten.
class ProjectCommands : public ::testing::Test {
protected:
    TempDir program;
    TempDir docs;
    WorkbenchProject project{program.path()};
    test::FakeEditor editor;
    test::FakeView view;
    hv::platform::FakeMessages messages;
    DocumentSession session{project, editor, view, messages};

    int open(const QString& name, const QByteArray& bytes)
    {
        const int id = project.adddocument(project.nodeat(0), docs.write(name, bytes));
        session.tw1clicknew(id);
        return id;
    }
    bool saveproject(const QString& path)
    {
        std::optional<bool> outcome;
        session.saveproject(session.editor_doc_node(), path, {},
                            [&](bool saved) { outcome = saved; });
        EXPECT_TRUE(waituntil([&] { return outcome.has_value(); }));
        return outcome.value_or(false);
    }
};

TEST_F(ProjectCommands, ChangedDocumentIsSavedFirstAndComesBackSaved)
{
    const int a = open(QStringLiteral("a.htm"), "old");
    editor.setcaret(3);
    editor.type(QStringLiteral(" new"));
    session.editorchanged(a);
    ASSERT_EQ(project.state(a), ChangedState);
    const QString path = program.file(QStringLiteral("p.ccp"));
    ASSERT_TRUE(saveproject(path));
    EXPECT_EQ(docs.read(QStringLiteral("a.htm")), QByteArray("old new\r\n"));
    EXPECT_EQ(project.state(a), SavedState);

    // Edit again, then load what was saved: the question comes before the dialog.
    editor.type(QStringLiteral("!"));
    session.editorchanged(a);
    messages.answerno();
    EXPECT_FALSE(session.loadproject(QString()));
    EXPECT_EQ(messages.calls().back().kind, QStringLiteral("question"));
    EXPECT_TRUE(messages.texts(QStringLiteral("open")).isEmpty());
    messages.answeryes();
    messages.answerfile(path);
    ASSERT_TRUE(session.loadproject(QString()));
    EXPECT_EQ(project.state(project.nodeat(1)), SavedState);
    EXPECT_EQ(session.editor_doc_node(), nonode);
    EXPECT_EQ(editor.text(), QString());
}

TEST_F(ProjectCommands, UnsavableDocumentKeepsTheProjectFileUnwritten)
{
    const int a = open(QStringLiteral("a.htm"), "a");
    const int b = project.adddocument(project.nodeat(0), docs.write(QStringLiteral("b.htm"), "b"));
    const int c = project.adddocument(project.nodeat(0), docs.write(QStringLiteral("c.htm"), "c"));
    for (int id : {a, b, c}) project.setstate(id, ChangedState);
    program.write(QStringLiteral("cache/1_a.htm"), "a2");
    program.write(QStringLiteral("cache/2_b.htm"), "b2");
    program.write(QStringLiteral("cache/3_c.htm"), "c2");
    // b's file cannot be written: a folder stands where it was (this stops root too).
    QFile::remove(docs.file(QStringLiteral("b.htm")));
    QDir().mkpath(docs.file(QStringLiteral("b.htm")));
    const QString path = program.file(QStringLiteral("p.ccp"));
    EXPECT_FALSE(saveproject(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Не удалось сохранить документ:\n") +
                          docs.file(QStringLiteral("b.htm")) +
                          QStringLiteral("\nФайл проекта не сохранен.")});
    // The documents after it are saved all the same.
    EXPECT_EQ(project.state(a), SavedState);
    EXPECT_EQ(project.state(b), ChangedState);
    EXPECT_EQ(project.state(c), SavedState);
    EXPECT_EQ(docs.read(QStringLiteral("c.htm")), QByteArray("c2\r\n"));
}

// A file cut anywhere, or one that is no project at all, is refused with the message, and the
// open project stays exactly as it was: its saved text is the same before and after.
TEST_F(ProjectCommands, ACutOrForeignFileChangesNothing)
{
    WorkbenchProject saved(program.path());
    const int group = saved.addgroup(QStringLiteral("Спорт"));
    for (int i = 0; i < 3; ++i) saved.adddocument(group, QStringLiteral("/texts/%1.htm").arg(i));
    saved.setattribute(2, TitleField, QStringLiteral("Матч года"));
    saved.setattribute(3, TagsField, QStringLiteral("спорт,футбол"));
    saved.appendpicture(QStringLiteral("/p/1.jpg"));
    saved.settagstext(QStringLiteral("спорт"));
    const QString full = program.file(QStringLiteral("full.ccp"));
    ASSERT_TRUE(SaveElevateProj(saved, full));
    const QByteArray bytes = program.read(QStringLiteral("full.ccp"));

    open(QStringLiteral("a.htm"), "open document");
    project.setattribute(1, TagsField, QStringLiteral("kept"));
    project.appendpicture(QStringLiteral("/kept.jpg"));
    project.settagstext(QStringLiteral("kept tags"));
    const QString before = projectfiletext(project);

    for (const QByteArray& file : test::brokenprojectfiles(bytes)) {
        messages.answerfile(program.write(QStringLiteral("cut.ccp"), file));
        EXPECT_FALSE(session.loadproject(QString())) << file.size();
        EXPECT_EQ(messages.texts(QStringLiteral("message")).value(0),
                  QStringLiteral("Не удалось загрузить файл проекта!"));
        messages.clear();
        EXPECT_EQ(projectfiletext(project), before) << file.size();
    }
    // The whole file loads.
    messages.answerfile(full);
    ASSERT_TRUE(session.loadproject(QString()));
    EXPECT_EQ(projectfiletext(project), projectfiletext(saved));
}

TEST_F(ProjectCommands, MalformedFileLeavesTheOpenProjectAndEditorAsTheyWere)
{
    const int a = open(QStringLiteral("a.htm"), "text");
    editor.type(QStringLiteral("typed "));
    session.editorchanged(a);
    project.setattribute(1, TagsField, QStringLiteral("t"));
    const QStringList before = outline(project);
    const QString path =
        program.write(QStringLiteral("bad.ccp"), "<TW1>0{1}0{2}-1{3}G\r\n1{1}x{2}0{3}/a\r\n</TW1>");
    messages.answeryes();
    messages.answerfile(path);
    EXPECT_FALSE(session.loadproject(QString()));
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Не удалось загрузить файл проекта!")});
    EXPECT_EQ(outline(project), before);
    EXPECT_EQ(project.attributes(1).tags, QStringLiteral("t"));
    EXPECT_EQ(session.editor_doc_node(), a);
    EXPECT_EQ(editor.text(), QStringLiteral("typed text\r\n"));
}

} // namespace
