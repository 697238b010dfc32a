#pragma once
// What every setup window works with: the Session's objects by reference (never the Session),
// the shared setup state and the main window's side.

namespace hv {
class RequestSettings;
class UserAgentRotation;
} // namespace hv
namespace hv::project {
class SettingsStore;
}
namespace hv::platform {
class Messages;
}

namespace hv::setup {

class SetupHost;
struct SetupState;

struct SetupContext {
    project::SettingsStore& store;
    RequestSettings& requests;
    UserAgentRotation& useragents;
    platform::Messages& messages;
    SetupState& state;
    SetupHost& host;
};

} // namespace hv::setup
