/*
 * Drives a document session over real files, with fakes for the editor, the view and the message
 * boxes, and checks what ends up on disk, in the cache, in the tree and in the editor. Most tests
 * add documents, open one with tw1clicknew, type into the editor and then switch, save, revert,
 * split or delete. The text of a changed document goes to the cache folder when the session leaves
 * it, and to the document's own file on a save. Failures are provoked by putting a file where a
 * folder is needed, or the reverse.
 */
#include "document_fakes.h"
#include "documents/document_session.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "text/files/text_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <optional>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace hv::documents;
using hv::documents::test::waituntil;
using hv::test::TempDir;

// The program folder takes the cache and the bitmaps, the docs folder the user's files, so a test
// can tell a parked edit from a saved one by where the bytes are.
class DocumentSessionTest : public ::testing::Test {
protected:
    TempDir program;
    TempDir docs;
    WorkbenchProject project{program.path()};
    test::FakeEditor editor;
    test::FakeView view;
    hv::platform::FakeMessages messages;
    // Declared last because it is given the four members above: they must exist before it, and it
    // is destroyed before them.
    DocumentSession session{project, editor, view, messages};

    void SetUp() override
    {
        // The window's wiring: an edit tells the session.
        editor.onedit = [this] { session.editorchanged(session.editor_doc_node()); };
    }
    // Adds to the group a fresh project starts with. Slots count up from 1 in the order of adding,
    // which is why the tests can spell out cache names: a.htm added first gets cache/1_a.htm.
    int add(const QString& name, const QByteArray& bytes)
    {
        return project.adddocument(project.nodeat(0), docs.write(name, bytes));
    }
    struct SessionResult {
        bool ok;
    };
    // Runs a save of all documents to its end. The session reports through a callback, so the
    // event loop is turned until the result is there; if none comes in time, the expectation fails
    // and ok is false.
    SessionResult saveall(int selected)
    {
        std::optional<DocumentSession::SaveAllResult> result;
        EXPECT_TRUE(session.saveall(selected, true, [&](const auto& r) { result = r; }));
        EXPECT_TRUE(waituntil([&] { return result.has_value(); }));
        return {result ? result->ok : false};
    }
};

TEST_F(DocumentSessionTest, SwitchParksTheEditInTheCacheAndBringsItBack)
{
    const int a = add(QStringLiteral("a.htm"), "alpha");
    const int b = add(QStringLiteral("b.htm"), "beta");
    ASSERT_TRUE(session.tw1clicknew(a));
    EXPECT_EQ(editor.text(), QStringLiteral("alpha\r\n"));
    EXPECT_TRUE(editor.isenabled());
    EXPECT_EQ(session.editor_doc_node(), a);
    // Position 5 is behind alpha and before the CRLF that loading added, so the mark lands inside
    // the line.
    editor.setcaret(5);
    editor.type(QStringLiteral("!"));
    EXPECT_EQ(project.state(a), ChangedState);

    ASSERT_TRUE(session.tw1clicknew(b));
    // Leaving a writes its edit to the cache copy; the document's own file keeps its bytes until a
    // save.
    EXPECT_EQ(program.read(QStringLiteral("cache/1_a.htm")), QByteArray("alpha!\r\n"));
    EXPECT_EQ(docs.read(QStringLiteral("a.htm")), QByteArray("alpha"));
    EXPECT_EQ(editor.text(), QStringLiteral("beta\r\n"));
    ASSERT_TRUE(session.tw1clicknew(a));
    EXPECT_EQ(editor.text(), QStringLiteral("alpha!\r\n"));

    // The open document again: written back, nothing reloaded (the caret stays).
    editor.setcaret(3);
    editor.type(QStringLiteral("?"));
    ASSERT_TRUE(session.tw1clicknew(a));
    // Typing at 3 moved the caret to 4. A reload would go through settext and put it back to 0.
    EXPECT_EQ(editor.selectionstart(), 4);
    EXPECT_EQ(program.read(QStringLiteral("cache/1_a.htm")), QByteArray("alp?ha!\r\n"));

    // A group empties the editor; its slot is not a document's.
    ASSERT_TRUE(session.tw1clicknew(project.nodeat(0)));
    EXPECT_EQ(editor.text(), QString());
}

TEST_F(DocumentSessionTest, TopLineIsRecordedAndRestored)
{
    const int a = add(QStringLiteral("a.htm"), "1\n2\n3\n4");
    const int b = add(QStringLiteral("b.htm"), "b");
    session.tw1clicknew(a);
    session.editorscrolled(a, 3);
    EXPECT_EQ(project.attributes(1).topline, QStringLiteral("3"));
    session.tw1clicknew(b);
    // Moved away from 3 on purpose, so that the 3 expected below has to come from the stored
    // attribute.
    editor.setfirstvisibleline(1);
    session.tw1clicknew(a);
    EXPECT_EQ(editor.firstvisibleline(), 3);
    project.setattribute(1, TopLineField, QStringLiteral("x"));
    session.tw1clicknew(b);
    editor.setfirstvisibleline(9);
    session.tw1clicknew(a);
    EXPECT_EQ(editor.firstvisibleline(), 1);
}

// A cache that cannot be written (a file stands where its folder would be, which stops root
// too): the switch is refused with the path and the editor keeps its text.
TEST_F(DocumentSessionTest, UnwritableCacheCancelsTheSwitch)
{
    const int a = add(QStringLiteral("a.htm"), "alpha");
    const int b = add(QStringLiteral("b.htm"), "beta");
    program.write(QStringLiteral("cache"), "not a folder");
    session.tw1clicknew(a);
    editor.type(QStringLiteral("x"));
    // False means the switch did not happen: a stays open, because the editor holds its unsaved
    // text.
    EXPECT_FALSE(session.tw1clicknew(b));
    EXPECT_EQ(session.editor_doc_node(), a);
    EXPECT_EQ(editor.text(), QStringLiteral("xalpha\r\n"));
    EXPECT_EQ(
        messages.texts(QStringLiteral("message")),
        QStringList{QStringLiteral("Не удалось сохранить изменения документа в файл кэша:\n") +
                    program.file(QStringLiteral("cache/1_a.htm"))});
}

TEST_F(DocumentSessionTest, DocumentThatCannotBeLoadedStaysClosed)
{
    const int a = add(QStringLiteral("a.htm"), "alpha");
    const int b = add(QStringLiteral("b.htm"), "beta");
    project.setstate(b, ChangedState); // its cache copy was never written
    session.tw1clicknew(a);
    // True even though b cannot be loaded: a was left in good order, and the session now has no
    // open document. In a refused switch, false goes with the old document staying open.
    EXPECT_TRUE(session.tw1clicknew(b));
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Не удалось загрузить документ:\n") +
                          program.file(QStringLiteral("cache/2_b.htm"))});
    EXPECT_EQ(editor.text(), QString());
    EXPECT_FALSE(editor.isenabled());
    EXPECT_EQ(session.editor_doc_node(), nonode);
    // Nothing is written back for it: the next switch leaves its file alone.
    session.tw1clicknew(a);
    EXPECT_FALSE(program.exists(QStringLiteral("cache/2_b.htm")));
    EXPECT_EQ(docs.read(QStringLiteral("b.htm")), QByteArray("beta"));
}

// The encoding is picked for each document: a fits the ANSI code page and is written in it, while
// b has characters outside it and becomes UTF-8 with a byte order mark. c is not edited and keeps
// its state.
TEST_F(DocumentSessionTest, SaveAllWritesAnsiWithCrLfOrUtf8WhenNeeded)
{
    const int a = add(QStringLiteral("a.htm"), "a");
    const int b = add(QStringLiteral("b.htm"), "b");
    const int c = add(QStringLiteral("c.htm"), "c");
    session.tw1clicknew(a);
    editor.type(QStringLiteral("привет\n"));
    session.tw1clicknew(b);
    editor.type(QStringLiteral("é 日本 "));
    session.tw1clicknew(c);
    ASSERT_TRUE(saveall(c).ok);
    EXPECT_EQ(docs.read(QStringLiteral("a.htm")), QByteArray("\xEF\xF0\xE8\xE2\xE5\xF2\r\na\r\n"));
    EXPECT_EQ(docs.read(QStringLiteral("b.htm")),
              QByteArray("\xEF\xBB\xBF") + QStringLiteral("é 日本 b\r\n").toUtf8());
    EXPECT_EQ(project.state(a), SavedState);
    EXPECT_EQ(project.state(b), SavedState);
    EXPECT_EQ(project.state(c), UnchangedState);
    session.tw1clicknew(b);
    // The byte order mark must not show up as a character when b is opened again.
    EXPECT_EQ(editor.text(), QStringLiteral("é 日本 b\r\n"));
    EXPECT_TRUE(messages.calls().empty());
}

// A document whose cache copy is missing and one whose file cannot be written are passed over
// and named; the others are saved, those after them included.
TEST_F(DocumentSessionTest, SaveAllPassesOverTheFailuresAndNamesThem)
{
    const int a = add(QStringLiteral("a.htm"), "a");
    const int b = add(QStringLiteral("b.htm"), "b");
    const int c = add(QStringLiteral("c.htm"), "c");
    const int d = add(QStringLiteral("d.htm"), "d");
    for (int id : {a, b, c, d}) project.setstate(id, ChangedState);
    program.write(QStringLiteral("cache/1_a.htm"), "a2");
    program.write(QStringLiteral("cache/3_c.htm"), "c2"); // b's cache copy is missing
    program.write(QStringLiteral("cache/4_d.htm"), "d2");
    // c's file cannot be written: a folder stands where it was (this stops root too).
    QFile::remove(docs.file(QStringLiteral("c.htm")));
    QDir().mkpath(docs.file(QStringLiteral("c.htm")));
    // No document is open, so the texts have to come from the cache. b then fails on reading and c
    // on writing.
    EXPECT_FALSE(saveall(nonode).ok);
    // Both failures come in one message, with a paragraph for each kind.
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Не удалось прочитать изменения документа из файла кэша "
                                         "(файл удален или не читается), документ не сохранен:\n") +
                          docs.file(QStringLiteral("b.htm")) +
                          QStringLiteral("\n\nНе удалось сохранить документ:\n") +
                          docs.file(QStringLiteral("c.htm"))});
    EXPECT_EQ(project.state(a), SavedState);
    // A document that failed stays ChangedState, so its edit still counts as unsaved.
    EXPECT_EQ(project.state(b), ChangedState);
    EXPECT_EQ(project.state(c), ChangedState);
    EXPECT_EQ(project.state(d), SavedState);
    EXPECT_EQ(docs.read(QStringLiteral("a.htm")), QByteArray("a2\r\n"));
    EXPECT_EQ(docs.read(QStringLiteral("b.htm")), QByteArray("b"));
    EXPECT_EQ(docs.read(QStringLiteral("d.htm")), QByteArray("d2\r\n"));
}

// The open document is saved from the editor even while another node is selected.
TEST_F(DocumentSessionTest, SaveAllTakesTheOpenDocumentFromTheEditor)
{
    const int a = add(QStringLiteral("a.htm"), "a");
    const int b = add(QStringLiteral("b.htm"), "b");
    session.tw1clicknew(a);
    editor.type(QStringLiteral("typed "));
    // b is merely the selected node. The session has not left a yet, so the edit has to be taken
    // from the editor.
    ASSERT_TRUE(saveall(b).ok);
    EXPECT_EQ(docs.read(QStringLiteral("a.htm")), QByteArray("typed a\r\n"));
    EXPECT_EQ(project.state(a), SavedState);
    EXPECT_EQ(project.state(b), UnchangedState);
}

// "сохранить все" killed halfway leaves its spare (a hidden old copy of a document) in the
// document's folder; the next save there, of one document or of all, removes it.
TEST_F(DocumentSessionTest, TheNextSaveRemovesTheSpareOfAKilledSave)
{
    const int a = add(QStringLiteral("a.htm"), "alpha");
    const int b = add(QStringLiteral("b.htm"), "beta");
    // The spare's name begins with a dot, so QDir lists it only with the Hidden filter.
    const auto spares = [this] {
        return QDir(docs.path())
            .entryList({QStringLiteral(".hv-spare-*")}, QDir::Files | QDir::Hidden);
    };
    // One pass for savefile, one for saveall. Finding a single spare again in the second pass also
    // shows that the first one was removed.
    for (const bool all : {false, true}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A save that dies after its first document, as a kill -9 leaves it.
            hv::ReplacingRun run;
            // SIGKILL ends the child without running destructors, so the run object gets no chance
            // to tidy up. The fork confines this to the child; the session in the test process
            // takes no part in it.
            run.replacefile(docs.file(QStringLiteral("a.htm")), "killed save\r\n");
            ::kill(::getpid(), SIGKILL);
        }
        int status = 0;
        // The child must be gone before the folder is listed, or the spare might not be there yet.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(spares().size(), 1);
        ASSERT_TRUE(session.tw1clicknew(b));
        // savefile refuses a document without unsaved changes, so each pass needs a fresh edit.
        editor.type(QStringLiteral("!"));
        if (all) {
            ASSERT_TRUE(saveall(b).ok);
        } else {
            ASSERT_TRUE(session.savefile(b));
        }
        EXPECT_EQ(spares(), QStringList()) << (all ? "сохранить все" : "сохранить выделенный");
        EXPECT_EQ(project.state(b), SavedState);
    }
    // The spare is removed, not put back: a.htm keeps what the killed save wrote.
    EXPECT_EQ(docs.read(QStringLiteral("a.htm")), QByteArray("killed save\r\n"));
    EXPECT_EQ(project.state(a), UnchangedState);
}

TEST_F(DocumentSessionTest, SaveFileAndRevert)
{
    const int a = add(QStringLiteral("a.htm"), "a");
    session.tw1clicknew(a);
    // Nothing has been typed yet, so the save is refused with a message and the file is left
    // alone.
    EXPECT_FALSE(session.savefile(a));
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Сначала необходимо выделить измененный файл!")});
    editor.type(QStringLiteral("x"));
    ASSERT_TRUE(session.savefile(a));
    EXPECT_EQ(docs.read(QStringLiteral("a.htm")), QByteArray("xa\r\n"));
    EXPECT_EQ(project.state(a), SavedState);

    editor.type(QStringLiteral("y"));
    editor.setfirstvisibleline(4);
    messages.clear();
    // The answer is set before the call because revert asks its question inside it. After a no,
    // the document stays changed.
    messages.answerno();
    session.revert(a);
    EXPECT_EQ(project.state(a), ChangedState);
    messages.answeryes();
    // After a yes the text comes from the document's file: x was saved and stays, y is lost. The
    // scroll position 4 outlives the reload, and the state becomes UnchangedState, not SavedState.
    session.revert(a);
    EXPECT_EQ(editor.text(), QStringLiteral("xa\r\n"));
    EXPECT_EQ(editor.firstvisibleline(), 4);
    EXPECT_EQ(project.state(a), UnchangedState);
    session.revert(a);
    EXPECT_EQ(
        messages.texts(QStringLiteral("message")).last(),
        QStringLiteral("Несохраненный документ не выделен!\n\rВыделите несохраненный документ."));

    const int b = add(QStringLiteral("b.htm"), "b");
    editor.type(QStringLiteral("z"));
    // b is marked changed without a cache copy; giving up its changes must work without one.
    project.setstate(b, ChangedState);
    messages.answeryes();
    session.revertall(a);
    EXPECT_EQ(project.state(a), UnchangedState);
    EXPECT_EQ(project.state(b), UnchangedState);
    EXPECT_EQ(editor.text(), QStringLiteral("xa\r\n"));
}

TEST_F(DocumentSessionTest, PreviewShowsTheMoreMarkerAndLeavesTheDocumentAlone)
{
    const QByteArray body = "<p>one</p><!--MORE--><p>two</p>";
    const int a = add(QStringLiteral("news/a.htm"), body);
    session.tw1clicknew(a);
    session.togglepreview(a);
    // The preview lies beside the document, so relative links in it resolve as they do in the
    // document.
    const QString preview = docs.file(QStringLiteral("news/preview(id87)"));
    EXPECT_TRUE(view.previewvisible);
    EXPECT_EQ(view.shownfile, preview);
    EXPECT_EQ(session.preview_files(), QStringList{preview});
    const QByteArray written = docs.read(QStringLiteral("news/preview(id87)"));
    // The body is wrapped in html tags and the MORE comment is replaced by a picture with a file
    // address in the program folder. This happens in the preview's text alone; the document and
    // the editor are compared with the original body at the end.
    EXPECT_EQ(written, QByteArray("<html>\r\n<p>one</p><img title=\"\xF2\xF3\xF2 \xED\xE0\xF5\xEE"
                                  "\xE4\xE8\xF2\xF1\xFF \xF2\xE5\xE3 more\" src=\"file://") +
                           program.path().toUtf8() +
                           "bitmaps/more.gif\"><p>two</p>\r\n</html>\r\n");
    // The program folder started out empty, so the marker's picture was put there by the preview.
    EXPECT_TRUE(program.exists(QStringLiteral("bitmaps/more.gif")));
    EXPECT_TRUE(program.read(QStringLiteral("bitmaps/more.gif")).startsWith("GIF89a"));

    // A group in the preview shows the hint text.
    session.tw1clicknew(project.nodeat(0));
    EXPECT_EQ(view.browsertext, QStringLiteral("Выберите нужный элемент для предпросмотра."));
    session.tw1clicknew(a);
    // The preview was still on while other nodes were selected, so this call turns it off, which
    // deletes the preview file and strikes it from the list.
    session.togglepreview(a);
    EXPECT_FALSE(view.previewvisible);
    EXPECT_FALSE(docs.exists(QStringLiteral("news/preview(id87)")));
    EXPECT_TRUE(session.preview_files().isEmpty());
    EXPECT_EQ(docs.read(QStringLiteral("news/a.htm")), body);
    EXPECT_EQ(editor.text(), QString::fromLatin1(body) + QStringLiteral("\r\n"));
    EXPECT_EQ(session.editor_doc_node(), a);
}

TEST_F(DocumentSessionTest, PreviewOfAnUnwritableFolderIsShownFromMemory)
{
    // blocker is a file, so nothing can be created below it, neither the document nor a preview
    // beside it. The text is still to be had from the cache copy, which ChangedState selects.
    const int a = project.adddocument(
        project.nodeat(0), docs.write(QStringLiteral("blocker"), "x") + QStringLiteral("/a.htm"));
    project.setstate(a, ChangedState);
    program.write(QStringLiteral("cache/1_a.htm"), "<p>cached</p>");
    session.togglepreview(a);
    // With no file to point to, the view gets the HTML itself and the document's folder as the
    // base. No preview file is listed, as there is none to delete later.
    EXPECT_TRUE(view.calls.contains(QStringLiteral("html")));
    EXPECT_FALSE(view.calls.contains(QStringLiteral("file")));
    EXPECT_EQ(view.shownhtml, QStringLiteral("<html>\r\n<p>cached</p>\r\n</html>\r\n"));
    EXPECT_EQ(view.shownbase, docs.file(QStringLiteral("blocker/")));
    EXPECT_TRUE(session.preview_files().isEmpty());
}

TEST(SplitNames, NextFreePartNumber)
{
    TempDir dir;
    const QString d = dir.path();
    dir.write(QStringLiteral("taken_часть_2.htm"), "");
    // Numbering starts at 2. A number already in the name is counted on, with its word matched in
    // either case and written in lower case: NEWS_ЧАСТЬ_7 gives NEWS_часть_8. Numbers taken on
    // disk are skipped, so taken goes on to 3. An ending such as abc is no number and stays in the
    // name, and the dot in the folder a.b starts no extension.
    const struct {
        QString path;
        QString expected;
    } cases[] = {
        {d + QStringLiteral("news.htm"), d + QStringLiteral("news_часть_2.htm")},
        {d + QStringLiteral("news_часть_2.htm"), d + QStringLiteral("news_часть_3.htm")},
        {d + QStringLiteral("NEWS_ЧАСТЬ_7.htm"), d + QStringLiteral("NEWS_часть_8.htm")},
        {d + QStringLiteral("taken.htm"), d + QStringLiteral("taken_часть_3.htm")},
        {d + QStringLiteral("x_часть_abc.htm"), d + QStringLiteral("x_часть_abc_часть_2.htm")},
        {d + QStringLiteral("noext"), d + QStringLiteral("noext_часть_2")},
        {QStringLiteral("D:\\a.b\\news"), QStringLiteral("D:\\a.b\\news_часть_2")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocumentSession::splitpartname(c.path), c.expected) << c.path.toStdString();
}

TEST_F(DocumentSessionTest, SplitWritesThePartFirstAndAddsItAfterTheDocument)
{
    // Slots follow the order of adding, rows the order in the tree: z gets slot 1, news 2 and
    // after 3. The part split off below gets 4, although it stands right behind news.
    const int other = add(QStringLiteral("z.htm"), "z");
    const int a =
        project.insertdocumentafter(other, docs.write(QStringLiteral("news.htm"), "one\ntwo"));
    const int after = add(QStringLiteral("after.htm"), "after");

    session.tw1clicknew(a);
    // With the caret at the end and nothing selected, no text moves: the part's file is empty, yet
    // it gets its node.
    editor.setcaret(int(editor.text().size()));
    const int part = session.split(a);
    ASSERT_NE(part, nonode);
    EXPECT_EQ(project.text(part), docs.file(QStringLiteral("news_часть_2.htm")));
    EXPECT_EQ(docs.read(QStringLiteral("news_часть_2.htm")), QByteArray());
    EXPECT_EQ(project.state(a), ChangedState);
    EXPECT_EQ(project.state(part), UnchangedState);
    EXPECT_EQ(project.slot(part), 4);
    EXPECT_EQ(project.row(part), project.row(a) + 1);
    EXPECT_EQ(project.parent(part), project.parent(a));
    EXPECT_EQ(project.row(after), project.row(part) + 1);
    EXPECT_EQ(session.editor_doc_node(), a);

    // A selection goes to the next part and leaves the editor.
    editor.setselection(5, 5); // "two\r\n"
    // "one" and its CRLF fill positions 0 to 4, so the selection starts at 5. Part 2 exists by
    // now, so the name goes on to 3, and the newer part is placed between the document and the
    // earlier part.
    const int part2 = session.split(a);
    EXPECT_EQ(project.text(part2), docs.file(QStringLiteral("news_часть_3.htm")));
    EXPECT_EQ(docs.read(QStringLiteral("news_часть_3.htm")), QByteArray("two\r\n"));
    EXPECT_EQ(editor.text(), QStringLiteral("one\r\n"));
    EXPECT_EQ(project.row(part2), project.row(a) + 1);

    // A part that cannot be written changes neither the editor nor the tree.
    const int count = project.nodecount();
    const int blocked =
        project.adddocument(project.nodeat(0), docs.file(QStringLiteral("nofolder/b.htm")));
    docs.write(QStringLiteral("nofolder"), "a file");
    project.setstate(blocked, ChangedState);
    // The blocked document is the sixth one added, the two parts included, hence slot 6. Its
    // folder is a plain file, so the cache has to supply the text.
    program.write(QStringLiteral("cache/6_b.htm"), "bb");
    session.tw1clicknew(blocked);
    editor.setcaret(0);
    EXPECT_EQ(session.split(blocked), nonode);
    EXPECT_EQ(editor.text(), QStringLiteral("bb\r\n"));
    // The extra node is the blocked document itself, added after the count was taken; the failed
    // split added none.
    EXPECT_EQ(project.nodecount(), count + 1);
    EXPECT_EQ(messages.texts(QStringLiteral("error")).size(), 1);
}

TEST_F(DocumentSessionTest, NewDocumentWritesTheFileBeforeTheNode)
{
    const int a = add(QStringLiteral("a.htm"), "a");
    session.tw1clicknew(a);
    editor.type(QStringLiteral("edit "));
    messages.answerfile(docs.file(QStringLiteral("new")));
    // The chosen name has no extension and gets .htm. Opening the new document leaves a, so the
    // edit of a is parked in the cache as in any switch.
    const int doc = session.newdocument(project.nodeat(0));
    ASSERT_NE(doc, nonode);
    EXPECT_EQ(project.text(doc), docs.file(QStringLiteral("new.htm")));
    EXPECT_TRUE(docs.exists(QStringLiteral("new.htm")));
    EXPECT_EQ(program.read(QStringLiteral("cache/1_a.htm")), QByteArray("edit a\r\n"));
    EXPECT_EQ(session.editor_doc_node(), doc);
    EXPECT_EQ(session.last_folder_newfile(), docs.path());
    EXPECT_EQ(project.doc_count(), 2);

    messages.answerfile(docs.file(QStringLiteral("blocker/x.htm")));
    docs.write(QStringLiteral("blocker"), "file");
    // As the file comes before the node, a name that cannot be created leaves the tree as it was
    // and is answered with nonode and an error.
    EXPECT_EQ(session.newdocument(project.nodeat(0)), nonode);
    EXPECT_EQ(project.doc_count(), 2);
    EXPECT_EQ(messages.texts(QStringLiteral("error")).size(), 1);
}

TEST_F(DocumentSessionTest, DeletionDropsTheOpenDocumentAndNamesTheNodeBefore)
{
    const int a = add(QStringLiteral("a.htm"), "a");
    const int b = add(QStringLiteral("b.htm"), "b");
    session.tw1clicknew(b);
    editor.type(QStringLiteral("lost"));
    // Deleting the open document drops its edit too: no cache copy is left and the session has no
    // open node. The node before it in the tree is named as the next one.
    EXPECT_EQ(session.deletenodes({b}).next, a);
    EXPECT_EQ(session.editor_doc_node(), nonode);
    EXPECT_EQ(editor.text(), QString());
    EXPECT_FALSE(editor.isenabled());
    EXPECT_FALSE(program.exists(QStringLiteral("cache/2_b.htm")));
    // Nothing stands before the first group, so there is no next node. The document a goes with
    // its group, yet the tree ends with one node, not empty.
    EXPECT_EQ(session.deletenodes({project.nodeat(0)}).next, nonode);
    EXPECT_EQ(project.nodecount(), 1);
    EXPECT_EQ(session.deletenodes({}).next, nonode);
}

// Deleting other nodes keeps the open document's edits in its cache file; when they cannot be
// kept there, nothing is deleted and the editor keeps its text.
TEST_F(DocumentSessionTest, DeletionOfOtherNodesKeepsTheOpenDocumentsEdits)
{
    const int a = add(QStringLiteral("a.htm"), "a");
    const int b = add(QStringLiteral("b.htm"), "b");
    const int c = add(QStringLiteral("c.htm"), "c");
    session.tw1clicknew(a);
    editor.type(QStringLiteral("kept "));
    // a is open but not among the deleted nodes, so its edit has to reach the cache.
    const DocumentSession::Deletion deleted = session.deletenodes({c});
    EXPECT_TRUE(deleted.done);
    EXPECT_EQ(deleted.next, b);
    EXPECT_EQ(program.read(QStringLiteral("cache/1_a.htm")), QByteArray("kept a\r\n"));
    EXPECT_EQ(project.state(a), ChangedState);

    session.tw1clicknew(a);
    editor.type(QStringLiteral("more "));
    // rmdir takes an empty folder only, so the copy goes first. A file then stands in the folder's
    // place, and the edit can no longer be parked.
    QFile::remove(program.file(QStringLiteral("cache/1_a.htm")));
    QDir(program.path()).rmdir(QStringLiteral("cache"));
    program.write(QStringLiteral("cache"), "not a folder");
    // A refusal is told by done; next would not do, as a deletion that worked can give nonode too.
    EXPECT_FALSE(session.deletenodes({b}).done);
    EXPECT_TRUE(project.contains(b));
    EXPECT_EQ(session.editor_doc_node(), a);
    EXPECT_EQ(editor.text(), QStringLiteral("more kept a\r\n"));
    EXPECT_EQ(
        messages.texts(QStringLiteral("message")),
        QStringList{QStringLiteral("Не удалось сохранить изменения документа в файл кэша:\n") +
                    program.file(QStringLiteral("cache/1_a.htm"))});
}

TEST_F(DocumentSessionTest, ClearAndNewProjectAskFirst)
{
    add(QStringLiteral("a.htm"), "a");
    project.appendpicture(QStringLiteral("/p.jpg"));
    messages.answerno();
    EXPECT_FALSE(session.clearlist());
    EXPECT_EQ(project.doc_count(), 1);
    messages.answeryes();
    // Clearing the list removes the documents but keeps the pictures; a new project empties the
    // picture list as well.
    EXPECT_TRUE(session.clearlist());
    EXPECT_EQ(project.doc_count(), 0);
    EXPECT_EQ(project.picturelist().size(), 1);
    messages.answeryes();
    EXPECT_TRUE(session.newproject());
    EXPECT_TRUE(project.picturelist().isEmpty());
    EXPECT_EQ(messages.texts(QStringLiteral("question")),
              (QStringList{QStringLiteral("Вы действительно хотите удалить все файлы из проекта?"),
                           QStringLiteral("Вы действительно хотите удалить все файлы из проекта?"),
                           QStringLiteral("При создании нового проекта вы потеряете все "
                                          "несохраненные данные. Продолжить?")}));
}

TEST(FileLink, LocalPathsAsTheBrowserReadsThem)
{
    // A Unix path brings the third slash itself. A drive path has it added and its backslashes
    // turned into slashes.
    EXPECT_EQ(filelink(QStringLiteral("/pics/a.jpg")), QStringLiteral("file:///pics/a.jpg"));
    EXPECT_EQ(filelink(QStringLiteral("C:\\pics\\a.jpg")), QStringLiteral("file:///C:/pics/a.jpg"));
}

} // namespace
