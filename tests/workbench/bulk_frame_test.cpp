// The run every bulk operation shares, driven by the event loop over a real project, real files
// and the document session.

#include "bulk_fixture.h"
#include "workbench/operations.h"

#include <QDir>
#include <QFile>

namespace {

using namespace hv;
using namespace hv::documents;
using namespace hv::workbench;
using hv::workbench::test::BulkFixture;

// The text that most of these tests put in a document, and what Button1 makes of it: the same two
// lines with the image source prefixed. Both end in a line break, so the run has no last line to
// complete; the 30-document test below covers a text that lacks one.
const QString picture = QStringLiteral("<p>x</p>\r\n<img src=\"a.jpg\">\r\n");
const QString prefixed = QStringLiteral("<p>x</p>\r\n<img src=\"http://example.com/a.jpg\">\r\n");

// Gives an empty string when nothing was shown, so a missing message fails the comparison in the
// test instead of calling first() on an empty list.
QString firstmessage(const BulkFixture& f)
{
    const QStringList m = f.messages.texts(QStringLiteral("message"));
    return m.isEmpty() ? QString() : m.first();
}

// The fixture's run() turns an empty list into all documents, but the only node here is a group,
// so the list stays empty and Button1 gets no nodes. The run still starts and reports its end;
// only the message tells the user why nothing happened.
TEST(BulkFrame, AProjectWithOnlyTheDefaultGroupShowsTheFirstMessageAndChangesNothing)
{
    BulkFixture f;
    ASSERT_EQ(f.project.nodecount(), 1);
    ASSERT_TRUE(f.run(QStringLiteral("Button1"), {}));
    EXPECT_EQ(firstmessage(f),
              QStringLiteral("Вы не добавили ни одного файла в проект!\n\rЗакройте "
                             "окно и добавьте хотя бы один файл."));
    EXPECT_FALSE(f.view.running);
    EXPECT_FALSE(f.laststopped);
}

// Calls operations.run() directly, because the fixture's own run() would replace the empty list
// with every document. The finish count is taken before the call, so that the wait can only be met
// by this run's end. The list is as empty as in the test above; what selects the other message is
// that the project now holds a document.
TEST(BulkFrame, NothingSelectedShowsTheSecondMessageAndTouchesNoDocument)
{
    BulkFixture f;
    const int a = f.adddoc(QStringLiteral("a.htm"), picture);
    const int before = f.finishes;
    ASSERT_TRUE(f.operations.run(QStringLiteral("Button1"), {}));
    ASSERT_TRUE(hv::test::waituntil([&] { return f.finishes > before; }));
    EXPECT_EQ(firstmessage(f), QStringLiteral("Ни один элемент из списка не выделен!\n\rВыделите "
                                              "документы используя shift+click, ctrl+click."));
    EXPECT_EQ(f.project.state(a), UnchangedState);
}

TEST(BulkFrame, ProgressCountsEveryNodeAndThePanelsAreEmptyAtTheEnd)
{
    BulkFixture f;
    const int a = f.adddoc(QStringLiteral("a.htm"), picture);
    const int b = f.adddoc(QStringLiteral("b.htm"), picture);
    ASSERT_TRUE(f.run(QStringLiteral("Button1")));
    // The percentages fit the project's three nodes, the group included, and not the two documents
    // passed in: 0/3, 1/3 = 33 and 2/3 = 66.7, rounded to 67. The empty text that clears the panel
    // at the end is not in this list, since the recording view keeps only non-empty texts.
    EXPECT_EQ(f.view.progress,
              (QStringList{QStringLiteral("выполнено: 0%"), QStringLiteral("выполнено: 33%"),
                           QStringLiteral("выполнено: 67%")}));
    EXPECT_EQ(f.view.panel0, QString());
    EXPECT_EQ(f.view.panel1, QString());
    for (int id : {a, b}) {
        EXPECT_EQ(f.project.state(id), ChangedState);
        EXPECT_EQ(f.text(id), prefixed);
    }
    // The source files are never written by a run.
    EXPECT_EQ(f.docs.read(QStringLiteral("a.htm")), picture.toLatin1());
}

TEST(BulkFrame, TheOpenChangedDocumentIsProcessedWithItsEditsAndShownAtItsTopLine)
{
    BulkFixture f;
    const int a = f.adddoc(QStringLiteral("a.htm"), picture);
    f.selected = a;
    ASSERT_TRUE(f.session.tw1clicknew(a));
    // The plain editor appends this to its text. The line exists only in the editor and not in the
    // source file, so finding it prefixed in the result proves that the run took the edited text.
    f.editor.replaceselection(QStringLiteral("<img src=\"b.jpg\">\r\n"));
    // No onedit callback is set on the plain editor, so the test itself has to tell the session of
    // the edit.
    f.session.editorchanged(a);
    ASSERT_EQ(f.project.state(a), ChangedState);
    f.editor.setfirstvisibleline(5);
    ASSERT_TRUE(f.run(QStringLiteral("Button1")));
    const QString expected =
        prefixed + QStringLiteral("<img src=\"http://example.com/b.jpg\">\r\n");
    EXPECT_EQ(f.text(a), expected);
    EXPECT_EQ(f.editor.text(), expected);
    EXPECT_EQ(f.editor.firstvisibleline(), 5);
    EXPECT_EQ(f.view.textlength, expected.size());
}

TEST(BulkFrame, AnOpenUnchangedDocumentIsReadFromItsFileCachedAndReloaded)
{
    BulkFixture f;
    const int a = f.adddoc(QStringLiteral("a.htm"), picture);
    f.selected = a;
    ASSERT_TRUE(f.session.tw1clicknew(a));
    // Opening the document has already loaded the editor, so the count is taken here; any growth
    // after it comes from the run.
    const int loads = f.editor.loads;
    ASSERT_TRUE(f.run(QStringLiteral("Button1")));
    EXPECT_EQ(f.project.state(a), ChangedState);
    EXPECT_TRUE(QFile::exists(f.project.cachefilename(a)));
    EXPECT_EQ(f.editor.text(), prefixed);
    EXPECT_GT(f.editor.loads, loads);
}

TEST(BulkFrame, WithThePreviewShownNothingIsWrittenBackAndThePreviewIsRefreshed)
{
    BulkFixture f;
    const int a = f.adddoc(QStringLiteral("a.htm"), picture);
    f.selected = a;
    ASSERT_TRUE(f.session.tw1clicknew(a));
    f.session.togglepreview(a);
    ASSERT_TRUE(f.session.previewshown());
    // An editor text that is not the document's must not reach the cache.
    f.editor.settext(QStringLiteral("stale"));
    // The view double records a preview shown from a file and one shown from HTML in the same
    // list, so growth means a refresh whichever way it came.
    const qsizetype previews = f.sessionview.previews.size();
    ASSERT_TRUE(f.run(QStringLiteral("Button1")));
    EXPECT_EQ(f.text(a), prefixed);
    EXPECT_EQ(f.editor.text(), QStringLiteral("stale"));
    EXPECT_GT(f.sessionview.previews.size(), previews);
}

TEST(BulkFrame, AStopDuringTheSecondDocumentKeepsTheFirstAndDropsTheSecond)
{
    BulkFixture f;
    const int a = f.adddoc(QStringLiteral("a.htm"), picture);
    const int b = f.adddoc(QStringLiteral("b.htm"), picture);
    const int c = f.adddoc(QStringLiteral("c.htm"), picture);
    f.selected = c;
    ASSERT_TRUE(f.session.tw1clicknew(c));
    const int loads = f.editor.loads;
    BulkOperation op;
    // The stop is asked for from inside the second document's transform, which must see it through
    // its context at once, with no turn of the event loop between. The transform still returns a
    // complete result for that document, and it is this result that the run has to drop.
    op.transform = [&](const QString& text, const BulkDocument& d, BulkRunContext& context) {
        if (d.id == b) {
            f.frame.requeststop();
            EXPECT_TRUE(context.stoprequested());
        }
        return prefiximgsrcs(text, QStringLiteral("p/"));
    };
    ASSERT_TRUE(f.frame.run({a, b, c}, op));
    ASSERT_TRUE(hv::test::waituntil([&] { return f.finishes == 1; }));
    EXPECT_TRUE(f.laststopped);
    EXPECT_EQ(f.project.state(a), ChangedState);
    EXPECT_EQ(f.text(a), QStringLiteral("<p>x</p>\r\n<img src=\"p/a.jpg\">\r\n"));
    EXPECT_EQ(f.project.state(b), UnchangedState);
    EXPECT_FALSE(QFile::exists(f.project.cachefilename(b)));
    EXPECT_EQ(f.project.state(c), UnchangedState);
    // The open document is the third, which the run never reached, so the editor must not be
    // loaded again.
    EXPECT_EQ(f.editor.loads, loads);
    EXPECT_EQ(f.view.panel0, QString());
    EXPECT_EQ(f.view.panel1, QString());
    EXPECT_FALSE(f.view.running);
}

// A stop after the run wrote the open document shows that document as the run left it, as the
// run's end does: the next parking of the editor's text (here a switch) must not put back what
// the run replaced.
TEST(BulkFrame, AStopAfterTheOpenDocumentShowsItAsTheRunLeftIt)
{
    BulkFixture f;
    const int a = f.adddoc(QStringLiteral("a.htm"), picture);
    const int b = f.adddoc(QStringLiteral("b.htm"), picture);
    f.selected = a;
    ASSERT_TRUE(f.session.tw1clicknew(a));
    f.editor.replaceselection(QStringLiteral("<p>typed</p>\r\n"));
    f.session.editorchanged(a);
    BulkOperation op;
    op.transform = [&](const QString& text, const BulkDocument& d, BulkRunContext&) {
        // By now the open document, first in the list, has been transformed; the stop drops only
        // the second one's result.
        if (d.id == b) f.frame.requeststop();
        return prefiximgsrcs(text, QStringLiteral("p/"));
    };
    ASSERT_TRUE(f.frame.run({a, b}, op));
    ASSERT_TRUE(hv::test::waituntil([&] { return f.finishes == 1; }));
    ASSERT_TRUE(f.laststopped);
    const QString result = QStringLiteral("<p>x</p>\r\n<img src=\"p/a.jpg\">\r\n<p>typed</p>\r\n");
    EXPECT_EQ(f.editor.text(), result);
    EXPECT_EQ(f.view.textlength, result.size());
    // Switching away parks the editor's text as the first document's. Had the editor kept the text
    // from before the run, the p/ prefix would be lost here.
    ASSERT_TRUE(f.session.tw1clicknew(b));
    EXPECT_EQ(f.text(a), result);
}

// The controls come back only when the loop has seen the stop, so no second run can start
// while the first is still working.
TEST(BulkFrame, OneRunAtATimeUntilTheLoopHasSeenTheStop)
{
    BulkFixture f;
    const int a = f.adddoc(QStringLiteral("a.htm"), picture);
    f.adddoc(QStringLiteral("b.htm"), picture);
    QList<bool> running;
    f.view.onrunning = [&](bool on) { running << on; };
    ASSERT_TRUE(f.run(QStringLiteral("Button1"), {a}));
    // Forgets the on and off of the completed first run, so that the list checked below holds the
    // second run's alone.
    running.clear();
    ASSERT_TRUE(f.operations.run(QStringLiteral("Button2"), {a}));
    // The event loop has had no turn since the run was started, so the request is only noted: the
    // frame and the view still count as running, and a further run is refused.
    f.frame.requeststop();
    EXPECT_TRUE(f.frame.running());
    EXPECT_TRUE(f.view.running);
    EXPECT_FALSE(f.operations.run(QStringLiteral("Button1"), {a}));
    ASSERT_TRUE(hv::test::waituntil([&] { return !f.frame.running(); }));
    EXPECT_EQ(running, (QList<bool>{true, false}));
    EXPECT_TRUE(f.laststopped);
    // The stopped run dropped its document: still the first run's result.
    EXPECT_EQ(f.text(a), prefixed);
}

TEST(BulkFrame, AMissingCacheFolderIsMadeBeforeTheRun)
{
    BulkFixture f;
    const int a = f.adddoc(QStringLiteral("a.htm"), picture);
    ASSERT_FALSE(QDir(f.program.path() + QStringLiteral("cache")).exists());
    ASSERT_TRUE(f.run(QStringLiteral("Button1")));
    EXPECT_EQ(f.project.state(a), ChangedState);
    EXPECT_EQ(f.text(a), prefixed);
}

TEST(BulkFrame, UnreadableAndUnwritableDocumentsAreSkippedNamedAndTheWindowEndsIdle)
{
    BulkFixture f;
    const int a = f.adddoc(QStringLiteral("a.htm"), picture);
    const int gone = f.adddoc(QStringLiteral("gone.htm"), picture);
    const int blocked = f.adddoc(QStringLiteral("blocked.htm"), picture);
    const int d = f.adddoc(QStringLiteral("d.htm"), picture);
    // The file goes after it was added to the project, so the node remains and the failure comes
    // when the run reads it.
    ASSERT_TRUE(QFile::remove(f.project.text(gone)));
    // A folder where the cache copy would go: the write fails.
    ASSERT_TRUE(QDir().mkpath(f.project.cachefilename(blocked)));
    ASSERT_TRUE(f.run(QStringLiteral("Button1")));
    EXPECT_EQ(f.project.state(a), ChangedState);
    EXPECT_EQ(f.project.state(d), ChangedState);
    EXPECT_EQ(f.project.state(gone), UnchangedState);
    EXPECT_EQ(f.project.state(blocked), UnchangedState);
    // One message for the whole run: it counts both failures but names only the first in document
    // order, the unreadable one. The document after them is still processed.
    EXPECT_EQ(f.messages.texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Не удалось обработать документов: 2\n") +
                          f.project.text(gone)});
    EXPECT_FALSE(f.view.running);
    EXPECT_FALSE(f.frame.running());
}

// A document is written while the next one is read and transformed: every result still lands
// in its own cache copy and state, and failures are named in the order of the documents, the
// last document's too (its write ends only with the run).
TEST(BulkFrame, DocumentsWrittenBehindTheNextOneKeepTheirResultsStatesAndFailureOrder)
{
    BulkFixture f;
    QList<int> docs;
    // Each text ends in its own number, so a result stored under the wrong document would show.
    for (int i = 0; i < 30; ++i)
        docs << f.adddoc(QStringLiteral("d%1.htm").arg(i), picture + QString::number(i));
    // The two failures are neighbours and of different kinds: a failed write, then a failed read.
    // The read of the fifth document can fail while the fourth is still being written, yet the
    // fourth must be named first.
    const int blocked = docs[3], gone = docs[4], last = docs.last();
    ASSERT_TRUE(QDir().mkpath(f.project.cachefilename(blocked)));
    ASSERT_TRUE(QFile::remove(f.project.text(gone)));
    ASSERT_TRUE(QDir().mkpath(f.project.cachefilename(last)));
    ASSERT_TRUE(f.run(QStringLiteral("Button1")));
    for (int i = 0; i < docs.size(); ++i) {
        const int id = docs[i];
        if (id == blocked || id == gone || id == last) {
            EXPECT_EQ(f.project.state(id), UnchangedState) << i;
            continue;
        }
        EXPECT_EQ(f.project.state(id), ChangedState) << i;
        // The number was an unterminated last line, and the run ends it with a line break: for i =
        // 7 the text ends in "7" before the run and in "7" plus CR LF after it.
        EXPECT_EQ(f.text(id), prefixed + QString::number(i) + QStringLiteral("\r\n")) << i;
    }
    EXPECT_EQ(f.frame.failedpaths(),
              (QStringList{f.project.text(blocked), f.project.text(gone), f.project.text(last)}));
    EXPECT_FALSE(f.frame.running());
}

} // namespace
