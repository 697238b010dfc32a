// The download tools in the program: closing the main window while they download.

#include "links/file_downloader.h"
#include "links/image_search_parser.h"
#include "main_window_fixture.h"
#include "support/loopback_server.h"
#include "support/wait_until.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>

using namespace hv;
using hv::test::LoopbackServer;
using hv::test::Route;

namespace {

class MainWindowDownloadsTest : public test::MainWindowFixture {};

TEST_F(MainWindowDownloadsTest, ClosingDuringSlowDownloadsEndsEveryWorkerWithoutPartialFiles)
{
    LoopbackServer server;
    Route slow = Route::text(QByteArray(4000, 'z'), "application/octet-stream");
    slow.dripms = 5; // 20 seconds a file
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

    QElapsedTimer clock;
    clock.start();
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_LT(clock.elapsed(), 10000);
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
