// The export windows on a desktop without a file manager, with the program's own message
// service: a WXR file written with "открыть папку по окончании" and a site generated with
// "открыть проводник по окончании" end in a message that names the file written, where
// nothing else would show where it went.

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
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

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

TEST_F(NoFileManager, TheExportWindowsNameTheFileTheyWrote)
{
    const QString wxr = QDir::cleanPath(out.file(QStringLiteral("import.xml")));
    const QString site = QDir::cleanPath(out.file(QStringLiteral("site")));
    ASSERT_TRUE(QDir().mkpath(site));
    struct Case {
        const char* window;
        // Opens the window, starts its command and waits for its end.
        std::function<void()> run;
        QStringList messages;
    };
    const Case cases[] = {
        {"WXR 1.1",
         [&] {
             exporting::TForm15 form(project, store, messages, program.path());
             form.openwindow();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
             form.ui->Edit3->setText(wxr);
             ASSERT_TRUE(form.ui->CheckBox1->isChecked()); // "открыть папку по окончании"
             bool finished = false;
             QObject::connect(&form, &exporting::TForm15::exportfinished, [&] { finished = true; });
             QTest::mouseClick(form.ui->Button1, Qt::LeftButton);
             ASSERT_TRUE(test::waituntil([&] { return finished; }));
             EXPECT_TRUE(QFileInfo(wxr).isFile());
         },
         {u(u"Не удалось открыть проводник системы!\n\nФайл: ") + wxr}},
        {"site",
         [&] {
             exporting::TForm31 form(project, messages, program.path(), out.path());
             form.show();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
             form.choosefolder(site);
             ASSERT_TRUE(form.ui->CheckBox3->isChecked()); // "открыть проводник по окончании"
             bool finished = false;
             QObject::connect(&form, &exporting::TForm31::runfinished, [&] { finished = true; });
             QTest::mouseClick(form.ui->Button1, Qt::LeftButton);
             ASSERT_TRUE(test::waituntil([&] { return finished; }));
         },
         {u(u"Готово! Генерация сайта завершена."),
          u(u"Не удалось открыть проводник системы!\n\nФайл: ") + site +
              QStringLiteral("/index.htm")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        test::MessageBoxReader boxes;
        c.run();
        EXPECT_EQ(boxes.texts, c.messages);
    }
}

} // namespace
