// Downloads of window commands: while a command waits the window stays responsive and status
// panel 1 follows the download in both of its styles; a started download answers later in the
// window's thread; closing the program aborts both kinds and lets nothing later go out.

#include "net/main_thread_download.h"
#include "support/answer_gate.h"
#include "support/loopback_server.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

using namespace hv;
using hv::test::u;

TEST(MainThreadDownload, ProgressTexts)
{
    using S = DownloadStyle;
    const struct {
        qint64 received, expected;
        S style;
        const char16_t* text;
    } cases[] = {
        {50, 100, S::first, u" загрузка документа 50%"},
        {50, 100, S::second, u"загрузка документа 50%"},
        {100, 100, S::first, u" загрузка документа 99%"},
        {1, 100, S::first, u" загрузка документа 1%"},
        {0, 0, S::first, u" загрузка документа 0%"},
        {10, 0, S::first, u"загрузка документа "},
        {101, 100, S::first, u"загрузка документа "},
        {101, 100, S::second, u"загрузка документа "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(downloadprogresstext(c.received, c.expected, c.style), u(c.text))
            << c.received << "/" << c.expected;
}

namespace {

// What the caller saw during a download: the panel texts, and (for the server's threads) how
// many there were and how many ticks of its timer it handled.
struct Seen {
    QStringList texts;
    std::atomic<int> shown{0};
    std::atomic<int> ticks{0};
};

HttpResponse fetch(MainThreadDownloads& downloads, const QString& url, DownloadStyle style,
                   Seen& seen)
{
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&seen] { ++seen.ticks; });
    timer.start();
    HttpRequest request;
    request.url = url;
    return downloads.download(request, style, [&seen](const QString& text) {
        seen.texts.append(text);
        ++seen.shown;
    });
}

} // namespace

TEST(MainThreadDownload, DrippedPageInBothStyles)
{
    // Half of the page goes at once; the rest drips once the caller has shown the progress so
    // far and handled six ticks of its timer meanwhile, however the machine's load spaces them
    // (twenty seconds at most: a caller that handles no events fails the test).
    std::atomic<Seen*> caller{nullptr};
    test::LoopbackServer server;
    test::Route dripped = test::Route::text(QByteArray(100, 'x'));
    dripped.dripms = 2;
    dripped.dripafter = 50;
    dripped.midway = [&caller] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const Seen* seen = caller.load();
        while (seen && (seen->shown < 1 || seen->ticks < 6) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    server.route("/page", dripped);
    MainThreadDownloads downloads;

    Seen first;
    caller = &first;
    const HttpResponse r =
        fetch(downloads, server.url(QStringLiteral("/page")), DownloadStyle::first, first);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.body.size(), 100);
    ASSERT_GE(first.texts.size(), 3);
    // Rising percentages with the leading blank, then the empty panel.
    int last = -1;
    for (qsizetype i = 0; i + 1 < first.texts.size(); ++i) {
        const QString& t = first.texts[i];
        ASSERT_TRUE(t.startsWith(u(u" загрузка документа "))) << t.toStdString();
        ASSERT_TRUE(t.endsWith(u'%'));
        const int percent = t.mid(20).chopped(1).toInt();
        EXPECT_GE(percent, last);
        last = percent;
    }
    EXPECT_EQ(last, 99);
    EXPECT_EQ(first.texts.last(), QString());
    // The caller's window kept handling its events.
    EXPECT_GT(first.ticks.load(), 5);

    Seen second;
    caller = &second;
    fetch(downloads, server.url(QStringLiteral("/page")), DownloadStyle::second, second);
    caller = nullptr;
    ASSERT_FALSE(second.texts.isEmpty());
    EXPECT_TRUE(second.texts.first().startsWith(u(u"загрузка документа ")));
    EXPECT_EQ(second.texts.last(), u(u"загрузка документа 99%"));
}

TEST(MainThreadDownload, WithoutOrPastItsLength)
{
    test::LoopbackServer server;
    test::Route nolength = test::Route::text(QByteArray(50, 'y'));
    nolength.nolength = true;
    server.route("/nolength", nolength);
    test::Route zipped = test::Route::text(QByteArray(5000, 'z'));
    zipped.gzip = true; // the length announced is the compressed one
    server.route("/zipped", zipped);
    MainThreadDownloads downloads;
    for (const char* path : {"/nolength", "/zipped"}) {
        Seen seen;
        const HttpResponse r =
            fetch(downloads, server.url(QString::fromLatin1(path)), DownloadStyle::second, seen);
        EXPECT_TRUE(r.ok) << path;
        ASSERT_FALSE(seen.texts.isEmpty()) << path;
        EXPECT_EQ(seen.texts.last(), u(u"загрузка документа ")) << path;
    }
}

namespace {

// "/slow" answers only when the gate lets it go (after 20 s at the latest): a wait for it ends
// early or not at all.
void routeslowpage(test::LoopbackServer& server, const test::AnswerGate& gate)
{
    test::Route slow = test::Route::text("late");
    slow.before = gate.hook();
    server.route("/slow", slow);
}

} // namespace

// The abort (or the program's close) comes while the wait is for the answer: once the server
// holds it. The command then asks for more, as a loop over pages would, and another command
// starts a download of its own: after an abort they go out, after the close nothing does.
TEST(MainThreadDownload, AbortEndsTheWait)
{
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "abortall");
        test::LoopbackServer server;
        test::AnswerGate held;
        routeslowpage(server, held);
        server.route("/next", test::Route::text("next"));
        MainThreadDownloads downloads;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (held.held() == 0) return;
            watch.stop();
            if (close)
                downloads.close();
            else
                downloads.abortall();
        });
        watch.start();
        Seen seen;
        const HttpResponse r =
            fetch(downloads, server.url(QStringLiteral("/slow")), DownloadStyle::first, seen);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(held.letgo(), 0) << "the wait lasted until the answer";
        EXPECT_EQ(downloads.active(), 0);

        const HttpResponse next =
            fetch(downloads, server.url(QStringLiteral("/next")), DownloadStyle::first, seen);
        EXPECT_EQ(next.ok, !close);
        QObject window;
        HttpRequest request;
        request.url = server.url(QStringLiteral("/next"));
        bool answered = false;
        const quint64 started =
            downloads.start(request, &window, [&](const HttpResponse& a) { answered = a.ok; });
        EXPECT_EQ(started != 0, !close);
        if (!close) EXPECT_TRUE(test::waituntil([&] { return answered; }));
        EXPECT_EQ(downloads.started(), 0);
        held.open();
        ASSERT_TRUE(server.waitidle());
        EXPECT_EQ(server.requests().size(), close ? 1 : 3);
    }
}

TEST(MainThreadDownload, AQuitDuringTheWaitStillEndsIt)
{
    // The program's last window closed during a download: the application quits, after which
    // every event loop returns at once; the wait must still take the aborted answer and end.
    test::LoopbackServer server;
    test::AnswerGate held;
    routeslowpage(server, held);
    MainThreadDownloads downloads;
    std::atomic<bool> finished{false};
    std::thread watchdog([&finished] {
        for (int i = 0; i < 1500 && !finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (finished) return;
        std::fprintf(stderr, "the download's wait did not end after the quit\n");
        std::_Exit(1);
    });
    HttpResponse r;
    QTimer::singleShot(0, [&] {
        HttpRequest request;
        request.url = server.url(QStringLiteral("/slow"));
        r = downloads.download(request, DownloadStyle::first, {});
    });
    QTimer::singleShot(100, [&downloads] {
        downloads.abortall();
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    finished = true;
    watchdog.join();
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(downloads.active(), 0);
}

TEST(MainThreadDownload, AStartedDownloadAnswersInThisThreadWithoutAWait)
{
    test::LoopbackServer server;
    test::Route dripped = test::Route::text(QByteArray(100, 'x'));
    dripped.dripms = 1;
    dripped.dripafter = 50;
    server.route("/page", dripped);
    MainThreadDownloads downloads;
    QObject window;
    HttpRequest request;
    request.url = server.url(QStringLiteral("/page"));
    const QThread* here = QThread::currentThread();
    QList<qint64> progress;
    bool progresshere = true;
    request.progress = [&](qint64 received, qint64) {
        progresshere = progresshere && QThread::currentThread() == here;
        progress.append(received);
    };
    std::optional<HttpResponse> answer;
    bool answerhere = false;
    const quint64 id = downloads.start(request, &window, [&](HttpResponse r) {
        answerhere = QThread::currentThread() == here;
        answer = std::move(r);
    });
    EXPECT_NE(id, 0u);
    // It returned before the answer: the answer comes through this thread's events.
    EXPECT_FALSE(answer);
    ASSERT_TRUE(test::waituntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->ok) << answer->error.toStdString();
    EXPECT_EQ(answer->body, QByteArray(100, 'x'));
    EXPECT_TRUE(answerhere);
    EXPECT_TRUE(progresshere);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), 100);
    EXPECT_EQ(downloads.started(), 0);
}

// Each way a started download is given up: its transfer ends while the server still holds the
// answer, and it calls back nothing.
TEST(MainThreadDownload, AStartedDownloadGivenUpEndsAtOnceAndCallsNothing)
{
    enum class Way { cancel, abortall, close, windowgone };
    const struct {
        const char* name;
        Way way;
        bool latersent; // a download started afterwards goes out
    } cases[] = {
        {"cancel", Way::cancel, true},
        {"abortall", Way::abortall, true},
        {"close", Way::close, false},
        {"the window goes", Way::windowgone, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LoopbackServer server;
        test::AnswerGate held;
        routeslowpage(server, held);
        server.route("/later", test::Route::text("later"));
        MainThreadDownloads downloads;
        auto window = std::make_unique<QObject>();
        HttpRequest request;
        request.url = server.url(QStringLiteral("/slow"));
        bool called = false;
        const quint64 id =
            downloads.start(request, window.get(), [&](const HttpResponse&) { called = true; });
        ASSERT_TRUE(test::waituntil([&] { return held.held() == 1; }));
        switch (c.way) {
        case Way::cancel:
            downloads.cancel(id);
            break;
        case Way::abortall:
            downloads.abortall();
            break;
        case Way::close:
            downloads.close();
            break;
        case Way::windowgone:
            window.reset();
            break;
        }
        ASSERT_TRUE(test::waituntil([&] { return downloads.started() == 0; }));
        EXPECT_EQ(held.letgo(), 0) << "the transfer lasted until the answer";
        QCoreApplication::processEvents();
        EXPECT_FALSE(called);

        if (!window) window = std::make_unique<QObject>();
        request.url = server.url(QStringLiteral("/later"));
        bool later = false;
        const quint64 next =
            downloads.start(request, window.get(), [&](const HttpResponse& r) { later = r.ok; });
        EXPECT_EQ(next != 0, c.latersent);
        if (c.latersent) EXPECT_TRUE(test::waituntil([&] { return later; }));
        held.open();
        ASSERT_TRUE(server.waitidle());
        EXPECT_EQ(server.requests().size(), c.latersent ? 2 : 1);
    }
}
