// A name server that does not answer, without a network: this binary's own getaddrinfo takes
// precedence over the C library's for libcurl's resolver thread, and hangs on one test name
// until the test lets it go.
#include "net/http_client.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include <dlfcn.h>
#include <netdb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr const char* slowname = "slow-lookup.invalid";

// The lookups of the slow name in this run of the test: how many began and how many have ended.
// Each waits until the run lets its lookups go (twenty seconds at most, so that a fault fails
// instead of hanging); a lookup of an earlier run counts in none.
struct SlowLookups {
    std::mutex mutex;
    std::condition_variable changed;
    int run = 0;
    int freed = 0;
    int begun = 0;
    int ended = 0;

    void beginrun()
    {
        std::lock_guard lock(mutex);
        ++run;
        begun = ended = 0;
    }

    int begunnow()
    {
        std::lock_guard lock(mutex);
        return begun;
    }
    int endednow()
    {
        std::lock_guard lock(mutex);
        return ended;
    }
    void letgo()
    {
        {
            std::lock_guard lock(mutex);
            freed = run;
        }
        changed.notify_all();
    }
};

SlowLookups& slowlookups()
{
    // Never destroyed: a resolver thread left to finish on its own may still look at it.
    static auto* lookups = new SlowLookups;
    return *lookups;
}

} // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** result)
{
    if (node && std::strcmp(node, slowname) == 0) {
        SlowLookups& l = slowlookups();
        std::unique_lock lock(l.mutex);
        const int run = l.run;
        ++l.begun;
        l.changed.wait_for(lock, std::chrono::seconds(20), [&] { return l.freed >= run; });
        if (l.run == run) ++l.ended;
        return EAI_NONAME;
    }
    using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(node, service, hints, result);
}

namespace {

TEST(SlowNameLookup, StopAndConnectTimeOutDoNotWaitForTheResolver)
{
    SlowLookups& lookups = slowlookups();
    lookups.beginrun();
    // Whatever happens below, the resolver threads are let go at the end.
    struct LetGo {
        SlowLookups& l;
        ~LetGo() { l.letgo(); }
    } letgo{lookups};

    // The connect time-out ends the request while the lookup hangs.
    hv::HttpRequest r;
    r.url = QStringLiteral("http://") + QString::fromLatin1(slowname) + QStringLiteral("/");
    r.connecttimeoutms = 300;
    hv::HttpResponse a = hv::httprequest(r);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(lookups.endednow(), 0) << "the request waited for the name server";
    // Its resolver thread is left to hang; the next lookup is told from it by the count.
    ASSERT_TRUE(hv::test::waituntil([&] { return lookups.begunnow() >= 1; }));
    const int earlier = lookups.begunnow();

    // A stop while the lookup hangs ends the request as well.
    std::atomic<bool> stop{false};
    r.connecttimeoutms = 0;
    r.stop = &stop;
    std::thread stopper([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (lookups.begunnow() == earlier && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stop = true;
    });
    a = hv::httprequest(r);
    stopper.join();
    EXPECT_GT(lookups.begunnow(), earlier) << "the second request looked nothing up";
    EXPECT_TRUE(a.stopped);
    EXPECT_EQ(lookups.endednow(), 0) << "the request waited for the name server";
}

} // namespace
