// Items a stop cuts short, whichever part of them is on its way (the page, a page of further
// content, a "<DOWNLOADFILE>" file, a picture, room in the memory budget): after the stop every
// line is either saved whole and reported, or back in the list unreported with nothing of it
// left on disk; the next run makes the rest whole, each document once.

#include "engine/result_codes.h"
#include "engine/run.h"
#include "engine_fixture.h"
#include "support/loopback_server.h"
#include "text/core/codec1251.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace hv::test {

namespace {

using engine::splitreportline;

constexpr int items = 4;

// Every part a document is made of, each with the item's number in it.
const QString templatetext =
    QStringLiteral("<p>doc [PARAM]</p>\r\n"
                   "<GETMORECONTENT><URL=\"%1/more[PARAM].html\"><START=\"<i>\"><STARTCOUNT=\"0\">"
                   "<END=\"</i>\"><ENDCOUNT=\"0\"><PARAMS=\"\"></GETMORECONTENT>\r\n"
                   "<a href=\"<DOWNLOADFILE>/f[PARAM]/a.bin</DOWNLOADFILE>\">a</a>"
                   "<a href=\"<DOWNLOADFILE>/f[PARAM]/b.bin</DOWNLOADFILE>\">b</a>\r\n"
                   "<img src=\"/logo.png\"><img src=\"/a[PARAM]/photo.png\">");

// The part of items 2 and on that is on its way when the stop comes.
enum class CutPart { page, further, file, picture, memory };

struct CutShortCase {
    const char* name;
    CutPart part;
};

// A moment one thread waits for until another has come to it (twenty seconds at most).
class Signal {
public:
    void raise()
    {
        std::lock_guard lock(mutex_);
        raised_ = true;
        cv_.notify_all();
    }
    bool wait()
    {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(20), [this] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool raised_ = false;
};

class CutShortTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        store.settext(QStringLiteral("TForm1.Edit35"), QStringLiteral("2"));
        store.setflag(QStringLiteral("TForm1.CheckBox1"), true);
        // Pictures keep their names: one logo shared by every page, a "photo.png" for each.
        store.setflag(QStringLiteral("TForm24.CheckBox2"), true);
        store.settext(QStringLiteral("TForm68.Edit3"), QStringLiteral(".bin"));
    }

    // The document's text, and every file below the save folder that it refers to, after
    // checking that it is item i's whole document: its own further piece, files and photo, and
    // the logo.
    QStringList checkwhole(const QString& path, int i) const
    {
        const QString text = decode1251(readfile(path));
        const QString n = QString::number(i);
        EXPECT_TRUE(text.contains(QStringLiteral("<p>doc ") + n + QStringLiteral("</p>")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("more ") + n)) << text.toStdString();
        static const QRegularExpression reference(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
        QStringList wanted{QStringLiteral("file ") + n + QStringLiteral(" a"),
                           QStringLiteral("file ") + n + QStringLiteral(" b"),
                           QStringLiteral("logo"), QStringLiteral("photo ") + n};
        QStringList found, files;
        for (const QRegularExpressionMatch& m : reference.globalMatch(text)) {
            files << m.captured(1);
            found << QString::fromLatin1(readfile(out(m.captured(1))));
        }
        EXPECT_EQ(found, wanted) << text.toStdString();
        return files;
    }
};

} // namespace

// Two workers, four items: item 1 comes whole; items 2 and 3 are each waiting for the same part
// when the stop comes; item 4 was never taken.
TEST_F(CutShortTest, EveryLineIsSavedWholeOrBackInTheList)
{
    const CutShortCase cases[] = {{"page", CutPart::page},
                                  {"further content page", CutPart::further},
                                  {"file", CutPart::file},
                                  {"picture", CutPart::picture},
                                  {"memory budget", CutPart::memory}};
    for (const CutShortCase& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(out(QString())).removeRecursively();
        engine->report().clear();
        Signal holding;
        LoopbackServer server;
        HeldAnswers held;
        // Pages of which the budget has room for one at a time, beside a small one: an answer
        // takes three times its size while it comes, twice once it is decoded.
        const QByteArray bigpage(200 * 1024, 'x');
        engine->setmemorybudget(c.part == CutPart::memory ? qint64(bigpage.size()) * 9 / 2
                                                          : engine::default_memory_budget);
        store.setflag(QStringLiteral("TForm1.CheckBox35"), true);
        store.settext(QStringLiteral("TForm46.SynEdit1"), templatetext.arg(server.url()));

        QStringList list, waitedfor;
        server.route("/logo.png", Route::text("logo", "image/png"));
        for (int i = 1; i <= items; ++i) {
            const QByteArray n = QByteArray::number(i);
            const bool cut = i > 1;
            const auto route = [&](const QByteArray& path, Route r, bool hold) {
                if (hold) {
                    r.before = held.hook();
                    if (i <= 3) waitedfor << QString::fromLatin1(path);
                }
                server.route(path, r);
            };
            const bool large = c.part == CutPart::memory && cut;
            route("/p" + n + ".html", Route::text(large ? bigpage : QByteArray("<p>page</p>")),
                  c.part == CutPart::page && cut);
            route("/more" + n + ".html", Route::text("<i>more " + n + "</i>"),
                  c.part == CutPart::further && cut);
            route("/f" + n + "/a.bin", Route::text("file " + n + " a", "application/octet-stream"),
                  false);
            route("/f" + n + "/b.bin", Route::text("file " + n + " b", "application/octet-stream"),
                  c.part == CutPart::file && cut);
            route("/a" + n + "/photo.png", Route::text("photo " + n, "image/png"),
                  (c.part == CutPart::picture && cut) || (c.part == CutPart::memory && i == 2));
            list << server.url(QStringLiteral("/p%1.html[PARAM]:%1").arg(i));
        }
        if (c.part == CutPart::memory) {
            // Item 2 holds its room while it waits for its photo; only then does item 3's page
            // come, find no room and wait for it (the stop comes while it waits).
            Route photo = Route::text("photo 2", "image/png");
            photo.before = [&holding, hook = held.hook()] {
                holding.raise();
                hook();
            };
            server.route("/a2/photo.png", photo);
            Route page = Route::text(bigpage);
            page.before = [&holding] { holding.wait(); };
            server.route("/p3.html", page);
            waitedfor << QStringLiteral("/p3.html");
        }
        setlinks(list);
        const int before = host.ends();
        ASSERT_TRUE(engine->websnew());
        const auto asked = [&] {
            QSet<QString> targets;
            for (const ReceivedRequest& r : server.requests())
                targets << QString::fromLatin1(r.target);
            for (const QString& path : waitedfor)
                if (!targets.contains(path)) return false;
            return true;
        };
        ASSERT_TRUE(waituntil([&] {
            return asked() && engine->report().lines().size() == 1 &&
                   (c.part != CutPart::memory || engine->currentrun()->memory.waiting() == 1);
        }));
        engine->stop();
        ASSERT_TRUE(waitforend(before));
        settle();

        // Item 1 is saved whole and reported; items 2 and 3 are back in their places, item 4
        // was never taken; nothing else is on disk.
        EXPECT_EQ(links(), list.mid(1));
        QStringList report = engine->report().lines();
        ASSERT_EQ(report.size(), 1);
        const engine::ReportLineParts first = splitreportline(report[0]);
        EXPECT_EQ(first.address, server.url(QStringLiteral("/p1.html")));
        ASSERT_TRUE(first.result.startsWith(out(QString()))) << first.result.toStdString();
        QStringList ondisk = checkwhole(first.result, 1);
        ondisk << QDir(out(QString())).relativeFilePath(first.result);
        ondisk.sort();
        EXPECT_EQ(filesbelow(out(QString())), ondisk);
        EXPECT_EQ(engine->currentrun()->run_done_count.load(), 1);

        // The next run makes the three others whole, each once.
        held.release();
        engine->report().clear();
        ASSERT_TRUE(runtoend());
        settle();
        EXPECT_TRUE(links().isEmpty());
        report = engine->report().lines();
        ASSERT_EQ(report.size(), 3);
        QStringList addresses;
        for (const QString& line : report) {
            const engine::ReportLineParts parts = splitreportline(line);
            addresses << parts.address;
            const QString page = parts.address.section(u'/', -1);
            const int i = page.mid(1, page.indexOf(u'.') - 1).toInt();
            ASSERT_TRUE(parts.result.startsWith(out(QString()))) << line.toStdString();
            ondisk << checkwhole(parts.result, i)
                   << QDir(out(QString())).relativeFilePath(parts.result);
        }
        addresses.sort();
        EXPECT_EQ(addresses, (QStringList{server.url(QStringLiteral("/p2.html")),
                                          server.url(QStringLiteral("/p3.html")),
                                          server.url(QStringLiteral("/p4.html"))}));
        EXPECT_EQ(engine->report().savedcount(), 3);
        ondisk.removeDuplicates();
        ondisk.sort();
        EXPECT_EQ(filesbelow(out(QString())), ondisk);
    }
}

// A kept-name picture that an item still under way has saved is one file with the same picture
// of another document. The stop that takes the first item away leaves it to the other document
// when that one is done, and takes it away with both when both are cut short.
TEST_F(CutShortTest, ASharedPictureGoesOnlyWithTheLastItemPointingAtIt)
{
    struct Case {
        const char* name;
        bool secondcut;
    };
    const Case cases[] = {{"the other document done", false}, {"both cut short", true}};
    store.setflag(QStringLiteral("TForm1.CheckBox35"), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(out(QString())).removeRecursively();
        engine->report().clear();
        LoopbackServer server;
        HeldAnswers held;
        Signal logosaved;
        server.route("/logo.png", Route::text("logo", "image/png"));
        server.route("/p1.html",
                     Route::text("<p>doc 1</p><img src=\"/logo.png\"><img src=\"/a1/photo.png\">"));
        // Item 1 asks for its photo once its logo has its name, and waits.
        Route photo1 = Route::text("photo 1", "image/png");
        photo1.before = [&logosaved, hook = held.hook()] {
            logosaved.raise();
            hook();
        };
        server.route("/a1/photo.png", photo1);
        Route photo2 = Route::text("photo 2", "image/png");
        if (c.secondcut) photo2.before = held.hook();
        server.route("/a2/photo.png", photo2);
        // Item 2's page comes only then.
        Route page2 = Route::text("<p>doc 2</p><img src=\"/logo.png\"><img src=\"/a2/photo.png\">");
        page2.before = [&logosaved] { logosaved.wait(); };
        server.route("/p2.html", page2);
        const QStringList list{server.url(QStringLiteral("/p1.html")),
                               server.url(QStringLiteral("/p2.html"))};
        setlinks(list);
        const int before = host.ends();
        ASSERT_TRUE(engine->websnew());
        ASSERT_TRUE(waituntil([&] {
            if (!c.secondcut) return engine->report().lines().size() == 1;
            for (const ReceivedRequest& r : server.requests())
                if (r.target == "/a2/photo.png") return true;
            return false;
        }));
        engine->stop();
        ASSERT_TRUE(waitforend(before));
        settle();

        if (c.secondcut) {
            EXPECT_EQ(links(), list);
            EXPECT_TRUE(engine->report().lines().isEmpty());
            EXPECT_EQ(filesbelow(out(QString())), QStringList());
            continue;
        }
        EXPECT_EQ(links(), list.mid(0, 1));
        const engine::ReportLineParts parts = splitreportline(engine->report().lines().value(0));
        EXPECT_EQ(parts.address, list[1]);
        const QString text = decode1251(readfile(parts.result));
        static const QRegularExpression reference(QStringLiteral("src=\"([^\"]*)\""));
        QStringList pictures, files{QDir(out(QString())).relativeFilePath(parts.result)};
        for (const QRegularExpressionMatch& m : reference.globalMatch(text)) {
            pictures << QString::fromLatin1(readfile(out(m.captured(1))));
            files << m.captured(1);
        }
        // One logo, item 1's file.
        EXPECT_EQ(files.value(1), QStringLiteral("images/logo.png"));
        EXPECT_EQ(pictures, (QStringList{QStringLiteral("logo"), QStringLiteral("photo 2")}))
            << text.toStdString();
        files.sort();
        EXPECT_EQ(filesbelow(out(QString())), files);
    }
}

// With the ban option, a page that fails as the stop comes would have gone back to the list:
// it goes back all the same, in its place, with no ban notice and no report line.
TEST_F(CutShortTest, APageFailingAsTheStopComesStaysInTheListWithTheBanOption)
{
    store.settext(QStringLiteral("TForm1.Edit35"), QStringLiteral("1"));
    store.setflag(QStringLiteral("TForm1.CheckBox94"), true);
    LoopbackServer server;
    // The stop comes while the page's error answer is on its way.
    std::atomic<bool>* stop = nullptr;
    Signal started;
    Route gone = Route::text("gone");
    gone.status = 500;
    gone.before = [&stop, &started] {
        if (started.wait()) *stop = true;
    };
    server.route("/gone", gone);
    server.route("/next", Route::text("next"));
    const QStringList list{server.url(QStringLiteral("/gone")),
                           server.url(QStringLiteral("/next"))};
    setlinks(list);
    const int before = host.ends();
    const int notices = host.bannotices;
    ASSERT_TRUE(engine->websnew());
    stop = &engine->currentrun()->context.run_stop_flag;
    started.raise();
    ASSERT_TRUE(waitforend(before));
    settle();
    EXPECT_EQ(links(), list);
    EXPECT_TRUE(engine->report().lines().isEmpty());
    ASSERT_FALSE(host.finished.empty());
    EXPECT_FALSE(host.finished.back().ban_requeued);
    EXPECT_EQ(host.bannotices, notices);
}

} // namespace hv::test
