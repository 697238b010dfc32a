// The CSV editor's web operations against the loopback server: cells posted to a script, and
// pictures found by a stand-in for the image search and downloaded.

#include "csv_test_support.h"
#include "export/csv_web.h"
#include "net/request_settings.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

using namespace hv::exporting;
using hv::test::csvtable;
using hv::test::HeldAnswers;
using hv::test::LoopbackServer;
using hv::test::Route;
using hv::test::u;

namespace {

// Starts the run and lets this thread's events go on until it has ended; `watch`, when given, is
// called between them and may stop the run.
WebRunEnd runtoend(CsvTable& table, const std::function<void(CsvWebRun&)>& start,
                   const std::function<void(CsvWebRun&)>& watch = {})
{
    CsvWebRun run(table, {});
    std::optional<WebRunEnd> ended;
    // The end arrives only through the signal, so an empty optional means that the run is still
    // going.
    QObject::connect(&run, &CsvWebRun::finished, [&](const WebRunEnd& end) { ended = end; });
    start(run);
    EXPECT_TRUE(run.running());
    // The condition is checked again and again while events are handled. Once the end has come,
    // watch is no longer called, so it cannot stop a run that is over.
    EXPECT_TRUE(hv::test::waituntil([&] {
        if (watch && !ended) watch(run);
        return ended.has_value();
    }));
    EXPECT_FALSE(run.running());
    // When the wait gives up there is no end to return. The failure is already recorded, and the
    // default value lets the caller's checks go on without reading an empty optional.
    return ended.value_or(WebRunEnd{});
}

// "/slow", whose answer the server holds until the test ends; the flag tells whether it went.
std::shared_ptr<std::atomic<bool>> routeheld(LoopbackServer& server, const HeldAnswers& held)
{
    // The flag is shared because the route's hook and the test both hold it. It is set after
    // hold() returns, so false means that the server had not yet let the answer go.
    const auto answered = std::make_shared<std::atomic<bool>>(false);
    Route slow = Route::text("late");
    slow.before = [hold = held.hook(), answered] {
        hold();
        *answered = true;
    };
    server.route("/slow", slow);
    return answered;
}

WebRunEnd postcolumn(CsvTable& table, const QString& address,
                     const std::function<void(CsvWebRun&)>& watch = {})
{
    return runtoend(
        table,
        [&](CsvWebRun& run) {
            // The field name comes with blanks and a "=" on purpose: the request bodies must show
            // it as plain "data". Posting starts at row 1 of column 1.
            run.startscript({address, " da=ta ", 1, 1});
        },
        watch);
}

} // namespace

TEST(CsvScript, EachCellIsPostedWholeAndItsAnswerTaken)
{
    LoopbackServer server;
    server.route("/ok", Route::text("OK"));
    CsvTable table = csvtable({u(u"Привет мир"), "50% & more", "a\r\nb", "", "last"});
    // A line cannot carry a break into a cell, so the cell is set directly, replacing what the
    // list gave row 3.
    table.setcell(3, 1, "two\r\nlines");
    // The address is posted to without the blanks around it.
    const WebRunEnd run = postcolumn(table, " " + server.url("/ok") + " ");
    EXPECT_EQ(run.failed, 0);
    EXPECT_FALSE(run.stopped);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 5); // the empty cell in the middle is posted too
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    // The body is form encoding over UTF-8: each Cyrillic letter becomes two escaped bytes and a
    // blank becomes "+".
    EXPECT_EQ(requests[0].body, "data=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82+%D0%BC%D0%B8%D1%80");
    EXPECT_EQ(requests[1].body, "data=50%25+%26+more");
    // The "\r\n" in the cell turns into one blank before encoding, so it is sent as a single "+".
    EXPECT_EQ(requests[2].body, "data=two+lines");
    EXPECT_EQ(requests[3].body, "data=");
    // The script request carries no User-Agent header at all.
    EXPECT_TRUE(requests[0].header("User-Agent").isEmpty());
    // Each line of an answer is followed by a blank in the cell, also when there is just one,
    // hence "OK " and not "OK".
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(table.cell(r, 1), "OK ") << r;
}

TEST(CsvScript, TheEchoRouteShowsTheBodyAsSent)
{
    LoopbackServer server;
    server.route("/echo", Route::echoing());
    CsvTable table = csvtable({u(u"Щука"), "50% & more"});
    postcolumn(table, server.url("/echo"));
    // The echo's last line is the body; the cell holds the answer's lines joined by blanks.
    EXPECT_TRUE(table.cell(1, 1).endsWith("data=%D0%A9%D1%83%D0%BA%D0%B0 "))
        << table.cell(1, 1).toStdString();
    EXPECT_TRUE(table.cell(2, 1).endsWith("data=50%25+%26+more "))
        << table.cell(2, 1).toStdString();
    EXPECT_TRUE(table.cell(1, 1).startsWith("POST /echo HTTP/1.1 "));
}

TEST(CsvScript, AnswersAreReadByMarkCharsetOrAsWindows1251)
{
    // A UTF-8 mark wins over the charset in the header, as the second case shows, where the header
    // says windows-1251. Without a mark the charset decides, quoted or not, and without both the
    // bytes are read as Windows-1251. Lines are trimmed and empty ones dropped, so "  \r\n x
    // \r\n\r\n" leaves "x ".
    const struct {
        QByteArray body;
        QByteArray type;
        const char16_t* cell;
    } cases[] = {
        {"A\r\nB\r\n", "text/plain", u"A B "},
        {"\xEF\xBB\xBF\xD0\xB4\xD0\xB0", "text/plain; charset=windows-1251", u"да "},
        {"\xD0\xB4\xD0\xB0", "text/html; charset=UTF-8", u"да "},
        {"\xE4\xE0", "text/html", u"да "},
        {"\xE4\xE0", "text/html; charset=\"windows-1251\"", u"да "},
        {"  \r\n x \r\n\r\n", "text/plain", u"x "},
    };
    LoopbackServer server;
    int i = 0;
    for (const auto& c : cases) {
        // Each case has its own path, so one server can hold all the answers.
        const QByteArray path = "/a" + QByteArray::number(i++);
        server.route(path, Route::text(c.body, c.type));
        CsvTable table = csvtable({"q"});
        postcolumn(table, server.url(QString::fromLatin1(path)));
        EXPECT_EQ(table.cell(1, 1), QString::fromUtf16(c.cell)) << path.constData();
    }
}

TEST(CsvScript, FailedRequestsLeaveTheirCellsAndAreCounted)
{
    LoopbackServer server;
    Route failing = Route::text("broken");
    failing.status = 500;
    server.route("/fail", failing);
    CsvTable table = csvtable({"keep", "me"});
    const WebRunEnd run = postcolumn(table, server.url("/fail"));
    // A failed request does not end the run: both rows were tried and both are counted.
    EXPECT_EQ(run.failed, 2);
    EXPECT_EQ(table.cell(1, 1), "keep");
    EXPECT_EQ(table.cell(2, 1), "me");
    EXPECT_TRUE(scriptfailuresmessage(2).contains(u'2'));

    // No scheme: "http://" is put before the address.
    EXPECT_EQ(scriptaddress("  example.org/s.php "), "http://example.org/s.php");
    // The scheme is recognised in capitals too, and such an address is left exactly as it was
    // typed.
    EXPECT_EQ(scriptaddress("HTTPS://x"), "HTTPS://x");
    // Every "=" is removed, not just the first, since it would end the field name inside the body.
    EXPECT_EQ(scriptfieldname(" a=b= "), "ab");
}

TEST(CsvScript, StopAbortsTheRequestInProgress)
{
    LoopbackServer server;
    HeldAnswers held;
    const auto answered = routeheld(server, held);
    CsvTable table = csvtable({"one", "two", "three"});
    // The stop comes once the first request has reached the server.
    const WebRunEnd run = postcolumn(table, server.url("/slow"), [&](CsvWebRun& r) {
        // The watch runs at each check, so stop() may be called more than once before the end
        // arrives.
        if (!server.requests().isEmpty()) r.stop();
    });
    EXPECT_FALSE(answered->load()) << "the run waited for the answer";
    EXPECT_TRUE(run.stopped);
    // A request cut off by a stop is not a failed one, so the message about failures has nothing
    // to count.
    EXPECT_EQ(run.failed, 0);
    // Just the first cell was posted; "two" and "three" were never sent.
    EXPECT_EQ(server.settledrequests().size(), 1);
    EXPECT_EQ(table.cell(1, 1), "one");
}

// The editor going away with a run under way (the program's end): the run's request is aborted
// and nothing more is asked; the cells stay.
TEST(CsvScript, DestroyingTheRunAbortsItsRequest)
{
    LoopbackServer server;
    HeldAnswers held;
    const auto answered = routeheld(server, held);
    CsvTable table = csvtable({"one", "two"});
    bool ended = false;
    {
        // The inner block destroys the run while its request is open, and everything after the
        // block checks what that left behind.
        CsvWebRun run(table, {});
        QObject::connect(&run, &CsvWebRun::finished, [&] { ended = true; });
        run.startscript({server.url("/slow"), "data", 1, 1});
        // Without this wait the run could be destroyed before its request had gone out, and the
        // test would show nothing about aborting.
        ASSERT_TRUE(hv::test::waituntil([&] { return !server.requests().isEmpty(); }));
    }
    EXPECT_FALSE(answered->load()) << "the run waited for the answer";
    // Destroying a run is not an end: finished is not sent, so a receiver is not called by a run
    // that is going away.
    EXPECT_FALSE(ended);
    EXPECT_EQ(server.settledrequests().size(), 1);
    EXPECT_EQ(table.cell(1, 1), "one");
}

namespace {

// The stand-in for the image search: its answer names the pictures as the service does.
QByteArray searchanswer(const QStringList& addresses)
{
    // Each picture address stands between "imgurl=" and "&amp;", with the "&" escaped as in real
    // HTML.
    QByteArray page = "<html>";
    for (const QString& a : addresses)
        page += "<a href=\"/imgres?imgurl=" + a.toUtf8() + "&amp;imgrefurl=x\">p</a>";
    return page + "</html>";
}

class CsvPictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The search address comes from the environment, so it is set before a run starts and
        // removed again in TearDown; otherwise later tests in the same process would search at a
        // server that is gone.
        qputenv("HARVELLA_IMAGE_SEARCH_URL", server.url("/search").toUtf8());
        // Each picture's content names its own path, so a saved file tells which address it was
        // downloaded from.
        for (const char* p : {"/p/a.jpg", "/p/b.png", "/p/c.gif", "/p/d.jpg", "/p/e.jpeg"})
            server.route(p, Route::text(QByteArray("picture ") + p, "image/jpeg"));
    }
    void TearDown() override { qunsetenv("HARVELLA_IMAGE_SEARCH_URL"); }

    // Paths become full addresses on this server, because the run downloads exactly what the
    // search answer names.
    void answer(const QStringList& paths)
    {
        QStringList addresses;
        for (const QString& p : paths) addresses.append(server.url(p));
        server.route("/search", Route::text(searchanswer(addresses)));
    }
    // Targets are compared by their start, since the query follows "/search" in the same text.
    int searches() const
    {
        int n = 0;
        for (const auto& r : server.requests()) n += r.target.startsWith("/search") ? 1 : 0;
        return n;
    }
    // The options are taken by value, so setting the pause to 0 does not reach the caller's copy,
    // which some tests use for a second run.
    WebRunEnd run(CsvTable& table, PictureOptions options,
                  const std::function<void(CsvWebRun&)>& watch = {})
    {
        options.pausems = 0;
        const hv::RequestServices services{&settings, nullptr, nullptr};
        return runtoend(
            table, [&](CsvWebRun& r) { r.startpictures(options, services); }, watch);
    }

    // The test framework builds a new fixture for each test, so requests, settings and the folder
    // start fresh every time.
    LoopbackServer server;
    hv::RequestSettings settings;
    hv::test::TempDir dir;
};

} // namespace

TEST_F(CsvPictures, AddressModeJoinsTheFirstAddresses)
{
    answer({"/p/a.jpg", "/p/b.png", "/p/c.gif", "/p/d.jpg"});
    CsvTable table = csvtable({"roses"});
    PictureOptions options;
    options.keycolumn = 1;
    options.picturecolumn = 2;
    options.download = false;
    // Three of the four addresses are taken, in the order of the answer, and no picture is
    // requested.
    options.count = 3;
    run(table, options);
    EXPECT_EQ(table.cell(1, 2),
              server.url("/p/a.jpg") + "," + server.url("/p/b.png") + "," + server.url("/p/c.gif"));
    EXPECT_TRUE(server.requests().first().target.contains("q=roses"));
}

TEST_F(CsvPictures, DownloadModeNamesFilesAfterTheKeyPastExistingOnes)
{
    // The second address is not a picture by its ending and is passed over, the third fails;
    // the last is never named.
    answer({"/p/a.jpg", "/p/x.jpg?size=2", "/p/missing.jpg", "/p/d.jpg", "/p/e.jpeg"});
    // The name with number 1 is taken, so numbering has to begin at 2 and the old file must keep
    // its content.
    dir.write("images/red-rose_1.jpg", "old");
    CsvTable table = csvtable({"Red rose"});
    PictureOptions options;
    options.keycolumn = 1;
    options.picturecolumn = 2;
    // The count means pictures actually saved, not addresses tried: "/p/a.jpg" becomes number 2,
    // the failed one uses up no number, and "/p/d.jpg" becomes number 3 and completes the two.
    options.count = 2;
    options.folder = dir.file("images");
    const WebRunEnd result = run(table, options);
    EXPECT_FALSE(result.nofolder);
    // The folder comes back with a closing slash, ready to have a file name put behind it.
    EXPECT_EQ(result.folder, dir.file("images/"));
    EXPECT_EQ(table.cell(1, 2), "red-rose_2.jpg,red-rose_3.jpg");
    EXPECT_EQ(dir.read("images/red-rose_1.jpg"), "old");
    EXPECT_EQ(dir.read("images/red-rose_2.jpg"), "picture /p/a.jpg");
    EXPECT_EQ(dir.read("images/red-rose_3.jpg"), "picture /p/d.jpg");
    EXPECT_FALSE(dir.exists("images/red-rose_4.jpg"));
    // The fifth address ends in ".jpeg", so a third download would have left a file under this
    // name.
    EXPECT_FALSE(dir.exists("images/red-rose_4.jpeg"));
}

TEST_F(CsvPictures, FilledCellsWithoutOverwriteMakeNoRequest)
{
    answer({"/p/a.jpg", "/p/d.jpg"});
    CsvTable table = csvtable({"rose;already", "tulip"});
    PictureOptions options;
    options.keycolumn = 1;
    options.picturecolumn = 2;
    options.download = false;
    run(table, options);
    // Row 1 is filled and costs no search; the one request is for "tulip".
    EXPECT_EQ(searches(), 1);
    EXPECT_TRUE(server.requests().first().target.contains("q=tulip"));
    EXPECT_EQ(table.cell(1, 2), "already");
    EXPECT_EQ(table.cell(2, 2), server.url("/p/a.jpg"));

    options.overwrite = true;
    run(table, options);
    // With overwriting both rows are searched, and these 2 come on top of the 1 from the first
    // run.
    EXPECT_EQ(searches(), 3);
    EXPECT_EQ(table.cell(1, 2), server.url("/p/a.jpg"));
}

TEST_F(CsvPictures, AnUncreatableFolderEndsTheRun)
{
    answer({"/p/a.jpg", "/p/d.jpg"});
    // A plain file stands where a parent folder would be needed, so creating "images" below it
    // must fail.
    const QString file = dir.write("plain", "x");
    CsvTable table = csvtable({"rose;before", "tulip"});
    PictureOptions options;
    options.keycolumn = 1;
    options.picturecolumn = 2;
    // Overwriting is on, so "before" survives because the run ended and not because its row was
    // skipped.
    options.overwrite = true;
    options.folder = file + "/images/";
    const WebRunEnd result = run(table, options);
    EXPECT_TRUE(result.nofolder);
    EXPECT_EQ(table.cell(1, 2), "before");
    // The search for row 1 had already been made when the folder failed; the run then ends for
    // good, and "tulip" is not searched.
    EXPECT_EQ(searches(), 1);
    EXPECT_TRUE(picture_folder_message.startsWith(u(u"Программе не удалось создать папку")));
}

TEST_F(CsvPictures, NoAnswerLeavesTheCell)
{
    Route down = Route::text("");
    down.status = 503;
    server.route("/search", down);
    CsvTable table = csvtable({"rose;before"});
    PictureOptions options;
    options.keycolumn = 1;
    options.picturecolumn = 2;
    // Without overwriting the filled cell would be passed over, and the failing search would never
    // be asked.
    options.overwrite = true;
    run(table, options);
    EXPECT_EQ(table.cell(1, 2), "before");
}

// A stop during the search or during a picture's download ends the run while the server still
// holds its answer: the cells keep what they had, no picture is written and the next row is
// never searched.
TEST_F(CsvPictures, StopAbortsTheSearchOrTheDownloadInProgress)
{
    const struct {
        const char* what;
        QByteArray held; // the start of the target whose answer the server holds
    } cases[] = {{"search", "/search"}, {"download", "/p/a.jpg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeldAnswers held;
        const auto answered = std::make_shared<std::atomic<bool>>(false);
        // Both routes are set up anew for each case, and only the one named by the case gets the
        // hook that holds its answer.
        Route search = Route::text(searchanswer({server.url("/p/a.jpg"), server.url("/p/d.jpg")}));
        Route picture = Route::text("picture /p/a.jpg", "image/jpeg");
        (c.held == "/search" ? search : picture).before = [hold = held.hook(), answered] {
            hold();
            *answered = true;
        };
        server.route("/search", search);
        server.route("/p/a.jpg", picture);
        // The server outlives both cases and keeps their requests together, so counting starts
        // behind those of the earlier case.
        const qsizetype before = server.requests().size();
        const auto asked = [&](const QByteArray& start) {
            int n = 0;
            for (const auto& r : server.requests().mid(before)) n += r.target.startsWith(start);
            return n;
        };
        CsvTable table = csvtable({"rose;before", "tulip;kept"});
        PictureOptions options;
        options.keycolumn = 1;
        options.picturecolumn = 2;
        options.overwrite = true;
        // Each case has its own folder, so a picture left by one could not be blamed on the other.
        options.folder = dir.file(QString::fromLatin1(c.what) + "/images");
        // The stop comes once the held request has reached the server.
        const WebRunEnd result = run(table, options, [&](CsvWebRun& r) {
            if (asked(c.held) > 0) r.stop();
        });
        EXPECT_FALSE(answered->load()) << "the run waited for the answer";
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(table.cell(1, 2), "before");
        EXPECT_EQ(table.cell(2, 2), "kept");
        // One search in both cases: either it is the request that was cut off, or it was answered
        // and the download after it was cut off. The row "tulip" never gets its turn.
        EXPECT_EQ(asked("/search"), 1);
        // This also holds when the folder was never created, since listing a missing folder gives
        // an empty list.
        EXPECT_TRUE(QDir(options.folder).entryList(QDir::Files).isEmpty());
    }
}

TEST(CsvPictureNames, EndingsSizesAndPaths)
{
    // The query and the fragment are cut off first, and only the part after the last slash counts,
    // so the dots in a host name or in "dir.v2" make no ending. An ending that is too long or
    // holds a "-" is refused, and the case of the letters is kept.
    const struct {
        const char* address;
        const char* ending;
    } endings[] = {
        {"http://h/a/pic.JPG", ".JPG"},
        {"http://h/pic.jpg?size=2", ".jpg"},
        {"http://h/pic.jpg#top", ".jpg"},
        {"http://host.example.com", ""},
        {"http://host.example.com/", ""},
        {"http://h/dir.v2/file", ""},
        {"http://h/p.toolongending1", ""},
        {"http://h/p.a-b", ""},
        {"pic.webp", ".webp"},
    };
    for (const auto& e : endings)
        EXPECT_EQ(pictureending(QString::fromLatin1(e.address)), QString::fromLatin1(e.ending))
            << e.address;

    EXPECT_EQ(picturesizecode("small"), 1);
    EXPECT_EQ(picturesizecode("medium"), 2);
    EXPECT_EQ(picturesizecode("large"), 3);
    // Size names are matched exactly; any other text, "Large" included, gives 0, the same as
    // "all".
    EXPECT_EQ(picturesizecode("Large"), 0);
    EXPECT_EQ(picturesizecode("all"), 0);

    hv::test::TempDir dir;
    // The folder and the counter are passed by reference: the call adds the closing slash to the
    // folder and leaves in the counter the number it chose.
    QString folder = dir.file("pics");
    int counter = 1;
    EXPECT_EQ(getfilenametocells(folder, "http://h/x.jpg", u(u"Красная роза"), counter),
              dir.file("pics/krasnaja-roza_1.jpg"));
    EXPECT_EQ(folder, dir.file("pics/"));
    dir.write("pics/image_1", "x");
    // A key with no usable characters falls back to "image". Number 1 exists, so the name gets 2,
    // and the counter must say the same.
    EXPECT_EQ(getfilenametocells(folder, "http://h/noending", "???", counter),
              dir.file("pics/image_2"));
    EXPECT_EQ(counter, 2);
}
