// The content engine over a generated site on a loopback server: pages per second, CPU time per
// page and peak memory of whole runs with 1, 10 and 50 threads, next to curl fetching the same
// addresses with as many parallel transfers. Engine and curl take turns (engine, curl, engine,
// curl, ...; HV_ENGINE_BENCH_ROUNDS rounds, 3 unless set) and the medians are shown, so that a
// machine busy with other work for a while cannot skew the ratio.
//
// The site (HV_ENGINE_BENCH_PAGES pages, 2,000 unless set; 50-150 KB of markup and 5 pictures
// each) is served by a child process, so the engine's process holds only the engine. The same
// child serves HV_ENGINE_BENCH_LARGE_PAGES (50 unless set) pages of 60 MiB for the row that
// shows the peak memory of a run fed pages near the answer size limit.
// HV_ENGINE_BENCH_SERVER_DELAY_MS makes the site wait that long before each answer, as real
// sites do, to see how the runs scale with threads when the server, not the CPU, sets the pace.

#include "engine/content_engine.h"
#include "engine/run_snapshot.h"
#include "net/request_settings.h"
#include "net/rotation.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "support/recording_run_host.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

constexpr int picturesperpage = 5;

int sitepages()
{
    const int n = qEnvironmentVariableIntValue("HV_ENGINE_BENCH_PAGES");
    return n > 0 ? n : 2000;
}

int benchrounds()
{
    const int n = qEnvironmentVariableIntValue("HV_ENGINE_BENCH_ROUNDS");
    return n > 0 ? n : 3;
}

int largepages()
{
    const int n = qEnvironmentVariableIntValue("HV_ENGINE_BENCH_LARGE_PAGES");
    return n > 0 ? n : 50;
}

constexpr qsizetype largepagebytes = qsizetype(60) * 1024 * 1024;

QString largepath(int i)
{
    return QStringLiteral("/large/%1.html").arg(i);
}

QString pagepath(int i)
{
    return QStringLiteral("/page/%1.html").arg(i);
}

QString picturepath(int page, int k)
{
    return QStringLiteral("/img/%1_%2.jpg").arg(page).arg(k);
}

// Words of the generated text, Russian and Latin, as news pages mix them.
const std::array<const char*, 24> words = {
    "новости",   "города",    "сегодня", "администрация", "сообщила", "что", "работы",
    "будут",     "завершены", "к",       "концу",         "года",     "по",  "данным",
    "экспертов", "рынок",     "online",  "продолжит",     "расти",    "в",   "регионе",
    "Moscow",    "проект",    "развития"};

QString sentence(std::mt19937& rng)
{
    std::uniform_int_distribution<int> length(6, 18), word(0, int(words.size()) - 1);
    QString s;
    const int n = length(rng);
    for (int w = 0; w < n; ++w) {
        if (w > 0) s += u' ';
        s += QString::fromUtf8(words[size_t(word(rng))]);
    }
    s[0] = s[0].toUpper();
    return s + u'.';
}

QString paragraph(std::mt19937& rng)
{
    QString p = QStringLiteral("<p class=\"text\">");
    for (int k = 0; k < 5; ++k) p += sentence(rng) + u' ';
    return p + QStringLiteral("</p>\n");
}

// Page i: head, navigation, an article of 20 sections (the first five with one picture each),
// a comment list and a footer; filled to a size of 50 to 150 KB.
QByteArray makepage(int i, int pages)
{
    std::mt19937 rng(quint32(i) * 7919u + 17u);
    const int target = std::uniform_int_distribution<int>(50 * 1024, 150 * 1024)(rng);
    QString head =
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
                       "<title>Статья %1 | Новости</title>\n"
                       "<link rel=\"stylesheet\" href=\"/css/site.css\">"
                       "<script src=\"/js/app.js\" defer></script></head>\n<body>\n"
                       "<header class=\"top\"><nav><ul class=\"menu\">\n")
            .arg(i);
    for (int j = 0; j < 30; ++j)
        head += QStringLiteral("<li><a href=\"%1\">Раздел %2</a></li>\n")
                    .arg(pagepath((i + j) % pages + 1))
                    .arg(j + 1);
    head += QStringLiteral("</ul></nav></header>\n<main><article>\n<h1>Заголовок статьи %1</h1>\n")
                .arg(i);
    std::array<QString, 20> sections;
    QStringList comments;
    const auto size = [&] {
        qsizetype n = head.size() * 2;
        for (const QString& s : sections) n += s.size() * 2;
        for (const QString& c : comments) n += c.size() * 2;
        return n;
    };
    for (int n = 0; n < 20; ++n) {
        sections[size_t(n)] = paragraph(rng);
        if (n < picturesperpage)
            sections[size_t(n)] +=
                QStringLiteral("<img src=\"%1\" alt=\"Фото %2\" width=\"640\">\n")
                    .arg(picturepath(i, n + 1))
                    .arg(n + 1);
    }
    std::uniform_int_distribution<int> place(0, 24);
    while (size() < target) {
        const int at = place(rng);
        if (at < 20)
            sections[size_t(at)] += paragraph(rng);
        else
            comments << QStringLiteral("<li class=\"comment\"><b>Читатель</b> ") + sentence(rng) +
                            QStringLiteral("</li>\n");
    }
    QString page = head;
    for (int n = 0; n < 20; ++n)
        page += QStringLiteral("<section id=\"s%1\"><h2>Часть %1</h2>\n").arg(n + 1) +
                sections[size_t(n)] + QStringLiteral("</section>\n");
    page += QStringLiteral("<ul class=\"comments\">\n") + comments.join(QString()) +
            QStringLiteral("</ul>\n</article></main>\n<footer><p>© Редакция</p></footer>\n"
                           "<script>window.stats = {page: %1};</script>\n</body></html>\n")
                .arg(i);
    return page.toUtf8();
}

// A static site for the benchmark: a fixed pool of threads that all accept on one socket and
// answer from a table of prebuilt answers, keeping a connection open for the client's next
// request as web servers do (curl and the engine both reuse them). The tests' loopback server
// starts a thread per connection, closes each after one answer and records every request under
// one lock, which at 50 parallel connections measured the server, not its clients.
class StaticSite {
public:
    void add(const QString& path, const QByteArray& type, const QByteArray& body)
    {
        Answer& a = answers_[path.toStdString()];
        a.head = "HTTP/1.1 200 OK\r\nContent-Type: " + type.toStdString() +
                 "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        a.body = body; // shared, not copied: the large page is one buffer for every address
    }
    // Every answer waits this long before it goes out, as a real site's take time.
    void setdelay(int ms) { delayms_ = ms; }
    // Listens on 127.0.0.1 and an ephemeral port; returns the port, 0 on failure. The pool is
    // larger than both clients' connections together, and a connection idle for a second is
    // closed, so that connections one client left open never keep the other waiting.
    quint16 start(int threads = 256)
    {
        listenfd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (listenfd_ < 0) return 0;
        const int on = 1;
        ::setsockopt(listenfd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listenfd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listenfd_, 4096) != 0 ||
            ::getsockname(listenfd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return 0;
        for (int i = 0; i < threads; ++i) std::thread([this] { acceptloop(); }).detach();
        return ntohs(address.sin_port);
    }

private:
    struct Answer {
        std::string head;
        QByteArray body;
    };

    void acceptloop() const
    {
        std::string pending;
        for (;;) {
            const int fd = ::accept(listenfd_, nullptr, nullptr);
            if (fd < 0) continue;
            const timeval idle{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof idle);
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            pending.clear();
            while (answer(fd, pending)) {
            }
            ::close(fd);
        }
    }

    // Answers the next request of the connection; false when the connection is done.
    bool answer(int fd, std::string& pending) const
    {
        size_t headend;
        char buffer[8192];
        while ((headend = pending.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0 || pending.size() > 65536) return false;
            pending.append(buffer, size_t(n));
        }
        const std::string request = pending.substr(0, headend);
        pending.erase(0, headend + 4);
        const size_t space = request.find(' ');
        const size_t end = request.find(' ', space + 1);
        if (space == std::string::npos || end == std::string::npos) return false;
        const bool head = request.compare(0, space, "HEAD") == 0;
        const auto found = answers_.find(request.substr(space + 1, end - space - 1));
        if (found == answers_.end()) {
            static const char notfound[] = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
            return sendall(fd, notfound, sizeof notfound - 1);
        }
        const Answer& a = found->second;
        if (delayms_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayms_));
        if (!sendall(fd, a.head.data(), a.head.size())) return false;
        return head || sendall(fd, a.body.constData(), size_t(a.body.size()));
    }

    static bool sendall(int fd, const char* data, size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0) return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }

    std::unordered_map<std::string, Answer> answers_;
    int listenfd_ = -1;
    int delayms_ = 0;
};

// The machine's cores split between the site's server (the last quarter) and the engine with
// curl (the rest), so that with many threads the rows measure the clients and not their fight
// with the server for the same cores. With fewer than four cores nothing is split.
struct CoreSplit {
    bool split = false;
    cpu_set_t server{};
    cpu_set_t clients{};
};

CoreSplit splitcores()
{
    CoreSplit s;
    cpu_set_t all;
    CPU_ZERO(&all);
    if (sched_getaffinity(0, sizeof all, &all) != 0) return s;
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) cores.push_back(c);
    if (cores.size() < 4) return s;
    const size_t servercores = cores.size() / 4;
    CPU_ZERO(&s.server);
    CPU_ZERO(&s.clients);
    for (size_t i = 0; i < cores.size(); ++i)
        CPU_SET(cores[i], i + servercores >= cores.size() ? &s.server : &s.clients);
    s.split = true;
    return s;
}

// The site in a child process; the parent learns the port and ends the child when it ends.
class SiteServer {
public:
    static SiteServer& instance()
    {
        static SiteServer site;
        return site;
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
    }
    bool ok() const { return port_ != 0; }

private:
    SiteServer()
    {
        int portpipe[2], stoppipe[2];
        if (pipe(portpipe) != 0 || pipe(stoppipe) != 0) return;
        const CoreSplit cores = splitcores();
        child_ = fork();
        if (child_ == 0) {
            // Before the serving threads start: they take the mask of the thread making them.
            if (cores.split) sched_setaffinity(0, sizeof cores.server, &cores.server);
            ::close(portpipe[0]);
            ::close(stoppipe[1]);
            serve(portpipe[1], stoppipe[0]);
            _exit(0);
        }
        // The workers and curl start from this thread later and take its mask.
        if (cores.split) sched_setaffinity(0, sizeof cores.clients, &cores.clients);
        ::close(portpipe[1]);
        ::close(stoppipe[0]);
        stop_ = stoppipe[1];
        quint16 port = 0;
        if (child_ > 0 && ::read(portpipe[0], &port, sizeof port) == sizeof port) port_ = port;
        ::close(portpipe[0]);
    }
    ~SiteServer()
    {
        if (stop_ >= 0) ::close(stop_);
        if (child_ > 0) waitpid(child_, nullptr, 0);
    }
    static void serve(int portfd, int stopfd)
    {
        const int pages = sitepages();
        StaticSite site;
        site.setdelay(qEnvironmentVariableIntValue("HV_ENGINE_BENCH_SERVER_DELAY_MS"));
        std::mt19937 rng(4242);
        std::vector<QByteArray> pictures;
        for (int k = 0; k < 16; ++k) {
            QByteArray bytes(std::uniform_int_distribution<int>(4 * 1024, 30 * 1024)(rng), '\0');
            for (char& b : bytes) b = char(rng());
            bytes.replace(0, 3, "\xFF\xD8\xFF");
            pictures.push_back(bytes);
        }
        for (int i = 1; i <= pages; ++i) {
            site.add(pagepath(i), "text/html; charset=utf-8", makepage(i, pages));
            for (int k = 1; k <= picturesperpage; ++k)
                site.add(picturepath(i, k), "image/jpeg",
                         pictures[size_t(i * k) % pictures.size()]);
        }
        // One 60 MiB page (ordinary pages one after another), shared by every large address.
        QByteArray large;
        large.reserve(largepagebytes + 256 * 1024);
        for (int i = 1; large.size() < largepagebytes; ++i) large += makepage(i, pages);
        // Cut at a line's end, so that the page stays well-formed UTF-8.
        large.truncate(large.lastIndexOf('\n', largepagebytes - 1) + 1);
        for (int i = 1; i <= largepages(); ++i)
            site.add(largepath(i), "text/html; charset=utf-8", large);
        const quint16 port = site.start();
        [[maybe_unused]] const auto written = ::write(portfd, &port, sizeof port);
        ::close(portfd);
        char byte;
        while (::read(stopfd, &byte, 1) > 0) {
        }
        // The serving threads block in accept(); the child ends with them.
    }

    pid_t child_ = -1;
    int stop_ = -1;
    quint16 port_ = 0;
};

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "hv_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Process CPU time in seconds.
double cputime()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The process's peak resident size from now on.
void resetpeakmemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// Peak resident size in megabytes since the last reset.
double peakmemorymb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

enum class Profile { whole, boundaries, cyclespictures };

void setprofile(hv::project::SettingsStore& store, Profile profile)
{
    store.setflag(QStringLiteral("TForm1.CheckBox1"), profile == Profile::cyclespictures);
    if (profile == Profile::whole) return;
    store.checkbutton(QStringLiteral("TForm1.RadioButton1"));
    QString templ = QStringLiteral("<p>[HV_DATE_DD].[HV_DATE_MM].[HV_DATE_YYYY]</p>\r\n"
                                   "<p>Источник: <HV_DOCURL!></p>\r\n[DEL_EMPTY_STRINGS]\r\n"
                                   "<h2>[REGUPFIRST]<HV_GRAN_1!>[/REGUPFIRST]</h2>\r\n");
    for (int n = 1; n <= 20; ++n) {
        const hv::engine::BoundaryControlKeys keys = hv::engine::boundarycontrolkeys(n);
        store.setflag(keys.enable, true);
        store.settext(keys.start, QStringLiteral("<section id=\"s%1\">").arg(n));
        store.settext(keys.end, QStringLiteral("</section>"));
        store.settext(keys.startoccurrence, QStringLiteral("0"));
        store.settext(keys.endoccurrence, QStringLiteral("0"));
        if (n > 1) templ += QStringLiteral("<div>[COUNT] <HV_GRAN_%1!></div>\r\n").arg(n);
    }
    templ += QStringLiteral("[/DEL_EMPTY_STRINGS]");
    if (profile == Profile::cyclespictures) {
        store.setflag(QStringLiteral("TForm1.CheckBox18"), true);
        store.settext(QStringLiteral("TForm1.Edit31"), QStringLiteral("<li class=\"comment\">"));
        store.settext(QStringLiteral("TForm1.Edit32"), QStringLiteral("</li>"));
        store.settext(QStringLiteral("TForm50.Edit1"),
                      QStringLiteral("<p class=\"c\">[VALUE]</p>"));
        templ += QStringLiteral("\r\n<div class=\"comments\"><HV_CYCLE_GRAN_1!></div>");
    }
    store.setflag(QStringLiteral("TForm1.CheckBox35"), true);
    store.settext(QStringLiteral("TForm46.SynEdit1"), templ);
}

struct Measured {
    double seconds = 0;
    double cpuseconds = 0;
    double peakmb = 0;
    qint64 saved = 0;
    qint64 pictures = 0;
};

Measured runengine(Profile profile, int threads, const QStringList& links)
{
    application();
    QTemporaryDir out;
    hv::project::SettingsStore store;
    hv::engine::RecordingRunHost host;
    hv::RequestSettings requests;
    hv::UserAgentRotation agents;
    hv::ProxyRotation proxies;
    agents.loaduseragentstring(QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) HarvellaBench"));
    store.settext(QStringLiteral("TForm1.Edit7"), out.path());
    store.settext(QStringLiteral("TForm1.Edit35"), QString::number(threads));
    store.list(QStringLiteral("TForm1.ListBox1"))->setitems(links);
    setprofile(store, profile);
    hv::platform::FakeMessages messages;
    hv::engine::ContentEngine engine(
        store, host, hv::engine::RunServices{&requests, &agents, &proxies}, messages);
    QEventLoop loop;
    QObject::connect(&engine, &hv::engine::ContentEngine::runended, &loop, &QEventLoop::quit);

    Measured m;
    resetpeakmemory();
    const double cpu = cputime();
    QElapsedTimer timer;
    timer.start();
    if (engine.websnew()) loop.exec();
    m.seconds = double(timer.nsecsElapsed()) / 1e9;
    m.cpuseconds = cputime() - cpu;
    m.peakmb = peakmemorymb();
    m.saved = engine.report().savedcount();
    m.pictures = QDir(out.filePath(QStringLiteral("images"))).entryList(QDir::Files).size();
    return m;
}

// curl with as many parallel transfers, every address into a file of its own; the wall time.
double runcurl(int parallel, const QStringList& addresses)
{
    QTemporaryDir out;
    QFile config(out.filePath(QStringLiteral("urls.txt")));
    if (!config.open(QIODevice::WriteOnly)) return 0;
    for (qsizetype i = 0; i < addresses.size(); ++i)
        config.write(QStringLiteral("url = \"%1\"\noutput = \"%2\"\n")
                         .arg(addresses[i], out.filePath(QStringLiteral("f%1").arg(i)))
                         .toUtf8());
    config.close();
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("--parallel"),
                                        QStringLiteral("--parallel-max"), QString::number(parallel),
                                        QStringLiteral("-K"), config.fileName()});
    if (!curl.waitForFinished(-1) || curl.exitCode() != 0) return 0;
    return double(timer.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The one-minute load average of the machine, shown with every row.
double loadaverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : 0;
}

bool setup(benchmark::State& state)
{
    static const bool home = [] {
        static QTemporaryDir dir;
        return setenv("HARVELLA_HOME", dir.path().toLocal8Bit().constData(), 1) == 0;
    }();
    (void)home;
    if (!SiteServer::instance().ok()) {
        state.SkipWithError("the site server did not start");
        return false;
    }
    return true;
}

void BM_EngineRun(benchmark::State& state, Profile profile)
{
    if (!setup(state)) return;
    SiteServer& site = SiteServer::instance();
    const int threads = int(state.range(0));
    const int pages = sitepages();
    QStringList links, addresses;
    for (int i = 1; i <= pages; ++i) {
        links << site.url(pagepath(i));
        addresses << links.last();
        if (profile == Profile::cyclespictures)
            for (int k = 1; k <= picturesperpage; ++k) addresses << site.url(picturepath(i, k));
    }
    const double load = loadaverage();
    std::vector<double> enginerates, curlrates, cpu;
    double peak = 0;
    for (auto _ : state) {
        for (int round = 0; round < benchrounds(); ++round) {
            const Measured engine = runengine(profile, threads, links);
            if (engine.saved != pages) {
                state.SkipWithError("not every page was saved");
                return;
            }
            if (profile == Profile::cyclespictures &&
                engine.pictures != qint64(pages) * picturesperpage) {
                state.SkipWithError("not every picture was saved");
                return;
            }
            enginerates.push_back(pages / engine.seconds);
            cpu.push_back(engine.cpuseconds * 1000 / pages);
            peak = std::max(peak, engine.peakmb);
            const double curlseconds = runcurl(threads, addresses);
            curlrates.push_back(curlseconds > 0 ? pages / curlseconds : 0);
        }
        state.SetIterationTime(pages / median(enginerates));
    }
    const double enginerate = median(enginerates), curlrate = median(curlrates);
    state.counters["pages/s"] = enginerate;
    state.counters["cpu_ms/page"] = median(cpu);
    state.counters["peak_MB"] = peak;
    state.counters["curl_pages/s"] = curlrate;
    state.counters["engine/curl"] = curlrate > 0 ? enginerate / curlrate : 0;
    state.counters["load1"] = load;
}

// Whole documents of 60 MiB each: pages per second and the process's peak memory.
void BM_EngineRunLarge(benchmark::State& state)
{
    if (!setup(state)) return;
    SiteServer& site = SiteServer::instance();
    const int threads = int(state.range(0));
    const int pages = largepages();
    QStringList links;
    for (int i = 1; i <= pages; ++i) links << site.url(largepath(i));
    const double load = loadaverage();
    Measured engine;
    for (auto _ : state) {
        engine = runengine(Profile::whole, threads, links);
        state.SetIterationTime(engine.seconds);
    }
    state.counters["pages/s"] = pages / engine.seconds;
    state.counters["cpu_ms/page"] = engine.cpuseconds * 1000 / pages;
    state.counters["peak_MB"] = engine.peakmb;
    state.counters["saved"] = double(engine.saved);
    state.counters["load1"] = load;
}

BENCHMARK_CAPTURE(BM_EngineRun, whole_document, Profile::whole)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_EngineRun, boundaries_template, Profile::boundaries)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_EngineRun, cycles_pictures, Profile::cyclespictures)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_EngineRunLarge)
    ->Arg(10)
    ->Arg(50)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace
