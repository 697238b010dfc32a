/*
 * Tests of the tree of groups and documents in a workbench project, of the slots that tie a
 * document to its attributes, and of the notices sent to listeners. The fixture gives every test a
 * new project over its own temporary folder; a test edits it, then reads the tree back by position
 * or as an outline. Nodes are handled by id, and an id stops being valid once its node is deleted
 * or the tree is replaced. Slot numbers come from a counter, so the order in which a test adds
 * documents decides the numbers it expects.
 */
#include "documents/workbench_project.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

#include <vector>

namespace {

using namespace hv::documents;
using hv::test::TempDir;

// Text of the single group in a new project. The same text is expected on the group that appears
// when the tree is emptied by deletion or clearing.
const QString news = QStringLiteral("Новости");

// What a listener heard, one line per call.
class RecordingListener : public DocumentListener {
public:
    // Lines pile up in call order until a test clears them, which is how a test limits a
    // comparison to the step it has just made.
    QStringList heard;
    void structureabouttochange(const StructureChange& c) override { heard << line("before", c); }
    void structurechanged(const StructureChange& c) override { heard << line("after", c); }
    void nodechanged(int id) override { heard << QStringLiteral("node %1").arg(id); }
    void attributeschanged(int slot) override { heard << QStringLiteral("slot %1").arg(slot); }
    void counterschanged() override { heard << QStringLiteral("counters"); }
    void picturelistchanged(bool replaced) override
    {
        heard << QStringLiteral("pictures %1").arg(replaced ? "replaced" : "appended");
    }
    void tagstextchanged() override { heard << QStringLiteral("tags"); }
    void highlightchanged() override { heard << QStringLiteral("highlight"); }

private:
    // The kind is used as an index, so the order of the words must match the values of the kind
    // enumeration. Moving row 1 of parent 5 to row 0 of parent 8 gives "before move 5 1-1 8 0";
    // the same layout serves every kind, with zeros expected for the destination of a removal or a
    // reset.
    static QString line(const char* when, const StructureChange& c)
    {
        static const char* kinds[] = {"reset", "insert", "remove", "move"};
        return QStringLiteral("%1 %2 %3 %4-%5 %6 %7")
            .arg(when, kinds[c.kind])
            .arg(c.parent)
            .arg(c.first)
            .arg(c.last)
            .arg(c.destparent)
            .arg(c.destrow);
    }
};

class WorkbenchProjectTest : public ::testing::Test {
protected:
    TempDir program;
    // Must stay declared after the folder: members are built in order of declaration, and the path
    // is read here. Destruction runs the other way, so the project goes first.
    WorkbenchProject project{program.path()};
    // Looks the group up on each call, because deleting it puts another one with a new id in its
    // place.
    int firstgroup() const { return project.nodeat(0); }
    // The tree as "level:text" lines in tree order.
    QStringList outline() const
    {
        QStringList lines;
        for (int i = 0; i < project.nodecount(); ++i) {
            const int id = project.nodeat(i);
            // The text is filled in last, so a percent sign inside it can't be taken for a place
            // marker. A document directly in a root group comes out as "1:/a1".
            lines << QStringLiteral("%1:%2").arg(project.level(id)).arg(project.text(id));
        }
        return lines;
    }
};

TEST_F(WorkbenchProjectTest, FreshProjectHoldsTheNewsGroup)
{
    EXPECT_EQ(project.nodecount(), 1);
    const int group = firstgroup();
    EXPECT_EQ(project.text(group), news);
    EXPECT_TRUE(project.isgroup(group));
    EXPECT_EQ(project.slot(group), 0);
    EXPECT_EQ(project.doc_count(), 0);
    // The counter holds the next slot to give, so the first document gets 1 while the group sits
    // at 0.
    EXPECT_EQ(project.doc_slot_counter(), 1);
    EXPECT_FALSE(project.highlight_on());
}

TEST_F(WorkbenchProjectTest, SlotsAreNeverGivenBackUntilTheListIsCleared)
{
    const int group = firstgroup();
    std::vector<int> docs;
    for (const char* name : {"/d/a.htm", "/d/b.htm", "/d/c.htm"})
        docs.push_back(project.adddocument(group, QString::fromLatin1(name)));
    EXPECT_EQ(project.slot(docs[0]), 1);
    EXPECT_EQ(project.slot(docs[1]), 2);
    EXPECT_EQ(project.slot(docs[2]), 3);
    EXPECT_EQ(project.state(docs[0]), UnchangedState);
    EXPECT_EQ(project.doc_count(), 3);
    EXPECT_EQ(project.doc_slot_counter(), 4);

    // Deleting the only root takes its three documents along and leaves a new group with another
    // id. The counter stays at 4, so the next document gets 4 although 1 to 3 are no longer in
    // use.
    project.deletenodes({group});
    ASSERT_EQ(project.nodecount(), 1);
    const int fresh = firstgroup();
    EXPECT_NE(fresh, group);
    EXPECT_EQ(project.text(fresh), news);
    EXPECT_EQ(project.slot(fresh), 0);
    EXPECT_EQ(project.doc_count(), 0);
    EXPECT_EQ(project.doc_slot_counter(), 4);
    EXPECT_EQ(project.slot(project.adddocument(fresh, QStringLiteral("/d/d.htm"))), 4);

    project.appendpicture(QStringLiteral("/p/1.jpg"));
    project.settagstext(QStringLiteral("спорт,футбол"));
    // Slot 4 belongs to the document just added; filling it lets the check after clearing show
    // that attributes are dropped.
    project.setattribute(4, TitleField, QStringLiteral("title"));
    // Clearing restarts the counter and empties the attributes but keeps pictures and tags. The
    // group it leaves has slot -1, not the 0 of a new project.
    project.clearlist();
    ASSERT_EQ(project.nodecount(), 1);
    EXPECT_EQ(project.text(firstgroup()), news);
    EXPECT_EQ(project.slot(firstgroup()), -1);
    EXPECT_EQ(project.doc_count(), 0);
    EXPECT_EQ(project.doc_slot_counter(), 1);
    EXPECT_EQ(project.attributes(4), DocumentAttributes{});
    EXPECT_EQ(project.picturelist(), QStringList{QStringLiteral("/p/1.jpg")});
    EXPECT_EQ(project.tagstext(), QStringLiteral("спорт,футбол"));
    EXPECT_EQ(project.slot(project.adddocument(firstgroup(), QStringLiteral("/d/e.htm"))), 1);

    // Unlike clearing the list, this empties the pictures and the tags text as well.
    project.newproject();
    EXPECT_EQ(project.nodecount(), 1);
    EXPECT_EQ(project.slot(firstgroup()), -1);
    EXPECT_EQ(project.doc_slot_counter(), 1);
    EXPECT_TRUE(project.picturelist().isEmpty());
    EXPECT_TRUE(project.tagstext().isEmpty());
}

TEST_F(WorkbenchProjectTest, DeletionTakesSubtreesAndRecounts)
{
    const int a = firstgroup();
    const int b = project.addgroup(QStringLiteral("B"));
    const int sub = project.insertsubgroup(b, QStringLiteral("sub"));
    const int a1 = project.adddocument(a, QStringLiteral("/a1"));
    const int a2 = project.adddocument(a, QStringLiteral("/a2"));
    // Slots so far are 1 for a1, 2 for a2 and 3 for s1; b1 takes 4, which is why the document
    // added at the end gets 5.
    const int s1 = project.adddocument(sub, QStringLiteral("/s1"));
    project.adddocument(b, QStringLiteral("/b1"));
    EXPECT_EQ(project.doc_count(), 4);
    project.setlongmark(a1, true);
    project.sethighlight_on(true);

    // A group and a document inside it selected together; a document of another group.
    project.deletenodes({s1, sub, a2, 12345678});
    EXPECT_EQ(outline(), (QStringList{QStringLiteral("0:Новости"), QStringLiteral("1:/a1"),
                                      QStringLiteral("0:B"), QStringLiteral("1:/b1")}));
    // Four documents less a2 and s1. The latter is named itself and also lies under a deleted
    // group, yet is counted once; the unknown id changes nothing.
    EXPECT_EQ(project.doc_count(), 2);
    EXPECT_FALSE(project.contains(s1));
    EXPECT_EQ(project.absoluteindex(s1), -1);
    // Deleting nodes switches the highlight off and takes the long marks off the documents that
    // remain.
    EXPECT_FALSE(project.highlight_on());
    EXPECT_FALSE(project.longmark(a1));
    // Slots stay where they were, and are not given out again.
    EXPECT_EQ(project.slot(a1), 1);
    EXPECT_EQ(project.slot(project.adddocument(b, QStringLiteral("/b2"))), 5);
}

TEST_F(WorkbenchProjectTest, GroupsAndSplitPartsGoWhereTheCommandsPutThem)
{
    const int a = firstgroup();
    const int d1 = project.adddocument(a, QStringLiteral("/d1"));
    project.adddocument(a, QStringLiteral("/d2"));
    project.insertsubgroup(a, QStringLiteral("first child"));
    project.addgroup(QStringLiteral("last root"));
    const int part = project.insertdocumentafter(d1, QStringLiteral("/d1_часть_2"));
    // A new subgroup goes ahead of the documents already in its parent, a new root group goes
    // last, and a split part follows its source directly, even though its slot is the highest.
    EXPECT_EQ(outline(), (QStringList{QStringLiteral("0:Новости"), QStringLiteral("1:first child"),
                                      QStringLiteral("1:/d1"), QStringLiteral("1:/d1_часть_2"),
                                      QStringLiteral("1:/d2"), QStringLiteral("0:last root")}));
    EXPECT_EQ(project.slot(part), 3);
    EXPECT_EQ(project.doc_count(), 3);
    // Only a group can take a subgroup; for a document the call returns nonode.
    EXPECT_EQ(project.insertsubgroup(d1, QStringLiteral("under a document")), nonode);
}

TEST_F(WorkbenchProjectTest, MovesAreRefusedOrMadeAsTheTableSays)
{
    const int a = firstgroup();
    const int b = project.addgroup(QStringLiteral("B"));
    const int bsub = project.insertsubgroup(b, QStringLiteral("Bsub"));
    const int a1 = project.adddocument(a, QStringLiteral("/a1"));
    const int a2 = project.adddocument(a, QStringLiteral("/a2"));
    const int b1 = project.adddocument(b, QStringLiteral("/b1"));
    const struct {
        const char* what;
        std::vector<int> ids;
        int current;
        int target;
        bool accepted;
    } cases[] = {
        {"onto a document", {a1}, a1, a2, false},
        {"onto its own parent", {a1}, a1, a, false},
        {"a group into its own subgroup", {b}, b, bsub, false},
        {"a group onto itself", {b}, b, b, false},
        {"onto another group", {a1}, a1, b, true},
        {"a group into another", {bsub}, bsub, a, true},
    };
    // Asking does not move anything, so the rows are independent and the tree is still as built
    // when the real moves start.
    for (const auto& c : cases)
        EXPECT_EQ(project.canmove(c.ids, c.current, c.target), c.accepted) << c.what;

    project.setlongmark(a1, true);
    project.sethighlight_on(true);
    EXPECT_FALSE(project.movenodes({a1}, a1, a2));
    // A refused move leaves the highlight alone; the accepted one below switches it off.
    EXPECT_TRUE(project.highlight_on());
    // Selected out of tree order: they arrive as last children in tree order.
    EXPECT_TRUE(project.movenodes({b1, a2, a1}, b1, bsub));
    EXPECT_EQ(outline(), (QStringList{QStringLiteral("0:Новости"), QStringLiteral("0:B"),
                                      QStringLiteral("1:Bsub"), QStringLiteral("2:/a1"),
                                      QStringLiteral("2:/a2"), QStringLiteral("2:/b1")}));
    // A slot travels with its document, so attributes stay attached after a move.
    EXPECT_EQ(project.slot(a1), 1);
    EXPECT_EQ(project.doc_count(), 3);
    EXPECT_FALSE(project.highlight_on());
}

TEST_F(WorkbenchProjectTest, CacheFileNamesLieUnderTheProgramFolder)
{
    const int group = firstgroup();
    const int unix = project.appendnode(group, ChangedState, 12, QStringLiteral("/x/news/a.htm"));
    // The backslash has to count as a separator on every platform. Both paths end in a.htm and
    // share slot 12, so both must give 12_a.htm.
    const int windows = project.appendnode(group, ChangedState, 12, QStringLiteral("D:\\x\\a.htm"));
    for (int id : {unix, windows}) {
        EXPECT_EQ(project.cachefilename(id), program.path() + QStringLiteral("cache/12_a.htm"));
        EXPECT_TRUE(project.cachefilename(id).endsWith(QStringLiteral("cache/12_a.htm")));
    }
}

TEST_F(WorkbenchProjectTest, ListenersHearEachChangeBeforeAndAfter)
{
    RecordingListener listener;
    project.addlistener(&listener);
    const int a = firstgroup();
    const int d1 = project.adddocument(a, QStringLiteral("/d1"));
    const int d2 = project.adddocument(a, QStringLiteral("/d2"));
    const int b = project.addgroup(QStringLiteral("B"));
    listener.heard.clear();

    project.setstate(d1, ChangedState);
    project.setstate(d1, ChangedState); // no change, nothing told
    project.setattribute(2, DescriptionField, QStringLiteral("x"));
    project.appendpicture(QStringLiteral("/p.jpg"));
    project.setpicturelist({});
    project.settagstext(QStringLiteral("t"));
    // Two calls setting the same state leave one line, while setting an empty picture list is
    // still told as a replacement.
    EXPECT_EQ(listener.heard,
              (QStringList{QStringLiteral("node %1").arg(d1), QStringLiteral("slot 2"),
                           QStringLiteral("pictures appended"), QStringLiteral("pictures replaced"),
                           QStringLiteral("tags")}));
    listener.heard.clear();

    project.movenodes({d2}, d2, b);
    // Only the first two lines are compared, so notices that follow the move are left open. The
    // document d2 is row 1 of its group and lands in row 0 because B is empty.
    EXPECT_EQ(listener.heard.mid(0, 2),
              (QStringList{QStringLiteral("before move %1 1-1 %2 0").arg(a).arg(b),
                           QStringLiteral("after move %1 1-1 %2 0").arg(a).arg(b)}));
    listener.heard.clear();
    project.deletenodes({d1});
    // With d2 moved away, d1 is row 0. The counters are told only after the removal is complete.
    EXPECT_EQ(listener.heard.mid(0, 3),
              (QStringList{QStringLiteral("before remove %1 0-0 0 0").arg(a),
                           QStringLiteral("after remove %1 0-0 0 0").arg(a),
                           QStringLiteral("counters")}));
    listener.heard.clear();
    // The recorder is local and is destroyed before the fixture's project, so it has to be taken
    // off while it still exists.
    project.removelistener(&listener);
    project.adddocument(a, QStringLiteral("/d3"));
    EXPECT_TRUE(listener.heard.isEmpty());
}

// A batch of many scattered deletions is told as one reset, not thousands of single changes.
TEST_F(WorkbenchProjectTest, LargeScatteredDeletionIsOneReset)
{
    const int a = firstgroup();
    std::vector<int> docs;
    for (int i = 0; i < 400; ++i) docs.push_back(project.adddocument(a, QString::number(i)));
    std::vector<int> every2nd;
    // Takes texts 0, 2, up to 398: 200 documents, no two of them neighbours, so they can't be
    // joined into longer runs.
    for (size_t i = 0; i < docs.size(); i += 2) every2nd.push_back(docs[i]);
    RecordingListener listener;
    project.addlistener(&listener);
    project.deletenodes(every2nd);
    project.removelistener(&listener);
    EXPECT_EQ(listener.heard.count(QStringLiteral("before reset 0 0-0 0 0")), 1);
    EXPECT_EQ(project.doc_count(), 200);
    EXPECT_EQ(project.text(project.nodeat(1)), QStringLiteral("1"));
    // The group is node 0 and the odd texts remain, so node k holds 2k-1: node 1 is "1" and node
    // 200 is "399".
    EXPECT_EQ(project.text(project.nodeat(200)), QStringLiteral("399"));
}

TEST_F(WorkbenchProjectTest, AttributesGrowWithTheSlotsWithoutABound)
{
    // Reading a slot that was never written gives empty attributes, however high the number.
    EXPECT_EQ(project.attributes(50000), DocumentAttributes{});
    project.setattribute(50000, TagsField, QStringLiteral("a,b"));
    // A negative slot is ignored on writing and reads as empty, which matters because a group can
    // have slot -1.
    project.setattribute(-1, TitleField, QStringLiteral("never"));
    EXPECT_EQ(project.attributes(50000).tags, QStringLiteral("a,b"));
    EXPECT_EQ(project.attributes(50000).field(TagsField), QStringLiteral("a,b"));
    EXPECT_EQ(project.attributes(-1), DocumentAttributes{});
    EXPECT_EQ(project.attributes(49999), DocumentAttributes{});
}

// A project read elsewhere replaces this one whole; its ids stay valid and never collide.
TEST_F(WorkbenchProjectTest, ReplaceTakesTheOtherProjectWhole)
{
    WorkbenchProject loaded(program.path());
    const int g = loaded.nodeat(0);
    const int d = loaded.appendnode(g, SavedState, 9, QStringLiteral("/x.htm"));
    loaded.setdoc_count(1);
    // One past the slot 9 given by hand above, so a document added later would not share its
    // attributes.
    loaded.setdoc_slot_counter(10);
    loaded.setattribute(9, TitleField, QStringLiteral("T"));
    const int old = firstgroup();
    // Ids differ even between two projects, which lets the nodes taken over below keep theirs.
    EXPECT_NE(old, g);
    project.replacewith(loaded);
    EXPECT_FALSE(project.contains(old));
    EXPECT_EQ(project.nodeat(1), d);
    EXPECT_EQ(project.parent(d), g);
    EXPECT_EQ(project.state(d), SavedState);
    EXPECT_EQ(project.doc_slot_counter(), 10);
    EXPECT_EQ(project.attributes(9).title, QStringLiteral("T"));
}

} // namespace
