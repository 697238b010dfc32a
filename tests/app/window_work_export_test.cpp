// Quitting the program while the CSV editor's picture or script run goes on: the run ends with
// the program, which asks nothing more and does not wait for the answer it was waiting for.

#include "window_work_test.h"

#include "support/test_support.h"

#include <QDir>

using namespace hv;
using namespace hv::test;
using namespace hv::test::windowwork;

namespace {

class CsvEditorQuit : public ::testing::TestWithParam<QuitCase> {
protected:
    void TearDown() override { qunsetenv("HARVELLA_IMAGE_SEARCH_URL"); }
};

// The editor is modal: with it open, the program is quit by a signal (a session's end, a kill).
const QuitCase csvquitcases[] = {
    {"PicturesOnSigterm", "csv-pictures", Way::signal},
    {"ScriptOnSigterm", "csv-script", Way::signal},
    // As if the main window's menu were reached: the editor's own close ends the run first.
    {"PicturesByTheMenu", "csv-pictures", Way::menu},
};

} // namespace

TEST_P(CsvEditorQuit, TheRunEndsWithTheProgram)
{
    const QuitCase& c = GetParam();
    test::TempDir home;
    LoopbackServer server;
    // Two rows are answered; the third row's request is held until the program has ended.
    AnswerGate gate(2);
    const bool pictures = QByteArray(c.operation) == "csv-pictures";
    if (pictures) {
        qputenv("HARVELLA_IMAGE_SEARCH_URL", server.url("/search").toUtf8());
        Route search = Route::text(
            "<a href=\"/imgres?imgurl=" + server.url("/a.jpg").toUtf8() +
            "&amp;x\"><a href=\"/imgres?imgurl=" + server.url("/b.jpg").toUtf8() + "&amp;x\">");
        search.before = gate.hook();
        server.route("/search", search);
        server.route("/a.jpg", Route::text("picture", "image/jpeg"));
        server.route("/b.jpg", Route::text("picture", "image/jpeg"));
    } else {
        Route script = Route::text("OK");
        script.before = gate.hook();
        server.route("/script", script);
    }
    const QuitOutcome o =
        quitduring(c.operation, c.way, home, server, gate, [&] { return gate.held() == 1; });
    expectquitclean(o);
    if (pictures) {
        // The two rows done have their pictures; the held row made none, whole or part.
        EXPECT_EQ(QDir(home.file("images")).entryList(QDir::Files | QDir::Hidden).size(), 2)
            << test::filesbelow(home.path()).join(u' ').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(, CsvEditorQuit, ::testing::ValuesIn(csvquitcases), quitcasename);
