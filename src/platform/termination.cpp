#include "platform/termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace hv::platform {

namespace {
int g_fds[2] = {-1, -1};

void handler(int)
{
    const char c = 1;
    // Only async-signal-safe work here: the byte waits in the socket until the GUI thread reads.
    [[maybe_unused]] auto n = ::write(g_fds[0], &c, 1);
}
} // namespace

void catchinterruptions()
{
    if (g_fds[0] != -1) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_fds) != 0) {
        g_fds[0] = g_fds[1] = -1;
        return;
    }
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

void oninterruption(std::function<void()> onterminate)
{
    catchinterruptions();
    if (g_fds[1] == -1) return;
    auto* notifier =
        new QSocketNotifier(g_fds[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, onterminate] {
        char c;
        [[maybe_unused]] auto n = ::read(g_fds[1], &c, 1);
        notifier->setEnabled(false);
        onterminate();
    });
}

} // namespace hv::platform
