// Quitting the program while the work of the content workbench's windows and the export windows
// beside the CSV editor goes on. That work reads local files, not the network: it is held at a
// known point by a named pipe in place of a file the run reads. The program is told to quit
// while the run waits on the pipe; once its close-down has begun (its first settings file is
// written, after every window was told to stop), the pipe lets the run go. The program must then
// end by itself with exit code 0, read nothing after the held file (a second pipe further on
// would hold it for good) and leave what a stop leaves.

#include "../workbench/pipe_hold.h"
#include "window_work_test.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace hv;
using namespace hv::test;
using namespace hv::test::windowwork;

namespace {

struct HeldOutcome {
    bool clean = false;     // the program ended by itself with exit code 0
    bool laterread = false; // the run went on to the file after the held one
    std::string told;
};

// Starts `operation` in the helper program over `home`; once the run reads `held`, quits the
// program `way`, lets the run go when the close-down has begun and waits for the program's end
// or for the run to reach `later`.
HeldOutcome quitwhileheld(const char* operation, Way way, const TempDir& home, PipeHold& held,
                          PipeHold* later, const QByteArray& heldbytes)
{
    HeldOutcome outcome;
    ChildProgram child(
        QStringLiteral(HV_WINDOW_WORK_CHILD), home.path(),
        {QString::fromLatin1(operation), QString::fromLatin1(wayname(way)), QStringLiteral("-")});
    if (!child.waitline("started") || !child.waitfor([&] { return held.reached(); })) {
        outcome.told = child.told();
        return outcome;
    }
    const QString closedown = home.file(QStringLiteral("zoom.ini"));
    EXPECT_FALSE(QFile::exists(closedown));
    if (way == Way::signal)
        ::kill(pid_t(child.pid()), SIGTERM);
    else
        child.tell("quit\n");
    EXPECT_TRUE(child.waitfor([&] { return QFile::exists(closedown); })) << child.told();
    held.release(heldbytes);
    // A run that goes on to the later pipe is named and let go there, so that what is waited
    // for is the program's end.
    std::atomic<bool> ended{false};
    std::atomic<bool> laterread{false};
    std::thread watch([&] {
        while (later && !ended) {
            if (later->reached()) {
                laterread = true;
                later->release();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    outcome.clean = child.waitclean();
    ended = true;
    watch.join();
    outcome.laterread = laterread;
    outcome.told = child.told();
    return outcome;
}

// A picture of 4 x 3 pixels in PNG (the test process links no picture classes).
QByteArray picturebytes()
{
    static const char png[] =
        "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x04"
        "\x00\x00\x00\x03\x08\x02\x00\x00\x00\x3B\x96\x39\x91\x00\x00\x00\x10\x49\x44\x41"
        "\x54\x78\x9C\x63\x68\x50\x48\x80\x23\x06\x9C\x1C\x00\xEB\xA7\x0C\x01\xDC\x79\x53"
        "\x4D\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82";
    return QByteArray(png, sizeof png - 1);
}

struct WorkbenchQuitCase {
    const char* name;
    const char* operation;
    Way way;
    // Where the run is held and where it would go next: "docs", "pictures" or the program
    // folder itself ("hold" then stands for a thread's start).
    const char* folder;
    const char* held;
    const char* later;
    // What the run leaves once let go and stopped.
    std::function<void(const TempDir& home)> check;
};

void PrintTo(const WorkbenchQuitCase& c, std::ostream* os)
{
    *os << c.name;
}

class WorkbenchQuit : public ::testing::TestWithParam<WorkbenchQuitCase> {};

void nofiles(const TempDir& home, const char* folder)
{
    EXPECT_TRUE(QDir(home.file(QString::fromLatin1(folder))).entryList(QDir::Files).isEmpty())
        << folder;
}

// The windows are modal: with one open, the program is quit by a signal (a session's end, a
// kill); the menu stands for the main window's own close-down reaching them.
const WorkbenchQuitCase workbenchquitcases[] = {
    {"HighlightOnSigterm", "workbench-highlight", Way::signal, "docs", "b.htm", "d.htm", nullptr},
    {"TagsOnSigterm", "workbench-tags", Way::signal, "docs", "b.htm", nullptr, nullptr},
    {"ListingOnSigterm", "workbench-listing", Way::signal, "", "hold", nullptr, nullptr},
    // The main window's disk files window reads its folder the same way.
    {"DiskFilesListingOnSigterm", "disk-files-listing", Way::signal, "", "hold", nullptr, nullptr},
    {"ThumbnailsOnSigterm", "workbench-thumbnails", Way::signal, "pictures", "a.png", "b.png",
     nullptr},
    {"FolderSearchOnSigterm", "workbench-search", Way::signal, "", "hold", nullptr, nullptr},
    {"ResizeOnSigterm", "workbench-resize", Way::signal, "pictures", "hold1", "hold3",
     [](const TempDir& home) {
         // Held before the second picture: the first two became JPEG pictures, the third is as
         // it was.
         EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("pictures/b.jpg"))));
         EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("pictures/c.png"))));
     }},
    {"CopyOnSigterm", "workbench-copy", Way::signal, "pictures", "hold1", "hold3",
     [](const TempDir& home) {
         // Held before the second picture: the first two are copied, the third is not.
         EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("copies/b.png"))));
         EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("copies/c.png"))));
     }},
    {"CopyByTheMenu", "workbench-copy", Way::menu, "pictures", "hold1", "hold3", nullptr},
    // An export is no stopped run: the program ends once it has written its whole output.
    {"ExportOnSigterm", "workbench-export", Way::signal, "docs", "b.htm", nullptr,
     [](const TempDir& home) {
         EXPECT_EQ(QDir(home.file(QStringLiteral("zerber"))).entryList(QDir::Files).size(), 4);
     }},
    {"SiteOnSigterm", "workbench-site", Way::signal, "docs", "b.htm", "d.htm",
     [](const TempDir& home) { nofiles(home, "site"); }},
    {"SiteByTheMenu", "workbench-site", Way::menu, "docs", "b.htm", "d.htm",
     [](const TempDir& home) { nofiles(home, "site"); }},
};

} // namespace

TEST_P(WorkbenchQuit, TheRunEndsWithTheProgram)
{
    const WorkbenchQuitCase& c = GetParam();
    TempDir home;
    const QString folder = QString::fromLatin1(c.folder);
    const bool pictures = folder == u"pictures";
    const QByteArray content = pictures ? picturebytes() : QByteArray("<p>кошки и собаки</p>");
    // Four files a, b, c, d of the folder (a listing's or a search's folders when none is
    // named); the held one and the later one are pipes in the folder, or pipes of the helper's
    // own holds in the program folder.
    const QString extension = pictures ? QStringLiteral(".png") : QStringLiteral(".htm");
    for (const char* name : {"a", "b", "c", "d"}) {
        const QString n = QLatin1String(name);
        if (folder.isEmpty()) {
            home.write(QStringLiteral("files/") + n + QStringLiteral(".htm"), content);
            home.write(QStringLiteral("pictures/") + n + QStringLiteral(".jpg"), "x");
        } else {
            home.write(folder + u'/' + n + extension, content);
        }
    }
    const auto pipe = [&](const char* name) -> std::unique_ptr<PipeHold> {
        if (!name) return nullptr;
        const QString infolder = folder + u'/' + QLatin1String(name);
        return std::make_unique<PipeHold>(home.file(
            !folder.isEmpty() && home.exists(infolder) ? infolder : QString::fromLatin1(name)));
    };
    const std::unique_ptr<PipeHold> held = pipe(c.held);
    const std::unique_ptr<PipeHold> later = pipe(c.later);
    ASSERT_TRUE(held->made());
    home.write(QStringLiteral("gen_template.hvc"), "<html><HV_CONTENT!></html>\r\n");
    const HeldOutcome o = quitwhileheld(c.operation, c.way, home, *held, later.get(), content);
    EXPECT_FALSE(o.laterread) << "the run went on after the quit\n" << o.told;
    EXPECT_TRUE(o.clean) << o.told;
    if (c.check) c.check(home);
}

INSTANTIATE_TEST_SUITE_P(, WorkbenchQuit, ::testing::ValuesIn(workbenchquitcases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

class BulkQuit : public ::testing::TestWithParam<QuitCase> {};

const QuitCase bulkquitcases[] = {
    {"OnSigterm", "workbench-bulk", Way::signal},
    {"ByTheMenu", "workbench-bulk", Way::menu},
};

} // namespace

// The bulk window runs in the GUI thread between its events: the helper quits from inside the
// first of two long documents, at the first turn of the event loop the run gives there. Neither
// document gets a cache copy: the one under way is dropped, the next never taken.
TEST_P(BulkQuit, TheRunEndsInsideItsDocument)
{
    TempDir home;
    const QByteArray text = longdocument();
    home.write(QStringLiteral("docs/a.htm"), text);
    home.write(QStringLiteral("docs/b.htm"), text);
    ChildProgram child(QStringLiteral(HV_WINDOW_WORK_CHILD), home.path(),
                       {QString::fromLatin1(GetParam().operation),
                        QString::fromLatin1(wayname(GetParam().way)), QStringLiteral("-")});
    ASSERT_TRUE(child.waitline("started") && child.waitline("held")) << child.told();
    child.tell("quit\n");
    EXPECT_TRUE(child.waitclean()) << child.told();
    EXPECT_TRUE(QDir(home.file(QStringLiteral("cache"))).entryList(QDir::Files).isEmpty())
        << test::filesbelow(home.path()).join(u' ').toStdString();
    EXPECT_EQ(home.read(QStringLiteral("docs/a.htm")), text);
}

INSTANTIATE_TEST_SUITE_P(, BulkQuit, ::testing::ValuesIn(bulkquitcases), quitcasename);
