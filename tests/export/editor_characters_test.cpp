// The template editors of the exporters give back every character the user had: a template read
// from its file, typed into and written again when its window closes keeps its no-break spaces,
// line and paragraph separators; only the typed letter is new.

#include "../workbench/workbench_fixture.h"
#include "export/import_export_window.h"
#include "export/site_generator.h"
#include "export/site_window.h"
#include "export/template_editor_window.h"
#include "export/template_export.h"
#include "support/wait_until.h"
#include "text/files/text_files.h"
#include "ui_custom_code_window.h"
#include "ui_import_export_window.h"
#include "ui_site_window.h"
#include "ui_template_editor_window.h"

#include <QFileInfo>

using namespace hv;
using hv::test::u;

namespace {

const QByteArray utf8mark("\xEF\xBB\xBF");

// Texts as a template holds them: HTML with Russian typography and pasted separators.
const QString texts[] = {
    u(u"<p>Цена\u00A0100\u00A0руб.</p>\r\n<HV_TEXT!>"),
    u(u"<p>первая\u2028вторая</p>\r\n\u2029<p>третья</p>"),
};

class ExportEditorCharacters : public hv::test::WorkbenchFixture {
protected:
    test::TempDir out;

    // Types one letter at the start of the editor, as the user does.
    static void typeatstart(QPlainTextEdit* editor)
    {
        editor->setFocus();
        editor->moveCursor(QTextCursor::Start);
        QTest::keyClicks(editor, QStringLiteral("x"));
    }
};

TEST_F(ExportEditorCharacters, SiteTemplateAndCustomCodeKeepEveryCharacter)
{
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        program.write(exporting::sitetemplatefile, utf8mark + text.toUtf8());
        for (const QString& file : exporting::customfiles)
            program.write(file, utf8mark + text.toUtf8());
        exporting::TForm31 site(project, messages, program.path(), out.path());
        site.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&site));

        // The custom code window: each of its three blocks typed into and written at closing.
        QTest::mouseClick(site.ui->Button2, Qt::LeftButton);
        exporting::TForm32& custom = site.customwindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&custom));
        for (QPlainTextEdit* memo : {custom.ui->Memo1, custom.ui->Memo2, custom.ui->Memo3})
            typeatstart(memo);
        QTest::mouseClick(custom.ui->Button1, Qt::LeftButton);
        ASSERT_TRUE(hv::test::waituntil([&] { return !custom.isVisible(); }));
        for (const QString& file : exporting::customfiles)
            EXPECT_EQ(readtextfile(program.file(file)), u'x' + text) << file.toStdString();

        // The site template, written when the window closes.
        typeatstart(site.ui->SynEdit1);
        site.close();
        ASSERT_TRUE(hv::test::waituntil([&] { return !site.isVisible(); }));
        EXPECT_EQ(readtextfile(program.file(exporting::sitetemplatefile)), u'x' + text);
    }
}

TEST_F(ExportEditorCharacters, ImportTemplateEditorKeepsEveryCharacter)
{
    const QString path = program.file(QStringLiteral("shablon_export.hve"));
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        exporting::Shablon shablon;
        ASSERT_TRUE(exporting::loadshablon(path, shablon) || !QFileInfo::exists(path));
        shablon.head = u(u"<rss>\u00A0") + text;
        shablon.body = text;
        shablon.tail = text + u(u"\u2029</rss>");
        ASSERT_TRUE(exporting::saveshablon(path, shablon));

        ui().ToolButton19->trigger();
        exporting::TForm15& form = window->importwindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        exporting::TForm44& editor = form.templateeditor();
        QTest::mouseClick(form.ui->Button8, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        for (QPlainTextEdit* part : {editor.ui->SynEdit1, editor.ui->SynEdit2, editor.ui->SynEdit3})
            typeatstart(part);
        QTest::mouseClick(editor.ui->Button3, Qt::LeftButton);
        ASSERT_TRUE(hv::test::waituntil([&] { return !editor.isVisible(); }));
        form.close();
        ASSERT_TRUE(hv::test::waituntil([&] { return !form.isVisible(); }));

        exporting::Shablon saved;
        ASSERT_TRUE(exporting::loadshablon(path, saved));
        EXPECT_EQ(saved.head, u'x' + shablon.head);
        EXPECT_EQ(saved.body, u'x' + shablon.body);
        EXPECT_EQ(saved.tail, u'x' + shablon.tail);
    }
}

} // namespace
