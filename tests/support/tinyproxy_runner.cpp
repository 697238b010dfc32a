/*
 * Runs tinyproxy as a child process on a loopback port for one test. start() picks a port that is
 * free, writes it into a configuration file in the runner's own temporary folder, launches the
 * program and polls the port until a connection succeeds. The destructor ends the process before
 * the members, and with them that folder, go.
 */
#include "support/tinyproxy_runner.h"

#include <QFile>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace hv::test {

namespace {

bool accepts(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

} // namespace

quint16 freeloopbackport()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port stays 0 here, which asks the kernel to choose a free one; getsockname then reads it
    // back.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    // Still 0 when bind or getsockname failed.
    return port;
}

TinyproxyRunner::~TinyproxyRunner()
{
    if (process_.state() == QProcess::NotRunning) return;
    // A polite stop comes first; the kill follows only if the process is still there after 3
    // seconds.
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

QString TinyproxyRunner::program()
{
    QString found = QStandardPaths::findExecutable(QStringLiteral("tinyproxy"));
    // /usr/sbin is often missing from an ordinary user's PATH, so the usual folders are searched
    // as well.
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(
            QStringLiteral("tinyproxy"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    return found;
}

bool TinyproxyRunner::start(QString* error)
{
    const QString exe = program();
    if (exe.isEmpty()) {
        *error = QStringLiteral("tinyproxy is not installed");
        return false;
    }
    // Another process may take the port between its release and tinyproxy's own bind, so each
    // attempt picks a port anew and rewrites the configuration.
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = freeloopbackport();
        const QByteArray config = "Port " + QByteArray::number(port_) +
                                  "\nListen 127.0.0.1\nTimeout 10\nMaxClients 20\n"
                                  "Allow 127.0.0.1\nLogLevel Critical\n";
        const QString path = dir_.write(QStringLiteral("tinyproxy.conf"), config);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(QProcess::nullDevice());
        // With -d tinyproxy stays in the foreground, so process_ remains the proxy itself and can
        // be watched and stopped.
        process_.start(exe, {QStringLiteral("-d"), QStringLiteral("-c"), path});
        if (!process_.waitForStarted(3000)) continue;
        for (int waited = 0; waited < 3000; waited += 20) {
            if (accepts(port_)) return true;
            // A proxy that has already exited will not answer, so the rest of the 3 seconds is not
            // waited out.
            if (process_.state() == QProcess::NotRunning) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        process_.kill();
        process_.waitForFinished(3000);
    }
    *error = QStringLiteral("tinyproxy did not start");
    return false;
}

} // namespace hv::test
