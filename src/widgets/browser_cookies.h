#pragma once
// The browser engine's cookies as the program can read them: a mirror of the shared profile's
// cookie store, HttpOnly cookies included (a page's script never sees those, yet a login's
// session cookie is usually one), and the cookie header a request to an address would carry.

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QString>
#include <QUrl>

namespace hv::widgets {

class BrowserCookies : public QObject {
    Q_OBJECT
public:
    // The mirror of PageView::sharedprofile()'s store, made on first use (the browser engine
    // must be running or about to run: call it when a web view's window is shown).
    static BrowserCookies& shared();

    // "name=value; name=value" of the cookies a request to url would carry: domain, path,
    // secure flag and expiry as a browser applies them, longer paths first.
    QString cookieheader(const QUrl& url) const;
    QList<QNetworkCookie> all() const { return cookies_; }

signals:
    // A cookie was added or removed.
    void changed();

private:
    BrowserCookies();
    void added(const QNetworkCookie& cookie);
    void removed(const QNetworkCookie& cookie);

    QList<QNetworkCookie> cookies_;
};

} // namespace hv::widgets
