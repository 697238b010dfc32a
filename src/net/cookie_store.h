#pragma once
// The one cookie store that HTTP requests share (login cookies, cookies copied from the
// browser, cookies the sites set). Any thread may use it; libcurl's own cookie engine keeps
// the cookies, so domain, path and expiry rules are the usual ones.

#include <QByteArray>
#include <QList>

#include <memory>

namespace hv {

class CookieStore {
public:
    CookieStore();
    ~CookieStore();
    CookieStore(const CookieStore&) = delete;
    CookieStore& operator=(const CookieStore&) = delete;

    // One cookie as a "Set-Cookie:" header line with its domain or a Netscape cookie-file line;
    // anything else is left out.
    void add(const QByteArray& line);
    // Every cookie held, as Netscape cookie-file lines.
    QList<QByteArray> cookies() const;
    void clear();

    // The libcurl share handle that requests attach (CURLSH*).
    void* share() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace hv
