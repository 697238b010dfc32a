// The output template editor under the offscreen platform: insertion from the catalogue tree
// (double click, Enter, drop), CSV column mode, the information panel and the boundary marks,
// the builder, the cycle template, the preview's status panel, the window's showing and
// closing, and the bound fields through a project save and load.

#include "setup/template_editor.h"

#include "platform/messages.h"
#include "project/project_reader.h"
#include "project/project_services.h"
#include "project/project_writer.h"
#include "project/settings_store.h"
#include "setup/boundary_slots.h"
#include "setup/template_editor_host.h"
#include "setup/template_insertions.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "ui_template_editor.h"
#include "widgets/code_edit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace hv;
using setup::TForm46;

namespace {

using hv::test::u;

// Plays the main window for the editor under test. A test sets the three flags before it acts, and
// they answer the editor's queries; the lists record the requests the editor sends back, in call
// order. The defaults let a preview go ahead: nothing is running, links exist and one is selected.
struct ScriptedHost : setup::TemplateEditorHost {
    bool running = false, links = true, selected = true;
    // Each request appends true, so the length counts the previews: an empty list means the editor
    // refused, and a list of one true means exactly one request.
    QList<bool> previews;
    QStringList windows;
    QList<int> boundaryeditors;
    bool runactive() const override { return running; }
    bool haslinks() const override { return links; }
    bool haslinkselected() const override { return selected; }
    void templatepreview() override { previews.append(true); }
    void openmacrowindow(const QString& form) override { windows.append(form); }
    void openboundaryeditor(int slotcode) override { boundaryeditors.append(slotcode); }
};

// Each test gets its own store, messages, host and window, so nothing carries over between tests.
// Tests write settings to the store, act on the widgets through ui() or on the window's own
// methods, then compare the texts, the store and what the two fakes recorded.
class TemplateEditor : public ::testing::Test {
protected:
    // The window is built here but not shown, so a test can still put boundary names or cycle
    // templates in the store before showwindow(). The fixed size gives the tree a real viewport
    // for the mouse positions that doubleclick() computes.
    void SetUp() override
    {
        window = std::make_unique<TForm46>(store, messages, &host);
        window->resize(1200, 800);
    }
    Ui::TForm46& ui() { return *window->ui; }
    // The focus checks need an active window, because hasFocus() is false for every widget of an
    // inactive one. A failed ASSERT leaves only this helper: the failure is recorded, but the
    // calling test runs on.
    void showwindow()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // A missing code is reported with its number, but the check is not fatal and the null pointer
    // is still returned, so callers must ask for codes that are in the tree.
    QTreeWidgetItem* node(int code)
    {
        QTreeWidgetItem* item = window->nodeofcode(code);
        EXPECT_TRUE(item) << code;
        return item;
    }
    // Goes through real mouse events, so the tree's own handling of clicks is tested as well. The
    // order matters: a node under a collapsed parent has an empty rectangle, and scrolling moves
    // the rectangles, so the tree is expanded and scrolled before the position is taken.
    void doubleclick(int code)
    {
        QTreeWidgetItem* item = node(code);
        QTreeWidget* tree = ui().TW_46_1;
        tree->expandAll();
        tree->setCurrentItem(item);
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        // A double click: the press that picks the item, then the double click on it.
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    }
    // Fills the store entries of ordinary boundary n. The name and the on/off state share the
    // slot's enable key, one as caption and one as flag; the two markers have keys of their own.
    // The number must belong to an existing slot, since the lookup result is used directly. An
    // open window does not have to notice these writes: call this before showwindow() or
    // rechecknodes().
    void nameboundary(int n, const QString& name, bool on, const QString& start, const QString& end)
    {
        const setup::BoundarySlot* slot = setup::findboundaryslot(setup::ordinaryslotcode(n));
        store.setcaption(QString::fromLatin1(slot->enable), name);
        store.setflag(QString::fromLatin1(slot->enable), on);
        store.settext(QString::fromLatin1(slot->start), start);
        store.settext(QString::fromLatin1(slot->end), end);
    }

    // The window holds on to the store, the messages and the host, so it is declared after them:
    // members are destroyed in reverse order, and the window goes first while the other three
    // still exist.
    project::SettingsStore store;
    platform::FakeMessages messages;
    ScriptedHost host;
    std::unique_ptr<TForm46> window;
};

// Runs every row twice, once over a selection and once in an empty editor, and takes each
// insertion back with a single undo. A macro that removed the selection and typed its opening and
// closing parts as separate steps would give the right text but fail on the undo.
TEST_F(TemplateEditor, DoubleClickInsertsEachMacroAsOneUndoStep)
{
    struct Case {
        int code;
        const char16_t* withselection; // "abc" selected in "x abc y"
        const char16_t* withoutselection;
    };
    // Codes 1, 22, 27, 77 and 80 replace the selected text. The other rows keep abc and put it
    // where the macro takes its content: between the tags for 31, inside the quotes for 32, before
    // the bar for 78, and in the URL part alone for 35.
    const Case cases[] = {
        {1, u"x <HV_GRAN_1!> y", u"<HV_GRAN_1!>"},
        {22, u"x <HV_CYCLE_GRAN_2!> y", u"<HV_CYCLE_GRAN_2!>"},
        {27, u"x <HV_CYCLE_GRAN_ALL!> y", u"<HV_CYCLE_GRAN_ALL!>"},
        {31, u"x <NIMG>abc</NIMG> y", u"<NIMG></NIMG>"},
        {32, u"x <img src=\"abc\"> y", u"<img src=\"\">"},
        {35,
         u"x [GETMORECYCLECONTENT][URL]abc[/URL][START][/START][END][/END][TOSTART][/TOSTART]"
         u"[TOEND][/TOEND][PARAMS][/PARAMS][SEP]{br}[/SEP][/GETMORECYCLECONTENT] y",
         u"[GETMORECYCLECONTENT][URL][/URL][START][/START][END][/END][TOSTART][/TOSTART]"
         u"[TOEND][/TOEND][PARAMS][/PARAMS][SEP]{br}[/SEP][/GETMORECYCLECONTENT]"},
        {36, u"x <PHP_SCRIPT=http://>data=abc</PHP_SCRIPT> y",
         u"<PHP_SCRIPT=http://>data=</PHP_SCRIPT>"},
        {52, u"x [REPLACE(|)]abc[/REPLACE] y", u"[REPLACE(|)][/REPLACE]"},
        {55, u"x [ONELINE:<br>]abc[/ONELINE] y", u"[ONELINE:<br>][/ONELINE]"},
        {57, u"x <SHORT len=\"250\" //>abc</SHORT> y", u"<SHORT len=\"250\" //></SHORT>"},
        {58, u"x <IMORE len=\"250\" end=\".|!|?\" //>abc</IMORE> y",
         u"<IMORE len=\"250\" end=\".|!|?\" //></IMORE>"},
        {74, u"x [POSTMETA]Имя поля///abc[/POSTMETA] y", u"[POSTMETA]Имя поля///[/POSTMETA]"},
        {77, u"x [INT_ID] y", u"[INT_ID]"},
        {78, u"x {abc|} y", u"{|}"},
        {80, u"x IMAGESNAMES_ y", u"IMAGESNAMES_"},
        {2000, u"x <GETGOOGLEIMAGE|size=0>abc</GETGOOGLEIMAGE> y",
         u"<GETGOOGLEIMAGE|size=0></GETGOOGLEIMAGE>"},
        {7812, u"x [POST_DATE]abc[/POST_DATE] y", u"[POST_DATE][/POST_DATE]"},
    };
    showwindow();
    widgets::CodeEdit* editor = ui().SynEdit1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        editor->setPlainText(QStringLiteral("x abc y"));
        // The arguments are start and length: 2 and 3 select the characters at 2, 3 and 4, which
        // are abc.
        editor->setselection(2, 3);
        doubleclick(c.code);
        EXPECT_EQ(editor->toPlainText(), u(c.withselection));
        EXPECT_TRUE(editor->hasFocus());
        // setPlainText() has emptied the undo history, so this undo can only take back the
        // insertion itself.
        editor->undo();
        EXPECT_EQ(editor->toPlainText(), QStringLiteral("x abc y"));

        editor->setPlainText(QString());
        doubleclick(c.code);
        EXPECT_EQ(editor->toPlainText(), u(c.withoutselection));
        editor->undo();
        EXPECT_EQ(editor->toPlainText(), QString());
    }
}

// The editor that had the focus last would normally take the insertion. Once the cycle editor is
// closed it must lose that role, or the macro would land in a hidden field; the text has to go to
// the main template instead.
TEST_F(TemplateEditor, HiddenCycleEditorNeverReceivesText)
{
    showwindow();
    window->cycleitem(2);
    ui().SynEdit2->setFocus();
    window->cycleitem(7); // closes SynEdit2 while it was the active editor
    ui().SynEdit1->setPlainText(QString());
    doubleclick(77);
    EXPECT_EQ(ui().SynEdit1->toPlainText(), QStringLiteral("[INT_ID]"));
}

// Code 34 opens and closes the builder panel and inserts no macro, so a second double click brings
// back the starting state.
TEST_F(TemplateEditor, GetMoreContentLeafTogglesTheBuilderAndLeavesTheText)
{
    showwindow();
    ui().SynEdit1->setPlainText(QStringLiteral("text"));
    ASSERT_TRUE(ui().Panel2->isHidden());
    doubleclick(34);
    EXPECT_FALSE(ui().Panel2->isHidden());
    doubleclick(34);
    EXPECT_TRUE(ui().Panel2->isHidden());
    EXPECT_EQ(ui().SynEdit1->toPlainText(), QStringLiteral("text"));
    // Stricter than comparing the text: an insertion that was removed again would leave the same
    // text but also an undo step.
    EXPECT_FALSE(ui().SynEdit1->document()->isUndoAvailable());
}

TEST_F(TemplateEditor, FileMacroAsksForAFileAndKeepsTheCurrentFolder)
{
    test::TempDir dir;
    const QString before = QDir::currentPath();
    showwindow();
    ui().SynEdit1->setPlainText(QString());
    // The answer has to be in place before the double click, because the file question is asked
    // and answered while the click is being handled.
    messages.answerfile(dir.file(QStringLiteral("keys.txt")));
    doubleclick(102);
    EXPECT_EQ(ui().SynEdit1->toPlainText(),
              QStringLiteral("<FILE=") + dir.file(QStringLiteral("keys.txt")) + u'>');
    // A file dialog can change the process's working folder, which would shift every relative path
    // used afterwards; the folder is compared after a choice and again after a cancel.
    EXPECT_EQ(QDir::currentPath(), before);
    ui().SynEdit1->setPlainText(QStringLiteral("kept"));
    messages.answerfile(QString()); // Cancel
    doubleclick(102);
    EXPECT_EQ(ui().SynEdit1->toPlainText(), QStringLiteral("kept"));
    EXPECT_EQ(QDir::currentPath(), before);
    // Both double clicks asked for a file, so the unchanged text after the second one comes from
    // the cancel and not from a question that was never put.
    EXPECT_EQ(messages.texts(QStringLiteral("open")).size(), 2);
}

// In column mode one double click extends two fields together: the template gets the macro and a
// semicolon, the header line gets the boundary's name and a semicolon. Column n of the header
// therefore keeps naming column n of the template.
TEST_F(TemplateEditor, CsvColumnModeAddsAColumnToTheHeaderLine)
{
    nameboundary(1, QStringLiteral("Title"), true, QStringLiteral("<h1>"), QStringLiteral("</h1>"));
    nameboundary(2, QStringLiteral("B"), true, QStringLiteral("<b>"), QStringLiteral("</b>"));
    showwindow(); // the tree takes the names
    ui().CheckBox5->setChecked(true);
    ui().SynEdit1->setPlainText(QString());
    ui().Edit1->setText(QString());
    doubleclick(1);
    EXPECT_EQ(ui().SynEdit1->toPlainText(), QStringLiteral("<HV_GRAN_1!>;"));
    EXPECT_EQ(ui().Edit1->text(), QStringLiteral("Title;"));

    // With one column already present, the new one must go behind it in both fields. Setting the
    // text leaves the caret at the start, so an insertion at the caret would put boundary 2 in
    // front of boundary 1.
    ui().SynEdit1->setPlainText(QStringLiteral("<HV_GRAN_1!>;"));
    ui().Edit1->setText(QStringLiteral("A;"));
    doubleclick(2);
    EXPECT_EQ(ui().SynEdit1->toPlainText(), QStringLiteral("<HV_GRAN_1!>;<HV_GRAN_2!>;"));
    EXPECT_EQ(ui().Edit1->text(), QStringLiteral("A;B;"));
    // The header line reached the store as well.
    EXPECT_EQ(store.text(u"TForm46.Edit1"), QStringLiteral("A;B;"));
}

TEST_F(TemplateEditor, InformationPanelFollowsTheSelectedNode)
{
    showwindow();
    QTreeWidget* tree = ui().TW_46_1;
    // The links that can appear in the panel. The loop over them checks that node 87 shows Label18
    // and hides the other six, so a link left over from an earlier selection would be caught.
    const QList<QLabel*> links = {ui().Label11, ui().Label12, ui().Label14, ui().Label17,
                                  ui().Label18, ui().Label19, ui().Label20};
    tree->setCurrentItem(node(87));
    for (QLabel* link : links)
        EXPECT_EQ(link->isVisibleTo(window.get()), link == ui().Label18)
            << link->objectName().toStdString();
    EXPECT_EQ(ui().Label3->text(), QStringLiteral("[COUNT]"));
    EXPECT_FALSE(ui().CheckBox5->isVisibleTo(window.get()));

    // The column mode box is offered for boundary 1 but not for code 27, which inserts the macro
    // for all the repeating boundaries, nor for node 87 or a group.
    tree->setCurrentItem(node(1));
    EXPECT_TRUE(ui().CheckBox5->isVisibleTo(window.get()));
    tree->setCurrentItem(node(27));
    EXPECT_FALSE(ui().CheckBox5->isVisibleTo(window.get()));

    // A group has no macro of its own, so the three labels return to their general captions
    // instead of keeping the text of the node selected before.
    tree->setCurrentItem(tree->topLevelItem(2)); // a group
    EXPECT_EQ(ui().Label3->text(), QStringLiteral("макрос"));
    EXPECT_EQ(ui().Label8->text(), QStringLiteral("метод вставки"));
    EXPECT_EQ(ui().Label10->text(), QStringLiteral("назначение"));
    EXPECT_FALSE(ui().CheckBox5->isVisibleTo(window.get()));
    for (QLabel* link : links) EXPECT_FALSE(link->isVisibleTo(window.get()));

    // An options link opens its window through the host.
    tree->setCurrentItem(node(87));
    // The link's target is just "#", so the window name the host receives has to come from the
    // editor and not from the link text.
    emit ui().Label18->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(host.windows, QStringList{QStringLiteral("TForm87")});
}

TEST_F(TemplateEditor, BoundaryMarksNeedBothMarkersAndTheEnableBox)
{
    // The item data role under which the tree keeps a node's image number; it must equal the role
    // the editor writes. In the checks below 3 marks a complete, enabled boundary and 1 one that
    // is not.
    constexpr int kImageRole = Qt::UserRole + 1;
    // One boundary for each outcome: the first is enabled but has no end marker, the second has
    // everything, the third has both markers but is switched off. Only the second may get image 3.
    nameboundary(1, QStringLiteral("Заголовок"), true, QStringLiteral("<h1>"), QString());
    nameboundary(2, QStringLiteral("Цена"), true, QStringLiteral("<p>"), QStringLiteral("</p>"));
    nameboundary(3, QStringLiteral("Off"), false, QStringLiteral("<p>"), QStringLiteral("</p>"));
    // The window is never shown in this test, so the tree is told directly to read the store
    // again.
    window->rechecknodes();
    EXPECT_EQ(node(1)->text(0), QStringLiteral("Заголовок"));
    EXPECT_EQ(node(1)->data(0, kImageRole).toInt(), 1);
    EXPECT_EQ(node(2)->data(0, kImageRole).toInt(), 3);
    EXPECT_EQ(node(3)->data(0, kImageRole).toInt(), 1);
    EXPECT_EQ(node(27)->data(0, kImageRole).toInt(), 1);
    // Tree order: boundaries 1..20 at absolute indexes 1..20, the repeating group at 21.
    EXPECT_EQ(ui().TW_46_1->topLevelItem(0)->child(0), node(1));
    EXPECT_EQ(ui().TW_46_1->topLevelItem(1)->child(5), node(27));
}

TEST_F(TemplateEditor, TreeNodeDroppedOnTheCycleEditorGoesInAtTheDropPoint)
{
    showwindow();
    window->cycleitem(1);
    widgets::CodeEdit* editor = ui().SynEdit2;
    editor->setPlainText(QStringLiteral("first\nsecond"));
    // The current node decides what a drop inserts. The dragged data below holds only the word
    // "node", yet the expected text is the macro of code 77.
    ui().TW_46_1->setCurrentItem(node(77));
    QTextCursor at(editor->document());
    // "first" takes positions 0 to 4 and the line break position 5, so 6 lies just before the s of
    // "second".
    at.setPosition(6); // the start of the second line
    const QPoint point = editor->cursorRect(at).center() - QPoint(1, 0);
    QMimeData data;
    // This is the format Qt's item views give their dragged rows, and the editor recognises a tree
    // node by it.
    data.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray("node"));
    // A drag enters the editor, moves over it and is dropped.
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    // A scrolling editor receives drag events on its viewport, and the point is in viewport
    // coordinates, so the events are sent there and not to the editor itself.
    QApplication::sendEvent(editor->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(editor->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(window->activeeditor(), editor);
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(editor->viewport(), &drop);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("first\n[INT_ID]second"));
}

// The first click uses the builder's initial fields and compares the whole macro, which fixes the
// order of its parts: URL, start, start count, end, end count, parameters. The second click
// changes some fields and compares only the parts they affect.
TEST_F(TemplateEditor, BuilderInsertsTheMacroExactly)
{
    showwindow();
    ui().SynEdit1->setPlainText(QString());
    ui().Button45->click();
    EXPECT_EQ(ui().SynEdit1->toPlainText(),
              QStringLiteral("<GETMORECONTENT><URL=\"SELF\"><START=\"\"><STARTCOUNT=\"0\"><END="
                             "\"\"><ENDCOUNT=\"0\"><PARAMS=\"\"></GETMORECONTENT>"));
    ui().SynEdit1->setPlainText(QString());
    ui().CheckBox2->setChecked(true);
    ui().CheckBox4->setChecked(true);
    ui().Edit2->setText(QStringLiteral("<div>"));
    ui().SpinEdit1->setValue(2);
    ui().Button45->click();
    EXPECT_TRUE(ui().SynEdit1->toPlainText().contains(
        QStringLiteral("<START=\"<div>\"><STARTCOUNT=\"2\">")));
    EXPECT_TRUE(
        ui().SynEdit1->toPlainText().contains(QStringLiteral("<PARAMS=\"withgran,tocsv\">")));
    EXPECT_EQ(ui().Edit2->toolTip(), QStringLiteral("<div>"));
}

TEST_F(TemplateEditor, HeaderLineClickSelectsItsColumn)
{
    showwindow();
    ui().SynEdit1->setPlainText(QStringLiteral("<HV_GRAN_1!>;<HV_GRAN_2!>;<HV_GRAN_3!>"));
    ui().Edit1->setText(QStringLiteral("Title;Price;Link"));
    // "Title;" fills positions 0 to 5, so position 9 is inside "Price". One semicolon stands
    // before it, which makes it the second column, and the second part of the template is
    // selected. Moving the cursor from code sends no key event, so Shift supplies one without
    // changing the text.
    ui().Edit1->setCursorPosition(9);
    QTest::keyClick(ui().Edit1, Qt::Key_Shift); // a key release in the header line
    EXPECT_EQ(ui().SynEdit1->selectedtext(), QStringLiteral("<HV_GRAN_2!>"));
}

TEST_F(TemplateEditor, ShowingTicksTemplateOutputAndClosingWritesTheCycleTemplateBack)
{
    // Starts out false, so that finding it true after showwindow() proves that showing the window
    // set it.
    store.setflag(u"TForm1.CheckBox35", false);
    store.settext(setup::cycletemplatekey(2), QStringLiteral("two"));
    store.settext(setup::cycletemplatekey(3), QStringLiteral("three"));
    showwindow();
    EXPECT_TRUE(store.flag(u"TForm1.CheckBox35"));

    window->cycleitem(2);
    EXPECT_EQ(ui().SynEdit2->toPlainText(), QStringLiteral("two"));
    EXPECT_TRUE(ui().SynEdit2->hasFocus());
    ui().SynEdit2->setPlainText(QStringLiteral("two edited"));
    window->cycleitem(3); // template 2 goes back first
    EXPECT_EQ(store.text(setup::cycletemplatekey(2)), QStringLiteral("two edited"));
    EXPECT_EQ(ui().SynEdit2->toPlainText(), QStringLiteral("three"));

    window->preview();
    ASSERT_TRUE(window->templatepreviewflag());
    // preview() already stores the open cycle template, so the text is changed again afterwards;
    // only the write on closing can bring this version into the store.
    ui().SynEdit2->setPlainText(QStringLiteral("three edited"));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->templatepreviewflag());
    EXPECT_EQ(store.text(setup::cycletemplatekey(3)), QStringLiteral("three edited"));

    // Writing back while SynEdit2 is hidden changes nothing.
    window->cycleitem(7);
    store.settext(setup::cycletemplatekey(3), QStringLiteral("from TForm50"));
    window->saveopenedcyclegranwindow();
    EXPECT_EQ(store.text(setup::cycletemplatekey(3)), QStringLiteral("from TForm50"));
}

TEST_F(TemplateEditor, PreviewRefusalsAndItsStatusPanel)
{
    showwindow();
    // The refusals are tried one at a time: first a running operation, then no selected link. Each
    // must show its own message and leave the host without a preview request.
    host.running = true;
    window->preview();
    EXPECT_EQ(messages.texts(QStringLiteral("message")).value(0),
              QStringLiteral("Пожалуйста, дождитесь завершения предыдущей операции парсинга."));
    EXPECT_TRUE(host.previews.isEmpty());
    host.running = false;
    host.selected = false;
    window->preview();
    EXPECT_EQ(
        messages.texts(QStringLiteral("message")).value(1),
        QStringLiteral("В главном окне программы нет ссылок или не выделена ни одна из них."));

    host.selected = true;
    window->cycleitem(1);
    ui().SynEdit2->setPlainText(QStringLiteral("cycle"));
    window->preview();
    // A single entry for the whole test: the two refused attempts never reached the host. The
    // accepted one also stored the open cycle template, as the next check shows, though its editor
    // was not closed.
    EXPECT_EQ(host.previews, QList<bool>{true});
    EXPECT_EQ(store.text(setup::cycletemplatekey(1)), QStringLiteral("cycle"));
    EXPECT_FALSE(ui().Panel11->isHidden());
    window->previewstep(QStringLiteral("загрузка страницы"));
    EXPECT_EQ(ui().Label21->text(), QStringLiteral("загрузка страницы"));
    window->previewfinished();
    EXPECT_TRUE(ui().Panel11->isHidden());
    EXPECT_FALSE(window->templatepreviewflag());
}

// However the window closes (Esc, the window manager, the program's close-down, which hides
// it), a preview started from it is stopped and the cycle template is written back; a close
// after the preview has ended stops nothing.
TEST_F(TemplateEditor, EveryWayOutStopsItsPreview)
{
    // Each way out is a function on the window, so the same steps run for all three and a failure
    // names the way that caused it.
    const struct {
        const char* name;
        std::function<void(TForm46&)> close;
    } ways[] = {
        {"Esc", [](TForm46& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"the window manager's close", [](TForm46& w) { w.close(); }},
        {"the program's close-down", [](TForm46& w) { w.hide(); }},
    };
    QSignalSpy stops(window.get(), &TForm46::stoppreview);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        stops.clear();
        showwindow();
        window->cycleitem(2);
        // The text differs in each round, so a value stored by the round before cannot satisfy the
        // check of the store.
        ui().SynEdit2->setPlainText(QString::fromLatin1(way.name));
        window->preview();
        ASSERT_TRUE(window->templatepreviewflag());
        way.close(*window);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(stops.count(), 1);
        EXPECT_FALSE(window->templatepreviewflag());
        EXPECT_EQ(store.text(setup::cycletemplatekey(2)), QString::fromLatin1(way.name));

        // Second half of the round: the preview ends by itself before the window closes. The spy
        // is not cleared in between, so a count still at 1 means this close sent no further stop.
        showwindow();
        window->preview();
        window->previewfinished();
        way.close(*window);
        EXPECT_EQ(stops.count(), 1);
    }
}

TEST_F(TemplateEditor, SettingABoundaryFromTheTree)
{
    showwindow();
    host.links = true;
    // Links exist but none is selected, which separates this refusal from the one for an empty
    // list. No boundary editor may open.
    host.selected = false;
    ui().TW_46_1->setCurrentItem(node(9));
    window->setboundaryfromtree();
    EXPECT_EQ(messages.texts(QStringLiteral("message")).value(0),
              QStringLiteral("пожалуйста выделите нужный url из списка"));
    EXPECT_TRUE(host.boundaryeditors.isEmpty());

    host.selected = true;
    // Now a link is selected but the current item is a group, which stands for no boundary, so a
    // different message is expected.
    ui().TW_46_1->setCurrentItem(ui().TW_46_1->topLevelItem(0));
    window->setboundaryfromtree();
    EXPECT_EQ(messages.texts(QStringLiteral("message")).value(1),
              QStringLiteral("Сначала выберите нужную границу парсинга (в дереве слева)."));
    // The host receives slot codes, which differ from tree codes: 3 stays 3, while 9 becomes 11,
    // 21 becomes 23 and 25 becomes 27. Passing the tree code straight on would open another
    // boundary's editor.
    for (int code : {3, 9, 21, 25}) {
        ui().TW_46_1->setCurrentItem(node(code));
        window->setboundaryfromtree();
    }
    EXPECT_EQ(host.boundaryeditors, (QList<int>{3, 11, 23, 27}));
}

TEST_F(TemplateEditor, FieldsSurviveAProjectSaveAndLoad)
{
    showwindow();
    ui().SynEdit1->setPlainText(QStringLiteral("<h1><HV_GRAN_1!></h1>\n<p><HV_GRAN_2!></p>"));
    ui().Edit1->setText(QStringLiteral("Title;Text"));
    ui().Edit4->setText(QStringLiteral("<HV_DOCURL!>"));
    ui().SpinEdit1->setValue(3);
    // A spin box cuts a value down to its range without any error, so reading 7777777 back also
    // shows that the range is wide enough.
    ui().SpinEdit2->setValue(7777777);
    ui().CheckBox3->setChecked(true);
    // The edit is in the store at once, as text. saveproj() is given the store and not the window,
    // so without this the file would miss whatever was just typed.
    EXPECT_EQ(store.text(u"TForm46.SpinEdit1"), QStringLiteral("3"));

    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("p.hvp"));
    ASSERT_TRUE(project::saveproj(store, path, messages));

    // A second, empty store takes the loaded project, so no value can come from the first one. The
    // new window is built after the load and never shown, which means its constructor must fill
    // the fields.
    project::SettingsStore loaded;
    project::ProjectServices services;
    services.usermessages = &messages;
    ASSERT_TRUE(project::LOADPROJ(loaded, services, path));
    TForm46 again(loaded, messages, &host);
    // A lines slot comes back from the project file as memo lines: with a final line break.
    QString body = again.ui->SynEdit1->toPlainText();
    if (body.endsWith(u'\n')) body.chop(1);
    EXPECT_EQ(body, QStringLiteral("<h1><HV_GRAN_1!></h1>\n<p><HV_GRAN_2!></p>"));
    EXPECT_EQ(again.ui->Edit1->text(), QStringLiteral("Title;Text"));
    EXPECT_EQ(again.ui->Edit4->text(), QStringLiteral("<HV_DOCURL!>"));
    EXPECT_EQ(again.ui->SpinEdit1->value(), 3);
    EXPECT_EQ(again.ui->SpinEdit2->value(), 7777777);
    EXPECT_TRUE(again.ui->CheckBox3->isChecked());
}

// Searches the menu and its submenus depth first for an exact caption, including any ampersand
// that marks a shortcut letter. It returns null when nothing matches, and callers trigger the
// result directly, so a caption here must equal the menu's to the character.
QAction* menuitem(QMenu* menu, const QString& caption)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == caption) return a;
        if (a->menu())
            if (QAction* inner = menuitem(a->menu(), caption)) return inner;
    }
    return nullptr;
}

TEST(TemplateInsertions, ColourBoxNamesAndTheirHtml)
{
    const QStringList names = setup::colourboxnames();
    // Sixteen basic colours come first and four more follow from index 16. Those four have no HTML
    // name and need a hex value, while a name HTML knows, such as Fuchsia, passes through
    // unchanged.
    ASSERT_EQ(names.size(), 20);
    EXPECT_EQ(names.first(), QStringLiteral("Black"));
    EXPECT_EQ(names.at(16), QStringLiteral("Money Green"));
    EXPECT_EQ(names.last(), QStringLiteral("Medium Gray"));
    EXPECT_EQ(setup::htmlcolour(QStringLiteral("Money Green")), QStringLiteral("#C0DCC0"));
    EXPECT_EQ(setup::htmlcolour(QStringLiteral("Sky Blue")), QStringLiteral("#A6CAF0"));
    EXPECT_EQ(setup::htmlcolour(QStringLiteral("Cream")), QStringLiteral("#fffbf0"));
    EXPECT_EQ(setup::htmlcolour(QStringLiteral("Medium Gray")), QStringLiteral("#a0a0a4"));
    EXPECT_EQ(setup::htmlcolour(QStringLiteral("Fuchsia")), QStringLiteral("Fuchsia"));
    // The size is the part before the bracket; an entry without one gives an empty string.
    EXPECT_EQ(setup::fontsize(QStringLiteral("3 (12 пт)")), QStringLiteral("3"));
    EXPECT_EQ(setup::fontsize(QStringLiteral("5")), QString());
}

TEST(TemplateInsertions, WordAtTheCaret)
{
    struct Case {
        const char* what;
        const char16_t* text;
        int caret;
        // Start and length, not start and end: the word Привет at 2 with six letters is 2 and 6.
        // An empty optional means there is no word at the caret.
        std::optional<setup::WordRange> expected;
    };
    // A word is found in these rows only where word characters stand on both sides of the caret.
    // At 8 a space follows, at 0 nothing comes before, and ё does not count as a word character,
    // so all three give no word.
    const Case cases[] = {
        {"inside a word", u"x Привет y", 4, setup::WordRange{2, 6}},
        {"after the last letter", u"x Привет y", 8, std::nullopt},
        {"at the very start", u"Привет", 0, std::nullopt},
        {"ё is no word character", u"её", 1, std::nullopt},
        {"digits and dashes count", u"a-1 b", 2, setup::WordRange{0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(setup::wordatcaret(u(c.text), c.caret), c.expected);
    }
}

TEST_F(TemplateEditor, ColourAndSizeTagsWrapTheWordAtTheCaret)
{
    showwindow();
    widgets::CodeEdit* editor = ui().SynEdit1;
    editor->setPlainText(QStringLiteral("x Привет y"));
    // Nothing is selected, so F1 takes the word around position 4 and wraps all of it in the
    // colour tag; one undo must then remove both halves of the tag.
    editor->setcaret(4);
    ui().ColorBox1->setCurrentText(QStringLiteral("Money Green"));
    QTest::keyClick(editor, Qt::Key_F1);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("x <font color=\"#C0DCC0\">Привет</font> y"));
    editor->undo();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("x Привет y"));

    // The caret stands next to ё, where no word is found, so an empty tag goes in at the caret,
    // between the two letters.
    editor->setPlainText(QStringLiteral("её"));
    editor->setcaret(1);
    QTest::keyClick(editor, Qt::Key_F1);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("е<font color=\"#C0DCC0\"></font>ё"));

    editor->setPlainText(QStringLiteral("abc"));
    editor->setselection(0, 3);
    ui().ComboBox1->setCurrentIndex(2);
    QTest::keyClick(editor, Qt::Key_F2);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("<font size=\"3\">abc</font>"));
}

TEST_F(TemplateEditor, FunctionKeysAndTheirCaret)
{
    showwindow();
    widgets::CodeEdit* editor = ui().SynEdit1;
    editor->setPlainText(QStringLiteral("word"));
    editor->setselection(0, 4);
    QTest::keyClick(editor, Qt::Key_F7);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("<a href=\"\">word</a>"));
    // The opening part up to and including the first quote is nine characters long, so the caret
    // waits where the address is to be typed and the selected word has become the link's text.
    EXPECT_EQ(editor->selectionstart(), 9); // between the quotes
    editor->setPlainText(QStringLiteral("pic"));
    editor->setselection(0, 3);
    QTest::keyClick(editor, Qt::Key_F8);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("<img src=\"pic\">"));
    // Here the selection has become the address itself: ten characters up to the quote and three
    // for "pic" put the caret right behind it, before the closing quote.
    EXPECT_EQ(editor->selectionstart(), 13);
    // F3 from the header line goes into the code editor.
    editor->setPlainText(QString());
    ui().Edit1->setText(QStringLiteral("h"));
    ui().Edit1->setFocus();
    QTest::keyClick(ui().Edit1, Qt::Key_F3);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("<b></b>"));
    EXPECT_EQ(ui().Edit1->text(), QStringLiteral("h"));
}

TEST_F(TemplateEditor, BoundaryMenuCaptionsAndTargets)
{
    nameboundary(1, QStringLiteral("Заголовок"), true, QString(), QString());
    showwindow();
    QMenu* menu = window->boundarymacromenu();
    // The captions are made when the menu is about to open, so the signal is sent by hand and the
    // names from the store appear without a popup on screen.
    emit menu->aboutToShow();
    const QList<QAction*> items = menu->actions();
    // The number carries the shortcut: items 1 to 9 use their digit, the tenth uses its zero, and
    // from 11 on there is none, since the single digits are used up.
    EXPECT_EQ(items.at(0)->text(), QStringLiteral("Заголовок (&1)"));
    EXPECT_TRUE(items.at(9)->text().endsWith(QStringLiteral(" (1&0)")));
    EXPECT_TRUE(items.at(10)->text().endsWith(QStringLiteral(" (11)")));
    EXPECT_TRUE(items.at(19)->text().endsWith(QStringLiteral(" (20)")));

    window->cycleitem(1);
    ui().SynEdit2->setPlainText(QString());
    // The boundary menu writes into the active editor, so the cycle editor gets the focus. Setting
    // the text of SynEdit1 afterwards does not take the focus away.
    ui().SynEdit2->setFocus();
    ui().SynEdit1->setPlainText(QString());
    items.at(1)->trigger();
    EXPECT_EQ(ui().SynEdit2->toPlainText(), QStringLiteral("<HV_GRAN_2!>"));
    // The additional-macros menu always goes into the template.
    menuitem(window->additionalmacromenu(),
             QStringLiteral("[PARAM] (берется из ссылок после текста [PARAM]:)"))
        ->trigger();
    EXPECT_EQ(ui().SynEdit1->toPlainText(), QStringLiteral("[PARAM]"));
    EXPECT_EQ(ui().SynEdit2->toPlainText(), QStringLiteral("<HV_GRAN_2!>"));
}

TEST_F(TemplateEditor, AdditionalMacrosLeaveTheCaretWhereTheTextIsTyped)
{
    showwindow();
    widgets::CodeEdit* editor = ui().SynEdit1;
    QMenu* menu = window->additionalmacromenu();
    editor->setPlainText(QString());
    menuitem(menu, QStringLiteral("[REPLACE(что заменить|на что заменить)]...[/REPLACE]"))
        ->trigger();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("[REPLACE(|)][/REPLACE]"));
    // "[REPLACE(" is nine characters, so the caret stands before the bar, where the text to be
    // replaced goes.
    EXPECT_EQ(editor->selectionstart(), 9);

    editor->setPlainText(QStringLiteral("abc"));
    editor->setselection(0, 3);
    menuitem(menu,
             QStringLiteral(
                 "[ONELINE:на что заменить переносы]...[/ONELINE] (преобразовать в одну строку)"))
        ->trigger();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("[ONELINE:]abc[/ONELINE]"));
    EXPECT_EQ(editor->selectionstart(), 10); // right before abc

    editor->setPlainText(QStringLiteral("abc"));
    editor->setselection(0, 3);
    menuitem(menu, QStringLiteral("[DELTAGS:]...[/DELTAGS]"))->trigger();
    EXPECT_EQ(editor->selectionstart(), 9); // right after the colon

    // The macro is already there twice. The menu then selects the first one, at position 1, and
    // inserts nothing, so the text stays as it was and no question is asked.
    editor->setPlainText(QStringLiteral("a<HV_HEADER!>b<HV_HEADER!>"));
    menuitem(menu, QStringLiteral("<HV_HEADER!>"))->trigger();
    EXPECT_EQ(editor->selectionstart(), 1);
    EXPECT_EQ(editor->selectedtext(), QStringLiteral("<HV_HEADER!>"));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("a<HV_HEADER!>b<HV_HEADER!>"));
    EXPECT_TRUE(messages.texts(QStringLiteral("question")).isEmpty());

    editor->setPlainText(QStringLiteral("x"));
    editor->setcaret(1);
    // With no header macro in the template the editor asks first. The yes is given beforehand, and
    // the macro goes in at the caret, behind the x.
    messages.answeryes();
    menuitem(menu, QStringLiteral("<HV_HEADER!>"))->trigger();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("x<HV_HEADER!>"));
}

} // namespace
