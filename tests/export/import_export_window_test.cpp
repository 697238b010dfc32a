// The import-file export window opened by the workbench's command over a real project,
// offscreen: counts, target panels, field checks, an export that writes its file and shows it,
// and a folder that cannot be written.

#include "../workbench/pipe_hold.h"
#include "../workbench/workbench_fixture.h"
#include "export/import_export_window.h"
#include "export/publication_schedule_window.h"
#include "export/template_editor_window.h"
#include "export/template_export.h"
#include "export/wordpress_writers.h"
#include "export_test_support.h"
#include "support/wait_until.h"
#include "text/core/codec1251.h"
#include "text/core/line_routines.h"
#include "ui_import_export_window.h"
#include "ui_publication_schedule_window.h"
#include "ui_template_editor_window.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <functional>

using namespace hv;
using hv::test::u;

namespace {

// Each test starts from a project of two top-level groups, the first with a sub-group, and three
// documents, one in each group. The helpers drive the windows through real clicks and key events,
// so the tests also cover the wiring between a control and what it does.
class ImportExportWindow : public hv::test::WorkbenchFixture {
protected:
    // Ids given back by the project for the three documents and the two added groups; SetUp fills
    // them anew for each test.
    int a = 0;
    int b = 0;
    int sub = 0;
    int other = 0;
    int c = 0;

    void SetUp() override
    {
        // Must come first: the steps below already use the project that the base fixture prepares.
        WorkbenchFixture::SetUp();
        project.settext(group(), u(u"Новости"));
        a = add(QStringLiteral("a.htm"), "<p>first document, long enough to export</p>");
        // The sub-group is listed ahead of its group's own documents, so the tests expect the
        // export order b, a, c although a is added first. The numbers in the template tests rest
        // on this.
        sub = project.insertsubgroup(group(), QStringLiteral("sub"));
        b = add(QStringLiteral("b.htm"), "<p>second document, long enough to export</p>", sub);
        other = project.addgroup(QStringLiteral("other"));
        c = add(QStringLiteral("c.htm"), "<p>third document, long enough to export</p>", other);
    }

    // Each character goes in as a key event carrying its text, with no key code. The string is
    // walked by UTF-16 units, so a character beyond the basic plane would arrive as two halves.
    void type(const QString& text)
    {
        ui().SynEdit1->setFocus();
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(ui().SynEdit1, &press);
            QApplication::sendEvent(ui().SynEdit1, &release);
        }
    }

    // Shows the one import window that the workbench window holds; a reference from an earlier
    // call still names the same window after it was closed and opened again. EXPECT is used
    // because ASSERT cannot leave a function that returns a value.
    exporting::TForm15& openexport()
    {
        ui().ToolButton19->trigger();
        exporting::TForm15& form = window->importwindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        return form;
    }

    // Makes the group current by its id first, then clicks the middle of its row. visualItemRect
    // gives viewport coordinates, hence the click on the viewport. A failed ASSERT leaves only
    // this helper, and the calling test goes on.
    void clickgroup(exporting::TForm15& form, int id)
    {
        form.selectgroup(id);
        QTreeWidgetItem* item = form.ui->tw1->currentItem();
        ASSERT_NE(item, nullptr);
        const QRect rect = form.ui->tw1->visualItemRect(item);
        QTest::mouseClick(form.ui->tw1->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Runs the export of a button and waits for its end.
    bool exportwith(exporting::TForm15& form, QPushButton* button)
    {
        // The signal is connected before the click, so an export that ends quickly is not missed.
        // The result is false when no end came within the wait; it says nothing of whether the
        // export succeeded.
        bool finished = false;
        const auto connection =
            QObject::connect(&form, &exporting::TForm15::exportfinished, [&] { finished = true; });
        QTest::mouseClick(button, Qt::LeftButton);
        const bool ended = hv::test::waituntil([&] { return finished; });
        // The slot refers to a local variable, so it must not outlive this call.
        QObject::disconnect(connection);
        return ended;
    }
};

} // namespace

// Walks one window through its controls in sequence. The steps build on each other: the path, the
// target and the schedule box are left as the next step needs them.
TEST_F(ImportExportWindow, CountsTargetsAndFieldChecks)
{
    exporting::TForm15& form = openexport();
    EXPECT_EQ(form.windowTitle(), u(u" Создание файла импорта"));
    EXPECT_TRUE(form.isModal());
    // Exporting all documents is the starting choice: a, b and c make 3, and the group tree stays
    // off until the other choice is made.
    EXPECT_EQ(form.ui->Label9->text(), u(u"документов к экспорту: 3"));
    EXPECT_FALSE(form.ui->tw1->isEnabled());

    // The export tree: groups only, fully expanded, holding the workbench nodes' ids.
    ASSERT_EQ(form.ui->tw1->topLevelItemCount(), 2);
    QTreeWidgetItem* top = form.ui->tw1->topLevelItem(0);
    EXPECT_EQ(top->text(0), u(u"Новости"));
    ASSERT_EQ(top->childCount(), 1);
    EXPECT_EQ(top->child(0)->data(0, Qt::UserRole).toInt(), sub);
    EXPECT_TRUE(top->isExpanded());

    QTest::mouseClick(form.ui->RadioButton5, Qt::LeftButton);
    EXPECT_TRUE(form.ui->tw1->isEnabled());
    // The count takes in sub-groups: a in the group itself plus b in its sub-group gives 2, and
    // the sub-group alone then gives 1.
    EXPECT_EQ(form.ui->Label9->text(), u(u"документов к экспорту: 2")) << "the first group";
    clickgroup(form, sub);
    EXPECT_EQ(form.ui->Label9->text(), u(u"документов к экспорту: 1"));
    EXPECT_EQ(form.export_doc_count, 1);
    QTest::mouseClick(form.ui->RadioButton4, Qt::LeftButton);
    EXPECT_EQ(form.ui->Label9->text(), u(u"документов к экспорту: 3"));

    struct Case {
        QString target;
        QWidget* panel;
        QString path;
    };
    // The folder name has a dot of its own, so a change of extension must touch only the file
    // name: first.last/import.xml becomes first.last/import.txt.
    form.ui->Edit3->setText(program.file(QStringLiteral("first.last/import.xml")));
    // Wordpress stands last, so the path arrives there as .txt and has to turn back into .xml.
    const std::vector<Case> cases = {
        {QStringLiteral("Zebrum Lite"), form.ui->GroupBox3,
         program.file(QStringLiteral("first.last/import.txt"))},
        {QStringLiteral("Satellite-X"), form.ui->GroupBox5,
         program.file(QStringLiteral("first.last/import.txt"))},
        {QStringLiteral("Zerber"), form.ui->GroupBox6,
         program.file(QStringLiteral("first.last/import.txt"))},
        {u(u"По шаблону"), form.ui->GroupBox8,
         program.file(QStringLiteral("first.last/import.txt"))},
        {QStringLiteral("Wordpress"), form.ui->GroupBox1,
         program.file(QStringLiteral("first.last/import.xml"))},
    };
    const QList<QWidget*> panels = {form.ui->GroupBox1, form.ui->GroupBox3, form.ui->GroupBox5,
                                    form.ui->GroupBox6, form.ui->GroupBox8};
    for (const Case& c : cases) {
        form.ui->ComboBox1->setCurrentText(c.target);
        // All panels are checked for each target, so one left showing from the previous target is
        // noticed too.
        for (QWidget* panel : panels)
            EXPECT_EQ(panel->isVisible(), panel == c.panel) << c.target.toStdString();
        EXPECT_EQ(form.ui->Edit3->text(), c.path) << c.target.toStdString();
    }
    // A name without an extension gets none, and the dot in the folder's name must not be taken
    // for one.
    form.ui->Edit3->setText(program.file(QStringLiteral("first.last/import")));
    form.ui->ComboBox1->setCurrentText(QStringLiteral("Zebrum Lite"));
    EXPECT_EQ(form.ui->Edit3->text(), program.file(QStringLiteral("first.last/import")));
    form.ui->ComboBox1->setCurrentText(QStringLiteral("Wordpress"));

    // Leaving a field that holds no whole number.
    struct Field {
        QLineEdit* edit;
        QString typed;
        QString after;
    };
    // For Edit11 a zero is refused and becomes 2000, while 12 stays. A letter or an empty field
    // gives 27 in Edit2 and Edit9, and 1.5 in Edit5 ends as 1.
    const std::vector<Field> fields = {
        {form.ui->Edit11, QStringLiteral("0"), QStringLiteral("2000")},
        {form.ui->Edit11, QStringLiteral("12"), QStringLiteral("12")},
        {form.ui->Edit2, QStringLiteral("x"), QStringLiteral("27")},
        {form.ui->Edit9, QStringLiteral(""), QStringLiteral("27")},
        {form.ui->Edit5, QStringLiteral("1.5"), QStringLiteral("1")},
    };
    for (const Field& f : fields) {
        f.edit->setText(f.typed);
        // setText does not raise editingFinished, which comes only from leaving the field or
        // pressing Enter, so the signal is raised by hand.
        emit f.edit->editingFinished();
        EXPECT_EQ(f.edit->text(), f.after) << f.edit->objectName().toStdString();
    }
    // A status that is not in the list falls back to "опубликована" once the field is left.
    form.ui->ComboBox2->setEditText(QStringLiteral("nonsense"));
    emit form.ui->ComboBox2->lineEdit()->editingFinished();
    EXPECT_EQ(form.ui->ComboBox2->currentText(), u(u"опубликована"));

    // The schedule switches and the hints that repeat their fields.
    EXPECT_FALSE(form.ui->Edit4->isEnabled());
    EXPECT_FALSE(form.ui->DateTimePicker1->isEnabled());
    QTest::mouseClick(form.ui->CheckBox4, Qt::LeftButton);
    EXPECT_TRUE(form.ui->Edit4->isEnabled());
    EXPECT_TRUE(form.ui->CheckBox12->isEnabled());
    // A planned publication takes the choice of status away, so the combo box goes off as the
    // schedule fields come on.
    EXPECT_FALSE(form.ui->ComboBox2->isEnabled());
    // Switched back off, so the next target is looked at without a schedule set on this panel.
    QTest::mouseClick(form.ui->CheckBox4, Qt::LeftButton);
    form.ui->ComboBox1->setCurrentText(QStringLiteral("Zebrum Lite"));
    form.ui->CheckBox5->click();
    EXPECT_TRUE(form.ui->Edit12->isEnabled());
    EXPECT_TRUE(form.ui->CheckBox11->isEnabled());
    form.ui->ComboBox1->setCurrentText(QStringLiteral("Wordpress"));
    form.ui->Edit22->setText(QStringLiteral("pics/"));
    EXPECT_EQ(form.ui->Edit22->toolTip(), QStringLiteral("pics/"));
    // Read while the window is still open, so the value has to be stored as it changes and not
    // only at closing.
    EXPECT_EQ(store.text(u"TForm15.Edit22"), QStringLiteral("pics/")) << "kept by the store";

    // "..." starts in the path's folder with the target's filter.
    messages.answerfile(program.file(QStringLiteral("chosen.xml")));
    // The file answer is prepared before the click, because the dialog is answered while the click
    // is being handled.
    QTest::mouseClick(form.ui->Button3, Qt::LeftButton);
    EXPECT_EQ(form.ui->Edit3->text(), program.file(QStringLiteral("chosen.xml")));

    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(hv::test::waituntil([&] { return !form.isVisible(); }));
}

// "UTF-8", the only encoding offered, is a radio button alone in its group: drawn round, said
// to be a radio button that is chosen, and chosen it stays, by a click or by Space.
TEST_F(ImportExportWindow, UTF8IsTheOnlyEncodingAndStaysChosen)
{
    // The accessibility interface is asked along with the widget, so what a screen reader
    // announces is held to the same rule as what is drawn.
    exporting::TForm15& form = openexport();
    QRadioButton* utf8 = form.ui->RadioButton1;
    ASSERT_TRUE(utf8->isVisible());
    EXPECT_EQ(utf8->text(), QStringLiteral("UTF-8"));
    QAccessibleInterface* said = QAccessible::queryAccessibleInterface(utf8);
    ASSERT_TRUE(said);
    // Reads the widget and its accessible state afresh at every call, so one lambda serves after
    // each attempt to switch the button off.
    const auto chosen = [&] {
        return utf8->isChecked() && said->role() == QAccessible::RadioButton &&
               said->state().checkable && said->state().checked;
    };
    EXPECT_TRUE(chosen());
    // On the round mark: the middle of a button stretched by its row may lie past its text.
    const auto click = [](QRadioButton* button) {
        // The style computes the mark's place from this option, and initFrom fills in the button's
        // rectangle, state and direction. The resulting rectangle is in the button's own
        // coordinates, as mouseClick expects.
        QStyleOptionButton option;
        option.initFrom(button);
        QTest::mouseClick(button, Qt::LeftButton, {},
                          button->style()
                              ->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button)
                              .center());
    };
    click(utf8);
    EXPECT_TRUE(chosen()) << "a click takes the only encoding away";
    utf8->setFocus();
    QTest::keyClick(utf8, Qt::Key_Space);
    EXPECT_TRUE(chosen()) << "Space takes the only encoding away";
    // The other choices of the window are not tied to it.
    click(form.ui->RadioButton5);
    click(form.ui->RadioButton3);
    EXPECT_TRUE(chosen());
    EXPECT_TRUE(form.ui->RadioButton5->isChecked());
    EXPECT_TRUE(form.ui->RadioButton3->isChecked());
    form.close();
}

// Runs four targets' buttons one after the other in the same window, so each export also has to
// leave the window ready for the next.
TEST_F(ImportExportWindow, ExportWritesTheOpenDocumentsEditAndShowsTheFile)
{
    click(a);
    // "<p>" is three characters long, so the typed word lands right behind it and the text becomes
    // "<p>EDITEDfirst". The test never saves the document: the export itself has to take up the
    // text still open in the editor.
    ui().SynEdit1->setcaret(3);
    type(QStringLiteral("EDITED"));
    exporting::TForm15& form = openexport();
    // The test makes no "out" folder, so the export has to create it.
    const QString target = program.file(QStringLiteral("out/import.xml"));
    form.ui->Edit3->setText(target);
    ASSERT_TRUE(exportwith(form, form.ui->Button1));
    EXPECT_EQ(messages.texts(QStringLiteral("showinfolder")), QStringList{target});
    EXPECT_EQ(test::xmllinterrors(target), QString());
    const test::WxrFile file = test::readwxr(target);
    // ASSERT, because the lines below index into the items.
    ASSERT_EQ(file.items.size(), 3u);
    // The sub-group comes first among its group's children.
    EXPECT_EQ(file.items[0].category, QStringLiteral("sub"));
    // The second item is a, after b from the sub-group, in the order b, a, c.
    EXPECT_TRUE(file.items[1].content.startsWith(QStringLiteral("<p>EDITEDfirst")))
        << file.items[1].content.toStdString();
    EXPECT_EQ(file.items[1].category, u(u"Новости"));
    // The window is back at rest by the time the end is reported: the button is on again and the
    // status bar is empty.
    EXPECT_TRUE(form.ui->Button1->isEnabled());
    EXPECT_EQ(form.ui->StatusBar1->currentMessage(), QString());

    // The selected group alone, in WXR 1.0.
    QTest::mouseClick(form.ui->RadioButton5, Qt::LeftButton);
    // The radio button has to come first, as the tree is disabled until the group choice is made.
    clickgroup(form, other);
    const QString old = program.file(QStringLiteral("out/old.xml"));
    form.ui->Edit3->setText(old);
    ASSERT_TRUE(exportwith(form, form.ui->Button15));
    EXPECT_EQ(test::xmllinterrors(old), QString());
    EXPECT_EQ(test::readwxr(old).items.size(), 1u);

    // Zebrum Lite and the per-document files.
    form.ui->ComboBox1->setCurrentText(QStringLiteral("Zebrum Lite"));
    ASSERT_TRUE(exportwith(form, form.ui->Button4));
    EXPECT_TRUE(QFileInfo::exists(program.file(QStringLiteral("out/old.txt"))));
    form.ui->ComboBox1->setCurrentText(QStringLiteral("Zerber"));
    // The folder field is left as it stands, so the files go to import_files in the program's
    // folder, and that folder is opened instead of a file being shown.
    ASSERT_TRUE(exportwith(form, form.ui->Button5));
    EXPECT_EQ(messages.texts(QStringLiteral("shellopen")),
              QStringList{program.file(QStringLiteral("import_files"))});
    // The count matches the whole project and not the single document of the group chosen above.
    EXPECT_EQ(QDir(program.file(QStringLiteral("import_files"))).entryList(QDir::Files).size(), 3);
}

// An export held reading a document (a pipe in place of its file): the window's close waits for
// the export, which writes its whole output, and the window closes as it ends.
TEST_F(ImportExportWindow, ClosingDuringAnExportWaitsForTheWholeOutput)
{
    const QString slow = docs.file(QStringLiteral("slow.htm"));
    project.adddocument(group(), slow);
    for (const bool onefile : {true, false}) {
        SCOPED_TRACE(onefile ? "WordPress" : "Zerber");
        // Lives for one round only, so the next round can put a fresh pipe at the same path.
        hv::test::PipeHold pipe(slow);
        ASSERT_TRUE(pipe.made());
        exporting::TForm15& form = openexport();
        const QString target = program.file(QStringLiteral("out/import.xml"));
        const QString folder = program.file(QStringLiteral("zerber"));
        form.ui->Edit3->setText(target);
        form.ui->Edit16->setText(folder);
        // Connected by hand, as exportwith would wait for the end at once and leave no moment to
        // close the window in the middle.
        bool finished = false;
        const auto c =
            QObject::connect(&form, &exporting::TForm15::exportfinished, [&] { finished = true; });
        QTest::mouseClick(onefile ? form.ui->Button1 : form.ui->Button5, Qt::LeftButton);
        // Once the pipe is reached the export is blocked reading it, so the Escape below is sure
        // to arrive while the export runs.
        ASSERT_TRUE(hv::test::waituntil([&] { return pipe.reached(); }));
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible()) << "the window waits for the export";
        // From here the export can go on. The text is long enough not to be dropped as too short.
        pipe.release("<p>held document, long enough to export</p>");
        ASSERT_TRUE(hv::test::waituntil([&] { return finished; }));
        QObject::disconnect(c);
        // No wait here: the window must already be hidden when the end of the export has been
        // seen.
        EXPECT_FALSE(form.isVisible());
        EXPECT_TRUE(form.ui->Button1->isEnabled());
        if (onefile) {
            EXPECT_TRUE(hv::test::readfile(target).contains("held document"));
        } else {
            const QStringList files = QDir(folder).entryList(QDir::Files);
            // Four files: a, b, c and the held document. The names go into the failure text, so a
            // missing one can be told.
            EXPECT_EQ(files.size(), 4) << files.join(u' ').toStdString();
            // Which file holds the released text is not fixed here, so all of them are joined and
            // searched together.
            QByteArray all;
            for (const QString& f : files) all += hv::test::readfile(folder + u'/' + f);
            EXPECT_TRUE(all.contains("held document"));
        }
    }
}

// The window follows its controls however they change: set by the program, toggled through
// the accessibility bus as a screen reader does, or the export tree's current group moved by
// the keys. With "экспортировать выделенное" set that way, the file holds the chosen group's
// documents only.
TEST_F(ImportExportWindow, FollowsItsControlsWithoutAClick)
{
    // Asks for the toggle action through the accessible interface, with no mouse or key event
    // involved. A failed ASSERT leaves only the lambda; the check that the button is on follows in
    // the test.
    const auto toggle = [](QAbstractButton* button) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(a && a->actionInterface());
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    struct Case {
        const char* how;
        std::function<void(QAbstractButton*)> set;
    } cases[] = {
        {"setChecked", [](QAbstractButton* b) { b->setChecked(true); }},
        {"the accessibility bus", toggle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        exporting::TForm15& form = openexport();
        // Holds in the second round only because the first one returned to exporting all
        // documents.
        ASSERT_EQ(form.ui->Label9->text(), u(u"документов к экспорту: 3"));
        c.set(form.ui->RadioButton5);
        ASSERT_TRUE(form.ui->RadioButton5->isChecked());
        EXPECT_TRUE(form.ui->tw1->isEnabled());
        EXPECT_EQ(form.ui->Label9->text(), u(u"документов к экспорту: 2")) << "the first group";
        // Down the tree by the keys: the sub-group is chosen.
        form.ui->tw1->setFocus();
        // The first group is current when the tree comes on, and the tree is expanded, so one Down
        // reaches its sub-group.
        QTest::keyClick(form.ui->tw1, Qt::Key_Down);
        EXPECT_EQ(form.selectedgroup(), sub);
        EXPECT_EQ(form.ui->Label9->text(), u(u"документов к экспорту: 1"));
        // "запланировать публикацию" the same way: its fields follow.
        c.set(form.ui->CheckBox4);
        ASSERT_TRUE(form.ui->CheckBox4->isChecked());
        EXPECT_TRUE(form.ui->Edit4->isEnabled());
        EXPECT_TRUE(form.ui->DateTimePicker1->isEnabled());
        EXPECT_FALSE(form.ui->ComboBox2->isEnabled());

        // The position in the array gives each round its own file, out/0.xml and then out/1.xml,
        // so the second round cannot pass on the first one's output.
        const QString target = program.file(QStringLiteral("out/%1.xml").arg(int(&c - cases)));
        form.ui->Edit3->setText(target);
        ASSERT_TRUE(exportwith(form, form.ui->Button1));
        const test::WxrFile file = test::readwxr(target);
        // Only b lies in the sub-group; a second item would mean that the tree moved but the
        // export kept the earlier group.
        ASSERT_EQ(file.items.size(), 1u);
        EXPECT_EQ(file.items[0].category, QStringLiteral("sub"));
        EXPECT_TRUE(file.items[0].content.contains(QStringLiteral("second document")));
        EXPECT_EQ(form.export_doc_count, 1) << "the schedule's entries";

        // Back to all documents without a click: the tree off, the count of the project.
        form.ui->RadioButton4->setChecked(true);
        EXPECT_FALSE(form.ui->tw1->isEnabled());
        EXPECT_EQ(form.ui->Label9->text(), u(u"документов к экспорту: 3"));
        // Unchecked from code as well, so the way back is also followed without a click.
        form.ui->CheckBox4->setChecked(false);
        EXPECT_FALSE(form.ui->Edit4->isEnabled());
        form.close();
        ASSERT_TRUE(hv::test::waituntil([&] { return !form.isVisible(); }));
    }
}

// The failure has to be told in one message, to leave nothing behind and to keep the window usable
// for another try.
TEST_F(ImportExportWindow, UnwritableFolderGivesTheMessageNoFileAndAnEnabledButton)
{
    // A plain file stands where the path needs a folder, so neither the folder nor the file can be
    // created. Unlike removed permissions, this also holds for a privileged user.
    docs.write(QStringLiteral("blocker"), "a file where the folder should be");
    exporting::TForm15& form = openexport();
    // The first showing finds no template file yet and says so.
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{u(u"Не удалось загрузить файл ") +
                          program.file(QStringLiteral("shablon_export.hve"))});
    // Clears the message about the missing template file, so the comparison below sees only what
    // the export says.
    messages.clear();
    form.ui->Edit3->setText(docs.file(QStringLiteral("blocker/import.xml")));
    // A failed export reports its end too; without that signal the wait would run out and stop the
    // test here.
    ASSERT_TRUE(exportwith(form, form.ui->Button1));
    EXPECT_EQ(messages.texts(QStringLiteral("message")), QStringList{exporting::savefailedmessage});
    EXPECT_TRUE(messages.texts(QStringLiteral("showinfolder")).isEmpty());
    EXPECT_TRUE(form.ui->Button1->isEnabled());
    // The file in the way must come through unchanged and not be replaced by a folder.
    EXPECT_EQ(docs.read(QStringLiteral("blocker")),
              QByteArray("a file where the folder should be"));
    EXPECT_FALSE(QFileInfo::exists(docs.file(QStringLiteral("blocker/import.xml"))));
}

// Follows one template through everything that touches it: the file, the panel, the editor and the
// schedule window. Each step works on the text left by the step before, so the order of the steps
// matters.
TEST_F(ImportExportWindow, TemplateExportAndItsTemplateFileFollowTheWindows)
{
    // Written before the window opens, because the first showing loads it. The labels separate
    // head, body and tail; Edit20 holds the first number and Edit21 the step, here 10 and -2.
    program.write(QStringLiteral("shablon_export.hve"),
                  "<items><HV_EXPORT_LABEL_1>\n<i><HV_NUMBER!>:<HV_TITLE!></i><HV_EXPORT_LABEL_2>\n"
                  "</items><HV_EXPORT_LABEL_3>\n<HV_EXPORT_EDIT20>10</HV_EXPORT_EDIT20>\n"
                  "<HV_EXPORT_EDIT21>-2</HV_EXPORT_EDIT21>\n");
    exporting::TForm15& form = openexport();
    EXPECT_TRUE(messages.texts(QStringLiteral("message")).isEmpty());
    EXPECT_EQ(form.templateeditor().body(), QStringLiteral("<i><HV_NUMBER!>:<HV_TITLE!></i>"));
    EXPECT_EQ(form.ui->Edit20->text(), QStringLiteral("10"));
    form.ui->ComboBox1->setCurrentText(u(u"По шаблону"));
    EXPECT_TRUE(form.ui->GroupBox8->isVisible());
    // The box that governs showing the folder is off, yet a template export still shows its file.
    form.ui->CheckBox1->setChecked(false);
    const QString out = program.file(QStringLiteral("tpl/import.xml"));
    form.ui->Edit17->setText(out);
    ASSERT_TRUE(exportwith(form, form.ui->Button9));
    EXPECT_EQ(messages.texts(QStringLiteral("showinfolder")), QStringList{out})
        << "shown whatever the folder box says";
    // One body per document in the order b, a, c, with the numbers 10, 10-2=8 and 8-2=6. Documents
    // without a title give their file name without its extension. The LF line ends of the template
    // come out as CR LF, and a UTF-8 mark leads the file.
    EXPECT_EQ(
        program.read(QStringLiteral("tpl/import.xml")),
        QByteArray("\xEF\xBB\xBF<items>\r\n<i>10:b</i>\r\n<i>8:a</i>\r\n<i>6:c</i>\r\n</items>"));

    // One file per document: the folder opened.
    QTest::mouseClick(form.ui->RadioButton7, Qt::LeftButton);
    // The path stays as it was; its name now serves as the pattern, so import.xml gives
    // import-1.xml and on.
    ASSERT_TRUE(exportwith(form, form.ui->Button9));
    EXPECT_EQ(messages.texts(QStringLiteral("shellopen")),
              QStringList{program.file(QStringLiteral("tpl/"))});
    // The file's own number is the document's position, 3, while the macro gives 10-2-2=6. Without
    // an XML declaration in the head, the file holds the body alone, with no <items> around it and
    // no leading mark.
    EXPECT_EQ(program.read(QStringLiteral("tpl/import-3.xml")), QByteArray("<i>6:c</i>\r\n"));

    // The template editor: a macro button on a template without its macro asks; Yes inserts at
    // the caret; a macro that is there is selected.
    exporting::TForm44& editor = form.templateeditor();
    QTest::mouseClick(form.ui->Button8, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_EQ(editor.windowTitle(), u(u"Редактирование шаблона файла  импорта"));
    // Position 3 is right behind "<i>", which is where the missing macro is expected to go.
    editor.ui->SynEdit2->setcaret(3);
    // Prepared before the click, as the question is asked and answered while the click is handled.
    messages.answeryes();
    QTest::mouseClick(editor.ui->Button4, Qt::LeftButton);
    EXPECT_EQ(messages.texts(QStringLiteral("question")),
              QStringList{u(u"Тег <HV_CONTENT!> не найден в шаблоне. Вставить его на место "
                            u"курсора/выделенного кода?")});
    EXPECT_EQ(editor.body(), QStringLiteral("<i><HV_CONTENT!><HV_NUMBER!>:<HV_TITLE!></i>"));
    QTest::mouseClick(editor.ui->Button5, Qt::LeftButton);
    EXPECT_EQ(editor.ui->SynEdit2->selectedtext(), QStringLiteral("<HV_TITLE!>"));
    // Still the one question from before: a macro found in the template is selected without
    // asking.
    EXPECT_EQ(messages.texts(QStringLiteral("question")).size(), 1);
    // No Yes is prepared this time, so the question counts as answered with No.
    QTest::mouseClick(editor.ui->Button6, Qt::LeftButton);
    EXPECT_EQ(editor.body(), QStringLiteral("<i><HV_CONTENT!><HV_NUMBER!>:<HV_TITLE!></i>"))
        << "No inserts nothing";
    // The title macro is still selected from two clicks earlier, so the chosen file's macro takes
    // its place.
    messages.answerfile(QStringLiteral("/data/lines.txt"));
    QTest::mouseClick(editor.ui->Button13, Qt::LeftButton);
    EXPECT_EQ(editor.body(),
              QStringLiteral("<i><HV_CONTENT!><HV_NUMBER!>:<FILE=/data/lines.txt></i>"));

    // "сохранить проект" and "загрузить проект" of the editor and of the panel.
    const QString saved1 = docs.file(QStringLiteral("mine.hve"));
    messages.answerfile(saved1);
    QTest::mouseClick(editor.ui->Button2, Qt::LeftButton);
    ASSERT_TRUE(QFileInfo::exists(saved1));
    // The text is spoilt first, so a load that did nothing could not pass. The load button used
    // next is the panel's, and it has to reach the editor's text.
    editor.ui->SynEdit2->setPlainText(QStringLiteral("changed"));
    messages.answerfile(saved1);
    QTest::mouseClick(form.ui->Button12, Qt::LeftButton);
    EXPECT_EQ(editor.body(),
              QStringLiteral("<i><HV_CONTENT!><HV_NUMBER!>:<FILE=/data/lines.txt></i>"));
    const QString saved2 = docs.file(QStringLiteral("panel.hve"));
    messages.answerfile(saved2);
    QTest::mouseClick(form.ui->Button11, Qt::LeftButton);
    // The panel and the editor save the same template, so the two files must be equal byte for
    // byte.
    EXPECT_EQ(docs.read(QStringLiteral("panel.hve")), docs.read(QStringLiteral("mine.hve")));
    editor.ui->SynEdit2->setPlainText(QStringLiteral("changed"));
    messages.answerfile(saved2);
    QTest::mouseClick(editor.ui->Button1, Qt::LeftButton);
    EXPECT_EQ(editor.body(),
              QStringLiteral("<i><HV_CONTENT!><HV_NUMBER!>:<FILE=/data/lines.txt></i>"));

    // Closing the editor writes the template file.
    QTest::mouseClick(editor.ui->Button3, Qt::LeftButton);
    EXPECT_TRUE(hv::test::waituntil([&] { return !editor.isVisible(); }));
    exporting::Shablon saved;
    // Read back from disk, so the check covers what was written and not only what the windows
    // hold.
    ASSERT_TRUE(exporting::loadshablon(program.file(QStringLiteral("shablon_export.hve")), saved));
    EXPECT_EQ(saved.body, editor.body());
    // False because of the choice of one file per document made on the panel earlier, so the
    // panel's settings are saved along with the editor's texts.
    EXPECT_FALSE(saved.onefile);

    // The schedule window opens from the panel and writes the file when it closes.
    QTest::mouseClick(form.ui->Button13, Qt::LeftButton);
    exporting::TForm45& schedule = form.schedulewindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&schedule));
    schedule.ui->Edit18->setText(QStringLiteral("33"));
    // The file is read right after this key press, so it must be written while the window closes
    // and not later.
    QTest::keyClick(&schedule, Qt::Key_Escape);
    ASSERT_TRUE(exporting::loadshablon(program.file(QStringLiteral("shablon_export.hve")), saved));
    EXPECT_EQ(saved.f45atonce, QStringLiteral("33"));

    // A change made outside while the window is closed counts at the next showing.
    form.close();
    EXPECT_TRUE(hv::test::waituntil([&] { return !form.isVisible(); }));
    // Only the number differs from what was just loaded; the other fields go back as they were.
    saved.number = QStringLiteral("77");
    ASSERT_TRUE(exporting::saveshablon(program.file(QStringLiteral("shablon_export.hve")), saved));
    // Opens the same window again, so form still refers to it and must now show the number from
    // the file.
    openexport();
    EXPECT_EQ(form.ui->Edit20->text(), QStringLiteral("77"));
}

// A user's own template that promises Windows-1251 XML, and a workbench article (saved as UTF-8)
// whose text names macros and holds what that encoding lacks, whose title has a double dash
// and whose description runs over lines: through "По шаблону", the file is Windows-1251 XML
// that gives every value back. A template declaring an encoding the program cannot write gets
// a message, and no file.
TEST_F(ImportExportWindow, TemplateExportWritesTheXmlItsTemplatePromises)
{
    // The macro names in the text must come through as plain words and not be replaced a second
    // time. The star has no place in Windows-1251, and "]]>" would end the CDATA section early.
    const QString text = u(u"<p>Литералы <HV_NUMBER!> и <HV_DATA!> в тексте.</p>\r\n"
                           u"<p>Звёзды ★ и код ]]> & <b>.</p>\r\n");
    // The leading UTF-8 mark tells the encoding of the document's file.
    const int d = add(QStringLiteral("d.htm"), "\xEF\xBB\xBF" + text.toUtf8(), other);
    const QString title = u(u"Цены -- «Рога & копыта»");
    const QString description = u(u"строка1\r\nстрока2\tтаб");
    project.setattribute(project.slot(d), documents::TitleField, title);
    project.setattribute(project.slot(d), documents::DescriptionField, description);
    exporting::Shablon shablon;
    shablon.head = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<items>");
    shablon.body = QStringLiteral("<item n=\"<HV_NUMBER!>\" d='<HV_DESCRIPTION!>'>"
                                  "<!-- <HV_TITLE!> --><title><HV_TITLE!></title>"
                                  "<text><![CDATA[<HV_CONTENT!>]]></text></item>");
    shablon.tail = QStringLiteral("</items>");
    ASSERT_TRUE(
        exporting::saveshablon(program.file(QStringLiteral("shablon_export.hve")), shablon));

    exporting::TForm15& form = openexport();
    form.ui->ComboBox1->setCurrentText(u(u"По шаблону"));
    const QString out = program.file(QStringLiteral("tpl/import.xml"));
    form.ui->Edit17->setText(out);
    ASSERT_TRUE(exportwith(form, form.ui->Button9));
    EXPECT_TRUE(messages.texts(QStringLiteral("message")).isEmpty());
    const QByteArray bytes = test::filebytes(out);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
    EXPECT_EQ(test::xmllinterrors(out), QString());
    // Given the raw bytes, so the reader has to decode them by the declaration inside the file.
    QXmlStreamReader fromtext(bytes);
    int items = 0;
    bool found = false;
    while (!fromtext.atEnd()) {
        if (fromtext.readNext() != QXmlStreamReader::StartElement || fromtext.name() != u"item")
            continue;
        ++items;
        // The order is b, a, c, d, so the new document is number 4, after c in the same group.
        if (fromtext.attributes().value(QLatin1String("n")) != u"4") continue;
        found = true;
        // A reader turns plain tabs and line breaks in an attribute into spaces, so these come
        // back only if they were written as character references.
        EXPECT_EQ(fromtext.attributes().value(QLatin1String("d")), description);
        ASSERT_EQ(fromtext.readNext(), QXmlStreamReader::Comment);
        // XML forbids a double dash inside a comment, so it is parted by a space. This is the one
        // place where the value is not given back exactly.
        EXPECT_EQ(fromtext.text(), u(u" Цены - - «Рога & копыта» "));
        ASSERT_TRUE(fromtext.readNextStartElement());
        EXPECT_EQ(fromtext.readElementText(), title);
        ASSERT_TRUE(fromtext.readNextStartElement());
        // The text comes back trimmed and with LF line ends. readElementText joins neighbouring
        // pieces of text and CDATA, so any splitting around "]]>" or the star leaves no trace
        // here.
        EXPECT_EQ(fromtext.readElementText(), test::asread(trimtext(text)));
    }
    EXPECT_FALSE(fromtext.hasError()) << fromtext.errorString().toStdString();
    EXPECT_EQ(items, 4);
    // Without this, a missing fourth item would skip all the checks inside the loop and the test
    // would still pass.
    EXPECT_TRUE(found);

    // An encoding the program cannot write: said before anything is written.
    form.templateeditor().settexts(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"KOI8-R\"?>\r\n<items>"), shablon.body,
        shablon.tail);
    const QString koi = program.file(QStringLiteral("koi/import.xml"));
    form.ui->Edit17->setText(koi);
    // A bare click, as the refusal comes while it is handled and there is no end of an export to
    // wait for.
    QTest::mouseClick(form.ui->Button9, Qt::LeftButton);
    ASSERT_EQ(messages.texts(QStringLiteral("message")).size(), 1);
    EXPECT_TRUE(messages.texts(QStringLiteral("message"))[0].contains(QStringLiteral("KOI8-R")));
    EXPECT_TRUE(form.ui->Button9->isEnabled());
    EXPECT_FALSE(form.running());
    EXPECT_FALSE(QFileInfo::exists(koi));
}

// "сохранять каждый документ в отдельный файл" under templates declaring UTF-8 and
// windows-1251: each file begins with the head's declaration, is in the encoding it names and
// gives back a workbench article's title and text (Cyrillic, CJK, emoji, markup) from an
// attribute, element text and a CDATA section. A declared encoding the program cannot write
// gets a message, and no file.
TEST_F(ImportExportWindow, TemplateExportWritesEachDocumentsFileAsTheXmlItsTemplatePromises)
{
    const QString text = u(u"<p>Текст 日本語 😀 ß и ]]> & <b>.</p>\r\n<p>Вторая строка ★</p>\r\n");
    const int d = add(QStringLiteral("d.htm"), "\xEF\xBB\xBF" + text.toUtf8(), other);
    const QString title = u(u"Заголовок «日本» 😀 & ß \"в\" 'к'");
    project.setattribute(project.slot(d), documents::TitleField, title);
    const QString body = QStringLiteral("<item n=\"<HV_NUMBER!>\" t='<HV_TITLE!>'>"
                                        "<title><HV_TITLE!></title>"
                                        "<text><![CDATA[<HV_CONTENT!>]]></text></item>");
    const QString tail = QStringLiteral("</items>");
    // Only the body is stored; the head and tail are set in the editor for each encoding below.
    exporting::Shablon shablon;
    shablon.body = body;
    ASSERT_TRUE(
        exporting::saveshablon(program.file(QStringLiteral("shablon_export.hve")), shablon));

    exporting::TForm15& form = openexport();
    form.ui->ComboBox1->setCurrentText(u(u"По шаблону"));
    QTest::mouseClick(form.ui->RadioButton7, Qt::LeftButton);
    ASSERT_TRUE(form.ui->RadioButton7->isChecked());
    for (const char* encoding : {"UTF-8", "windows-1251"}) {
        SCOPED_TRACE(encoding);
        const bool windows1251 = QByteArray(encoding) == "windows-1251";
        const QString declaration =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QLatin1String(encoding));
        // Set straight in the editor, so the export has to use the editor's texts and not those of
        // the template file.
        form.templateeditor().settexts(declaration + QStringLiteral("\r\n<items>"), body, tail);
        // A folder for each encoding, so the list of files below holds this round's files alone.
        const QString folder = program.file(QLatin1String(encoding) + u'/');
        form.ui->Edit17->setText(folder + QStringLiteral("import.xml"));
        ASSERT_TRUE(exportwith(form, form.ui->Button9));
        EXPECT_TRUE(messages.texts(QStringLiteral("message")).isEmpty());
        EXPECT_EQ(test::filesbelow(folder),
                  (QStringList{"import-1.xml", "import-2.xml", "import-3.xml", "import-4.xml"}));
        for (int k = 1; k <= 4; ++k) {
            SCOPED_TRACE(k);
            const QString path = folder + QStringLiteral("import-%1.xml").arg(k);
            const QByteArray bytes = test::filebytes(path);
            // The mark is expected with UTF-8 only; in a Windows-1251 file those three bytes would
            // be stray characters before the declaration.
            EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), !windows1251);
            // The UTF-8 branch drops the three bytes of the mark before decoding.
            const QString decoded =
                windows1251 ? decode1251(bytes) : QString::fromUtf8(bytes.mid(3));
            // The declaration is followed directly by the item: the head's "<items>" is left out,
            // as its closing tag in the tail is not written either.
            EXPECT_TRUE(
                decoded.startsWith(declaration + QStringLiteral("\r\n<item n=\"%1\"").arg(k)))
                << decoded.toStdString();
            EXPECT_EQ(test::xmllinterrors(path), QString());
            QXmlStreamReader xml(bytes);
            ASSERT_TRUE(xml.readNextStartElement());
            EXPECT_EQ(xml.name(), u"item");
            EXPECT_EQ(xml.attributes().value(QLatin1String("n")), QString::number(k));
            const QString t = xml.attributes().value(QLatin1String("t")).toString();
            ASSERT_TRUE(xml.readNextStartElement());
            const QString element = xml.readElementText();
            ASSERT_TRUE(xml.readNextStartElement());
            const QString content = xml.readElementText();
            // The attribute and the element hold the same title, so they must agree for every
            // document, whatever its title is.
            EXPECT_EQ(t, element);
            // The new document is last in the order, and the only one whose title and text are
            // known to hold the difficult characters.
            if (k == 4) {
                EXPECT_EQ(t, title);
                EXPECT_EQ(content, test::asread(trimtext(text)));
            }
            // Right after the text element the item has to end, so nothing is left over between
            // them.
            xml.readNext();
            EXPECT_TRUE(xml.isEndElement());
            EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        }
    }

    // An encoding the program cannot write: said before anything is written.
    form.templateeditor().settexts(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"KOI8-R\"?>\r\n<items>"), body, tail);
    const QString koi = program.file(QStringLiteral("koi/"));
    form.ui->Edit17->setText(koi + QStringLiteral("import.xml"));
    QTest::mouseClick(form.ui->Button9, Qt::LeftButton);
    const QStringList said = messages.texts(QStringLiteral("message"));
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(u(u"«KOI8-R»")));
    EXPECT_TRUE(said[0].contains(u(u"Файлы импорта не созданы")));
    EXPECT_TRUE(form.ui->Button9->isEnabled());
    EXPECT_FALSE(form.running());
    // The path is the folder itself: the refusal comes before even that is created.
    EXPECT_FALSE(QFileInfo::exists(koi));
}

// Runs the window alone, without a workbench or a project, so the values checked are the ones it
// starts with.
TEST(PublicationScheduleWindow, HoldsTheTemplateExportsParametersAndSavesOnClose)
{
    exporting::TForm45 form;
    int saved = 0;
    // Stands in for the writing of the template file and counts the calls, so the test needs no
    // file.
    form.savetemplatefile = [&] { ++saved; };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), u(u"Задание параметров отложенной публикации"));
    const exporting::ScheduleParameters p = form.parameters(QDateTime(QDate(2030, 1, 1), QTime()));
    EXPECT_EQ(p.atonce, QStringLiteral("10"));
    EXPECT_EQ(p.lowest, QStringLiteral("5"));
    EXPECT_EQ(p.highest, QStringLiteral("10"));
    EXPECT_EQ(p.format, u(u"год-месяц-день"));
    EXPECT_EQ(p.futuresuffix, QStringLiteral("@future"));
    EXPECT_EQ(p.publishsuffix, QStringLiteral("@publish"));
    EXPECT_TRUE(p.dateforpublished);
    EXPECT_TRUE(p.backwards);
    QTest::keyClick(&form, Qt::Key_Escape);
    // Exactly one save for one closing, and it has happened by the time the key press returns.
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(form.isVisible());
}

// Makes pictures for a person to look at; it checks only that they could be saved. It is skipped
// unless the variable names a folder.
TEST_F(ImportExportWindow, ScreenshotsOfEveryPanelWhenAsked)
{
    const QString dir = qEnvironmentVariable("HV_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "HV_SCREENSHOT_DIR not set";
    exporting::TForm15& form = openexport();
    // Walks the list by position, so a target added to it gets its picture without a change here.
    // The files are numbered from export_0.png.
    for (int t = 0; t < form.ui->ComboBox1->count(); ++t) {
        form.ui->ComboBox1->setCurrentIndex(t);
        // Leaves the panel time to lay itself out and be painted before it is grabbed.
        QTest::qWait(150);
        EXPECT_TRUE(form.grab().save(dir + QStringLiteral("/export_%1.png").arg(t)));
    }
    exporting::TForm44& editor = form.templateeditor();
    editor.settexts(QStringLiteral("<rss>"),
                    QStringLiteral("<item>\r\n<title><HV_TITLE!></title>\r\n</item>"),
                    QStringLiteral("</rss>"));
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QTest::qWait(150);
    EXPECT_TRUE(editor.grab().save(dir + QStringLiteral("/template_editor.png")));
    editor.hide();
    // A window of its own and not the one belonging to form, so it is shown with its starting
    // values.
    exporting::TForm45 schedule;
    schedule.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&schedule));
    QTest::qWait(150);
    EXPECT_TRUE(schedule.grab().save(dir + QStringLiteral("/schedule.png")));
}
