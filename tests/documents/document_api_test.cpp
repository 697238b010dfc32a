/*
 * Fills a project with three groups and five documents, then reads it back node by node and
 * compares it with a table. Filling goes through WorkbenchProject, while the checks go through the
 * const DocumentSource interface. One temporary folder holds the program's cache, the other the
 * documents. Node ids name places in the tree; slots name attribute records and cache files, so
 * the two must not be mixed up.
 */
#include "documents/document_source.h"
#include "documents/workbench_project.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

namespace {

using namespace hv::documents;
using hv::test::TempDir;

// What an exporter sees: the tree in pre-order with levels and parents, each document's
// attributes and current text, a changed one's from its cache copy.
TEST(DocumentApi, ReadsBackTreeAttributesAndTexts)
{
    TempDir program;
    TempDir docs;
    WorkbenchProject project(program.path());
    // A fresh project already has a group at position 0, so the first group is renamed, not added.
    const int g1 = project.nodeat(0);
    project.settext(g1, QStringLiteral("Спорт"));
    const int g2 = project.addgroup(QStringLiteral("Наука"));
    const int g3 = project.insertsubgroup(g2, QStringLiteral("Физика"));
    const QString a = docs.write(QStringLiteral("a.htm"), "<p>a</p>");
    const QString b = docs.write(QStringLiteral("b.htm"), "\xEF\xF0\xE8\xE2\xE5\xF2"); // 1251
    const QString c = docs.write(QStringLiteral("c.htm"), "c1\nc2");
    const QString d = docs.write(QStringLiteral("d.htm"), "on disk");
    const QString e = docs.write(QStringLiteral("e.htm"), "e");
    const int da = project.adddocument(g1, a);
    const int db = project.adddocument(g1, b);
    const int dc = project.adddocument(g3, c);
    // Slots go up from 1 in the order of adding, whatever the group: d is the fourth document,
    // hence cache/4_d.htm below.
    const int dd = project.adddocument(g3, d);
    const int de = project.adddocument(g2, e);
    project.setattribute(project.slot(dd), TagsField, QStringLiteral("x,y"));
    project.setattribute(project.slot(dd), TitleField, QStringLiteral("Заголовок"));
    project.setattribute(project.slot(dd), DescriptionField, QStringLiteral("Описание"));
    project.setattribute(project.slot(dd), TopLineField, QStringLiteral("7"));
    // ChangedState makes the cache copy the source of the text, so the words on disk must not show
    // up for d.
    project.setstate(dd, ChangedState);
    program.write(QStringLiteral("cache/4_d.htm"), "from the cache");

    const DocumentSource& api = project;
    // Tree order differs from the order of adding: g3 stands before e under g2, so e comes last,
    // in row 1. Texts come back with CRLF line ends and one at the end, even where the file has a
    // lone LF or none.
    const struct {
        int id;
        int level;
        int parent;
        bool group;
        QString text;
    } expected[] = {
        {g1, 0, nonode, true, QString()},
        {da, 1, g1, false, QStringLiteral("<p>a</p>\r\n")},
        {db, 1, g1, false, QStringLiteral("привет\r\n")},
        {g2, 0, nonode, true, QString()},
        {g3, 1, g2, true, QString()},
        {dc, 2, g3, false, QStringLiteral("c1\r\nc2\r\n")},
        {dd, 2, g3, false, QStringLiteral("from the cache\r\n")},
        {de, 1, g2, false, QStringLiteral("e\r\n")},
    };
    ASSERT_EQ(api.nodecount(), 8);
    for (int i = 0; i < 8; ++i) {
        const auto& x = expected[i];
        EXPECT_EQ(api.nodeat(i), x.id) << i;
        EXPECT_EQ(api.absoluteindex(x.id), i);
        EXPECT_EQ(api.level(x.id), x.level) << i;
        EXPECT_EQ(api.parent(x.id), x.parent) << i;
        EXPECT_EQ(api.isgroup(x.id), x.group) << i;
        EXPECT_EQ(api.documenttext(x.id), x.text) << i;
    }
    EXPECT_EQ(api.children(g3), (QList<int>{dc, dd}));
    EXPECT_EQ(api.children(nonode), (QList<int>{g1, g2}));
    EXPECT_EQ(api.row(de), 1);
    EXPECT_EQ(api.state(dd), ChangedState);
    EXPECT_EQ(api.cachefilename(dd), program.path() + QStringLiteral("cache/4_d.htm"));
    const DocumentAttributes attrs = api.attributes(api.slot(dd));
    EXPECT_EQ(attrs.tags, QStringLiteral("x,y"));
    EXPECT_EQ(attrs.title, QStringLiteral("Заголовок"));
    EXPECT_EQ(attrs.description, QStringLiteral("Описание"));
    EXPECT_EQ(attrs.topline, QStringLiteral("7"));
    EXPECT_EQ(api.attributes(api.slot(da)), DocumentAttributes{});
    EXPECT_EQ(api.doc_count(), 5);
    // The counter holds the next free slot: five documents took 1 to 5.
    EXPECT_EQ(api.doc_slot_counter(), 6);
    EXPECT_EQ(api.nodeat(8), nonode);
    EXPECT_EQ(api.nodeat(-1), nonode);
}

} // namespace
