// The workbench's editors give back every character the user had: a document opened from its
// file, typed into and saved, its description field, the list files and the project's tags keep
// their no-break spaces, line and paragraph separators; only the typed letter is new.

#include "support/wait_until.h"
#include "text/core/codec1251.h"
#include "text/files/text_files.h"
#include "ui_list_file_windows.h"
#include "ui_project_tags_window.h"
#include "workbench/bulk_operations.h"
#include "workbench/list_file_windows.h"
#include "workbench/project_tags_window.h"
#include "workbench_fixture.h"

#include <QToolButton>

#include <functional>
#include <memory>

namespace {

using namespace hv;
using documents::SavedState;
using hv::test::u;
using hv::test::WorkbenchFixture;

// Put before UTF-8 bytes to mark the encoding. Rows with line or paragraph separators need it,
// since Windows-1251 has no codes for those characters.
const QByteArray utf8mark("\xEF\xBB\xBF");

class EditorCharacters : public WorkbenchFixture {
protected:
    // Clicks the widget the toolbar made for the action, so the press takes the user's way and not
    // a direct trigger(). A failed ASSERT_NE leaves only this helper; the calling test goes on.
    void pressbutton(QAction* action)
    {
        QWidget* button = ui().ToolBar1->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

TEST_F(EditorCharacters, ADocumentSavedFromTheEditorKeepsEveryCharacterButTheTypedOne)
{
    // The first two rows hold the same text in both encodings, so a loss in only one of them shows
    // up under its own name.
    const struct {
        const char* name;
        QByteArray file;
    } documents[] = {
        {"no-break spaces, Windows-1251", encode1251(u(u"Цена\u00A0100\u00A0руб.\r\n"))},
        {"no-break spaces, UTF-8", utf8mark + u(u"Цена\u00A0100\u00A0руб.\r\n").toUtf8()},
        {"line separators", utf8mark + u(u"первая\u2028вторая\u2028\r\nтретья\r\n").toUtf8()},
        {"paragraph separators", utf8mark + u(u"первая\u2029вторая\r\n\u2029третья\r\n").toUtf8()},
        {"all of them", utf8mark + u(u"\u2029a\u00A0b\u2028c\u2029\r\n").toUtf8()},
    };
    int n = 0;
    for (const auto& d : documents) {
        SCOPED_TRACE(d.name);
        // All rounds share one project, so each document needs its own file name: d1.htm to
        // d5.htm.
        const QString name = QStringLiteral("d%1.htm").arg(++n);
        const int id = add(name, d.file);
        click(id);
        // Read before any typing, since the save overwrites the file. The wait below keeps the
        // letter from going into the text of the round before, and already fails if loading alone
        // changes a character.
        const QString original = readtextfile(docs.file(name));
        ASSERT_TRUE(hv::test::waituntil([&] { return editortext() == original; }));
        // The caret goes to the very start, which is why the file must later equal the letter
        // followed by the whole original.
        window->editor().setselection(0, 0);
        ui().SynEdit1->setFocus();
        QTest::keyClicks(ui().SynEdit1, QStringLiteral("x"));
        pressbutton(ui().ToolButton7);
        // The file is compared only once the state says saved; read earlier, it could still hold
        // the old text.
        ASSERT_TRUE(hv::test::waituntil([&] { return project.state(id) == SavedState; }));
        EXPECT_EQ(readtextfile(docs.file(name)), u'x' + original);
    }
}

TEST_F(EditorCharacters, TheDescriptionFieldKeepsEveryCharacter)
{
    // Holds all three special characters and a CR LF in one value, so a field that turns any of
    // them into another kind of break fails the comparison.
    const QString description = u(u"Цена\u00A0100\u00A0руб.\r\nа\u2028б\u2029в");
    const int a = add(QStringLiteral("a.htm"), "alpha");
    // Set before the click, so that selecting the document fills the field with it.
    project.setattribute(project.slot(a), documents::DescriptionField, description);
    click(a);
    ui().RichEdit3->setFocus();
    ui().RichEdit3->moveCursor(QTextCursor::End);
    QTest::keyClicks(ui().RichEdit3, QStringLiteral("x"));
    // Typing alone must store the field: no button is pressed and nothing is waited for. The caret
    // was at the end, so the letter comes last here.
    EXPECT_EQ(project.attributes(project.slot(a)).description, description + u'x');
}

TEST_F(EditorCharacters, ListFilesAndTheProjectTagsKeepEveryCharacter)
{
    // Each window loads its text when shown and keeps it when it closes.
    const QString lines = u(u"Цена\u00A0100\r\nа\u2028б\u2029в\r\n");
    // Two different tags, so removing duplicates must drop neither, and the expected text is the
    // whole list with the letter in front.
    const QString tags = u(u"цена\u00A0100,ночь\u2028в\u00A0москве");
    // Each row carries its own way to open, reach, close and read back a window, and the loop
    // below treats them alike. The static_casts hold because a row's functions only get the dialog
    // that its own open made.
    const struct {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> open;
        std::function<QPlainTextEdit*(QDialog&)> memo;
        std::function<void(QDialog&)> close;
        std::function<QString()> saved;
        QString expected;
    } windows[] = {
        {"invalid tags",
         [&] {
             // The list file has to be there before the window is shown, as that is when it is
             // loaded.
             program.write(workbench::badkeywordsfile, utf8mark + lines.toUtf8());
             return std::make_unique<workbench::TForm33>(messages, program.path());
         },
         [](QDialog& w) { return static_cast<workbench::TForm33&>(w).ui->Memo1; },
         [](QDialog& w) {
             // This button must both write the file and close the window; the loop checks for
             // both.
             QTest::mouseClick(static_cast<workbench::TForm33&>(w).ui->Button1, Qt::LeftButton);
         },
         [&] { return readtextfile(program.file(workbench::badkeywordsfile)); }, u'x' + lines},
        {"project tags",
         [&] {
             project.settagstext(tags);
             return std::make_unique<workbench::TForm53>(project, messages, program.path(),
                                                         workbench::TagsWindowLinks{});
         },
         [](QDialog& w) { return static_cast<workbench::TForm53&>(w).ui->RichEdit1; },
         [](QDialog& w) {
             // "удалить дубли" takes the list and shows it again; closing stores it.
             QTest::mouseClick(static_cast<workbench::TForm53&>(w).ui->Button4, Qt::LeftButton);
             w.close();
         },
         [&] { return project.tagstext(); }, u'x' + tags},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        std::unique_ptr<QDialog> dialog = w.open();
        // Shown with show(), not exec(), so control comes back and the test can type and close.
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QPlainTextEdit* memo = w.memo(*dialog);
        memo->setFocus();
        memo->moveCursor(QTextCursor::Start);
        QTest::keyClicks(memo, QStringLiteral("x"));
        w.close(*dialog);
        EXPECT_FALSE(dialog->isVisible());
        // Read while the dialog object still exists, so the text has to be stored by the closing
        // itself, not by the destructor at the end of the round.
        EXPECT_EQ(w.saved(), w.expected);
    }
}

} // namespace
