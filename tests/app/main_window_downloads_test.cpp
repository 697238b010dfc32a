// The download tools in the program: closing the main window while they download.

#include "links/file_downloader.h"
#include "links/file_downloader_window.h"
#include "links/image_search_parser.h"
#include "links/image_search_window.h"
#include "main_window_fixture.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "support/loopback_server.h"
#include "support/wait_until.h"
#include "ui_file_downloader_window.h"
#include "ui_image_search_window.h"
#include "ui_main_window.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>

using namespace hv;
using hv::test::LoopbackServer;
using hv::test::Route;

namespace {

class MainWindowDownloadsTest : public test::MainWindowFixture {};

TEST_F(MainWindowDownloadsTest, ToolbarOpensBothToolsOverTheSessionsDownloads)
{
    QAction* massdownload = form->ui->ToolButton14;
    QAction* imagesearch = form->ui->ToolButton22;
    ASSERT_TRUE(massdownload->isEnabled());
    ASSERT_TRUE(imagesearch->isEnabled());

    massdownload->trigger();
    links::TForm47& tool = form->filedownloader();
    EXPECT_TRUE(tool.isVisible());
    EXPECT_FALSE(tool.isModal());
    EXPECT_EQ(tool.ui->Edit1->text(), home.path() + QStringLiteral("content/downloads/"));
    // "добавить из списка парсинга" reads the main list.
    store()
        .list(project::keys::link_list)
        ->setitems({"http://a.test/1.jpg", "http://a.test/2.jpg"});
    QTest::mouseClick(tool.ui->Button4, Qt::LeftButton);
    EXPECT_EQ(session->massdownloads().queue().count(), 2);
    // Esc closes it; the list stays with the Session, and the window shows it again.
    QApplication::setActiveWindow(&tool);
    QTest::keyClick(&tool, Qt::Key_Escape);
    EXPECT_FALSE(tool.isVisible());
    massdownload->trigger();
    EXPECT_EQ(&form->filedownloader(), &tool);
    EXPECT_EQ(tool.ui->ListBox1->model()->rowCount(), 2);

    imagesearch->trigger();
    links::TForm58& parser = form->imagesearchparser();
    EXPECT_TRUE(parser.isVisible());
    EXPECT_EQ(parser.ui->Edit2->text(), home.path() + QStringLiteral("content"));
    EXPECT_EQ(parser.ui->ListBox1->model(), &session->imagedownloads().queue().model());
}

TEST_F(MainWindowDownloadsTest, ClosingDuringSlowDownloadsEndsEveryWorkerWithoutPartialFiles)
{
    LoopbackServer server;
    // Half of each file comes at once; the rest is held for as long as the test lasts, so the
    // close comes while every transfer is under way and only cutting it short ends it.
    test::HeldAnswers held;
    Route slow = Route::text(QByteArray(4000, 'z'), "application/octet-stream");
    slow.dripafter = 2000;
    slow.midway = held.hook();
    QStringList files, pictures;
    for (int i = 0; i < 10; ++i) {
        const QString path = QStringLiteral("/f/%1.bin").arg(i);
        server.route(path.toUtf8(), slow);
        files << server.url(path);
        pictures << server.url(path) + QStringLiteral("[foldename]:q");
    }
    const QString save = home.path() + QStringLiteral("save/");
    links::MassDownloadEngine& mass = session->massdownloads();
    links::ImageDownloadEngine& images = session->imagedownloads();
    mass.queue().append(files);
    images.queue().append(pictures);
    ASSERT_EQ(mass.start({save + QStringLiteral("files"), 10, true, false}), 10);
    ASSERT_EQ(images.start({save + QStringLiteral("pictures"), false}), 10);
    ASSERT_TRUE(test::waituntil([&] { return server.requests().size() == 20; }));

    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(mass.busy());
    EXPECT_FALSE(images.busy());
    QDirIterator it(save, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList left;
    while (it.hasNext()) left << it.next();
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    form.reset();
    session.reset();
}

} // namespace
