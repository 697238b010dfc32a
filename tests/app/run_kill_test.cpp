// A run killed at any moment loses no address: a helper program that is the program's Session
// and main window starts a content run or a link run with F5 on loopback pages, some of which
// the server holds until the kill, and is killed with SIGKILL at a moment chosen by what it, the
// server and the disk show; the program started again over the same folder has every address in
// its link list, or its result on disk (a saved document, the links of its page in the output
// file). On a FAT disk, the hidden files a killed picture download or scanner backup left are
// gone after the next run there or the next start, and no other file is touched.

#include "app/session.h"
#include "main_window_fixture.h"
#include "project/project_writer.h"
#include "project/settings_list.h"
#include "run_kill_child.h"
#include "support/loopback_server.h"
#include "support/test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <functional>
#include <ostream>

#include <unistd.h>

using namespace hv;
namespace runkill = hv::test::runkill;

namespace {

enum class Run { content, links };
enum class Moment {
    // The server has the request for page k.
    request,
    // Address k has left the window's list.
    left,
    // The auto-project has been written again since address k left the window's list.
    rewritten,
    // Page k's document is on disk (content runs).
    document,
    // The run has ended.
    ended,
};

struct KillCase {
    const char* name;
    Run run;
    int threads;
    int pages;
    Moment moment;
    int k;
    // The pages from this one on are held by the server until the kill (0: none), so that the
    // moment comes while they are on their way, however fast or slow the machine: the
    // auto-project's write a second after the list changed comes while the page is held.
    int heldfrom;
};

void PrintTo(const KillCase& c, std::ostream* os)
{
    *os << c.name;
}

// A content run takes an address off the list as a worker takes its page; a link run as the
// entry's page has been read.
const KillCase killcases[] = {
    {"ContentAtTheFirstRequest", Run::content, 1, 2, Moment::request, 1, 1},
    {"ContentRewrittenDuringPage1", Run::content, 1, 2, Moment::rewritten, 1, 1},
    {"ContentAtTheFirstDocument", Run::content, 1, 2, Moment::document, 1, 2},
    {"ContentRewrittenDuringPage2", Run::content, 1, 2, Moment::rewritten, 2, 2},
    {"ContentAtItsEnd", Run::content, 1, 1, Moment::ended, 0, 0},
    {"ContentThreeThreadsRewrittenWithThreePagesInFlight", Run::content, 3, 4, Moment::rewritten, 3,
     1},
    {"LinksAtTheFirstRequest", Run::links, 1, 2, Moment::request, 1, 1},
    {"LinksAsEntry1LeavesTheList", Run::links, 1, 2, Moment::left, 1, 2},
    {"LinksRewrittenDuringEntry2", Run::links, 1, 2, Moment::rewritten, 1, 2},
    {"LinksAtItsEnd", Run::links, 1, 1, Moment::ended, 0, 0},
};

QByteArray pagemark(int i)
{
    return "page " + QByteArray::number(i) + " of the site";
}

QString linkpath(int i)
{
    return QStringLiteral("/found%1.html").arg(i);
}

// Every document below the save folder.
QList<QByteArray> documentsin(const QString& folder)
{
    QList<QByteArray> found;
    for (const QString& name : test::filesbelow(folder))
        found.append(test::readfile(folder + u'/' + name));
    return found;
}

class RunKill : public ::testing::TestWithParam<KillCase> {};

} // namespace

TEST_P(RunKill, EveryAddressIsInTheListOrDoneAfterARestart)
{
    const KillCase& c = GetParam();
    test::TempDir home;
    test::LoopbackServer server;
    test::HeldAnswers held;
    QStringList addresses;
    for (int i = 1; i <= c.pages; ++i) {
        const QByteArray path = "/p" + QByteArray::number(i) + ".html";
        test::Route page =
            test::Route::text("<html><title>" + pagemark(i) + "</title><body><p>" + pagemark(i) +
                              "</p><a href=\"" + linkpath(i).toLatin1() + "\">x</a></body></html>");
        if (c.heldfrom > 0 && i >= c.heldfrom) page.before = held.hook();
        server.route(path, page);
        addresses << server.url(QString::fromLatin1(path));
    }
    const QString savefolder = home.path() + QLatin1String(runkill::savefolder);
    const QString output = home.file(QLatin1String(runkill::linkoutput));

    // The list and settings as the last use left them in the auto-project.
    {
        project::SettingsStore store;
        store.list(u"TForm1.ListBox1")->setitems(addresses);
        store.settext(u"TForm1.Edit35", QString::number(c.threads));
        store.settext(u"TForm1.Edit7", savefolder);
        store.settext(u"TForm1.Edit10", output);
        platform::FakeMessages messages;
        ASSERT_TRUE(
            project::saveproj(store, home.file(QStringLiteral("new_options.ini")), messages));
    }

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HARVELLA_HOME"), home.path());
    child.setProcessEnvironment(env);
    const QStringList args{c.run == Run::content ? QStringLiteral("content")
                                                 : QStringLiteral("links")};
    child.start(QStringLiteral(HV_RUN_KILL_CHILD), args);
    ASSERT_TRUE(child.waitForStarted(hv::test::kExpectMs));

    // What the child has told so far, and whether the moment has come.
    QByteArray out;
    bool gone = false;
    bool rewritten = false;
    int writes = 0;
    const QByteArray leftline = "left " + QByteArray::number(c.k);
    const auto reached = [&] {
        switch (c.moment) {
        case Moment::request:
            return server.requests().size() >= c.k;
        case Moment::left:
            return gone;
        case Moment::rewritten:
            return rewritten;
        case Moment::document:
            for (const QByteArray& d : documentsin(savefolder))
                if (d.contains(pagemark(c.k))) return true;
            return false;
        case Moment::ended:
            return out.contains("\nended\n");
        }
        return false;
    };
    QByteArray pending;
    QDeadlineTimer deadline(hv::test::kExpectMs);
    while (!reached() && child.state() == QProcess::Running && !deadline.hasExpired()) {
        child.waitForReadyRead(5);
        pending += child.readAllStandardOutput();
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(nl);
            pending.remove(0, nl + 1);
            out += '\n' + line + '\n';
            if (line == leftline) gone = true;
            // The first write after the run's start whose snapshot the list's change reached.
            if (line.startsWith("written ")) {
                writes = line.mid(8).toInt();
                if (gone && writes >= 2) rewritten = true;
            }
        }
    }
    ASSERT_TRUE(reached()) << out.toStdString() << child.readAllStandardError().toStdString();
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(hv::test::kExpectMs));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    held.release();

    // Started again over the same folder: what the list and the disk hold.
    auto fake = std::make_shared<platform::FakeMessages>();
    QStringList list;
    {
        app::Session session(home.path(), fake);
        app::TForm1 form(session);
        form.resize(1200, 900);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        list = session.store().list(u"TForm1.ListBox1")->items();
        form.close();
    }
    const QList<QByteArray> docs = documentsin(savefolder);
    const QByteArray links = test::readfile(output);
    for (int i = 1; i <= c.pages; ++i) {
        const QString& address = addresses[i - 1];
        bool done = false;
        if (c.run == Run::content) {
            for (const QByteArray& d : docs) done = done || d.contains(pagemark(i));
        } else {
            done = links.contains(server.url(linkpath(i)).toLatin1());
        }
        EXPECT_TRUE(list.contains(address) || done)
            << "address " << i << " is lost\nlist: " << list.join(u' ').toStdString()
            << "\nchild: " << out.toStdString();
    }
    // Nothing the program made is left half-written: every document is whole.
    for (const QByteArray& d : docs) EXPECT_TRUE(d.contains("</html>"));
}

INSTANTIATE_TEST_SUITE_P(AtEachMoment, RunKill, ::testing::ValuesIn(killcases),
                         [](const ::testing::TestParamInfo<KillCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// The hidden files of the folder whose names begin with `start`.
QStringList hiddenfiles(const QString& folder, const QString& start)
{
    return QDir(folder).entryList({start + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
}

// Starts the helper program over the program folder with the arguments.
void startchild(QProcess& child, const test::TempDir& home, const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HARVELLA_HOME"), home.path());
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(HV_RUN_KILL_CHILD), args);
}

// Reads the child's lines until one equals `line` or the condition holds; false when neither
// came in time or the child ended.
bool waitforchild(QProcess& child, const QByteArray& line, QByteArray& out,
                  const std::function<bool()>& condition = {})
{
    QByteArray pending;
    QDeadlineTimer deadline(hv::test::kExpectMs);
    while (!deadline.hasExpired()) {
        if (condition && condition()) return true;
        if (child.state() != QProcess::Running) return false;
        child.waitForReadyRead(5);
        pending += child.readAllStandardOutput();
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QByteArray got = pending.left(nl);
            pending.remove(0, nl + 1);
            out += got + '\n';
            if (!line.isEmpty() && got == line) return true;
        }
    }
    return false;
}

void killchild(QProcess& child)
{
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(hv::test::kExpectMs));
}

// Hidden files of other names and of a living process (this test's), which nothing removes.
QStringList plantothers(const QString& folder)
{
    const QString living = QString::number(::getpid());
    const QStringList names{QStringLiteral(".picture-") + living + QStringLiteral("-1"),
                            QStringLiteral(".hv-") + living + QStringLiteral("-2"),
                            QStringLiteral(".hv-spare-") + living + QStringLiteral("-3"),
                            QStringLiteral(".picture-abc123"),
                            QStringLiteral(".hv-notes"),
                            QStringLiteral(".download-x-1")};
    QDir().mkpath(folder);
    for (const QString& name : names) {
        QFile f(folder + u'/' + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not the killed program's");
    }
    return names;
}

} // namespace

// A content run on a FAT disk (no file modes, hard links or unnamed files) with the pictures'
// names kept, killed while a picture is on its way into its hidden file: the next run in that
// folder saves every picture, points every document at its own picture, and leaves none of the
// killed program's hidden files; those of a living process and of other names stay.
TEST(RunKillOnFat, APictureRunLeavesNoHiddenFileAfterTheNextRun)
{
    test::TempDir home;
    test::LoopbackServer server;
    test::HeldAnswers held;
    QStringList addresses;
    for (int i = 1; i <= 2; ++i) {
        const QByteArray n = QByteArray::number(i);
        test::Route picture = test::Route::text("picture " + n, "image/png");
        // The first run's pictures stay on their way until that program is killed.
        picture.before = held.hook();
        server.route("/p" + n + "/photo.png", picture);
        server.route("/p" + n + ".html",
                     test::Route::text("<p>page " + n + "</p><img src=\"/p" + n + "/photo.png\">"));
        addresses << server.url(QStringLiteral("/p%1.html").arg(i));
    }
    const QString savefolder = home.path() + QLatin1String(runkill::savefolder);
    const QString images = savefolder + QStringLiteral("/images");
    {
        project::SettingsStore store;
        store.list(u"TForm1.ListBox1")->setitems(addresses);
        store.settext(u"TForm1.Edit35", QStringLiteral("1"));
        store.settext(u"TForm1.Edit7", savefolder);
        store.setflag(u"TForm1.CheckBox1", true);
        store.setflag(u"TForm24.CheckBox2", true);
        platform::FakeMessages messages;
        ASSERT_TRUE(
            project::saveproj(store, home.file(QStringLiteral("new_options.ini")), messages));
    }
    const QStringList others = plantothers(images);

    QProcess first;
    startchild(first, home, {QStringLiteral("content"), QStringLiteral("fat")});
    ASSERT_TRUE(first.waitForStarted(hv::test::kExpectMs));
    const QString killed = QStringLiteral(".picture-%1-").arg(first.processId());
    QByteArray out;
    ASSERT_TRUE(waitforchild(first, QByteArray(), out, [&] {
        return !hiddenfiles(images, killed).isEmpty() && server.requests().size() >= 2;
    })) << out.toStdString();
    killchild(first);
    // What the kill left: the picture's hidden file.
    EXPECT_FALSE(hiddenfiles(images, killed).isEmpty());
    held.release();

    QProcess next;
    startchild(next, home, {QStringLiteral("content"), QStringLiteral("fat")});
    ASSERT_TRUE(next.waitForStarted(hv::test::kExpectMs));
    ASSERT_TRUE(waitforchild(next, "ended", out)) << out.toStdString();
    killchild(next);

    EXPECT_TRUE(hiddenfiles(images, killed).isEmpty());
    QStringList left = hiddenfiles(images, QStringLiteral("."));
    left.sort();
    QStringList expected = others;
    expected.sort();
    EXPECT_EQ(left, expected);
    // Both documents, each pointing at its own picture.
    const QStringList documents =
        QDir(savefolder).entryList({QStringLiteral("*.htm")}, QDir::Files);
    ASSERT_EQ(documents.size(), 2) << out.toStdString();
    static const QRegularExpression reference(
        QStringLiteral("page (\\d)</p><img src=\"([^\"]*)\""));
    for (const QString& name : documents) {
        const QByteArray text = test::readfile(savefolder + u'/' + name);
        const QRegularExpressionMatch m = reference.match(QString::fromLatin1(text));
        ASSERT_TRUE(m.hasMatch()) << text.toStdString();
        EXPECT_EQ(test::readfile(savefolder + u'/' + m.captured(2)),
                  "picture " + m.captured(1).toLatin1())
            << text.toStdString();
    }
}

// The site scanner's backup written on a FAT disk, the program killed in the middle of the
// write: started again, the program folder holds none of the killed program's hidden files;
// those of a living process and of other names stay.
TEST(RunKillOnFat, AKilledBackupLeavesNoHiddenFileAfterARestart)
{
    test::TempDir home;
    const QStringList others = plantothers(home.path());
    QProcess child;
    startchild(child, home, {QStringLiteral("backup"), QStringLiteral("fat")});
    ASSERT_TRUE(child.waitForStarted(hv::test::kExpectMs));
    QByteArray out;
    ASSERT_TRUE(waitforchild(child, "holding", out))
        << out.toStdString() << child.readAllStandardError().toStdString();
    const QString killed = QStringLiteral(".hv-%1-").arg(child.processId());
    killchild(child);
    // What the kill left: the backup's hidden file.
    EXPECT_EQ(hiddenfiles(home.path(), killed).size(), 1) << out.toStdString();

    auto fake = std::make_shared<platform::FakeMessages>();
    {
        app::Session session(home.path(), fake);
        app::TForm1 form(session);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.close();
    }
    EXPECT_TRUE(hiddenfiles(home.path(), killed).isEmpty());
    for (const QString& name : others)
        EXPECT_TRUE(QFileInfo::exists(home.file(name))) << name.toStdString();
}
