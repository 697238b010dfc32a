// Quitting the program while the main window's runs or its own windows' work goes on: a content
// run and a preview, a scheduled pass, a proxy check, the update centre's requests and the site
// authorization's login end with the program, which asks nothing more (not even the run's
// after-parsing script) and does not wait for the answer it was waiting for.

#include "window_work_test.h"

#include "support/test_support.h"

using namespace hv;
using namespace hv::test;
using namespace hv::test::windowwork;

namespace {

QByteArray pagemark(int i)
{
    return "page " + QByteArray::number(i) + " of the site";
}

// /p1, /p2, /p3 (and the scheduler's /s1, /s2), each answering through the gate, and the
// after-parsing script's /after.
void routepages(LoopbackServer& server, const AnswerGate& gate)
{
    for (int i = 1; i <= 3; ++i) {
        Route page = Route::text("<html><title>" + pagemark(i) + "</title><body><p>" + pagemark(i) +
                                 "</p></body></html>");
        page.before = gate.hook();
        server.route("/p" + QByteArray::number(i), page);
        if (i <= 2) server.route("/s" + QByteArray::number(i), page);
    }
    server.route("/after", Route::text("ok"));
}

// The documents below the run's save folder.
QList<QByteArray> documents(const test::TempDir& home)
{
    QList<QByteArray> found;
    for (const QString& name : test::filesbelow(home.file(QStringLiteral("out"))))
        found.append(test::readfile(home.file(QStringLiteral("out/")) + name));
    return found;
}

class ContentRunQuit : public ::testing::TestWithParam<QuitCase> {};

const QuitCase contentcases[] = {
    {"RunByTheMenu", "content-run", Way::menu},
    {"RunByTheCloseButton", "content-run", Way::close},
    {"RunOnSigterm", "content-run", Way::signal},
    {"PreviewByTheCloseButton", "preview", Way::close},
    {"PreviewOnSigterm", "preview", Way::signal},
};

} // namespace

// The run stops as its stop button would stop it: the page done is kept, the page held and the
// one after it stay in the list the program saves, and the run's end posts no script.
TEST_P(ContentRunQuit, TheRunEndsWithTheProgram)
{
    const QuitCase& c = GetParam();
    const bool run = QByteArray(c.operation) == "content-run";
    test::TempDir home;
    LoopbackServer server;
    AnswerGate gate(run ? 1 : 0);
    routepages(server, gate);
    const QuitOutcome o =
        quitduring(c.operation, c.way, home, server, gate, [&] { return gate.held() == 1; });
    expectquitclean(o);
    if (!run) return;
    const QList<QByteArray> docs = documents(home);
    ASSERT_EQ(docs.size(), 1) << o.told;
    EXPECT_TRUE(docs.first().contains(pagemark(1)));
    const QByteArray saved = test::readfile(home.file(QStringLiteral("new_options.ini")));
    for (const char* page : {"/p2", "/p3"})
        EXPECT_TRUE(saved.contains(server.url(QString::fromLatin1(page)).toUtf8())) << page;
}

INSTANTIATE_TEST_SUITE_P(, ContentRunQuit, ::testing::ValuesIn(contentcases), quitcasename);

namespace {

class RunScriptsQuit : public ::testing::TestWithParam<QuitCase> {};

// The run's scripts are posted away from the window: a quit while the server holds one reaches
// the program at once. `answered` 0: the before-parsing script is held; 2: it and the page are
// answered and the after-parsing script is held.
const QuitCase scriptcases[] = {
    {"BeforeParsingOnSigterm", "content-run-scripts", Way::signal, 0},
    {"BeforeParsingByTheMenu", "content-run-scripts", Way::menu, 0},
    {"AfterParsingOnSigterm", "content-run-scripts", Way::signal, 2},
    {"AfterParsingByTheCloseButton", "content-run-scripts", Way::close, 2},
};

} // namespace

TEST_P(RunScriptsQuit, TheScriptsEndWithTheProgram)
{
    const QuitCase& c = GetParam();
    test::TempDir home;
    LoopbackServer server;
    AnswerGate gate(c.answered);
    const QByteArray page = "<html><body><p>" + pagemark(1) + "</p></body></html>";
    for (const QByteArray path : {"/before", "/p1", "/after"}) {
        Route route = Route::text(path == "/p1" ? page : QByteArray("ok"));
        route.before = gate.hook();
        server.route(path, route);
    }
    const QuitOutcome o =
        quitduring(c.operation, c.way, home, server, gate, [&] { return gate.held() == 1; });
    expectquitclean(o);
    // Held at the before-parsing script, the run asked for no page; held at the after-parsing
    // one, it had saved its page.
    EXPECT_EQ(documents(home).size(), c.answered == 0 ? 0 : 1) << o.told;
    EXPECT_EQ(o.atquit, c.answered + 1) << o.told;
}

INSTANTIATE_TEST_SUITE_P(, RunScriptsQuit, ::testing::ValuesIn(scriptcases), quitcasename);

namespace {

class SchedulerQuit : public ::testing::TestWithParam<QuitCase> {};

// The scheduler is no modal window: the main window's menu and close button stay in reach.
const QuitCase schedulercases[] = {
    {"ByTheMenu", "scheduler-pass", Way::menu},
    {"ByTheCloseButton", "scheduler-pass", Way::close},
    {"OnSigterm", "scheduler-pass", Way::signal},
};

} // namespace

// The first job's page is held: the quit stops its run, and the pass loads no further job.
TEST_P(SchedulerQuit, ThePassEndsWithTheProgram)
{
    const QuitCase& c = GetParam();
    test::TempDir home;
    LoopbackServer server;
    AnswerGate gate;
    routepages(server, gate);
    const QuitOutcome o =
        quitduring(c.operation, c.way, home, server, gate, [&] { return gate.held() == 1; });
    expectquitclean(o);
    EXPECT_TRUE(documents(home).isEmpty());
    for (const test::ReceivedRequest& r : server.requests())
        EXPECT_NE(r.target, QByteArray("/s2")) << "the second job ran";
}

INSTANTIATE_TEST_SUITE_P(, SchedulerQuit, ::testing::ValuesIn(schedulercases), quitcasename);

namespace {

class ProxyCheckQuit : public ::testing::TestWithParam<QuitCase> {};

// The menu opens the proxy list without making it modal.
const QuitCase proxycases[] = {
    {"ByTheMenu", "proxy-check", Way::menu},
    {"ByTheCloseButton", "proxy-check", Way::close},
    {"OnSigterm", "proxy-check", Way::signal},
};

} // namespace

// All ten checker threads wait for their server's answer: the quit cuts them short and the two
// servers left of the twelve are never tried.
TEST_P(ProxyCheckQuit, TheCheckEndsWithTheProgram)
{
    const QuitCase& c = GetParam();
    test::TempDir home;
    LoopbackServer server;
    AnswerGate gate;
    Route check = Route::text("marker");
    check.before = gate.hook();
    server.route("/check", check);
    const QuitOutcome o =
        quitduring(c.operation, c.way, home, server, gate, [&] { return gate.held() == 10; });
    expectquitclean(o);
    EXPECT_EQ(o.after, 10);
}

INSTANTIATE_TEST_SUITE_P(, ProxyCheckQuit, ::testing::ValuesIn(proxycases), quitcasename);

namespace {

class ModalWindowQuit : public ::testing::TestWithParam<QuitCase> {};

// Modal windows: with one open, the program is quit by a signal (a session's end, a kill).
const QuitCase modalcases[] = {
    {"UpdateLogOnSigterm", "update-info", Way::signal},
    {"UpdatePackageOnSigterm", "update-package", Way::signal},
    {"LoginOnSigterm", "login", Way::signal},
};

} // namespace

// The update centre asks for its change log, or (the log and a newer version read) for the
// package, whose head is answered and whose body is held; the authorization window posts its
// login, held. The quit asks nothing more: no version after the log, no package file.
TEST_P(ModalWindowQuit, TheRequestEndsWithTheProgram)
{
    const QuitCase& c = GetParam();
    test::TempDir home;
    const bool update = QByteArray(c.operation).startsWith("update");
    LoopbackServer server(update ? LoopbackServer::Scheme::Https : LoopbackServer::Scheme::Http);
    const bool package = QByteArray(c.operation) == "update-package";
    AnswerGate gate(package ? 1 : 0);
    home.write(QStringLiteral("ca.pem"), LoopbackServer::certificatepem());
    Route log = Route::text("строка 1\r\n", "text/plain");
    Route version = Route::text("27901\n", "text/plain");
    Route body = Route::text(QByteArray(1000, 'x'), "application/octet-stream");
    Route login = Route::text("welcome");
    (package ? body : update ? log : login).before = gate.hook();
    server.route("/log.txt", log);
    server.route("/version", version);
    server.route("/pkg.deb", body);
    server.route("/login", login);
    const QuitOutcome o =
        quitduring(c.operation, c.way, home, server, gate, [&] { return gate.held() == 1; });
    expectquitclean(o);
    EXPECT_FALSE(home.exists(QStringLiteral("harvella/updates/pkg.deb")));
}

INSTANTIATE_TEST_SUITE_P(, ModalWindowQuit, ::testing::ValuesIn(modalcases), quitcasename);
