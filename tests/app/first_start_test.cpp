// The program's first start on an empty program folder, through its windows: the template files
// are in place, so the import-file export opens without a message and the site generator makes
// pages of the documents; a template the user already has stays as it is, and one removed after
// the first start is reported missing as it always was.

#include "documents/workbench_project.h"
#include "export/import_export_window.h"
#include "export/site_window.h"
#include "export/starter_templates.h"
#include "export/template_editor_window.h"
#include "main_window_fixture.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "text/core/codec1251.h"
#include "ui_import_export_window.h"
#include "ui_main_window.h"
#include "ui_site_window.h"
#include "ui_workbench_window.h"
#include "workbench/workbench_window.h"

#include <QDir>
#include <QFileInfo>

using namespace hv;
using hv::test::u;

namespace {

// Both names are looked up directly in the program folder. The site window shows the text of the
// second one in its editor.
const QString shablonname = QStringLiteral("shablon_export.hve");
const QString sitename = QStringLiteral("gen_template.hvc");

// The fixture's folders outlive a restart, so whatever one run leaves on disk is what the next run
// finds.
class FirstStart : public test::MainWindowFixture {
protected:
    test::TempDir docs;
    test::TempDir out;

    // The helpers that return a window check with EXPECT, because a failing ASSERT returns without
    // a value and compiles only in a void function.
    workbench::TForm12& openworkbench()
    {
        form->ui->ToolButton10->trigger();
        workbench::TForm12& window = form->workbenchwindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return window;
    }
    // Writes the bytes as given, so Russian text must already be encoded in windows-1251. The
    // document goes under the project's first node, and its id has to be turned into a slot before
    // the title can be set.
    void adddocument(const QString& name, const QByteArray& bytes, const QString& title)
    {
        documents::WorkbenchProject& project = session->workbenchproject();
        const int id = project.adddocument(project.nodeat(0), docs.write(name, bytes));
        project.setattribute(project.slot(id), documents::TitleField, title);
    }
    exporting::TForm31& opensite(workbench::TForm12& window)
    {
        window.ui->ToolButton18->trigger();
        exporting::TForm31& site = window.sitewindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&site));
        return site;
    }
    void restart()
    {
        // The window goes before the session it works on. The message record is emptied in
        // between, so later checks see only what the new run says.
        form->close();
        form.reset();
        session.reset();
        fake->clear();
        // This call is virtual: in a derived fixture it runs that fixture's SetUp, including any
        // files it writes first.
        SetUp();
    }
};

} // namespace

TEST_F(FirstStart, TheExportWindowOpensQuietlyAndTheSiteHoldsTheDocuments)
{
    // No window but the main one has been opened yet, so the files come from the start itself.
    EXPECT_TRUE(home.exists(shablonname));
    EXPECT_TRUE(home.exists(sitename));
    adddocument(QStringLiteral("first.htm"), encode1251(u(u"<p>Текст первого документа.</p>")),
                u(u"Первый документ"));
    // With an empty title the page takes its heading from the file name without its extension:
    // second.htm gives "second".
    adddocument(QStringLiteral("second.htm"), "<p>Second text.</p>", QString());
    workbench::TForm12& window = openworkbench();

    window.ui->ToolButton19->trigger();
    exporting::TForm15& exportwindow = window.importwindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&exportwindow));
    EXPECT_TRUE(fake->texts(QStringLiteral("message")).isEmpty())
        << fake->texts(QStringLiteral("message")).join(u'\n').toStdString();
    EXPECT_EQ(exportwindow.templateeditor().body(), exporting::startershablon().body);
    QTest::mouseClick(exportwindow.ui->Button2, Qt::LeftButton);
    ASSERT_TRUE(test::waituntil([&] { return !exportwindow.isVisible(); }));

    exporting::TForm31& site = opensite(window);
    EXPECT_TRUE(fake->texts(QStringLiteral("error")).isEmpty());
    EXPECT_TRUE(site.ui->SynEdit1->toPlainText().contains(QStringLiteral("<HV_CONTENT!>")));
    const QString folder = out.file(QStringLiteral("site"));
    QDir().mkpath(folder);
    site.choosefolder(folder);
    // A hard stop, since the pages are read back from this folder below.
    ASSERT_EQ(site.outputfolder(), folder);
    QTest::mouseClick(site.ui->Button1, Qt::LeftButton);
    ASSERT_TRUE(test::waituntil([&] { return !fake->texts(QStringLiteral("message")).isEmpty(); }));
    // The record has not been cleared since the start, so this one text is the only message of the
    // whole run, the export window included.
    EXPECT_EQ(fake->texts(QStringLiteral("message")),
              QStringList{u(u"Готово! Генерация сайта завершена.")});
    EXPECT_TRUE(fake->texts(QStringLiteral("question")).isEmpty()) << "the template is not empty";
    const QString first = decode1251(out.read(QStringLiteral("site/first.htm")));
    EXPECT_TRUE(first.contains(u(u"<title>Первый документ | ")));
    // Pages are written with CRLF line ends, so the expected text spells them out.
    EXPECT_TRUE(first.contains(u(u"<h1>Первый документ</h1>\r\n<p>Текст первого документа.</p>")))
        << first.toStdString();
    const QString second = decode1251(out.read(QStringLiteral("site/second.htm")));
    EXPECT_TRUE(second.contains(QStringLiteral("<h1>second</h1>\r\n<p>Second text.</p>")))
        << second.toStdString();
    const QString index = decode1251(out.read(QStringLiteral("site/index.htm")));
    EXPECT_TRUE(index.contains(QStringLiteral("<a href=\"first.htm\">"))) << index.toStdString();
    EXPECT_TRUE(index.contains(QStringLiteral("<a href=\"second.htm\">")));
    QTest::keyClick(&site, Qt::Key_Escape);
    ASSERT_TRUE(test::waituntil([&] { return !site.isVisible(); }));

    // Once the program has been closed, a template the user removes stays missing and is
    // reported as before.
    restart();
    ASSERT_TRUE(home.exists(QStringLiteral("new_options.ini")));
    // The file is removed while the program runs, so the next check covers both the closing and
    // the new start: neither may put it back.
    ASSERT_TRUE(QFile::remove(home.file(sitename)));
    restart();
    EXPECT_FALSE(home.exists(sitename));
    opensite(openworkbench());
    EXPECT_EQ(fake->texts(QStringLiteral("error")),
              QStringList{u(u"Не удается открыть файл \"") + home.file(sitename) + u'"'});
}

class FirstStartWithTemplates : public FirstStart {
protected:
    // The files must be in place before the base SetUp starts the program. A folder that bears the
    // template's name keeps a file from being created there.
    void SetUp() override
    {
        // The user's own page template, and a folder where the other template would go.
        home.write(sitename, "<p><HV_CONTENT!></p>\r\n");
        QDir().mkpath(home.file(shablonname));
        FirstStart::SetUp();
    }
};

TEST_F(FirstStartWithTemplates, WhatTheFolderHoldsIsLeftAsItWas)
{
    // Compared as raw bytes, so even a changed line end would fail.
    EXPECT_EQ(home.read(sitename), QByteArray("<p><HV_CONTENT!></p>\r\n"));
    EXPECT_TRUE(QFileInfo(home.file(shablonname)).isDir());
    exporting::TForm31& site = opensite(openworkbench());
    // The editor's plain text has a bare line feed where the file has CRLF.
    EXPECT_EQ(site.ui->SynEdit1->toPlainText(), QStringLiteral("<p><HV_CONTENT!></p>\n"));
}
