#include "platform/termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace hv::platform {

namespace {
int g_fds[2] = {-1, -1};
std::atomic<int> g_signals{0};

void endnow(int)
{
    ::_exit(0);
}

// Only async-signal-safe work here.
void handler(int)
{
    const int saved = errno;
    const char c = 1;
    // The byte waits in the socket until the GUI thread reads it.
    [[maybe_unused]] auto n = ::write(g_fds[0], &c, 1);
    // The bound of the second signal is kept here, not by the GUI thread, which may be held
    // (a wait for workers, a slow disk) when it comes.
    if (g_signals.fetch_add(1) == 1) {
        struct sigaction sa {};
        sa.sa_handler = endnow;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGALRM, &sa, nullptr);
        itimerval bound{};
        bound.it_value.tv_sec = secondsignalboundms / 1000;
        bound.it_value.tv_usec = (secondsignalboundms % 1000) * 1000;
        ::setitimer(ITIMER_REAL, &bound, nullptr);
    }
    errno = saved;
}
} // namespace

void catchinterruptions()
{
    if (g_fds[0] != -1) return;
    // Neither end ever blocks: the handler must not wait on a full socket, nor the GUI thread
    // on an empty one.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_fds) != 0) {
        g_fds[0] = g_fds[1] = -1;
        return;
    }
    struct sigaction sa {};
    sa.sa_handler = handler;
    // One handler at a time, so that the count stays true.
    sigemptyset(&sa.sa_mask);
    const int caught[] = {SIGTERM, SIGINT, SIGHUP};
    for (int signal : caught) sigaddset(&sa.sa_mask, signal);
    sa.sa_flags = SA_RESTART;
    for (int signal : caught) {
        // A program started to outlive its terminal (nohup) was given SIGHUP ignored: it stays
        // so, as the user asked.
        struct sigaction before {};
        if (signal == SIGHUP && ::sigaction(SIGHUP, nullptr, &before) == 0 &&
            before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &sa, nullptr);
    }
}

void oninterruption(std::function<void()> onterminate)
{
    catchinterruptions();
    if (g_fds[1] == -1) return;
    auto* notifier =
        new QSocketNotifier(g_fds[1], QSocketNotifier::Read, QCoreApplication::instance());
    // One byte a signal: two signals that came together are two calls.
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onterminate] {
        char c;
        if (::read(g_fds[1], &c, 1) == 1) onterminate();
    });
}

} // namespace hv::platform
