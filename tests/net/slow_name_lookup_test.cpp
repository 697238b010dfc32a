// A name server that does not answer, without a network: this binary's own getaddrinfo takes
// precedence over the C library's for libcurl's resolver thread, and hangs on one test name.
#include "net/http_client.h"
#include "support/test_support.h"

#include <dlfcn.h>
#include <netdb.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr const char* slowname = "slow-lookup.invalid";

} // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** result)
{
    if (node && std::strcmp(node, slowname) == 0) {
        std::this_thread::sleep_for(std::chrono::seconds(4));
        return EAI_NONAME;
    }
    using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(node, service, hints, result);
}

namespace {

using Clock = std::chrono::steady_clock;
using hv::test::secondssince;

TEST(SlowNameLookup, StopAndConnectTimeOutDoNotWaitForTheResolver)
{
    hv::HttpRequest r;
    r.url = QStringLiteral("http://") + QString::fromLatin1(slowname) + QStringLiteral("/");
    r.connecttimeoutms = 300;
    auto start = Clock::now();
    hv::HttpResponse a = hv::httprequest(r);
    EXPECT_FALSE(a.ok);
    EXPECT_LT(secondssince(start), 2.0);

    std::atomic<bool> stop{false};
    r.connecttimeoutms = 0;
    r.stop = &stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
    });
    start = Clock::now();
    a = hv::httprequest(r);
    stopper.join();
    EXPECT_TRUE(a.stopped);
    EXPECT_LT(secondssince(start), 2.0);
}

} // namespace
