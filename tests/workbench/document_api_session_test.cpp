/*
 * Builds a nested tree through the project of a Session and checks it through the read-only side,
 * the DocumentSource interface. Three things have to agree there: the tree order with its levels
 * and parents, the attributes found by slot, and the document texts, which come from the cache
 * copy or from the document's own file. A second Session on another folder then shows that neither
 * nodes nor cached texts pass between sessions.
 */
#include "app/session.h"
#include "documents/workbench_project.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

namespace {

using namespace hv::documents;
using hv::test::TempDir;

// The project the Session owns, filled with no window: 3 groups (one nested) and 5 documents,
// read back as an exporter reads them.
TEST(SessionWorkbenchProject, DocumentApiReadsWhatWasBuilt)
{
    TempDir program;
    TempDir docs;
    hv::app::Session session(program.path(), std::make_shared<hv::platform::FakeMessages>());
    WorkbenchProject& project = session.workbenchproject();
    EXPECT_EQ(&project, &session.workbenchproject());

    // A new project already holds one group at index 0, so only two groups are added here.
    const int g1 = project.nodeat(0);
    const int g2 = project.addgroup(QStringLiteral("Наука"));
    const int g3 = project.insertsubgroup(g2, QStringLiteral("Физика"));
    const int d1 = project.adddocument(g1, docs.write(QStringLiteral("1.htm"), "one"));
    const int d2 = project.adddocument(g3, docs.write(QStringLiteral("2.htm"), "two"));
    const int d3 = project.adddocument(g3, docs.write(QStringLiteral("3.htm"), "three"));
    const int d4 = project.adddocument(g2, docs.write(QStringLiteral("4.htm"), "four"));
    const int d5 = project.adddocument(g1, docs.write(QStringLiteral("5.htm"), "five"));
    project.setattribute(project.slot(d3), TitleField, QStringLiteral("Три"));
    project.setstate(d3, ChangedState);
    // d3 was the third document added, so its slot is 3; groups take no slot. As a changed
    // document it must read from this cache copy, not from "three" in 3.htm.
    program.write(QStringLiteral("cache/3_3.htm"), "edited three");

    const DocumentSource& api = session.workbenchproject();
    // Tree order, not order of adding: d5 came last but stands at index 2, behind d1 in g1. At
    // index 5, d2 has level 2 and parent g3.
    const QList<int> order{g1, d1, d5, g2, g3, d2, d3, d4};
    const QList<int> levels{0, 1, 1, 0, 1, 2, 2, 1};
    const QList<int> parents{nonode, g1, g1, nonode, g2, g3, g3, g2};
    ASSERT_EQ(api.nodecount(), order.size());
    for (int i = 0; i < order.size(); ++i) {
        EXPECT_EQ(api.nodeat(i), order[i]) << i;
        EXPECT_EQ(api.absoluteindex(order[i]), i);
        EXPECT_EQ(api.level(order[i]), levels[i]) << i;
        EXPECT_EQ(api.parent(order[i]), parents[i]) << i;
    }
    // The stored text has no line break at its end; reading adds the CR LF.
    EXPECT_EQ(api.documenttext(d3), QStringLiteral("edited three\r\n"));
    EXPECT_EQ(api.documenttext(d4), QStringLiteral("four\r\n"));
    EXPECT_EQ(api.attributes(3).title, QStringLiteral("Три"));
    EXPECT_EQ(api.cachefilename(d3), program.path() + QStringLiteral("cache/3_3.htm"));
    EXPECT_EQ(api.doc_count(), 5);

    // A second Session of the same process keeps its own project and cache.
    TempDir other;
    hv::app::Session second(other.path(), std::make_shared<hv::platform::FakeMessages>());
    EXPECT_EQ(second.workbenchproject().nodecount(), 1);
    // Same slot, state and file name as d3, but this session's folder has no cache copy, so the
    // text is empty: neither the first session's cache nor 3.htm itself fills in.
    second.workbenchproject().appendnode(second.workbenchproject().nodeat(0), ChangedState, 3,
                                         docs.file(QStringLiteral("3.htm")));
    EXPECT_EQ(second.workbenchproject().documenttext(second.workbenchproject().nodeat(1)),
              QString());
}

} // namespace
