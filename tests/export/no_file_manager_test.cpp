// The export windows on a desktop without a file manager, with the program's own message
// service: every export that shows its result at the end (WXR with "открыть папку по
// окончании", Satellite-X and Zerber, which open their folder whatever that box says, the
// template export in one file and per document, the site with "открыть проводник по
// окончании") ends with the window usable at once, and names what it wrote in a notice that
// waits for nobody, where nothing else would show where it went.

#include "documents/workbench_project.h"
#include "export/import_export_window.h"
#include "export/site_window.h"
#include "export/starter_templates.h"
#include "project/settings_store.h"
#include "support/desktop_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "ui_import_export_window.h"
#include "ui_site_window.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace hv;
using hv::test::u;

namespace {

class NoFileManager : public ::testing::Test {
protected:
    test::TempDir program;
    test::TempDir docs;
    test::TempDir out;
    test::NoDesktopMessages messages;
    project::SettingsStore store;
    documents::WorkbenchProject project{program.path()};

    void SetUp() override
    {
        // The templates a first start puts into the program folder.
        exporting::placestartertemplates(program.path());
        const int group = project.nodeat(0);
        project.settext(group, QStringLiteral("News"));
        project.adddocument(group, docs.write(QStringLiteral("a.htm"),
                                              "<p>first document, long enough to export</p>"));
        project.adddocument(group, docs.write(QStringLiteral("b.htm"),
                                              "<p>second document, long enough to export</p>"));
    }
};

TEST_F(NoFileManager, TheExportWindowsAreUsableAtOnceAndNameWhatTheyWrote)
{
    const QString wxr = QDir::cleanPath(out.file(QStringLiteral("import.xml")));
    const QString satellite = QDir::cleanPath(out.file(QStringLiteral("satellite")));
    const QString zerber = QDir::cleanPath(out.file(QStringLiteral("zerber")));
    const QString onefile = QDir::cleanPath(out.file(QStringLiteral("template/import.xml")));
    const QString perdocument = QDir::cleanPath(out.file(QStringLiteral("perdocument")));
    const QString site = QDir::cleanPath(out.file(QStringLiteral("site")));
    ASSERT_TRUE(QDir().mkpath(site));
    const QString explorer = u(u"Не удалось открыть проводник системы!\n\n");
    // What the window was like the moment its work had ended.
    struct End {
        bool ended = false;
        QStringList boxes;
        QStringList disabled;
        QString notice;
    };
    struct Case {
        const char* what;
        // Opens the window, starts its command and waits for its end.
        std::function<End(test::MessageBoxReader&)> run;
        QStringList boxes;
        QString notice;
    };
    // The end of an export in the export window: every command button enabled.
    const auto exportend = [](exporting::TForm15& form, test::MessageBoxReader& boxes) {
        auto end = std::make_shared<End>();
        QObject::connect(&form, &exporting::TForm15::exportfinished, &form, [&form, &boxes, end] {
            end->ended = true;
            end->boxes = boxes.texts;
            for (QPushButton* b : form.findChildren<QPushButton*>())
                if (!b->isEnabled()) end->disabled << b->objectName();
            end->notice = test::opennoticetext();
        });
        return end;
    };
    const auto exportwith = [&](const char* target, std::function<void(exporting::TForm15&)> set,
                                const char* button) {
        return [this, target, set, button, exportend](test::MessageBoxReader& boxes) {
            exporting::TForm15 form(project, store, messages, program.path());
            form.openwindow();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
            form.ui->ComboBox1->setCurrentText(QString::fromUtf8(target));
            set(form);
            const auto end = exportend(form, boxes);
            QTest::mouseClick(form.findChild<QPushButton*>(QString::fromLatin1(button)),
                              Qt::LeftButton);
            EXPECT_TRUE(test::waituntil([&] { return end->ended; }));
            return *end;
        };
    };
    const Case cases[] = {
        {"WXR 1.1",
         exportwith(
             "Wordpress",
             [&](exporting::TForm15& form) {
                 form.ui->Edit3->setText(wxr);
                 // "открыть папку по окончании"
                 EXPECT_TRUE(form.ui->CheckBox1->isChecked());
             },
             "Button1"),
         {},
         explorer + u(u"Файл: ") + wxr},
        {"Satellite-X",
         exportwith(
             "Satellite-X",
             [&](exporting::TForm15& form) {
                 form.ui->CheckBox1->setChecked(false);
                 form.ui->Edit14->setText(satellite);
             },
             "Button6"),
         {},
         explorer + u(u"Папка: ") + satellite},
        {"Zerber",
         exportwith(
             "Zerber",
             [&](exporting::TForm15& form) {
                 form.ui->CheckBox1->setChecked(false);
                 form.ui->Edit16->setText(zerber);
             },
             "Button5"),
         {},
         explorer + u(u"Папка: ") + zerber},
        {"template in one file",
         exportwith(
             "По шаблону",
             [&](exporting::TForm15& form) {
                 form.ui->CheckBox1->setChecked(false);
                 form.ui->RadioButton6->setChecked(true);
                 form.ui->Edit17->setText(onefile);
             },
             "Button9"),
         {},
         explorer + u(u"Файл: ") + onefile},
        {"template per document",
         exportwith(
             "По шаблону",
             [&](exporting::TForm15& form) {
                 form.ui->RadioButton7->setChecked(true);
                 form.ui->Edit17->setText(perdocument + QStringLiteral("/import.xml"));
             },
             "Button9"),
         {},
         // The folder as the window names it, up to and with the path's last "/".
         explorer + u(u"Папка: ") + perdocument + QStringLiteral("/")},
        {"site",
         [&](test::MessageBoxReader& boxes) {
             exporting::TForm31 form(project, messages, program.path(), out.path());
             form.show();
             EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
             form.choosefolder(site);
             // "открыть проводник по окончании"
             EXPECT_TRUE(form.ui->CheckBox3->isChecked());
             End end;
             QObject::connect(&form, &exporting::TForm31::runfinished, &form, [&] {
                 end.ended = true;
                 end.boxes = boxes.texts;
                 if (!form.ui->Button1->isEnabled()) end.disabled << QStringLiteral("Button1");
                 end.notice = test::opennoticetext();
             });
             QTest::mouseClick(form.ui->Button1, Qt::LeftButton);
             EXPECT_TRUE(test::waituntil([&] { return end.ended; }));
             return end;
         },
         // The end of the site is said as ever; only what cannot be opened waits for nobody.
         {u(u"Готово! Генерация сайта завершена.")},
         explorer + u(u"Файл: ") + site + QStringLiteral("/index.htm")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MessageBoxReader boxes;
        const End end = c.run(boxes);
        ASSERT_TRUE(end.ended);
        EXPECT_EQ(end.boxes, c.boxes) << "no message held the window up";
        EXPECT_EQ(boxes.texts, c.boxes);
        EXPECT_EQ(end.disabled, QStringList()) << "the window usable at once";
        EXPECT_EQ(end.notice, QDir::toNativeSeparators(c.notice));
    }
    EXPECT_TRUE(QFileInfo(wxr).isFile());
    EXPECT_TRUE(QFileInfo(onefile).isFile());
    EXPECT_EQ(QDir(satellite).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(QDir(zerber).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(QDir(perdocument).entryList(QDir::Files).size(), 2);
}

} // namespace
