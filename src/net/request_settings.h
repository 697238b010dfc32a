#pragma once
// The request settings the windows keep and every requester reads: time-outs, the HTTP
// library choice, cookies and the custom header. The main thread changes them while workers
// read them, so every read and write is safe from any thread.

#include "net/cookie_store.h"

#include <QString>

#include <atomic>
#include <mutex>

namespace hv {

// One consistent copy of the settings, taken at the moment a request is built.
struct RequestSettingsValues {
    int http_timeout_ms = 0;      // connect and read time-out; only applied when above 0
    bool use_clever_http = false; // the alternative HTTP library was chosen
    bool use_cookie_manager = false;
    QString cookie_string;        // sent as the only cookie header when not empty
    QString extra_header_string;  // the custom request header line(s)
    int proxy_timeout_ms = 20000; // read time-out of requests through a proxy
};

class RequestSettings {
public:
    RequestSettingsValues values() const;

    int http_timeout_ms() const { return http_timeout_ms_.load(); }
    bool use_clever_http() const { return use_clever_http_.load(); }
    bool use_cookie_manager() const { return use_cookie_manager_.load(); }
    int proxy_timeout_ms() const { return proxy_timeout_ms_.load(); }
    QString cookie_string() const;
    QString extra_header_string() const;

    void set_http_timeout_ms(int v) { http_timeout_ms_.store(v); }
    void set_use_clever_http(bool v) { use_clever_http_.store(v); }
    void set_use_cookie_manager(bool v) { use_cookie_manager_.store(v); }
    void set_proxy_timeout_ms(int v) { proxy_timeout_ms_.store(v); }
    void set_cookie_string(const QString& v);
    void set_extra_header_string(const QString& v);

    // TForm1.IdCookieManager1: the one cookie store that requests share.
    CookieStore& cookies() { return cookies_; }

private:
    std::atomic<int> http_timeout_ms_{0};
    std::atomic<bool> use_clever_http_{false};
    std::atomic<bool> use_cookie_manager_{false};
    std::atomic<int> proxy_timeout_ms_{20000};
    mutable std::mutex mutex_;
    QString cookie_string_;
    QString extra_header_string_;
    CookieStore cookies_;
};

} // namespace hv
