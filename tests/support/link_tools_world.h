#pragma once
// What a link tool's window is made with, as the main window gives it: the store, a scripted
// message service, the request services and a recording host, over a temporary program folder.

#include "links/link_tools_host.h"
#include "net/request_settings.h"
#include "net/rotation.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "support/recording_link_tools_host.h"
#include "support/temp_dir.h"

namespace hv::test {

struct LinkToolsWorld {
    TempDir home;
    project::SettingsStore store;
    platform::FakeMessages messages;
    RequestSettings requests;
    UserAgentRotation useragents;
    ProxyRotation proxies;
    RecordingLinkToolsHost host;

    links::LinkToolsContext context()
    {
        return links::LinkToolsContext{
            store, messages, {&requests, &useragents, &proxies}, home.path(), host};
    }
};

} // namespace hv::test
