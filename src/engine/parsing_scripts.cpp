/*
 * Builds a request from the shared services for each listed line and sends the usable ones in list
 * order.
 */
#include "engine/parsing_scripts.h"

#include "net/http_client.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"

namespace hv::engine {

void doscripts(const QString& text, const RequestServices& services, const std::atomic<bool>* stop)
{
    for (const QString& line : splitlines(text)) {
        // The user agent turns for every line, posted or not.
        HttpRequest post = services.newrequest(QString(), stop);
        const QString address = trimtext(line);
        if (address.size() <= 6) continue;
        // Set only now, since the request was built with an empty address before the line was
        // checked.
        post.url = address;
        post.method = HttpRequest::Method::FormPost;
        post.connecttimeoutms = script_connect_timeout_ms;
        post.readtimeoutms = script_read_timeout_ms;
        httprequest(post);
    }
}

} // namespace hv::engine
