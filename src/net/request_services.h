#pragma once
// What every request of a run is made with: the request settings with their shared cookie
// store, and the user-agent and proxy rotations. The Session owns them and a run gets them
// injected, so an engine built with services of its own sends its requests with those (tests
// build such engines side by side); nothing below reads program-wide request state.

#include "net/http_client.h"

#include <QString>

#include <atomic>

namespace hv {

class RequestSettings;
class UserAgentRotation;
class ProxyRotation;
struct RequestSettingsValues;

struct RequestServices {
    RequestSettings* requests = nullptr;
    UserAgentRotation* useragents = nullptr;
    ProxyRotation* proxies = nullptr;

    // A request as the program's default client makes it (defaultclientrequest over the
    // settings as they stand now and the shared cookie store), with the next user agent of
    // the rotation and the stop flag that aborts it. The settings it was built from go to
    // *used when asked for, so that a requester reads the same values on.
    HttpRequest newrequest(const QString& url, const std::atomic<bool>* stop,
                           RequestSettingsValues* used = nullptr) const;
};

} // namespace hv
