#pragma once
// What the network macro tests share: a run over chosen settings and the program-wide request
// settings put back to their defaults around each test.

#include "net/request_settings.h"
#include "net/rotation.h"
#include "support/loopback_server.h"
#include "support/test_support.h"
#include "text/run_context.h"

#include <memory>

namespace hv::test {

class NetworkMacroTest : public ::testing::Test {
protected:
    void SetUp() override { resetrequestsettings(); }
    void TearDown() override { resetrequestsettings(); }

    static void resetrequestsettings()
    {
        RequestSettings& s = requestsettings();
        s.set_http_timeout_ms(0);
        s.set_use_cookie_manager(false);
        s.set_cookie_string(QString());
        s.set_extra_header_string(QString());
        useragentrotation().loaduseragentstring(QString());
    }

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
