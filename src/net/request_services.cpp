/*
 * Builds the request that a run's requesters start from, joining settings, cookies, user agent and
 * stop flag.
 */
#include "net/request_services.h"

#include "net/request_settings.h"
#include "net/rotation.h"

namespace hv {

HttpRequest RequestServices::newrequest(const QString& url, const std::atomic<bool>* stop,
                                        RequestSettingsValues* used) const
{
    Q_ASSERT(requests && useragents);
    // One copy serves both the request and *used, so the two agree.
    const RequestSettingsValues settings = requests->values();
    HttpRequest request = defaultclientrequest(url, settings, &requests->cookies());
    request.useragent = useragents->getnewuseragent();
    request.stop = stop;
    if (used) *used = settings;
    return request;
}

} // namespace hv
