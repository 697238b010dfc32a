/*
 * Runs libcurl's set-up behind a once flag; concurrent callers wait until it finishes.
 */
#include "net/curl_global.h"

#include <curl/curl.h>

#include <mutex>

namespace hv {

void curlglobalinit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

} // namespace hv
