/*
 * Keeps a live copy of the engine's cookies and picks from it those that fit an address. The
 * store's signals drive added and removed, which alone change cookies_ and emit changed;
 * cookieheader filters and sorts copies of its entries. No lock guards the list, so calls belong
 * on the thread that receives the signals.
 */
#include "widgets/browser_cookies.h"

#include "widgets/page_view.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <algorithm>

namespace hv::widgets {

namespace {

bool domainmatches(const QString& host, const QString& domain)
{
    if (domain.isEmpty()) return false;
    // A leading dot admits subdomains. ".site.ru" fits "site.ru" and "a.site.ru" but not
    // "mysite.ru", because the dot is part of the compared tail.
    if (domain.startsWith(u'.')) {
        const QString bare = domain.mid(1);
        return host.compare(bare, Qt::CaseInsensitive) == 0 ||
               host.endsWith(domain, Qt::CaseInsensitive);
    }
    return host.compare(domain, Qt::CaseInsensitive) == 0;
}

bool pathmatches(const QString& requestpath, const QString& cookiepath)
{
    if (cookiepath.isEmpty() || cookiepath == u"/") return true;
    if (!requestpath.startsWith(cookiepath)) return false;
    // The prefix must end at a segment border: "/a" fits "/a" and "/a/b", not "/ab".
    return requestpath.size() == cookiepath.size() || cookiepath.endsWith(u'/') ||
           requestpath.at(cookiepath.size()) == u'/';
}

} // namespace

BrowserCookies& BrowserCookies::shared()
{
    static BrowserCookies* mirror = nullptr;
    if (!mirror) {
        mirror = new BrowserCookies();
        // The application object deletes the mirror as its child, so no reference may be used
        // after that.
        mirror->setParent(QCoreApplication::instance());
    }
    return *mirror;
}

BrowserCookies::BrowserCookies()
{
    QWebEngineCookieStore* store = PageView::sharedprofile()->cookieStore();
    // Connected before the load below, because the loaded cookies are delivered through this
    // signal.
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &BrowserCookies::added);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, &BrowserCookies::removed);
    // Cookies set before the mirror existed arrive as additions too.
    store->loadAllCookies();
}

void BrowserCookies::added(const QNetworkCookie& cookie)
{
    for (QNetworkCookie& c : cookies_)
        if (c.hasSameIdentifier(cookie)) {
            c = cookie;
            emit changed();
            return;
        }
    cookies_.append(cookie);
    emit changed();
}

void BrowserCookies::removed(const QNetworkCookie& cookie)
{
    const auto n = cookies_.removeIf([&](const QNetworkCookie& c) {
        // The value is compared too, so a late removal of an old value leaves its replacement in
        // place.
        return c.hasSameIdentifier(cookie) && c.value() == cookie.value();
    });
    if (n) emit changed();
}

QString BrowserCookies::cookieheader(const QUrl& url) const
{
    const QString host = url.host();
    const QString path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QNetworkCookie> matching;
    for (const QNetworkCookie& c : cookies_) {
        if (!domainmatches(host, c.domain()) || !pathmatches(path, c.path())) continue;
        if (c.isSecure() && !secure) continue;
        // Session cookies carry no expiry date, so they must be let through before the dates are
        // compared.
        if (!c.isSessionCookie() && c.expirationDate() <= now) continue;
        matching.append(c);
    }
    // The stable sort keeps list order among paths of equal length.
    std::stable_sort(matching.begin(), matching.end(),
                     [](const QNetworkCookie& a, const QNetworkCookie& b) {
                         return a.path().size() > b.path().size();
                     });
    QStringList pairs;
    for (const QNetworkCookie& c : matching)
        pairs << QString::fromUtf8(c.name()) + u'=' + QString::fromUtf8(c.value());
    return pairs.join(QStringLiteral("; "));
}

} // namespace hv::widgets

#include "moc_browser_cookies.cpp"
