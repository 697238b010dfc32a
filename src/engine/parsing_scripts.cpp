#include "engine/parsing_scripts.h"

#include "net/http_client.h"
#include "net/request_settings.h"
#include "net/rotation.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"

namespace hv::engine {

void doscripts(const QString& text, RequestSettings& requests, UserAgentRotation& agents,
               const std::atomic<bool>* stop)
{
    for (const QString& line : splitlines(text)) {
        const QString useragent = agents.getnewuseragent();
        const QString address = trimtext(line);
        if (address.size() <= 6) continue;
        HttpRequest post = defaultclientrequest(address, requests.values(), &requests.cookies());
        post.method = HttpRequest::Method::FormPost;
        post.useragent = useragent;
        post.connecttimeoutms = script_connect_timeout_ms;
        post.readtimeoutms = script_read_timeout_ms;
        post.stop = stop;
        httprequest(post);
    }
}

} // namespace hv::engine
