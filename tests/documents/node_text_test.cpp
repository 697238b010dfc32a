#include "documents/node_text.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

#include <QFile>

namespace {

using hv::documents::WorkbenchNode;
using hv::test::TempDir;

// Reads of document nodes, a changed one from the cache copy under the given program folder.
TEST(LoadNodeText, ReadsEachStateFromItsSource)
{
    TempDir dir;
    TempDir program;
    const int slot = 7;
    const QString doc = dir.write(QStringLiteral("docs/статья.txt"), "a\nb");
    const QString group = dir.write(QStringLiteral("Новости"), "group file");
    const QString cache =
        hv::documents::cachecopypath({WorkbenchNode::ChangedDocument, slot, doc}, program.path());
    EXPECT_EQ(cache, program.path() + QStringLiteral("cache/7_статья.txt"));
    // "новое" in UTF-8 with its mark, ended by a lone CR.
    program.write(QStringLiteral("cache/7_статья.txt"),
                  "\xEF\xBB\xBF\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xBE\xD0\xB5\r");
    const struct {
        int state;
        QString text;
        QString expected;
        bool ok;
    } cases[] = {
        {WorkbenchNode::Document, doc, QStringLiteral("a\r\nb\r\n"), true},
        {WorkbenchNode::SavedDocument, doc, QStringLiteral("a\r\nb\r\n"), true},
        {WorkbenchNode::ChangedDocument, doc, QStringLiteral("новое\r\n"), true},
        {WorkbenchNode::Group, group, QString(), true},
        {WorkbenchNode::Document, dir.file(QStringLiteral("missing.txt")), QString(), false},
        // Stored paths may still use "\": the cache name is the part after the last one.
        {WorkbenchNode::ChangedDocument, QStringLiteral("D:\\docs\\статья.txt"),
         QStringLiteral("новое\r\n"), true},
        {WorkbenchNode::ChangedDocument, dir.file(QStringLiteral("docs/other.txt")), QString(),
         false},
    };
    for (const auto& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(hv::documents::loadnodetext({c.state, slot, c.text}, program.path(), &ok),
                  c.expected)
            << c.state << " " << c.text.toStdString();
        EXPECT_EQ(ok, c.ok) << c.text.toStdString();
        EXPECT_EQ(hv::documents::loadnodetext({c.state, slot, c.text}, program.path()), c.expected);
    }
}

// Two program folders never share a cache: the copy is looked for under the folder given.
TEST(LoadNodeText, CacheBelongsToTheProgramFolder)
{
    TempDir one;
    TempDir two;
    one.write(QStringLiteral("cache/3_a.htm"), "one");
    const WorkbenchNode node{WorkbenchNode::ChangedDocument, 3, QStringLiteral("/x/a.htm")};
    EXPECT_EQ(hv::documents::loadnodetext(node, one.path()), QStringLiteral("one\r\n"));
    EXPECT_EQ(hv::documents::loadnodetext(node, two.path()), QString());
}

} // namespace
