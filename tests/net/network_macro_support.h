#pragma once
// What the network macro tests share: a run over chosen settings and request services of the
// test's own.

#include "net/request_services.h"
#include "net/request_settings.h"
#include "net/rotation.h"
#include "support/loopback_server.h"
#include "support/test_support.h"
#include "text/run_context.h"

#include <memory>

namespace hv::test {

class NetworkMacroTest : public ::testing::Test {
protected:
    // The requests of the macros go out with these.
    RequestSettings requests;
    UserAgentRotation agents;
    ProxyRotation proxies;
    RequestServices services{&requests, &agents, &proxies};

    // An address where no server listens any more.
    static QString deadaddress(const QString& path)
    {
        LoopbackServer gone;
        return gone.url(path);
    }

    // A run over the given settings, kept for the rest of the test.
    RunContext& runwith(const RunOptions& options)
    {
        run_ = std::make_unique<RunContext>(std::make_shared<const RunOptions>(options));
        return *run_;
    }
    RunContext& run()
    {
        if (!run_) runwith(RunOptions());
        return *run_;
    }

    LoopbackServer server;

private:
    std::unique_ptr<RunContext> run_;
};

} // namespace hv::test
