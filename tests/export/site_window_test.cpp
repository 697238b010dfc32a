// The site generator's windows offscreen over a real project: the workbench's command, a run
// without a folder, a stop during the first pass, a whole run, the macro buttons and the files
// the two windows keep.

#include "../workbench/workbench_fixture.h"
#include "export/site_generator.h"
#include "export/site_window.h"
#include "support/right_click.h"
#include "support/wait_until.h"
#include "text/core/codec1251.h"
#include "ui_custom_code_window.h"
#include "ui_site_window.h"
#include "widgets/folder_tree.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace hv;
using hv::test::u;

namespace {

class SiteWindow : public hv::test::WorkbenchFixture {
protected:
    test::TempDir out;
    std::unique_ptr<exporting::TForm31> site;

    void SetUp() override
    {
        WorkbenchFixture::SetUp();
        program.write(
            QStringLiteral("gen_template.hvc"),
            "<html><head><HV_META!></head><body><HV_MENU!><HV_CONTENT!></body></html>\r\n");
        project.settext(group(), QStringLiteral("News"));
        add(QStringLiteral("a.htm"), "<p>alpha</p>");
        add(QStringLiteral("b.htm"), "<p>beta</p>");
    }
    void TearDown() override
    {
        site.reset();
        WorkbenchFixture::TearDown();
    }
    exporting::TForm31& opensite()
    {
        site = std::make_unique<exporting::TForm31>(project, messages, program.path(), out.path());
        site->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(site.get()));
        return *site;
    }
    bool runwith(const std::function<void()>& action)
    {
        bool finished = false;
        const auto c = QObject::connect(site.get(), &exporting::TForm31::runfinished,
                                        [&] { finished = true; });
        action();
        const bool ended = hv::test::waituntil([&] { return finished; });
        QObject::disconnect(c);
        return ended;
    }
};

} // namespace

TEST_F(SiteWindow, WorkbenchCommandOpensItWithTheCountAndTheTemplate)
{
    ui().ToolButton18->trigger();
    exporting::TForm31& form = window->sitewindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), u(u" Генерация html сайта"));
    EXPECT_TRUE(form.isModal());
    EXPECT_EQ(form.ui->Label1->text(), u(u"документов к генерации сайта: 2"));
    EXPECT_TRUE(
        form.ui->SynEdit1->toPlainText().startsWith(QStringLiteral("<html><head><HV_META!>")));
    EXPECT_TRUE(form.ui->Button1->isEnabled());
    EXPECT_FALSE(form.ui->Button9->isEnabled());

    // No folder chosen: refused, nothing written.
    QTest::mouseClick(form.ui->Button1, Qt::LeftButton);
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{u(u"Выберите папку для сохранения сайта")});
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/index.htm")));
    EXPECT_TRUE(form.ui->Button1->isEnabled());

    // Closing writes the template back.
    form.ui->SynEdit1->setPlainText(QStringLiteral("<p><HV_CONTENT!></p>\nline"));
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(hv::test::waituntil([&] { return !form.isVisible(); }));
    EXPECT_EQ(program.read(QStringLiteral("gen_template.hvc")),
              QByteArray("<p><HV_CONTENT!></p>\r\nline"));
}

TEST_F(SiteWindow, RunWritesTheSiteAndShowsTheIndex)
{
    exporting::TForm31& form = opensite();
    QDir().mkpath(out.file(QStringLiteral("site")));
    form.choosefolder(out.file(QStringLiteral("site")));
    ASSERT_EQ(form.outputfolder(), out.file(QStringLiteral("site")));
    EXPECT_EQ(form.ui->Label7->text(), u(u"путь сохранения: ") + out.file(QStringLiteral("site")));
    // A right click chooses the folder under it; the tree's menu opens the chosen folder.
    const QString other = QDir::cleanPath(out.file(QStringLiteral("other")));
    QDir().mkpath(other);
    widgets::FolderTree& tree = form.foldertree();
    QModelIndex row;
    ASSERT_TRUE(hv::test::waituntil([&] {
        row = tree.folderindex(other);
        return !tree.visualRect(row).isEmpty();
    }));
    hv::test::rightclick(tree, row);
    EXPECT_EQ(form.outputfolder(), other);
    EXPECT_EQ(form.ui->Label7->text(), u(u"путь сохранения: ") + other);
    tree.foldermenu()->close();
    form.findChild<QAction*>(QStringLiteral("N2"))->trigger();
    EXPECT_EQ(messages.texts(QStringLiteral("shellopen")), QStringList{other});
    messages.clear();
    form.choosefolder(out.file(QStringLiteral("site")));
    form.ui->RadioButton3->setChecked(true);
    ASSERT_TRUE(runwith([&] { QTest::mouseClick(form.ui->Button1, Qt::LeftButton); }));
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{u(u"Готово! Генерация сайта завершена.")});
    EXPECT_EQ(messages.texts(QStringLiteral("showinfolder")),
              QStringList{out.file(QStringLiteral("site/index.htm"))});
    EXPECT_EQ(QDir(out.file(QStringLiteral("site"))).entryList(QDir::Files, QDir::Name),
              (QStringList{"a.htm", "b.htm", "index.htm", "sitemap.htm"}));
    const QByteArray index = out.read(QStringLiteral("site/index.htm"));
    EXPECT_TRUE(index.startsWith("\xEF\xBB\xBF<html><head><meta http-equiv=\"Content-Type\" "
                                 "content=\"text/html; charset=utf-8\" />"));
    EXPECT_TRUE(form.ui->Button1->isEnabled());
    EXPECT_FALSE(form.ui->Button9->isEnabled());
}

TEST_F(SiteWindow, ADocumentAboutTemplatesShowsItsMacrosAsText)
{
    // A user's notes on templates: the document names the custom block and the title, which the
    // template writes after the content; the page shows the notes as written and fills the
    // template's own.
    const QByteArray notes = "<p>Put <HV_CUSTOM!> where the code goes and <HV_TITLE!> in "
                             "the head; <HV_MENU!> <HV_TAGS!> <FILE=x.txt></p>";
    const int id = add(QStringLiteral("notes.htm"), notes);
    project.setattribute(project.slot(id), documents::TitleField, QStringLiteral("Notes"));
    project.setattribute(project.slot(id), documents::TagsField, QStringLiteral("a <HV_TITLE!>"));
    program.write(QStringLiteral("custom.hvc"), "<script>counter()</script>");
    exporting::TForm31& form = opensite();
    form.ui->SynEdit1->setPlainText(
        QStringLiteral("<html><body><HV_CONTENT!>\n<div><HV_CUSTOM!></div>\n<h2><HV_TITLE!></h2>"
                       "\n<i><HV_TAGS!></i><HV_MENU!></body></html>"));
    const QString site = out.file(QStringLiteral("site"));
    QDir().mkpath(site);
    form.choosefolder(site);
    ASSERT_TRUE(runwith([&] { QTest::mouseClick(form.ui->Button1, Qt::LeftButton); }));
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{u(u"Готово! Генерация сайта завершена.")});
    const QString page = QString::fromLatin1(out.read(QStringLiteral("site/notes.htm")));
    EXPECT_TRUE(page.startsWith(QStringLiteral("<html><body><h1>Notes</h1>\r\n") +
                                QString::fromLatin1(notes) + QStringLiteral("\r\n")))
        << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("<div><script>counter()</script>\r\n</div>\r\n"
                                             "<h2>Notes</h2>\r\n<i>a <HV_TITLE!></i><p><a href=")))
        << page.toStdString();
}

TEST_F(SiteWindow, StopAndClosingDuringTheFirstPassWriteNothing)
{
    // A document whose file is a pipe holds the first pass until the test lets it go.
    const QString fifo = docs.file(QStringLiteral("slow.htm"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    project.adddocument(group(), fifo);
    add(QStringLiteral("c.htm"), "<p>gamma</p>");
    // The writing end opens once the run has opened the pipe to read it, however long a busy
    // machine takes to get there; the read ends when it closes.
    const QByteArray path = QFile::encodeName(fifo);
    const auto held = [&] {
        int fd = -1;
        EXPECT_TRUE(hv::test::waituntil(
            [&] {
                if (fd < 0) fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                return fd >= 0;
            },
            60000))
            << "the run never opened the pipe";
        return fd;
    };
    for (const bool closing : {false, true}) {
        messages.clear();
        exporting::TForm31& form = opensite();
        QDir().mkpath(out.file(QStringLiteral("site")));
        form.choosefolder(out.file(QStringLiteral("site")));
        ASSERT_TRUE(runwith([&] {
            QTest::mouseClick(form.ui->Button1, Qt::LeftButton);
            EXPECT_TRUE(form.running());
            const int fd = held();
            EXPECT_TRUE(form.ui->Button9->isEnabled());
            if (closing)
                form.close();
            else
                QTest::mouseClick(form.ui->Button9, Qt::LeftButton);
            EXPECT_TRUE(form.isVisible()) << "the window waits for the run";
            if (fd >= 0) ::close(fd);
        }));
        EXPECT_EQ(messages.texts(QStringLiteral("message")),
                  QStringList{u(u"Прервано пользователем!")});
        EXPECT_TRUE(QDir(out.file(QStringLiteral("site"))).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(form.ui->Button1->isEnabled());
        EXPECT_FALSE(form.ui->Button9->isEnabled());
        EXPECT_EQ(form.isVisible(), !closing);
    }
}

// A project on disk as the workbench holds it: nested groups and an empty one, Windows-1251,
// UTF-8 and UTF-16 files, a changed document whose current text waits in its cache file, a
// document the disk no longer has, and more than ten documents in one group. The site the
// window writes is the one kept under tests/export/data/site/window, byte for byte.
TEST_F(SiteWindow, ARealProjectGivesTheKeptSite)
{
    project.settext(group(), u(u"Новости"));
    const int archive = project.insertsubgroup(group(), u(u"Архив"));
    add(QStringLiteral("old.htm"), encode1251(u(u"<p>Старая заметка из архива.</p>")), archive);
    project.insertsubgroup(archive, u(u"Пустая"));
    const int utf =
        add(QStringLiteral("utf.htm"),
            QByteArray("\xEF\xBB\xBF") + u(u"<p>Текст в UTF-8 со звездой ★.</p>").toUtf8());
    project.setattribute(project.slot(utf), documents::TitleField, u(u"Звезда"));
    project.setattribute(project.slot(utf), documents::TagsField, u(u"звезда, utf"));
    const QString wide = u(u"<p>Текст в UTF-16.</p>\r\n<!--more-->\r\nПосле отметки.");
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
    add(QStringLiteral("wide.txt"), utf16);
    // Changed in the editor: the cache file holds its current text, the source the old one.
    const int changed = add(QStringLiteral("changed.htm"), "<p>the text on disk</p>");
    QDir().mkpath(QFileInfo(project.cachefilename(changed)).path());
    QFile cache(project.cachefilename(changed));
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    cache.write(encode1251(u(u"<p>Изменённый текст из кэша.</p>\r\n")));
    cache.close();
    project.setstate(changed, documents::ChangedState);
    project.adddocument(group(), docs.file(QStringLiteral("gone.htm")));
    const int many = project.addgroup(u(u"Много"));
    for (int d = 0; d < 12; ++d) {
        QString text;
        for (int w = 0; w <= 30 * d; ++w) text += u(u"<b>слово</b> текст, ");
        add(QStringLiteral("many%1.htm").arg(d), encode1251(text), many);
    }
    program.write(QStringLiteral("custom.hvc"), "<!-- one -->");
    program.write(QStringLiteral("custom2.hvc"), encode1251(u(u"<p>второй блок</p>")));
    // The template's file macro names its file bare, found in the current folder: a listing page
    // shows the macro as written.
    out.write(QStringLiteral("lines.txt"), "L0\r\nL1\r\nL2\r\n");
    const QString lines = QStringLiteral("lines.txt");
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(out.path()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(current); });

    exporting::TForm31& form = opensite();
    form.ui->SynEdit1->setPlainText(
        QStringLiteral("<html><head><HV_META!><HV_CUSTOM!></head>\n<body><HV_MENU!>\n"
                       "<h2><HV_TITLE!></h2><HV_CONTENT!>\n<HV_CUSTOM2!><FILE=") +
        lines + QStringLiteral(">\n</body></html>"));
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "utf-8" : "ansi");
        messages.clear();
        const QString site = out.file(utf8 ? QStringLiteral("utf8") : QStringLiteral("ansi"));
        QDir().mkpath(site);
        form.choosefolder(site);
        (utf8 ? form.ui->RadioButton3 : form.ui->RadioButton2)->setChecked(true);
        ASSERT_TRUE(runwith([&] { QTest::mouseClick(form.ui->Button1, Qt::LeftButton); }));
        EXPECT_EQ(messages.texts(QStringLiteral("message")),
                  QStringList{u(u"Готово! Генерация сайта завершена.")});
        const QString kept = QStringLiteral(HV_TESTS_DIR "/export/data/site/window/") +
                             (utf8 ? QStringLiteral("utf8") : QStringLiteral("ansi"));
        const QStringList files = QDir(site).entryList(QDir::Files, QDir::Name);
        if (qEnvironmentVariableIntValue("HV_UPDATE_GOLDEN") == 1) {
            QDir(kept).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(kept));
            for (const QString& file : files)
                ASSERT_TRUE(QFile::copy(site + u'/' + file, kept + u'/' + file));
            continue;
        }
        EXPECT_EQ(files, QDir(kept).entryList(QDir::Files, QDir::Name));
        for (const QString& file : files)
            EXPECT_EQ(hv::test::readfile(site + u'/' + file),
                      hv::test::readfile(kept + u'/' + file))
                << file.toStdString();
    }
}

// A page that cannot be written (a folder stands where b's page must go, which stops root as
// well): the run ends there with the platform's error naming the page; the page before it
// stays written, none after it is.
TEST_F(SiteWindow, APageThatCannotBeWrittenEndsTheRunWithItsName)
{
    exporting::TForm31& form = opensite();
    const QString site = out.file(QStringLiteral("site"));
    ASSERT_TRUE(QDir().mkpath(site + QStringLiteral("/b.htm/inside")));
    form.choosefolder(site);
    ASSERT_TRUE(runwith([&] { QTest::mouseClick(form.ui->Button1, Qt::LeftButton); }));
    EXPECT_EQ(messages.texts(QStringLiteral("error")),
              QStringList{u(u"Не удалось сохранить файл ") + site + QStringLiteral("/b.htm")});
    EXPECT_TRUE(messages.texts(QStringLiteral("message")).isEmpty());
    EXPECT_TRUE(messages.texts(QStringLiteral("showinfolder")).isEmpty());
    EXPECT_EQ(QDir(site).entryList(QDir::Files, QDir::Name), QStringList{"a.htm"});
    EXPECT_TRUE(form.ui->Button1->isEnabled());
    EXPECT_FALSE(form.ui->Button9->isEnabled());
    EXPECT_TRUE(form.ui->StatusBar1->currentMessage().isEmpty());
}

// The folder chosen for the site holds the project's documents: their pages would replace them.
// The run says which document and writes nothing; the documents stay as they were.
TEST_F(SiteWindow, AFolderThatHoldsTheDocumentsIsRefusedWithTheDocumentsName)
{
    exporting::TForm31& form = opensite();
    const QDir folder(docs.path());
    const QStringList before = folder.entryList(QDir::Files, QDir::Name);
    form.choosefolder(QDir::cleanPath(docs.path()));
    ASSERT_TRUE(runwith([&] { QTest::mouseClick(form.ui->Button1, Qt::LeftButton); }));
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{u(u"Сайт не создан: его страница заменила бы документ проекта\n\r") +
                          docs.file(QStringLiteral("a.htm")) +
                          u(u"\n\rВыберите для сайта другую папку.")});
    EXPECT_TRUE(messages.texts(QStringLiteral("error")).isEmpty());
    EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name), before);
    EXPECT_EQ(docs.read(QStringLiteral("a.htm")), QByteArray("<p>alpha</p>"));
    EXPECT_EQ(docs.read(QStringLiteral("b.htm")), QByteArray("<p>beta</p>"));
    EXPECT_TRUE(form.ui->Button1->isEnabled());
}

TEST_F(SiteWindow, MacroButtonsAndTheCustomBlocks)
{
    exporting::TForm31& form = opensite();
    form.ui->SynEdit1->setPlainText(QStringLiteral("<body></body>"));
    form.ui->SynEdit1->setcaret(6);
    messages.answeryes();
    QTest::mouseClick(form.ui->Button4, Qt::LeftButton);
    EXPECT_EQ(messages.texts(QStringLiteral("question")),
              QStringList{u(u"Тег <HV_MENU!> не найден в шаблоне. Вставить его на место "
                            u"курсора/выделенного кода?")});
    EXPECT_EQ(form.ui->SynEdit1->toPlainText(), QStringLiteral("<body><HV_MENU!></body>"));
    QTest::mouseClick(form.ui->Button4, Qt::LeftButton);
    EXPECT_EQ(form.ui->SynEdit1->selectedtext(), QStringLiteral("<HV_MENU!>"));
    EXPECT_EQ(messages.texts(QStringLiteral("question")).size(), 1);

    // The custom blocks: written at closing, read again at the next showing.
    exporting::TForm32& custom = form.customwindow();
    QTest::mouseClick(form.ui->Button2, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&custom));
    EXPECT_EQ(custom.windowTitle(), u(u" Вставка дополнительного кода"));
    // No custom.hvc yet: the blocks open empty, without a word, and are written at closing.
    EXPECT_TRUE(messages.texts(QStringLiteral("error")).isEmpty());
    EXPECT_TRUE(custom.ui->Memo1->toPlainText().isEmpty());
    custom.ui->Memo1->setPlainText(QStringLiteral("one\ntwo"));
    custom.ui->Memo2->setPlainText(u(u"второй"));
    custom.ui->Memo3->setPlainText(QStringLiteral("<script>3</script>"));
    QTest::mouseClick(custom.ui->Button1, Qt::LeftButton);
    EXPECT_TRUE(hv::test::waituntil([&] { return !custom.isVisible(); }));
    EXPECT_EQ(program.read(QStringLiteral("custom.hvc")), QByteArray("one\r\ntwo"));
    EXPECT_EQ(program.read(QStringLiteral("custom3.hvc")), QByteArray("<script>3</script>"));
    custom.ui->Memo2->clear();
    QTest::mouseClick(form.ui->Button2, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&custom));
    EXPECT_EQ(custom.ui->Memo1->toPlainText(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(custom.ui->Memo2->toPlainText(), u(u"второй"));
    QTest::keyClick(&custom, Qt::Key_Escape);
}

TEST_F(SiteWindow, AnEmptyTemplateIsToldBeforeItsEmptyPagesAreWritten)
{
    // A missing template file: the error as always, an empty editor.
    QFile::remove(program.file(QStringLiteral("gen_template.hvc")));
    exporting::TForm31& form = opensite();
    EXPECT_EQ(messages.texts(QStringLiteral("error")),
              QStringList{u(u"Не удается открыть файл \"") +
                          program.file(QStringLiteral("gen_template.hvc")) + u'"'});
    EXPECT_EQ(form.ui->SynEdit1->toPlainText(), QString());
    const QString site = out.file(QStringLiteral("site"));
    QDir().mkpath(site);
    form.choosefolder(site);
    const QString question = u(u"Шаблон сайта пуст: все страницы сайта, кроме карты сайта, "
                               u"получатся пустыми. Все равно создать сайт?");
    // Empty, then blank lines only: "No" writes nothing and leaves the window as it was.
    for (const QString& text : {QString(), QStringLiteral("  \n\t\n")}) {
        messages.clear();
        form.ui->SynEdit1->setPlainText(text);
        messages.answerno();
        QTest::mouseClick(form.ui->Button1, Qt::LeftButton);
        EXPECT_EQ(messages.texts(QStringLiteral("question")), QStringList{question});
        EXPECT_TRUE(messages.texts(QStringLiteral("message")).isEmpty());
        EXPECT_FALSE(form.running());
        EXPECT_TRUE(form.ui->Button1->isEnabled());
        EXPECT_TRUE(QDir(site).entryList(QDir::Files).isEmpty());
    }
    // "Yes": the site the template makes, empty pages and the sitemap's lines.
    messages.clear();
    messages.answeryes();
    ASSERT_TRUE(runwith([&] { QTest::mouseClick(form.ui->Button1, Qt::LeftButton); }));
    EXPECT_EQ(messages.texts(QStringLiteral("question")), QStringList{question});
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{u(u"Готово! Генерация сайта завершена.")});
    ASSERT_TRUE(QFileInfo::exists(out.file(QStringLiteral("site/a.htm"))));
    EXPECT_TRUE(out.read(QStringLiteral("site/a.htm")).trimmed().isEmpty());
    EXPECT_TRUE(out.read(QStringLiteral("site/sitemap.htm")).contains("a.htm"));

    // A template with something in it is not asked about.
    messages.clear();
    form.ui->SynEdit1->setPlainText(QStringLiteral("<p><HV_CONTENT!></p>"));
    ASSERT_TRUE(runwith([&] { QTest::mouseClick(form.ui->Button1, Qt::LeftButton); }));
    EXPECT_TRUE(messages.texts(QStringLiteral("question")).isEmpty());
    EXPECT_TRUE(out.read(QStringLiteral("site/a.htm")).contains("alpha"));
}

TEST_F(SiteWindow, ScreenshotsWhenAsked)
{
    const QString dir = qEnvironmentVariable("HV_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "HV_SCREENSHOT_DIR not set";
    exporting::TForm31& form = opensite();
    form.showcount(2);
    QTest::qWait(200);
    EXPECT_TRUE(form.grab().save(dir + QStringLiteral("/site.png")));
    exporting::TForm32& custom = form.customwindow();
    custom.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&custom));
    QTest::qWait(100);
    EXPECT_TRUE(custom.grab().save(dir + QStringLiteral("/custom.png")));
}
