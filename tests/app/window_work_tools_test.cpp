// Quitting the program while the work of the link tools, the downloaders and the site scanner goes
// on: each ends with the program, which asks nothing more, does not wait for the answer it was
// waiting for, and keeps what was done. The scanner and the file downloader go on when their own
// window is closed; their work still ends with the program.

#include "window_work_test.h"

#include "support/test_support.h"

#include <QFileInfo>
#include <QStringList>

using namespace hv;
using namespace hv::test;
using namespace hv::test::windowwork;

namespace {

class ToolsQuit : public ::testing::TestWithParam<QuitCase> {
protected:
    void TearDown() override { qunsetenv("HARVELLA_IMAGE_SEARCH_URL"); }
};

// The main window is the link run's and the preview's window; the other windows are not modal,
// so the main window's menu and close button stay within the user's reach.
const QuitCase toolsquitcases[] = {
    {"LinkRunByTheMenu", "link-run", Way::menu},
    {"LinkRunByTheCloseButton", "link-run", Way::close},
    {"LinkRunOnSigterm", "link-run", Way::signal},
    {"LinkPreviewByTheMenu", "link-preview", Way::menu},
    {"LinkPreviewOnSigterm", "link-preview", Way::signal},
    {"SitemapByTheCloseButton", "sitemap", Way::close},
    {"SitemapOnSigterm", "sitemap", Way::signal},
    {"ScannerByTheMenu", "scanner", Way::menu},
    {"ScannerOnSigterm", "scanner", Way::signal},
    {"ScannerItsWindowClosedByTheCloseButton", "scanner-closed", Way::close},
    {"FileDownloadsOnSigterm", "file-downloads", Way::signal},
    {"FileDownloadsItsWindowClosedByTheMenu", "file-downloads-closed", Way::menu},
    {"ImageSearchByTheMenu", "image-search", Way::menu},
    {"ImageSearchOnSigterm", "image-search", Way::signal},
    {"ImageDownloadsByTheCloseButton", "image-downloads", Way::close},
};

// A listing page of the link run: one link of its own.
Route listing(int page)
{
    return Route::text("<a href=\"/found/" + QByteArray::number(page) + ".html\">x</a>");
}

// The lines of a list file the program wrote (addresses only, so one byte a character).
QStringList listfile(const QString& path)
{
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    return QString::fromLatin1(test::readfile(path))
        .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

TEST_P(ToolsQuit, TheWorkEndsWithTheProgram)
{
    const QuitCase& c = GetParam();
    const QByteArray operation = c.operation;
    test::TempDir home;
    LoopbackServer server;
    // The answers let go before the program is quit; `held` more are then waited for.
    int answered = 0, held = 1;
    // The operation as the helper program knows it.
    QString childoperation = QString::fromLatin1(c.operation);
    if (operation == "link-run" || operation == "link-preview") {
        answered = operation == "link-run" ? 2 : 0;
    } else if (operation == "scanner" || operation == "scanner-closed") {
        // Ten links, ten workers: each waits for its page.
        held = 10;
    } else if (operation == "file-downloads" || operation == "file-downloads-closed") {
        // Six files, three workers: two files come in, then each worker waits for its next.
        answered = 2;
        held = 3;
    } else if (operation == "image-downloads") {
        // Two queries give twelve pictures to ten workers: two come in, ten wait.
        answered = 2;
        held = 10;
        childoperation = QStringLiteral("image-search");
    }
    AnswerGate gate(answered);
    const auto gated = [&gate](Route r) {
        r.before = gate.hook();
        return r;
    };
    QByteArray fan, pictures;
    for (int i = 1; i <= 10; ++i) {
        server.route("/list/" + QByteArray::number(i) + ".html", gated(listing(i)));
        fan += "<a href=\"/f" + QByteArray::number(i) + ".html\">x</a>";
        server.route("/f" + QByteArray::number(i) + ".html", gated(Route::text("<p>page</p>")));
        server.route("/files/" + QByteArray::number(i) + ".bin",
                     gated(Route::text("file " + QByteArray::number(i), "application/zip")));
        const QByteArray picture = "/pics/" + QByteArray::number(i) + ".jpg";
        server.route(picture, gated(Route::text("picture", "image/jpeg")));
        if (i <= 6)
            pictures += "<a href=\"/imgres?imgurl=" + server.url(picture).toUtf8() + "&amp;x\">";
    }
    server.route("/sitemap.xml", gated(Route::text("<loc>http://a.test/1</loc>", "text/xml")));
    server.route("/fan.html", Route::text(fan));
    qputenv("HARVELLA_IMAGE_SEARCH_URL", server.url(QStringLiteral("/search")).toUtf8());
    const Route search = Route::text(pictures);
    server.route("/search", operation == "image-search" ? gated(search) : search);

    const QByteArray name = childoperation.toLatin1();
    const QuitOutcome o = quitduring(name.constData(), c.way, home, server, gate,
                                     [&] { return gate.held() == held; });
    expectquitclean(o);

    if (operation == "link-run") {
        // The two pages done have their links in the output; the three left stay listed as
        // they were.
        EXPECT_EQ(listfile(home.file(QStringLiteral("out/links.txt"))),
                  (QStringList{server.url(QStringLiteral("/found/1.html")),
                               server.url(QStringLiteral("/found/2.html"))}));
        QStringList rest;
        for (int i = 3; i <= 5; ++i) rest << server.url(QStringLiteral("/list/%1.html").arg(i));
        EXPECT_EQ(listfile(home.file(QStringLiteral("urllist.hvl"))), rest);
    } else if (operation == "sitemap") {
        EXPECT_TRUE(listfile(home.file(QStringLiteral("urllist.hvl"))).isEmpty());
    } else if (operation.startsWith("file-downloads")) {
        // The two files done are kept whole; none cut short is left, whole or in part.
        const QStringList files = test::filesbelow(home.file(QStringLiteral("save")));
        EXPECT_EQ(files.size(), 2) << files.join(u' ').toStdString();
        for (const QString& f : files)
            EXPECT_EQ(test::readfile(home.file(QStringLiteral("save/") + f)),
                      "file " + QFileInfo(f).baseName().toLatin1());
    } else if (operation == "image-downloads") {
        EXPECT_EQ(test::filesbelow(home.file(QStringLiteral("pictures"))).size(), 2)
            << test::filesbelow(home.path()).join(u' ').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(, ToolsQuit, ::testing::ValuesIn(toolsquitcases), quitcasename);
