// The boundary editor among the main window's windows: cycle mode opened from the repeating
// boundary window, its gathered tags back in that window's template and a run cutting what the
// editor showed; the editor's options button opening the real options windows.

#include "app/main_window.h"
#include "main_window_fixture.h"
#include "project/settings_keys.h"
#include "setup/boundary_editor_window.h"
#include "setup/boundary_options_window.h"
#include "setup/repeating_boundaries_window.h"
#include "support/loopback_server.h"
#include "support/wait_until.h"
#include "text/core/codec1251.h"
#include "ui_boundary_editor_window.h"
#include "ui_repeating_boundaries_window.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QFile>
#include <QListView>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QThread>

using namespace hv;

namespace {

class EditorWindowsTest : public test::MainWindowFixture {
protected:
    test::LoopbackServer server;
    setup::TForm5* editor = nullptr;
    Ui::TForm5* ui = nullptr;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        server.route("/list", test::Route::text(
                                  "<ul><li><b>one</b> <i>first</i></li><li><b>two</b> "
                                  "<i>second</i></li><li><b>three</b> <i>third</i></li></ul>"));
        store().list(u"TForm1.ListBox1")->setitems({server.url(QStringLiteral("/list"))});
        auto* list = form->findChild<QListView*>(QStringLiteral("ListBox1"));
        list->setCurrentIndex(list->model()->index(0, 0));
        editor = &form->boundaryeditor();
        ui = editor->ui.get();
    }
    // Marks start and end on the first occurrences of two texts of the code view.
    void mark(const QString& start, const QString& end)
    {
        const QString code = ui->RichEdit1->toPlainText();
        ui->RichEdit1->setselection(int(code.indexOf(start)), int(start.size()));
        QTest::mouseClick(ui->Button1, Qt::LeftButton);
        ui->RichEdit1->setselection(int(code.indexOf(end)), int(end.size()));
        QTest::mouseClick(ui->Button2, Qt::LeftButton);
    }
    void choose(int item)
    {
        ui->ComboBox1->setCurrentIndex(item);
        editor->ComboBox1Select(item);
    }
    // The code the editor shows in black: the text between the markers.
    QString shown() const
    {
        for (const QTextEdit::ExtraSelection& s : ui->RichEdit1->extraSelections())
            if (s.format.foreground().color() == QColor(0, 0, 0)) return s.cursor.selectedText();
        return {};
    }
};

using hv::test::waituntil;

} // namespace

TEST_F(EditorWindowsTest, CycleModeTagsGoIntoTheTemplateAndTheRunCutsWhatTheEditorShowed)
{
    const auto& cycle = project::cyclekeys(1);
    store().setflag(cycle.enable, true);
    store().settext(cycle.start, QStringLiteral("<li>"));
    store().settext(cycle.end, QStringLiteral("</li>"));
    store().settext(cycle.templ, QStringLiteral("[GRAN7]"));
    setup::TForm50& window = form->repeatingboundarywindow();
    Ui::TForm50* ui50 = window.form();
    window.show();
    window.opentemplate(1);
    ui50->SynEdit1->setcaret(7);

    // "задать" for boundary 2 opens the editor on block 1 of the page.
    ui50->ComboBox1->setCurrentIndex(1);
    QSignalSpy page(editor, &setup::TForm5::pageshown);
    QTest::mouseClick(ui50->Button9, Qt::LeftButton);
    ASSERT_TRUE(page.wait(hv::test::kExpectMs));
    EXPECT_EQ(form->setupstate().boundaryslot, 2);
    EXPECT_EQ(ui->RichEdit1->toPlainText(), QStringLiteral("<b>one</b> <i>first</i>"));
    mark(QStringLiteral("<b>"), QStringLiteral("</b>"));
    const QString block1 = shown();
    EXPECT_EQ(block1, QStringLiteral("one"));

    // Boundary 11, then boundary 7, whose tag the template holds already.
    choose(10);
    mark(QStringLiteral("<i>"), QStringLiteral("</i>"));
    choose(6);
    mark(QStringLiteral("<i>"), QStringLiteral("</i>"));
    QTest::mouseClick(ui->Button3, Qt::LeftButton);
    ASSERT_FALSE(editor->isVisible());

    EXPECT_EQ(ui50->SynEdit1->toPlainText(), QStringLiteral("[GRAN7][GRAN2][GRAN11]"));
    EXPECT_EQ(ui50->SynEdit1->selectedtext(), QStringLiteral("[GRAN2][GRAN11]"));
    // It has the focus of its window, which is active again once the editor is gone.
    EXPECT_EQ(window.focusWidget(), ui50->SynEdit1);
    // The window's lists show the names given in the editor.
    EXPECT_EQ(ui50->ComboBox1->itemText(1), QStringLiteral("(2) "));
    EXPECT_EQ(ui50->ComboBox1->itemText(10), QStringLiteral("(11) "));

    // A run with the block template "[GRAN2]" writes what the editor showed in block 1.
    ui50->SynEdit1->setPlainText(QStringLiteral("[GRAN2]"));
    QTest::mouseClick(ui50->Button8, Qt::LeftButton);
    window.accept();
    store().setflag(u"TForm1.CheckBox35", true);
    store().settext(u"TForm46.SynEdit1", QStringLiteral("<HV_CYCLE_GRAN_1!>"));
    store().settext(u"TForm1.Edit7", home.path() + QStringLiteral("out"));
    QSignalSpy ready(form.get(), &app::TForm1::previewready);
    form->findChild<QAction*>(QStringLiteral("ToolButton7"))->trigger();
    ASSERT_TRUE(waituntil([&] { return ready.count() == 1 && session->canstartrun(); }));
    QFile out(form->lastpreview().file);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QStringList lines = decode1251(out.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(0), block1);
    EXPECT_EQ(lines.mid(0, 3),
              (QStringList{block1, QStringLiteral("two"), QStringLiteral("three")}));
}

TEST_F(EditorWindowsTest, OptionsButtonOpensTheBoundarysOptionsOrTheRepeatingWindow)
{
    // The "..." of boundary 11 opens the editor; Ctrl+O opens the options on its page.
    QSignalSpy page(editor, &setup::TForm5::pageshown);
    QTest::mouseClick(form->findChild<QAbstractButton*>(QStringLiteral("Button43")),
                      Qt::LeftButton);
    ASSERT_TRUE(page.wait(hv::test::kExpectMs));
    EXPECT_EQ(form->setupstate().boundaryslot, 13);
    QTest::mouseClick(ui->Image1, Qt::LeftButton);
    EXPECT_TRUE(form->boundaryoptions().isVisible());
    EXPECT_EQ(form->boundaryoptions().PageControl1()->currentIndex(), 10);
    form->boundaryoptions().reject();

    choose(21);
    QTest::mouseClick(ui->Image1, Qt::LeftButton);
    EXPECT_TRUE(form->repeatingboundarywindow().isVisible());
    form->repeatingboundarywindow().reject();
    editor->reject();
}
