// The main window's way into the output template editor: the openers tick "использовать шаблон
// вывода", the CSV template menu builds the template, and a preview started in the editor runs
// on the selected link with its steps in the editor's status panel.

#include "app/main_window.h"
#include "app/session.h"
#include "main_window_fixture.h"
#include "project/settings_store.h"
#include "setup/address_rules_windows.h"
#include "setup/boundary_editor_window.h"
#include "setup/boundary_slots.h"
#include "setup/setup_state.h"
#include "setup/template_editor.h"
#include "support/answer_gate.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "ui_boundary_editor_window.h"
#include "ui_template_editor.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace hv;
using hv::test::u;

namespace {

using hv::test::waituntil;

// The class adds nothing to the fixture and only gives the tests below a suite name; form,
// store(), fake, session and home all come from the base.
class MainWindowTemplateEditor : public hv::test::MainWindowFixture {
protected:
};

TEST_F(MainWindowTemplateEditor, OpenersTickTemplateOutputAndOpenTheEditor)
{
    // The flag starts off, so finding it on after the first opener shows that the opener set it.
    store().setflag(u"TForm1.CheckBox35", false);
    store().checkbutton(u"TForm1.RadioButton2");
    // The editor opens modal without a loop of its own: the opener returns at once.
    const auto closeopened = [] {
        // The name is read before the window is closed. With no modal window up the result is an
        // empty string, so an opener that showed nothing fails the comparison and no null pointer
        // is followed.
        QWidget* w = QApplication::activeModalWidget();
        const QString name = w ? w->objectName() : QString();
        if (w) w->close();
        return name;
    };
    form->findChild<QAction*>(QStringLiteral("ToolButton35"))->trigger();
    EXPECT_EQ(closeopened(), QStringLiteral("TForm46"));
    EXPECT_TRUE(store().flag(u"TForm1.CheckBox35"));
    // This has to stop the test on failure, since first() below needs a non-empty list.
    ASSERT_EQ(fake->texts(QStringLiteral("message")).size(), 1);
    EXPECT_TRUE(fake->texts(QStringLiteral("message"))
                    .first()
                    .startsWith(u(u"Для того, чтобы шаблон вывода \"работал\"")));

    // The flag is still on from the first opener, so this click and the next show only that the
    // editor opens.
    form->findChild<QToolButton*>(QStringLiteral("Image6"))->click();
    EXPECT_EQ(closeopened(), QStringLiteral("TForm46"));

    // The boundaries tab's "шаблон вывода".
    form->findChild<QAbstractButton*>(QStringLiteral("Button37"))->click();
    EXPECT_EQ(closeopened(), QStringLiteral("TForm46"));
}

TEST_F(MainWindowTemplateEditor, CsvTemplateMenuBuildsTheTemplate)
{
    // Ordinary boundary 2 is the one switched on and filled here. The row's enable, start and end
    // are the store keys of its fields, and its caption "Text" is what should turn up in Edit1.
    const setup::BoundarySlot* slot = setup::findboundaryslot(setup::ordinaryslotcode(2));
    store().setcaption(QString::fromLatin1(slot->enable), QStringLiteral("Text"));
    store().setflag(QString::fromLatin1(slot->enable), true);
    store().settext(QString::fromLatin1(slot->start), QStringLiteral("<p>"));
    store().settext(QString::fromLatin1(slot->end), QStringLiteral("</p>"));
    store().settext(u"TForm46.SynEdit1", QStringLiteral("<HV_GRAN_1!>"));
    store().settext(u"TForm46.Edit1", QString());
    // Item `wanted` of the menu is picked from the menu's own loop, once the menu is up.
    int wanted = -1;
    // The emits below do not return while the menu is up, so the choice has to come from a timer
    // running inside the menu's loop. Ticks that find no visible menu return and leave the timer
    // going for the next try.
    QTimer picker;
    picker.setInterval(5);
    QObject::connect(&picker, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) return;
        // Stopped before the trigger, so that a tick during anything the action opens cannot pick
        // a second time. The stopped timer is also how the test knows afterwards that the menu was
        // seen.
        picker.stop();
        menu->actions().at(wanted)->trigger();
        // Triggering an action from code does not hide its menu, and the menu's loop would go on
        // holding the emit. The popup is looked up again because the action may already have
        // closed it.
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    // This only arms the timer, so it has to come before the emit that brings the menu up. The
    // timer's handler holds wanted by reference and sees the new value.
    const auto pick = [&](int item) {
        wanted = item;
        picker.start();
    };
    auto* image = form->findChild<QToolButton*>(QStringLiteral("Image6"));
    pick(1); // extend, without a question
    emit image->customContextMenuRequested(QPoint(2, 2));
    EXPECT_FALSE(picker.isActive()) << "the menu never came up";
    EXPECT_EQ(store().text(u"TForm46.SynEdit1"), QStringLiteral("<HV_GRAN_1!>;<HV_GRAN_2!>"));
    // Edit1 was empty beside a template of one entry, so extending gives an empty first caption,
    // the separator and then "Text": two fields, as in the template.
    EXPECT_EQ(store().text(u"TForm46.Edit1"), QStringLiteral(";Text"));

    // The answer is set up beforehand because the question is asked within the emit.
    fake->answeryes();
    pick(0); // replace, after the question
    emit image->customContextMenuRequested(QPoint(2, 2));
    EXPECT_FALSE(picker.isActive()) << "the menu never came up";
    EXPECT_EQ(store().text(u"TForm46.SynEdit1"), QStringLiteral("<HV_GRAN_2!>"));
    EXPECT_EQ(store().text(u"TForm46.Edit1"), QStringLiteral("Text"));
    // The recorded texts are not cleared between the two picks, so a single question here also
    // proves that extending asked none.
    EXPECT_EQ(fake->texts(QStringLiteral("question")),
              QStringList{u(u"Вы уверены, что хотите создать новый шаблон вывода?")});
}

TEST_F(MainWindowTemplateEditor, PreviewFromTheEditorShowsItsStepsInTheStatusPanel)
{
    test::LoopbackServer server;
    server.route("/p1", test::Route::text("<html><body><p>page 1</p></body></html>"));
    store().list(u"TForm1.ListBox1")->setitems({server.url(QStringLiteral("/p1"))});
    store().settext(u"TForm1.Edit7", home.path() + QStringLiteral("out"));
    setup::TForm46& editor = form->templateeditor();

    // The preview takes the list's current link, so a row has to be made current before it starts.
    auto* list = form->findChild<QListView*>(QStringLiteral("ListBox1"));
    list->setCurrentIndex(list->model()->index(0, 0));
    // Both spies are in place before the preview starts, so that its earliest signals are counted
    // too.
    QSignalSpy steps(session.get(), &app::Session::previewstep);
    QSignalSpy ready(form.get(), &app::TForm1::previewready);
    editor.show();
    editor.preview();
    // preview() returns while the work is still to come: the flag is up and the panel shown now,
    // and both are checked to be back down once the session is free again.
    EXPECT_TRUE(editor.templatepreviewflag());
    EXPECT_FALSE(editor.ui->Panel11->isHidden());
    ASSERT_TRUE(waituntil([&] { return ready.count() == 1; }));
    ASSERT_TRUE(waituntil([&] { return session->canstartrun(); }));
    ASSERT_EQ(server.requests().size(), 1);
    // An empty list would let the loop below pass without checking anything and would leave last()
    // with nothing to return.
    ASSERT_FALSE(steps.isEmpty());
    for (const QList<QVariant>& step : steps) EXPECT_TRUE(step.at(1).toBool());
    // Argument 0 of a step is its text, and the label keeps the last one even though its panel is
    // hidden by now.
    EXPECT_EQ(editor.ui->Label21->text(), steps.last().at(0).toString());
    EXPECT_TRUE(editor.ui->Panel11->isHidden());
    EXPECT_FALSE(editor.templatepreviewflag());
    editor.close();
}

// Closing the editor while its preview waits for the page ends the preview: nothing is asked
// after, no result window opens, and a new run may start.
TEST_F(MainWindowTemplateEditor, ClosingTheEditorEndsItsPreview)
{
    test::LoopbackServer server;
    test::AnswerGate gate;
    test::Route page = test::Route::text("<html><body><p>page 1</p></body></html>");
    page.before = gate.hook();
    server.route("/p1", page);
    store().list(u"TForm1.ListBox1")->setitems({server.url(QStringLiteral("/p1"))});
    store().settext(u"TForm1.Edit7", home.path() + QStringLiteral("out"));
    setup::TForm46& editor = form->templateeditor();
    auto* list = form->findChild<QListView*>(QStringLiteral("ListBox1"));
    list->setCurrentIndex(list->model()->index(0, 0));
    QSignalSpy ready(form.get(), &app::TForm1::previewready);
    editor.show();
    editor.preview();
    // The editor is closed only once the request has reached the server and is held there; an
    // earlier close would not test a preview that is waiting for its page.
    ASSERT_TRUE(waituntil([&] { return gate.held() == 1; }));
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    ASSERT_TRUE(waituntil([&] { return session->canstartrun(); }));
    // This has to be read before the gate opens: zero answers let go while the session is already
    // free means the preview ended without its page.
    EXPECT_EQ(gate.letgo(), 0) << "the preview waited for its page";
    gate.open();
    ASSERT_TRUE(server.waitidle());
    EXPECT_EQ(server.requests().size(), 1);
    // Signals still queued are delivered first, so that a late previewready would be counted by
    // the check below.
    QApplication::processEvents();
    EXPECT_EQ(ready.count(), 0);
    EXPECT_FALSE(editor.templatepreviewflag());
}

TEST_F(MainWindowTemplateEditor, PreviewWaitsForARunningRun)
{
    // No run is started here; the disabled start button alone stands for one, and the preview
    // refuses because of it.
    form->findChild<QAction*>(QStringLiteral("ToolButton2"))->setEnabled(false);
    // A link is present and selected, so the refusal cannot come from the lack of one.
    store().list(u"TForm1.ListBox1")->setitems({QStringLiteral("http://127.0.0.1:9/")});
    auto* list = form->findChild<QListView*>(QStringLiteral("ListBox1"));
    list->setCurrentIndex(list->model()->index(0, 0));
    form->templateeditor().preview();
    EXPECT_EQ(fake->texts(QStringLiteral("message")),
              QStringList{u(u"Пожалуйста, дождитесь завершения предыдущей операции парсинга.")});
    EXPECT_FALSE(form->templateeditor().templatepreviewflag());
}

TEST_F(MainWindowTemplateEditor, RepeatingBoundariesWindowReloadsTheOpenCycleTemplate)
{
    setup::TForm46& editor = form->templateeditor();
    editor.open();
    store().settext(u"TForm50.Edit3", QStringLiteral("[VALUE] two"));
    // Item 2 loads TForm50.Edit3 into SynEdit2, which is why the store is filled before the call.
    editor.cycleitem(2);
    ASSERT_TRUE(editor.ui->SynEdit2->isVisible());
    EXPECT_EQ(editor.ui->SynEdit2->toPlainText(), QStringLiteral("[VALUE] two"));

    // The drop-down's general item writes the template back and opens the settings window.
    editor.ui->SynEdit2->setPlainText(QStringLiteral("[GRAN1]"));
    editor.cycleitem(6);
    EXPECT_EQ(store().text(u"TForm50.Edit3"), QStringLiteral("[GRAN1]"));
    QWidget* settings = QApplication::activeModalWidget();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->objectName(), QStringLiteral("TForm50"));

    // A change made there reaches the open template when the settings window closes.
    store().settext(u"TForm50.Edit3", QStringLiteral("[GRAN1][GRAN2]"));
    // The store now holds "[GRAN1][GRAN2]" while the editor still shows "[GRAN1]". Closing has to
    // read the store again and not write the editor's older text over it.
    settings->close();
    EXPECT_EQ(editor.ui->SynEdit2->toPlainText(), QStringLiteral("[GRAN1][GRAN2]"));
    editor.close();
}

TEST_F(MainWindowTemplateEditor, BuilderButtonFillsTheBuilderFromTheEditorOnThePage)
{
    test::LoopbackServer server;
    server.route("/b", test::Route::text("<html><body><div>one</div><div>two</div></body></html>"));
    setup::TForm46& editor = form->templateeditor();
    editor.open();

    // "..." opens the page address window.
    QTest::mouseClick(editor.ui->Button47, Qt::LeftButton);
    setup::TForm80& address = form->pageaddress();
    ASSERT_TRUE(address.isVisible());

    // "ok" on a loopback page opens the boundary editor for the builder, with the page loaded.
    setup::TForm5& boundaries = form->boundaryeditor();
    // The spy exists before "ok" is clicked, since that click starts the load whose end it waits
    // for.
    QSignalSpy shown(&boundaries, &setup::TForm5::pageshown);
    address.Edit1->setText(server.url(QStringLiteral("/b")));
    QTest::mouseClick(address.Button1, Qt::LeftButton);
    ASSERT_TRUE(boundaries.isVisible());
    ASSERT_TRUE(shown.wait(hv::test::kExpectMs));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(boundaries.ui->RichEdit1->toPlainText().contains(QStringLiteral("<div>two</div>")));

    // "готово" without a start is refused and writes nothing.
    boundaries.ui->Edit1->clear();
    QTest::mouseClick(boundaries.ui->Button3, Qt::LeftButton);
    EXPECT_EQ(fake->texts(QStringLiteral("message")).last(),
              u(u"Действие отменено! Должно быть задано начало парсинга!"));
    EXPECT_TRUE(boundaries.isVisible());
    // The builder's start field in the store is still empty, so the refusal came before anything
    // was written.
    EXPECT_TRUE(store().text(u"TForm46.Edit2").isEmpty());

    // The two numbers differ, 2 for the start and 3 for the end, so that a mix-up between the
    // fields would show.
    boundaries.ui->Edit3->setText(QStringLiteral("2"));
    boundaries.ui->Edit1->setText(QStringLiteral("<div>"));
    boundaries.ui->Edit5->setText(QStringLiteral("3"));
    boundaries.ui->Edit2->setText(QStringLiteral("</div>"));
    QTest::mouseClick(boundaries.ui->Button3, Qt::LeftButton);
    EXPECT_FALSE(boundaries.isVisible());
    EXPECT_FALSE(address.isVisible());
    // The values are checked twice, in the store, where the numbers are text, and then in the open
    // editor's own fields, which have to follow without the editor being reopened.
    EXPECT_EQ(store().text(u"TForm46.Edit2"), QStringLiteral("<div>"));
    EXPECT_EQ(store().text(u"TForm46.SpinEdit1"), QStringLiteral("2"));
    EXPECT_EQ(store().text(u"TForm46.Edit3"), QStringLiteral("</div>"));
    EXPECT_EQ(store().text(u"TForm46.SpinEdit2"), QStringLiteral("3"));
    EXPECT_EQ(editor.ui->Edit2->text(), QStringLiteral("<div>"));
    EXPECT_EQ(editor.ui->SpinEdit1->value(), 2);
    EXPECT_EQ(editor.ui->Edit3->text(), QStringLiteral("</div>"));
    EXPECT_EQ(editor.ui->SpinEdit2->value(), 3);
    EXPECT_TRUE(editor.isVisible());
    editor.close();
}

} // namespace
