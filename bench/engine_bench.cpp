// The content engine over a generated site on a loopback web server: pages per second, CPU time
// per page and peak memory of whole runs with 1, 10 and 50 threads, next to curl and wget2
// fetching the same addresses with as many parallel transfers, and the fetch ceiling: wrk
// walking the same addresses with 1, 10 and 50 connections. Engine, curl and wget2 take turns
// (HV_ENGINE_BENCH_ROUNDS rounds, 3 unless set) and the medians are shown, so that a machine busy
// with other work for a while cannot skew the ratios. Every engine row also shows its share of
// the ceiling and how long its workers waited for the run-wide lock and for the memory budget.
//
// The site (HV_ENGINE_BENCH_PAGES pages, 2,000 unless set; 50-150 KB of markup and 5 pictures
// each) is written to files and served by nginx (Debian's nginx-light, started here on a free
// port from a generated configuration: keep-alive, sendfile, no access log), as real sites are
// served. Without nginx a child process of the benchmark serves it from memory, and the output
// says so. HV_ENGINE_BENCH_LARGE_PAGES (50 unless set) pages of 60 MiB feed the row that shows
// the peak memory of a run fed pages near the answer size limit.
// HV_ENGINE_BENCH_SERVER_DELAY_MS makes the own server wait that long before each answer, as real
// sites do, to see how the runs scale with threads when the server, not the CPU, sets the pace;
// it always uses the own server.

#include "engine/content_engine.h"
#include "engine/run_snapshot.h"
#include "net/request_settings.h"
#include "net/rotation.h"
#include "peak_memory.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "support/recording_run_host.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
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

// Every address of the site and its answer, for either server: the pages and their pictures
// one by one, the large pages as one body for all their addresses.
void buildsite(const std::function<void(const QString&, const QByteArray&, const QByteArray&)>& add,
               const std::function<void(const QStringList&, const QByteArray&)>& addlarge)
{
    const int pages = sitepages();
    std::mt19937 rng(4242);
    std::vector<QByteArray> pictures;
    for (int k = 0; k < 16; ++k) {
        QByteArray bytes(std::uniform_int_distribution<int>(4 * 1024, 30 * 1024)(rng), '\0');
        for (char& b : bytes) b = char(rng());
        bytes.replace(0, 3, "\xFF\xD8\xFF");
        pictures.push_back(bytes);
    }
    for (int i = 1; i <= pages; ++i) {
        add(pagepath(i), "text/html; charset=utf-8", makepage(i, pages));
        for (int k = 1; k <= picturesperpage; ++k)
            add(picturepath(i, k), "image/jpeg", pictures[size_t(i * k) % pictures.size()]);
    }
    // One 60 MiB page (ordinary pages one after another), shared by every large address.
    QByteArray large;
    large.reserve(largepagebytes + 256 * 1024);
    for (int i = 1; large.size() < largepagebytes; ++i) large += makepage(i, pages);
    // Cut at a line's end, so that the page stays well-formed UTF-8.
    large.truncate(large.lastIndexOf('\n', largepagebytes - 1) + 1);
    QStringList paths;
    for (int i = 1; i <= largepages(); ++i) paths << largepath(i);
    addlarge(paths, large);
}

quint16 freeport()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool accepts(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

bool writefile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

int corecount(const cpu_set_t& set)
{
    return CPU_COUNT(&set);
}

// The site's server: nginx when it is there, else a child process of the benchmark; the parent
// learns the port and ends the server (by its process id) when it ends.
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
    // The page addresses as paths, one a line, for wrk.
    QString pathsfile() const { return pathsfile_; }
    // The engine's and the tools' cores.
    int clientcores() const { return clientcores_; }

private:
    SiteServer()
    {
        const CoreSplit cores = splitcores();
        clientcores_ =
            cores.split ? corecount(cores.clients) : int(std::thread::hardware_concurrency());
        if (qEnvironmentVariableIntValue("HV_ENGINE_BENCH_SERVER_DELAY_MS") > 0) {
            std::fprintf(stderr, "site: the benchmark's own server (it makes the answers wait)\n");
            startown(cores);
        } else if (const QString why = startnginx(cores); !why.isEmpty()) {
            std::fprintf(stderr, "site: %s; the benchmark's own server serves the site instead\n",
                         qPrintable(why));
            startown(cores);
        } else {
            std::fprintf(stderr, "site: nginx on port %d\n", int(port_));
        }
        // The workers and the tools start from this thread later and take its mask.
        if (cores.split) sched_setaffinity(0, sizeof cores.clients, &cores.clients);
        QFile paths(dir_.filePath(QStringLiteral("paths.txt")));
        if (paths.open(QIODevice::WriteOnly)) {
            for (int i = 1; i <= sitepages(); ++i) paths.write(pagepath(i).toUtf8() + '\n');
            pathsfile_ = paths.fileName();
        }
    }
    ~SiteServer()
    {
        if (nginx_ > 0) {
            ::kill(nginx_, SIGQUIT);
            waitpid(nginx_, nullptr, 0);
        }
        if (stop_ >= 0) ::close(stop_);
        if (child_ > 0) waitpid(child_, nullptr, 0);
    }

    // Writes the site and starts nginx on it; why not, when it did not start.
    QString startnginx(const CoreSplit& cores)
    {
        QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"));
        if (nginx.isEmpty())
            nginx = QStandardPaths::findExecutable(
                QStringLiteral("nginx"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (nginx.isEmpty()) return QStringLiteral("nginx not found (scripts/deps.sh installs it)");
        if (!dir_.isValid()) return QStringLiteral("no temporary folder");
        const QString root = dir_.filePath(QStringLiteral("site"));
        bool written = true;
        buildsite(
            [&](const QString& path, const QByteArray&, const QByteArray& body) {
                written = writefile(root + path, body) && written;
            },
            [&](const QStringList& paths, const QByteArray& body) {
                // One file, the other addresses link to it.
                written = writefile(root + paths.first(), body) && written;
                for (qsizetype i = 1; i < paths.size(); ++i)
                    written = QFile::link(root + paths.first(), root + paths[i]) && written;
            });
        if (!written) return QStringLiteral("the site's files could not be written");
        const quint16 port = freeport();
        if (port == 0) return QStringLiteral("no free port");
        const QString d = dir_.path();
        for (const char* temp : {"body", "proxy", "fastcgi", "uwsgi", "scgi"})
            QDir().mkpath(d + QStringLiteral("/temp/") + QLatin1StringView(temp));
        // No tcp_nopush: over the loopback a segment is up to 64 KB, so a page is one to three
        // segments, and the corked sender holds an answer's last part until the client's
        // delayed ACK comes, 40 ms later. That stalled one page in 200 for every client alike
        // (the engine, curl, wget2, wrk), a cost of the loopback that no site on a real network
        // has: there a page is dozens of full segments and the client acknowledges every second.
        QString conf =
            QStringLiteral("daemon off;\nmaster_process on;\nworker_processes %1;\n"
                           "pid %2/nginx.pid;\nerror_log %2/error.log warn;\n%4"
                           "events { worker_connections 8192; }\n"
                           "http {\n"
                           "  access_log off;\n"
                           "  sendfile on;\n  tcp_nodelay on;\n"
                           "  keepalive_timeout 65;\n  keepalive_requests 1000000;\n"
                           "  open_file_cache max=20000 inactive=60s;\n"
                           "  types { text/html html; image/jpeg jpg; }\n"
                           "  default_type application/octet-stream;\n  charset utf-8;\n"
                           "  client_body_temp_path %2/temp/body;\n"
                           "  proxy_temp_path %2/temp/proxy;\n"
                           "  fastcgi_temp_path %2/temp/fastcgi;\n"
                           "  uwsgi_temp_path %2/temp/uwsgi;\n"
                           "  scgi_temp_path %2/temp/scgi;\n"
                           "  server { listen 127.0.0.1:%3 backlog=4096; root %2/site; }\n"
                           "}\n")
                .arg(cores.split ? QString::number(corecount(cores.server))
                                 : QStringLiteral("auto"))
                .arg(d)
                .arg(port)
                // The site's folder is the owner's alone; as root the workers
                // would otherwise drop to nobody and be refused it.
                .arg(geteuid() == 0 ? QStringLiteral("user root root;\n") : QString());
        const QString confpath = dir_.filePath(QStringLiteral("nginx.conf"));
        if (!writefile(confpath, conf.toUtf8())) return QStringLiteral("no configuration file");
        const QByteArray program = nginx.toLocal8Bit(), prefix = d.toLocal8Bit() + '/',
                         config = confpath.toLocal8Bit(),
                         errors = dir_.filePath(QStringLiteral("error.log")).toLocal8Bit();
        const pid_t parent = getpid();
        nginx_ = fork();
        if (nginx_ == 0) {
            // A benchmark that is stopped or crashes takes its server with it, as the own
            // server goes when its stop pipe closes; nginx would otherwise serve on unseen.
            if (prctl(PR_SET_PDEATHSIG, SIGQUIT) != 0 || getppid() != parent) _exit(127);
            if (cores.split) sched_setaffinity(0, sizeof cores.server, &cores.server);
            execl(program.constData(), "nginx", "-p", prefix.constData(), "-c", config.constData(),
                  "-e", errors.constData(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (nginx_ < 0) return QStringLiteral("nginx could not be started");
        // Up within ten seconds, or not at all.
        for (int k = 0; k < 1000; ++k) {
            if (waitpid(nginx_, nullptr, WNOHANG) == nginx_) {
                nginx_ = -1;
                QFile log(QString::fromLocal8Bit(errors));
                log.open(QIODevice::ReadOnly);
                return QStringLiteral("nginx ended at start: ") +
                       QString::fromLocal8Bit(log.readAll()).trimmed();
            }
            if (accepts(port)) {
                port_ = port;
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return QStringLiteral("nginx did not answer");
    }

    void startown(const CoreSplit& cores)
    {
        int portpipe[2], stoppipe[2];
        if (pipe(portpipe) != 0 || pipe(stoppipe) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            // Before the serving threads start: they take the mask of the thread making them.
            if (cores.split) sched_setaffinity(0, sizeof cores.server, &cores.server);
            ::close(portpipe[0]);
            ::close(stoppipe[1]);
            serve(portpipe[1], stoppipe[0]);
            _exit(0);
        }
        ::close(portpipe[1]);
        ::close(stoppipe[0]);
        stop_ = stoppipe[1];
        quint16 port = 0;
        if (child_ > 0 && ::read(portpipe[0], &port, sizeof port) == sizeof port) port_ = port;
        ::close(portpipe[0]);
    }
    static void serve(int portfd, int stopfd)
    {
        StaticSite site;
        site.setdelay(qEnvironmentVariableIntValue("HV_ENGINE_BENCH_SERVER_DELAY_MS"));
        buildsite([&](const QString& path, const QByteArray& type,
                      const QByteArray& body) { site.add(path, type, body); },
                  [&](const QStringList& paths, const QByteArray& body) {
                      for (const QString& path : paths)
                          site.add(path, "text/html; charset=utf-8", body);
                  });
        const quint16 port = site.start();
        [[maybe_unused]] const auto written = ::write(portfd, &port, sizeof port);
        ::close(portfd);
        char byte;
        while (::read(stopfd, &byte, 1) > 0) {
        }
        // The serving threads block in accept(); the child ends with them.
    }

    QTemporaryDir dir_;
    QString pathsfile_;
    int clientcores_ = 1;
    pid_t nginx_ = -1;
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

// The process's CPU time in seconds, page faults and context switches so far.
struct Usage {
    double cpuseconds = 0;
    double faults = 0;
    double switches = 0;
};

Usage usage()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6,
            double(u.ru_minflt + u.ru_majflt), double(u.ru_nvcsw + u.ru_nivcsw)};
}

using hv::bench::peakmemorymb;
using hv::bench::resetpeakmemory;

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
    // What the workers waited, all together: for the run-wide lock and for the memory budget.
    double lockwaitms = 0;
    double budgetwaitms = 0;
    // Page faults and context switches of the process during the run.
    double faults = 0;
    double switches = 0;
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
    const Usage before = usage();
    QElapsedTimer timer;
    timer.start();
    if (engine.websnew()) loop.exec();
    m.seconds = double(timer.nsecsElapsed()) / 1e9;
    const Usage after = usage();
    m.cpuseconds = after.cpuseconds - before.cpuseconds;
    m.faults = after.faults - before.faults;
    m.switches = after.switches - before.switches;
    m.peakmb = peakmemorymb();
    m.saved = engine.report().savedcount();
    m.pictures = QDir(out.filePath(QStringLiteral("images"))).entryList(QDir::Files).size();
    if (const std::shared_ptr<hv::engine::Run> run = engine.currentrun()) {
        m.lockwaitms = double(run->context.thread_lock.waitedns()) / 1e6;
        m.budgetwaitms = double(run->memory.waitedns()) / 1e6;
    }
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

// wget2 with as many download threads, every address into a file of its own; the wall time.
double runwget2(int parallel, const QStringList& addresses)
{
    QTemporaryDir out;
    QFile list(out.filePath(QStringLiteral("urls.txt")));
    if (!list.open(QIODevice::WriteOnly)) return 0;
    list.write(addresses.join(u'\n').toUtf8() + '\n');
    list.close();
    const QString folder = out.filePath(QStringLiteral("files"));
    QProcess wget2;
    QElapsedTimer timer;
    timer.start();
    wget2.start(QStringLiteral("wget2"),
                {QStringLiteral("-q"), QStringLiteral("--max-threads=%1").arg(parallel),
                 QStringLiteral("--tries=1"), QStringLiteral("-P"), folder, QStringLiteral("-i"),
                 list.fileName()});
    if (!wget2.waitForFinished(-1) || wget2.exitCode() != 0) return 0;
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // Every address saved, else the row would show a rate for less work.
    return QDir(folder).entryList(QDir::Files).size() == addresses.size() ? seconds : 0;
}

// The fetch ceiling of the server and the loopback: wrk walking the page addresses with as many
// connections for HV_ENGINE_BENCH_WRK_SECONDS seconds (3 unless set); requests per second, 0
// without wrk. Measured once per connection count.
double fetchceiling(int connections)
{
    static std::map<int, double> measured;
    if (const auto found = measured.find(connections); found != measured.end())
        return found->second;
    SiteServer& site = SiteServer::instance();
    QTemporaryDir dir;
    QFile script(dir.filePath(QStringLiteral("walk.lua")));
    if (!script.open(QIODevice::WriteOnly)) return 0;
    script.write(QStringLiteral("local paths = {}\n"
                                "for line in io.lines(\"%1\") do paths[#paths + 1] = line end\n"
                                "local n = 0\n"
                                "request = function()\n"
                                "  n = n %% #paths + 1\n"
                                "  return wrk.format(\"GET\", paths[n])\n"
                                "end\n")
                     .arg(site.pathsfile())
                     .toUtf8());
    script.close();
    const int set = qEnvironmentVariableIntValue("HV_ENGINE_BENCH_WRK_SECONDS");
    const int seconds = set > 0 ? set : 3;
    QProcess wrk;
    wrk.start(QStringLiteral("wrk"),
              {QStringLiteral("-t%1").arg(std::min(connections, site.clientcores())),
               QStringLiteral("-c%1").arg(connections), QStringLiteral("-d%1s").arg(seconds),
               QStringLiteral("-s"), script.fileName(), site.url(QStringLiteral("/"))});
    double rate = 0;
    if (wrk.waitForFinished(-1) && wrk.exitCode() == 0) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Requests/sec:\\s+([0-9.]+)"))
                .match(QString::fromLocal8Bit(wrk.readAllStandardOutput()));
        if (m.hasMatch()) rate = m.captured(1).toDouble();
    }
    measured[connections] = rate;
    return rate;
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
    const double ceiling = fetchceiling(threads);
    std::vector<double> enginerates, curlrates, wget2rates, cpu, lockwaits, budgetwaits, faults,
        switches;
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
            faults.push_back(engine.faults / pages);
            switches.push_back(engine.switches / pages);
            peak = std::max(peak, engine.peakmb);
            lockwaits.push_back(engine.lockwaitms);
            budgetwaits.push_back(engine.budgetwaitms);
            const double curlseconds = runcurl(threads, addresses);
            curlrates.push_back(curlseconds > 0 ? pages / curlseconds : 0);
            const double wget2seconds = runwget2(threads, addresses);
            wget2rates.push_back(wget2seconds > 0 ? pages / wget2seconds : 0);
        }
        state.SetIterationTime(pages / median(enginerates));
    }
    const double enginerate = median(enginerates), curlrate = median(curlrates),
                 wget2rate = median(wget2rates);
    state.counters["pages/s"] = enginerate;
    state.counters["cpu_ms/page"] = median(cpu);
    state.counters["faults/page"] = median(faults);
    state.counters["switches/page"] = median(switches);
    state.counters["peak_MB"] = peak;
    state.counters["curl_pages/s"] = curlrate;
    state.counters["engine/curl"] = curlrate > 0 ? enginerate / curlrate : 0;
    state.counters["wget2_pages/s"] = wget2rate;
    state.counters["engine/wget2"] = wget2rate > 0 ? enginerate / wget2rate : 0;
    // Requests of the engine per second against the ceiling's (a page with its pictures is six).
    const double requests = profile == Profile::cyclespictures ? 1 + picturesperpage : 1;
    state.counters["of_ceiling"] = ceiling > 0 ? enginerate * requests / ceiling : 0;
    state.counters["lock_wait_ms"] = median(lockwaits);
    state.counters["budget_wait_ms"] = median(budgetwaits);
    state.counters["load1"] = load;
}

// 50 threads against 10 in one profile, the engine alone: the two take turns round by round
// (which goes first alternates), so that a machine whose load changes meanwhile moves both
// alike. `50/10` is the median of the rounds' ratios of the rates; the CPU time, page faults
// and context switches are per page, medians for each thread count.
void BM_EngineThreads(benchmark::State& state, Profile profile)
{
    if (!setup(state)) return;
    SiteServer& site = SiteServer::instance();
    const int pages = sitepages();
    QStringList links;
    for (int i = 1; i <= pages; ++i) links << site.url(pagepath(i));
    const double load = loadaverage();
    constexpr std::array<int, 2> counts = {10, 50};
    std::array<std::vector<double>, 2> rates, cpu, faults, switches, lockwaits;
    std::vector<double> ratios;
    for (auto _ : state) {
        for (int round = 0; round < benchrounds(); ++round) {
            std::array<double, 2> rate{};
            for (int k = 0; k < 2; ++k) {
                const size_t i = size_t(round % 2 == 0 ? k : 1 - k);
                const Measured engine = runengine(profile, counts[i], links);
                if (engine.saved != pages || (profile == Profile::cyclespictures &&
                                              engine.pictures != qint64(pages) * picturesperpage)) {
                    state.SkipWithError("not every page or picture was saved");
                    return;
                }
                rate[i] = pages / engine.seconds;
                rates[i].push_back(rate[i]);
                cpu[i].push_back(engine.cpuseconds * 1000 / pages);
                faults[i].push_back(engine.faults / pages);
                switches[i].push_back(engine.switches / pages);
                lockwaits[i].push_back(engine.lockwaitms);
                if (qEnvironmentVariableIntValue("HV_ENGINE_BENCH_VERBOSE") > 0)
                    std::fprintf(stderr,
                                 "threads %d: %.0f pages/s, %.3f CPU ms, %.2f faults per page, "
                                 "lock %.0f ms\n",
                                 counts[i], rate[i], cpu[i].back(), faults[i].back(),
                                 engine.lockwaitms);
            }
            ratios.push_back(rate[1] / rate[0]);
        }
        state.SetIterationTime(pages / median(rates[1]));
    }
    for (size_t i = 0; i < 2; ++i) {
        const std::string n = std::to_string(counts[i]);
        state.counters["pages/s_" + n] = median(rates[i]);
        state.counters["cpu_ms/page_" + n] = median(cpu[i]);
        state.counters["faults/page_" + n] = median(faults[i]);
        state.counters["switches/page_" + n] = median(switches[i]);
        state.counters["lock_wait_ms_" + n] = median(lockwaits[i]);
    }
    state.counters["50/10"] = median(ratios);
    state.counters["load1"] = load;
}

// The ceiling row: wrk's requests per second on the page addresses.
void BM_FetchCeiling(benchmark::State& state)
{
    if (!setup(state)) return;
    const double load = loadaverage();
    double rate = 0;
    for (auto _ : state) {
        rate = fetchceiling(int(state.range(0)));
        if (rate <= 0) {
            state.SkipWithError("wrk did not run (scripts/deps.sh installs it)");
            return;
        }
        state.SetIterationTime(sitepages() / rate);
    }
    state.counters["requests/s"] = rate;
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
    state.counters["lock_wait_ms"] = engine.lockwaitms;
    state.counters["budget_wait_ms"] = engine.budgetwaitms;
    state.counters["load1"] = load;
}

BENCHMARK(BM_FetchCeiling)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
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

BENCHMARK_CAPTURE(BM_EngineThreads, whole_document, Profile::whole)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_EngineThreads, boundaries_template, Profile::boundaries)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_EngineThreads, cycles_pictures, Profile::cyclespictures)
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
