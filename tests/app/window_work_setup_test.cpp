// Quitting the program while the work of the boundary and template editors, the preview and the
// built-in browser goes on: the page loads of the boundary editor (its code, in cycle mode too,
// and its browser view), the previews started from the preview window and from the template
// editor, the built-in browser's page and its article saver. Each ends with the program, which
// asks nothing more and does not wait for the answer it was waiting for.

#include "window_work_test.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>

using namespace hv;
using namespace hv::test;
using namespace hv::test::windowwork;

namespace {

class SetupWindowQuit : public ::testing::TestWithParam<QuitCase> {};

// The windows are modal: with one open, the program is quit by a signal (a session's end, a
// kill), or as if the main window's menu were reached.
const QuitCase setupquitcases[] = {
    {"BoundaryEditorLoadOnSigterm", "boundary-load", Way::signal, 0},
    {"BoundaryEditorLoadByTheMenu", "boundary-load", Way::menu, 0},
    // The code is shown; the browser view's load of the page is held.
    {"BoundaryEditorBrowserOnSigterm", "boundary-browser", Way::signal, 1},
    {"CycleModeLoadOnSigterm", "boundary-cycle", Way::signal, 0},
    // The first preview is shown; the one started in the preview window is held.
    {"PreviewInThePreviewWindowOnSigterm", "preview-window", Way::signal, 1},
    {"TemplateEditorPreviewOnSigterm", "template-preview", Way::signal, 0},
    {"BrowserPageOnSigterm", "browser-page", Way::signal, 0},
    {"BrowserPageByTheMenu", "browser-page", Way::menu, 0},
    // The first picture is saved; the second is held.
    {"ArticleSaveOnSigterm", "article-save", Way::signal, 1},
};

} // namespace

TEST_P(SetupWindowQuit, TheWorkEndsWithTheProgram)
{
    const QuitCase& c = GetParam();
    test::TempDir home;
    LoopbackServer server;
    AnswerGate gate(c.answered);
    const auto held = [&gate](Route route) {
        route.before = gate.hook();
        return route;
    };
    const QByteArray text = "<html><body><p>один</p><p>два</p></body></html>";
    server.route("/page", held(Route::text(text)));
    server.route("/next", held(Route::text(text)));
    server.route("/a.png", held(Route::text("picture a", "image/png")));
    server.route("/b.png", held(Route::text("picture b", "image/png")));

    const QuitOutcome o =
        quitduring(c.operation, c.way, home, server, gate, [&] { return gate.held() == 1; });
    expectquitclean(o);
    if (QByteArray(c.operation) == "article-save") {
        // The picture saved stays and the article refers to it; the held one was not fetched,
        // and the article keeps its address. The article itself is written.
        EXPECT_EQ(QDir(home.file("content/images")).entryList(QDir::Files).size(), 1)
            << test::filesbelow(home.path()).join(u' ').toStdString();
        QFile article(home.file("content/article-0.htm"));
        ASSERT_TRUE(article.open(QIODevice::ReadOnly))
            << test::filesbelow(home.path()).join(u' ').toStdString();
        const QByteArray saved = article.readAll();
        EXPECT_TRUE(saved.contains("src=\"images/0.png\"")) << saved.toStdString();
        EXPECT_TRUE(saved.contains(QByteArray("src=\"" + server.url("/b.png").toUtf8() + "\"")))
            << saved.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(, SetupWindowQuit, ::testing::ValuesIn(setupquitcases), quitcasename);
