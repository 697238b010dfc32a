// The loopback server that the network tests talk to: a test can wait until the server has read
// what it was sent, however soon the client went away, and a wait that cannot end fails.
#include "support/loopback_server.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include <QSet>

#include <gtest/gtest-spi.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using hv::test::LoopbackServer;

// A plain socket connected to the server (its connect() has returned), or -1.
int connectto(const LoopbackServer& server)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(server.port());
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0)
        return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

bool sendall(int fd, const QByteArray& data)
{
    return ::send(fd, data.constData(), size_t(data.size()), MSG_NOSIGNAL) == data.size();
}

QByteArray get(const QByteArray& path)
{
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

TEST(LoopbackServerWait, EveryRequestSentBeforeItsClientLeftIsReadOnceTheServerIsIdle)
{
    // Clients that send a request and close at once, sooner than the server's threads read
    // them; and one that connects and leaves without a word, which holds nothing up.
    LoopbackServer server;
    constexpr int clients = 40;
    for (int i = 0; i < clients; ++i) {
        const int fd = connectto(server);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(sendall(fd, get("/r" + QByteArray::number(i))));
        ::close(fd);
    }
    const int silent = connectto(server);
    ASSERT_GE(silent, 0);
    ::close(silent);
    ASSERT_TRUE(server.waitidle());
    const auto got = server.requests();
    QSet<QByteArray> targets;
    for (const auto& r : got) targets << r.target;
    EXPECT_EQ(got.size(), clients);
    EXPECT_EQ(targets.size(), clients);
    EXPECT_EQ(server.settledrequests().size(), clients);
}

TEST(LoopbackServerWait, HeldConnectionsAreCountedNotWaitedFor)
{
    LoopbackServer server;
    server.holdaccepts(true);
    int fds[3];
    for (int& fd : fds) {
        fd = connectto(server);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(sendall(fd, get("/held")));
    }
    ASSERT_TRUE(hv::test::waituntil([&] { return server.waitingconnections() == 3; }));
    // The queue stays unread while the hold lasts: the server is idle with nothing read.
    EXPECT_TRUE(server.waitidle());
    EXPECT_TRUE(server.requests().isEmpty());
    // Once it ends, the wait covers what the queue held.
    server.holdaccepts(false);
    EXPECT_EQ(server.settledrequests().size(), 3);
    for (const int fd : fds) ::close(fd);
}

TEST(LoopbackServerWait, AClientStillSendingKeepsTheServerBusyAndAWaitForItFails)
{
    LoopbackServer server;
    const int fd = connectto(server);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(sendall(fd, "GET /half HTTP/1.1\r\n"));
    EXPECT_FALSE(server.waitidle(300));
    EXPECT_NONFATAL_FAILURE(server.settledrequests(300), "still has connections to read");
    ASSERT_TRUE(sendall(fd, "Host: 127.0.0.1\r\n\r\n"));
    ASSERT_EQ(server.settledrequests().size(), 1);
    EXPECT_EQ(server.lastrequest().target, "/half");
    ::close(fd);
}

} // namespace
