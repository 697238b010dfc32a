/*
 * Gives out and changes settings shared between threads: one mutex guards the two texts, while the
 * numbers and switches are atomics.
 */
#include "net/request_settings.h"

namespace hv {

RequestSettingsValues RequestSettings::values() const
{
    RequestSettingsValues v;
    v.http_timeout_ms = http_timeout_ms_.load();
    v.use_clever_http = use_clever_http_.load();
    v.use_cookie_manager = use_cookie_manager_.load();
    v.proxy_timeout_ms = proxy_timeout_ms_.load();
    // One lock covers both texts; calling the two getters here would lock twice and let a change
    // slip in between.
    std::lock_guard lock(mutex_);
    v.cookie_string = cookie_string_;
    v.extra_header_string = extra_header_string_;
    return v;
}

QString RequestSettings::cookie_string() const
{
    std::lock_guard lock(mutex_);
    return cookie_string_;
}

QString RequestSettings::extra_header_string() const
{
    std::lock_guard lock(mutex_);
    return extra_header_string_;
}

void RequestSettings::set_cookie_string(const QString& v)
{
    std::lock_guard lock(mutex_);
    cookie_string_ = v;
}

void RequestSettings::set_extra_header_string(const QString& v)
{
    std::lock_guard lock(mutex_);
    extra_header_string_ = v;
}

} // namespace hv
