/*
 * Drives the workbench window by clicks, keys and toolbar buttons and checks the results in the
 * project, the editor, the cache folder and the document files. A document's text takes one path:
 * a click loads it, typing marks it changed, a switch parks it in the cache, and a save writes it
 * to its own file. Dialogs take their answers from the fixture, so an answer has to be set before
 * the command that asks for it. Successful saves finish in a worker, and the tests wait for a
 * control to be enabled again before they read the files.
 */
#include "documents/broken_projects.h"
#include "documents/project_file.h"
#include "documents/project_sections.h"
#include "support/wait_until.h"
#include "ui_project_tags_window.h"
#include "workbench/project_tags_window.h"
#include "workbench_fixture.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

using namespace hv;
using documents::ChangedState;
using documents::SavedState;
using documents::UnchangedState;
using hv::test::WorkbenchFixture;

class WorkbenchWindow : public WorkbenchFixture {
protected:
    // Types where the caret stands, into the editor when no target is given. A document just
    // opened has its caret at the start, so "x" typed into "alpha" gives "xalpha".
    void type(const QString& text, QWidget* into = nullptr)
    {
        if (!into) into = ui().SynEdit1;
        into->setFocus();
        hv::test::typeinto(into, text);
    }
    // "управление метками проекта": the window opened from the toolbar, the text typed into its
    // list (unless null), closed; what it showed on opening.
    QString projecttags(const QString* typed = nullptr)
    {
        pressbutton(ui().ToolButton23);
        workbench::TForm53& tags = window->tagswindow();
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function
        // returning QString does not allow.
        EXPECT_TRUE(tags.isVisible());
        const QString shown = tags.ui->RichEdit1->toPlainText();
        if (typed) {
            // Clearing first makes the typed text replace the tags shown; without it the new text
            // would be mixed into the old.
            tags.ui->RichEdit1->clear();
            type(*typed, tags.ui->RichEdit1);
        }
        tags.close();
        return shown;
    }
    void pressbutton(QAction* action)
    {
        QWidget* button = ui().ToolBar1->widgetForAction(action);
        // A failing ASSERT leaves this helper alone; the calling test goes on with its next line,
        // so the checks after a press have to stand on their own.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

// Follows one edit through the cache. The switch to b writes a's text into a cache file named from
// its slot, 1, and its file name; a.htm itself still holds "alpha", and the way back to a reads
// the parked text, not the file.
TEST_F(WorkbenchWindow, SwitchParksTheEditAndKeepsTheOpenDocument)
{
    const int a = add(QStringLiteral("a.htm"), "alpha");
    const int b = add(QStringLiteral("b.htm"), "beta");
    click(a);
    EXPECT_EQ(editortext(), QStringLiteral("alpha\r\n"));
    EXPECT_TRUE(ui().SynEdit1->isEnabled());
    EXPECT_EQ(iconkey(a), stateiconkey(UnchangedState));
    type(QStringLiteral("x"));
    EXPECT_EQ(project.state(a), ChangedState);
    EXPECT_EQ(iconkey(a), stateiconkey(ChangedState));
    // The count includes the line end which the editor adds to the loaded text: 6 characters of
    // "xalpha" and 2 of "\r\n" make 8.
    EXPECT_EQ(ui().Label3->text(), QStringLiteral("символов: 8"));

    click(b);
    EXPECT_EQ(program.read(QStringLiteral("cache/1_a.htm")), QByteArray("xalpha\r\n"));
    EXPECT_EQ(editortext(), QStringLiteral("beta\r\n"));
    EXPECT_EQ(docs.read(QStringLiteral("a.htm")), QByteArray("alpha"));
    click(a);
    EXPECT_EQ(editortext(), QStringLiteral("xalpha\r\n"));

    // The open document clicked again: nothing reloads, caret and undo stay.
    ui().SynEdit1->setcaret(3);
    // The caret stands after "xal", so "y" gives "xalypha" and moves the caret to 4. A reload on
    // the next click would lose both that position and the undo history. The click still parks the
    // text, as the cache file shows.
    type(QStringLiteral("y"));
    click(a);
    EXPECT_EQ(ui().SynEdit1->textCursor().position(), 4);
    EXPECT_TRUE(ui().SynEdit1->document()->isUndoAvailable());
    EXPECT_EQ(program.read(QStringLiteral("cache/1_a.htm")), QByteArray("xalypha\r\n"));

    // A group empties the editor and turns it off.
    click(group());
    EXPECT_EQ(editortext(), QString());
    EXPECT_FALSE(ui().SynEdit1->isEnabled());
    EXPECT_FALSE(ui().Edit1->isEnabled());
    EXPECT_EQ(ui().Label3->text(), QStringLiteral("символов:"));
}

// The press and the release are sent apart to show that the document opens on the release: after
// the press the editor still holds a's text. A keyClick would send both at once and hide the
// difference.
TEST_F(WorkbenchWindow, ArrowKeysSwitchWhenReleased)
{
    const int a = add(QStringLiteral("a.htm"), "alpha");
    add(QStringLiteral("b.htm"), "beta");
    click(a);
    ui().tw1->setFocus();
    QTest::keyPress(ui().tw1, Qt::Key_Down);
    EXPECT_EQ(editortext(), QStringLiteral("alpha\r\n"));
    QTest::keyRelease(ui().tw1, Qt::Key_Down);
    EXPECT_EQ(editortext(), QStringLiteral("beta\r\n"));
}

TEST_F(WorkbenchWindow, AttributesShowForADocumentWithoutMarkingIt)
{
    const int a = add(QStringLiteral("a.htm"), "alpha");
    // Attributes are stored by slot and not by node id; 1 is the slot of the first document added.
    // They are set before the click, so that opening the document has something to fill the fields
    // with.
    project.setattribute(1, documents::TagsField, QStringLiteral("x,y"));
    project.setattribute(1, documents::TitleField, QStringLiteral("Заголовок"));
    project.setattribute(1, documents::DescriptionField, QStringLiteral("Описание"));
    click(a);
    EXPECT_EQ(ui().Edit1->text(), QStringLiteral("x,y"));
    EXPECT_EQ(ui().Edit2->text(), QStringLiteral("Заголовок"));
    EXPECT_EQ(ui().RichEdit3->toPlainText(), QStringLiteral("Описание"));
    EXPECT_TRUE(ui().Edit2->isEnabled());
    // Filling the fields changes their text just as typing does; if that counted as an edit, a
    // document would become changed merely by being opened.
    EXPECT_EQ(project.state(a), UnchangedState);
    click(group());
    EXPECT_EQ(ui().Edit2->text(), QString());
    EXPECT_FALSE(ui().Edit2->isEnabled());
}

// The cache cannot be written (a file where its folder would be): the switch is refused, the
// open document stays selected with its text.
TEST_F(WorkbenchWindow, UnwritableCacheKeepsTheOpenDocument)
{
    const int a = add(QStringLiteral("a.htm"), "alpha");
    const int b = add(QStringLiteral("b.htm"), "beta");
    // The plain file takes the name the folder needs, so parking a's text fails when b is clicked.
    // It has to be in place before that first switch.
    program.write(QStringLiteral("cache"), "a file");
    click(a);
    type(QStringLiteral("x"));
    click(b);
    EXPECT_EQ(
        messages.texts(QStringLiteral("message")),
        QStringList{QStringLiteral("Не удалось сохранить изменения документа в файл кэша:\n") +
                    program.file(QStringLiteral("cache/1_a.htm"))});
    // The typed "x" exists in the editor alone at this point, neither in a.htm nor in the cache,
    // so going on to b would lose it.
    EXPECT_EQ(window->selectednode(), a);
    EXPECT_EQ(editortext(), QStringLiteral("xalpha\r\n"));
    EXPECT_TRUE(ui().SynEdit1->isEnabled());
}

TEST_F(WorkbenchWindow, DocumentWithoutItsCacheCopyOpensDisabled)
{
    const int a = add(QStringLiteral("a.htm"), "alpha");
    // The state is set by hand, so no text was ever parked for a. A changed document is read from
    // the cache, and the load fails here instead of falling back to the "alpha" in its own file,
    // which would pass old text off as the edit.
    project.setstate(a, ChangedState);
    click(a);
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Не удалось загрузить документ:\n") +
                          program.file(QStringLiteral("cache/1_a.htm"))});
    EXPECT_EQ(editortext(), QString());
    EXPECT_FALSE(ui().SynEdit1->isEnabled());
    // The session holds no open document although a was clicked, so the empty editor does not
    // stand for a's text.
    EXPECT_EQ(window->session().editor_doc_node(), documents::nonode);
}

// A split moves text from the editor into a new document placed right after the one it came from.
// Here nothing is selected and the caret is at the very end, so there is nothing to move and the
// part's file is created empty.
TEST_F(WorkbenchWindow, F9SplitsAtTheCaret)
{
    const int a = add(QStringLiteral("news.htm"), "one\ntwo");
    const int after = add(QStringLiteral("z.htm"), "z");
    click(a);
    ui().SynEdit1->setcaret(ui().SynEdit1->textlength());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(ui().SynEdit1, Qt::Key_F9);
    // The group, news.htm, the part and z.htm make four nodes: the part takes index 2 and pushes
    // z.htm to 3. Its slot is 3 because the two earlier documents hold 1 and 2; slots follow the
    // order of adding and not the place in the tree.
    ASSERT_EQ(project.nodecount(), 4);
    const int part = project.nodeat(2);
    EXPECT_EQ(project.text(part), docs.file(QStringLiteral("news_часть_2.htm")));
    EXPECT_TRUE(docs.exists(QStringLiteral("news_часть_2.htm")));
    EXPECT_EQ(docs.read(QStringLiteral("news_часть_2.htm")), QByteArray());
    EXPECT_EQ(project.state(a), ChangedState);
    EXPECT_EQ(project.slot(part), 3);
    EXPECT_EQ(project.nodeat(3), after);
    EXPECT_EQ(window->selectednode(), a);
    EXPECT_EQ(window->statustext(), QStringLiteral(" всего документов: 3"));

    // A selection goes to the part; the part itself splits into the next number.
    click(part);
    type(QStringLiteral("abc"));
    // The arguments are a start and a length: 2 characters from position 1 take "bc" out of "abc"
    // and leave "a" in the editor. The new part is numbered 3, not "часть_2" with a second suffix.
    ui().SynEdit1->setselection(1, 2);
    QTest::keyClick(ui().SynEdit1, Qt::Key_F9);
    EXPECT_EQ(docs.read(QStringLiteral("news_часть_3.htm")), QByteArray("bc\r\n"));
    EXPECT_EQ(editortext(), QStringLiteral("a"));
    EXPECT_EQ(project.text(project.nodeat(3)), docs.file(QStringLiteral("news_часть_3.htm")));
}

// When the save runs, a is parked and b is open, so the save has to collect a's text from the
// cache and b's from the editor. Testing with one document would leave one of the two sources out.
TEST_F(WorkbenchWindow, SaveAllWritesEveryChangedDocumentAndRevertReloads)
{
    const int a = add(QStringLiteral("a.htm"), "alpha");
    const int b = add(QStringLiteral("b.htm"), "beta");
    click(a);
    type(QStringLiteral("Привет "));
    click(b);
    type(QStringLiteral("x"));
    pressbutton(ui().ToolButton8);
    // The documents are written by a worker; the tree comes back when it has ended.
    ASSERT_TRUE(hv::test::waituntil([&] { return ui().tw1->isEnabled(); }));
    EXPECT_EQ(project.state(a), SavedState);
    EXPECT_EQ(project.state(b), SavedState);
    // The file gets one byte for each Cyrillic letter, so "Привет " takes 7 bytes, and the line
    // end added by the editor is saved with the text.
    EXPECT_EQ(docs.read(QStringLiteral("a.htm")), QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2 alpha\r\n"));
    EXPECT_EQ(docs.read(QStringLiteral("b.htm")), QByteArray("xbeta\r\n"));
    EXPECT_TRUE(ui().tw1->isEnabled());
    EXPECT_EQ(iconkey(a), stateiconkey(SavedState));

    type(QStringLiteral("y"));
    EXPECT_EQ(project.state(b), ChangedState);
    // The question comes up while the press is being handled, so its answer has to be ready
    // beforehand.
    messages.answeryes();
    pressbutton(ui().ToolButton9);
    // Reverting goes back to the text last saved: the "x" was saved and stays, the "y" typed after
    // it is gone. The document then counts as freshly loaded, so its state is unchanged and no
    // longer saved.
    EXPECT_EQ(editortext(), QStringLiteral("xbeta\r\n"));
    EXPECT_EQ(project.state(b), UnchangedState);
    EXPECT_EQ(messages.texts(QStringLiteral("question")),
              QStringList{QStringLiteral("Вы действительно хотите отменить все изменения и "
                                         "вернуться к сохраненной версии статьи?")});
}

TEST_F(WorkbenchWindow, DeleteKeyRemovesTheSelectionAndOpensTheNodeBefore)
{
    const int a = add(QStringLiteral("a.htm"), "alpha");
    const int b = add(QStringLiteral("b.htm"), "beta");
    const int c = add(QStringLiteral("c.htm"), "gamma");
    click(b);
    click(c, Qt::ControlModifier);
    ui().tw1->setFocus();
    QTest::keyClick(ui().tw1, Qt::Key_Delete);
    // Four nodes less b and c leave the group and a. The node opened is the one before the whole
    // removed selection, not the one before c, which was clicked last: that would be b, which is
    // gone as well.
    EXPECT_EQ(project.nodecount(), 2);
    EXPECT_EQ(window->selectednode(), a);
    EXPECT_EQ(editortext(), QStringLiteral("alpha\r\n"));
    EXPECT_EQ(window->statustext(), QStringLiteral(" всего документов: 1"));
    // Backspace on the group takes the rest; the tree gets its first group back.
    click(group());
    QTest::keyClick(ui().tw1, Qt::Key_Backspace);
    EXPECT_EQ(project.nodecount(), 1);
    EXPECT_EQ(project.text(project.nodeat(0)), QStringLiteral("Новости"));
    EXPECT_EQ(window->statustext(), QStringLiteral(" всего документов: 0"));
    EXPECT_EQ(editortext(), QString());
}

TEST_F(WorkbenchWindow, TreeMenuEnablesByTheSelection)
{
    const int a = add(QStringLiteral("a.htm"), "alpha");
    // With no current row, preparing the menu selects the first group, so that the commands have a
    // node to work on.
    ui().tw1->setCurrentIndex(QModelIndex());
    window->preparetreemenu();
    EXPECT_EQ(window->selectednode(), group());
    // One table serves two passes, first with the group selected and then with a changed document.
    // The menu has to be prepared again before the second pass, since that is when the items are
    // set from the selection.
    const struct {
        QAction* item;
        bool ongroup;
        bool onchanged;
    } rows[] = {
        {ui().N1, true, true},  {ui().N2, true, false}, {ui().N3, true, false},
        {ui().N4, true, false}, {ui().N5, false, true}, {ui().N6, true, true},
        {ui().N7, true, true},  {ui().N8, true, true},  {ui().N9, false, false},
        {ui().N10, true, true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.item->isEnabled(), r.ongroup) << r.item->text().toStdString();
    click(a);
    type(QStringLiteral("x"));
    window->preparetreemenu();
    for (const auto& r : rows)
        EXPECT_EQ(r.item->isEnabled(), r.onchanged) << r.item->text().toStdString();
    // With the document marked and highlighting on, the item that was off in both passes becomes
    // available, and the model paints the row green. Triggering the item turns highlighting off
    // for the project.
    project.setlongmark(a, true);
    project.sethighlight_on(true);
    window->preparetreemenu();
    EXPECT_TRUE(ui().N9->isEnabled());
    EXPECT_EQ(window->treemodel()
                  .data(window->treemodel().indexof(a), Qt::ForegroundRole)
                  .value<QColor>(),
              QColor(0, 255, 0));
    ui().N9->trigger();
    EXPECT_FALSE(project.highlight_on());
}

TEST_F(WorkbenchWindow, GroupsAreMadeAndRenamedInPlace)
{
    click(group());
    window->preparetreemenu();
    ui().N2->trigger();
    // The new group is selected as soon as it is made, and its name is opened for editing, so the
    // selected node gives the test the new id.
    const int sub = window->selectednode();
    EXPECT_EQ(project.parent(sub), group());
    EXPECT_EQ(project.text(sub), QStringLiteral("Новая группа"));
    // While a row is being edited, the line edit is a child of the tree and can be found there; a
    // null result means that the edit was never started.
    auto* editor = ui().tw1->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    editor->setText(QStringLiteral("Спорт"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits the edit through its event queue.
    EXPECT_TRUE(hv::test::waituntil([&] { return project.text(sub) == u"Спорт"; }))
        << project.text(sub).toStdString();

    ui().N1->trigger();
    const int top = window->selectednode();
    // This one lands on the top level and not inside the group made before: it has no parent and
    // stands last among the nodes. Its slot reads 0, while the slots of documents start at 1.
    EXPECT_EQ(project.parent(top), documents::nonode);
    EXPECT_EQ(project.absoluteindex(top), project.nodecount() - 1);
    EXPECT_EQ(project.slot(top), 0);
}

// The path set as the dialog's answer becomes both a file on disk and a node after the group. The
// new document is opened at once with the editor on, so the text can be typed without a click on
// its row.
TEST_F(WorkbenchWindow, NewFileCommandWritesTheFileAndOpensIt)
{
    click(group());
    messages.answerfile(docs.file(QStringLiteral("new.htm")));
    window->preparetreemenu();
    ui().N4->trigger();
    ASSERT_EQ(project.nodecount(), 2);
    const int doc = project.nodeat(1);
    EXPECT_TRUE(docs.exists(QStringLiteral("new.htm")));
    EXPECT_EQ(window->selectednode(), doc);
    EXPECT_TRUE(ui().SynEdit1->isEnabled());
    type(QStringLiteral("text"));
    EXPECT_EQ(project.state(doc), ChangedState);
    EXPECT_EQ(window->statustext(), QStringLiteral(" всего документов: 1"));
}

// Makes a round trip: save, start an empty project, load the file back. The path is given without
// an extension and the save adds ".ccp", so the load has to name the longer path.
TEST_F(WorkbenchWindow, ProjectIsSavedAndLoadedThroughTheToolbar)
{
    const int a = add(QStringLiteral("a.htm"), "alpha");
    click(a);
    type(QStringLiteral("x"));
    const QString path = program.file(QStringLiteral("p"));
    messages.answerfile(path);
    pressbutton(ui().ToolButton6);
    // The documents are written by a worker, the project file after them; the command comes
    // back when both are done.
    ASSERT_TRUE(hv::test::waituntil([&] { return ui().ToolButton6->isEnabled(); }));
    ASSERT_TRUE(QFile::exists(path + QStringLiteral(".ccp")));
    EXPECT_EQ(docs.read(QStringLiteral("a.htm")), QByteArray("xalpha\r\n"));

    messages.answeryes();
    pressbutton(ui().ToolButton4);
    EXPECT_EQ(project.doc_count(), 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Обработка и импорт контента"));
    messages.answerfile(path + QStringLiteral(".ccp"));
    pressbutton(ui().ToolButton5);
    EXPECT_EQ(project.doc_count(), 1);
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("Обработка и импорт контента (") + path + QStringLiteral(".ccp)"));
    // Loading fills the tree but opens no document. The state travels in the project file, so the
    // document comes back as saved and not as unchanged.
    EXPECT_EQ(window->selectednode(), documents::nonode);
    EXPECT_EQ(project.state(project.nodeat(1)), SavedState);
    EXPECT_EQ(window->statustext(), QStringLiteral(" всего документов: 1"));
}

// "загрузить проект" on a file cut short, on random bytes, or on one whose document has the
// slot -1 (a group's "no slot", which no title typed for it could keep): the message, and the
// open project (its tree, attributes and tags), the editor and the caption as they were.
TEST_F(WorkbenchWindow, ACutProjectFileChangesNothingThroughTheToolbar)
{
    // The file to be broken comes from a project of its own, with other documents than the open
    // one, so that anything taken over from a damaged file would show up as a difference.
    documents::WorkbenchProject saved(program.path());
    for (int i = 0; i < 3; ++i)
        saved.adddocument(saved.nodeat(0), docs.write(QStringLiteral("s%1.htm").arg(i), "s"));
    saved.setattribute(2, documents::TitleField, QStringLiteral("Заголовок"));
    ASSERT_TRUE(documents::SaveElevateProj(saved, program.file(QStringLiteral("whole.ccp"))));
    const QByteArray whole = program.read(QStringLiteral("whole.ccp"));
    QList<QByteArray> files = documents::test::brokenprojectfiles(whole);
    files << QByteArray(whole).replace("1{1}2{2}0{3}", "1{1}-1{2}0{3}");
    // QByteArray::replace leaves the bytes alone when it does not find the pattern. The last file
    // would then be a sound one that loads, so the test makes sure that the replacement took
    // place.
    ASSERT_NE(files.back(), whole);

    const int a = add(QStringLiteral("a.htm"), "alpha");
    click(a);
    type(QStringLiteral("x"));
    const QString typed = QStringLiteral("кот,пёс");
    projecttags(&typed);
    ASSERT_EQ(project.tagstext(), typed);
    const QString title = window->windowTitle();
    // The project written out as text is compared after each file. The rounds share one open
    // project, so damage done by any of them would show at once, with the size of the file that
    // caused it.
    const QString before = documents::projectfiletext(project);
    for (const QByteArray& file : files) {
        // Messages are cleared and the answers set again for each file, so the single message
        // expected below belongs to this round.
        messages.clear();
        messages.answeryes();
        messages.answerfile(program.write(QStringLiteral("cut.ccp"), file));
        pressbutton(ui().ToolButton5);
        EXPECT_EQ(messages.texts(QStringLiteral("message")),
                  QStringList{QStringLiteral("Не удалось загрузить файл проекта!")})
            << file.size();
        EXPECT_EQ(documents::projectfiletext(project), before) << file.size();
        EXPECT_EQ(window->windowTitle(), title);
        EXPECT_EQ(window->selectednode(), a);
        EXPECT_EQ(editortext(), QStringLiteral("xalpha\r\n"));
    }
    // The project keeps the tags as typed, "кот,пёс", while the window shows them with a space
    // after the comma; hence the two spellings in this test.
    EXPECT_EQ(projecttags(), QStringLiteral("кот, пёс"));
}

// "загрузить проект" of a file without the tags text, the picture list or the slot counter (an
// earlier version's, or one put together by hand in another order) keeps what the workbench
// had of them; a file that has them replaces them.
TEST_F(WorkbenchWindow, LoadingKeepsTheTagsPicturesAndCounterTheFileLacks)
{
    // Each value is made to differ from the workbench's own, so the checks can tell which side was
    // kept. The one document here has slot 1, which leaves the counter at 2, against 3 in the
    // workbench.
    documents::WorkbenchProject saved(program.path());
    saved.adddocument(saved.nodeat(0), docs.write(QStringLiteral("s.htm"), "s"));
    saved.appendpicture(QStringLiteral("/p/saved.jpg"));
    saved.settagstext(QStringLiteral("сохранённые"));
    ASSERT_TRUE(documents::SaveElevateProj(saved, program.file(QStringLiteral("whole.ccp"))));
    const QByteArray whole = program.read(QStringLiteral("whole.ccp"));

    const documents::test::SectionForm cases[] = {
        {"the writer's own", documents::test::writersorder()},
        {"another order, no tags text",
         {"STATEC", "HVPICTURES", "ATTR1", "TW1", "ATTR0", "ATTR3", "CONTENTC", "ATTR2"}},
        {"no picture list, no counter", {"HVTAGS", "ATTR0", "TW1", "ATTR1", "ATTR2", "ATTR3"}},
        {"the tree alone", {"TW1"}},
    };
    for (const auto& c : cases) {
        // The workbench as the user left it: two documents (the next slot is 3), the tags typed
        // into the tags window, a picture.
        messages.clear();
        // The rounds share one window, so each starts from a new project; otherwise the slots and
        // pictures of the round before would carry over into the expected values.
        messages.answeryes();
        pressbutton(ui().ToolButton4);
        add(QStringLiteral("a.htm"), "a");
        add(QStringLiteral("b.htm"), "b");
        const QString typed = QStringLiteral("кот,пёс");
        projecttags(&typed);
        project.appendpicture(QStringLiteral("/p/open.jpg"));

        messages.answerfile(program.write(QStringLiteral("form.ccp"),
                                          documents::test::filewithsections(whole, c.order)));
        pressbutton(ui().ToolButton5);
        // The caption names the loaded file, which proves that the load went through. A refused
        // load would also leave the tags and pictures as they were and pass for a correct one.
        ASSERT_EQ(window->windowTitle(), QStringLiteral("Обработка и импорт контента (") +
                                             program.file(QStringLiteral("form.ccp")) +
                                             QLatin1Char(')'))
            << c.what << messages.texts(QStringLiteral("message")).join(u' ').toStdString();
        // The tree comes from the file in each case: its group and s.htm make 2 nodes, where the
        // workbench had 3 before the load.
        ASSERT_EQ(project.nodecount(), 2) << c.what;
        const auto has = [&c](const char* name) { return c.order.contains(QByteArray(name)); };

        EXPECT_EQ(projecttags(),
                  has("HVTAGS") ? QStringLiteral("сохранённые") : QStringLiteral("кот, пёс"))
            << c.what;
        EXPECT_EQ(project.picturelist(),
                  QStringList{has("HVPICTURES") ? QStringLiteral("/p/saved.jpg")
                                                : QStringLiteral("/p/open.jpg")})
            << c.what;
        // The counter shows in the slot of the next document: "создать файл" in the group.
        click(group());
        messages.answerfile(docs.file(QStringLiteral("new.htm")));
        window->preparetreemenu();
        ui().N4->trigger();
        ASSERT_EQ(project.nodecount(), 3) << c.what;
        // With the counter in the file, new.htm gets slot 2, the next after s.htm. Without it the
        // workbench's 3 stays in force, although slot 2 is free in the loaded project.
        EXPECT_EQ(project.slot(project.nodeat(2)), has("STATEC") ? 2 : 3) << c.what;
    }
}

// A tags text that no project file can give back ("</HVTAGS>" ends the section; no window
// makes one, as both ways into the tags lower-case them) is refused with a message before
// anything is written, the documents included.
TEST_F(WorkbenchWindow, ATagsTextNoFileHoldsIsRefusedBeforeAnythingIsSaved)
{
    const int a = add(QStringLiteral("a.htm"), "alpha");
    click(a);
    type(QStringLiteral("x"));
    project.settagstext(QStringLiteral("кот</HVTAGS>пёс"));
    const QString path = program.file(QStringLiteral("p.ccp"));
    messages.answerfile(path);
    pressbutton(ui().ToolButton6);
    // The message is already there when the press returns, so this test has no wait, unlike the
    // saves that go through a worker.
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{QStringLiteral(
                  "Метки проекта содержат текст \"</HVTAGS>\", который нельзя записать в файл "
                  "проекта. Уберите его в окне \"управление метками проекта\".\nФайл проекта "
                  "не сохранен.")});
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(docs.read(QStringLiteral("a.htm")), QByteArray("alpha"));
    EXPECT_EQ(project.state(a), ChangedState);
    // A running save switches these two off; after a refusal they have to be usable, or the user
    // could not correct the tags and save again.
    EXPECT_TRUE(ui().ToolButton6->isEnabled());
    EXPECT_TRUE(ui().tw1->isEnabled());
}

// What a keyboard and a screen reader meet: "авторубрики" shows the arrow of its menu beside
// it, and the character count is heard as it reads.
TEST_F(WorkbenchWindow, TheRubricsMenuHasItsArrowAndTheCountIsHeardAsShown)
{
    auto* rubrics = qobject_cast<QToolButton*>(ui().ToolBar1->widgetForAction(ui().ToolButton3));
    ASSERT_TRUE(rubrics);
    // In this mode the arrow is a separate part of the button: a click on the arrow opens the
    // menu, while a click on the rest runs the command itself.
    EXPECT_EQ(rubrics->popupMode(), QToolButton::MenuButtonPopup);
    ASSERT_TRUE(ui().ToolButton3->menu());
    EXPECT_TRUE(ui().ToolButton3->menu()->actions().contains(ui().N18));

    const auto heard = [](QWidget* w) {
        // The interface is null when a widget has none; an empty name then fails the comparison
        // below instead of crashing the test.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        return a ? a->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(heard(ui().Label3), QStringLiteral("символов:"));
    const int a = add(QStringLiteral("a.htm"), "alpha");
    click(a);
    type(QStringLiteral("x"));
    EXPECT_EQ(ui().Label3->text(), QStringLiteral("символов: 8"));
    // The name heard has to follow the label as it changes: a name set once would still read
    // "символов:" with no number after the document is opened.
    EXPECT_EQ(heard(ui().Label3), ui().Label3->text());
}

// Every command of the window is in place with its caption and key; those whose work comes with
// later parts of the program are off.
TEST_F(WorkbenchWindow, CommandsCarryTheirCaptionsKeysAndEnabling)
{
    // The table describes the window as it starts, before a document is added, so it is checked
    // ahead of the click further down. An empty key means no shortcut: the sequence built from it
    // equals that of an action without one.
    const struct {
        QAction* action;
        const char16_t* text;
        const char* key;
        bool enabled;
    } rows[] = {
        {ui().ToolButton1, u"добавить файлы используя диалог системы", "", true},
        {ui().ToolButton2, u"расширенная функция добавления файлов (ctrl+o)", "Ctrl+O", true},
        {ui().ToolButton3, u"авторубрики", "", true},
        {ui().ToolButton4, u"создать новый проект", "", true},
        {ui().ToolButton5, u"загрузить проект", "", true},
        {ui().ToolButton6, u"сохранить проект (ctrl+s)", "Ctrl+S", true},
        {ui().ToolButton7, u"сохранить изменения в выделенном файле", "", true},
        {ui().ToolButton8, u"сохранить изменения во всех файлах", "", true},
        {ui().ToolButton9, u"вернуть выделенный документ к изначальной/несохраненной версии", "",
         true},
        {ui().ToolButton10, u"вернуть все документы к изначальным/несохраненным версиям", "", true},
        {ui().ToolButton17, u"массовая обработка файлов", "", true},
        {ui().ToolButton18, u"сгенерировать html сайт", "", true},
        {ui().ToolButton19, u"создать файл импорта", "", true},
        {ui().ToolButton20, u"управление изображениями проекта", "", true},
        {ui().ToolButton21,
         u"подготовка изображений к импорту (копирование в одну папку)/добавление изображений "
         u"из текста документов",
         "", true},
        {ui().ToolButton22, u"автокартинки", "", true},
        {ui().ToolButton23, u"управление метками проекта", "", true},
        {ui().ToolButton24, u"предпросмотр элемента в браузере (F11)", "F11", true},
        {ui().more, u"more (ctrl+F1)", "Ctrl+F1", false},
        {ui().nextpage, u"nextpage (ctrl+F2)", "Ctrl+F2", false},
        {ui().undo, u"отменить последнее действие", "", false},
        {ui().insertpicture, u"вставить картинку", "", true},
        {ui().synonymize, u"синонимизировать текст", "", false},
        {ui().search, u"поиск (ctrl+f)", "Ctrl+F", false},
        {ui().table, u"вставить тег таблицы", "", false},
        {ui().N17, u"проставить автоматически", "", false},
        {ui().N18, u"настройка", "", true},
        {ui().N8, u"подсветка элементов", "", true},
        {ui().N25, u"очистить поле", "", false},
        {ui().html1, u"преобразовать html в текст", "", false},
        {ui().N32, u"настройка функции", "", true},
        {ui().N26, u"удалить переходы на новую строку", "", false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.action->text(), QString::fromUtf16(r.text));
        EXPECT_EQ(r.action->shortcut(), QKeySequence(QString::fromLatin1(r.key)))
            << r.action->objectName().toStdString();
        EXPECT_EQ(r.action->isEnabled(), r.enabled) << r.action->objectName().toStdString();
    }
    EXPECT_EQ(ui().split->text(), QStringLiteral("Разбить файл (F9)"));
    EXPECT_EQ(ui().split->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_TRUE(ui().split->toolTip().contains(QStringLiteral("\n\rвырезает выделенную часть")));
    for (const char* key : {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "Shift+F1", "Shift+F2",
                            "Shift+F3", "Shift+F4"}) {
        bool found = false;
        // The search goes through the actions added to the window, where their shortcuts can be
        // reached. It proves that each key is taken, but not by which command.
        for (QAction* a : window->actions())
            found = found || a->shortcut() == QKeySequence(QString::fromLatin1(key));
        EXPECT_TRUE(found) << key;
    }
    EXPECT_EQ(ui().Edit1->toolTip(),
              QStringLiteral("ctrl+Q - добавить метки\nctrl+W - добавление выделенного текста "
                             "статьи или заголовка в поле метки"));
    EXPECT_EQ(ui().ComboBox1->currentText(), QStringLiteral("1 (8 пт)"));
    EXPECT_EQ(ui().ColorBox1->count(), 20);
    EXPECT_FALSE(ui().Panel4->isVisible());
    EXPECT_FALSE(ui().Panel6->isVisible());
    EXPECT_EQ(window->minimumSize(), QSize(822, 394));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Обработка и импорт контента"));
    EXPECT_EQ(window->statustext(), QStringLiteral(" всего документов: 0"));
    // Split and the tag toolbar are on for an open document only; undo waits for a command.
    EXPECT_FALSE(ui().split->isEnabled());
    EXPECT_FALSE(ui().boring->isEnabled());
    click(add(QStringLiteral("a.htm"), "a"));
    EXPECT_TRUE(ui().split->isEnabled());
    EXPECT_TRUE(ui().boring->isEnabled());
    EXPECT_FALSE(ui().undo->isEnabled());
}

} // namespace

namespace {

// What the tree accepts while a selection is dragged over it, and where a drop puts it.
TEST_F(WorkbenchWindow, DragAcceptsGroupsOtherThanTheParentAndMovesTheSelection)
{
    // a2 is clicked first and a1 added with Ctrl, so the order of clicking is the reverse of the
    // order in the tree. After the drop the children stand as a1, a2, so the move keeps the tree's
    // order, and a1, clicked last, remains the selected node.
    const int a1 = add(QStringLiteral("a1.htm"), "1");
    const int a2 = add(QStringLiteral("a2.htm"), "2");
    const int other = project.addgroup(QStringLiteral("Другая"));
    const int sub = project.insertsubgroup(other, QStringLiteral("Под"));
    ui().tw1->expandAll();
    click(a2);
    click(a1, Qt::ControlModifier);
    // A document cannot hold other nodes, and group() is already the parent of both selected ones,
    // so neither is a target. A different group is accepted both at the top level and nested in
    // another.
    const struct {
        int target;
        bool accepted;
    } rows[] = {{a2, false}, {group(), false}, {other, true}, {sub, true}, {0, false}};
    for (const auto& r : rows) EXPECT_EQ(ui().tw1->canmoveto(r.target), r.accepted) << r.target;
    ui().tw1->moveto(sub);
    EXPECT_EQ(project.children(sub), (QList<int>{a1, a2}));
    EXPECT_EQ(window->selectednode(), a1);
    // A group dragged onto its own subgroup is refused.
    click(other);
    // Accepting it would make the group its own descendant, and the two would no longer hang from
    // any top-level node.
    EXPECT_FALSE(ui().tw1->canmoveto(sub));
}

} // namespace
