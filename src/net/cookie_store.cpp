#include "net/cookie_store.h"

#include "net/curl_global.h"

#include <curl/curl.h>

#include <mutex>

namespace hv {

namespace {

// Only a cookie that names its host is taken: libcurl reads a Set-Cookie line without a domain
// as a cookie of every numeric address, and a line that is no cookie at all ("ALL", "FLUSH")
// as a command on the whole store.
bool isboundcookie(const QByteArray& line)
{
    static const QByteArray prefix = "set-cookie:";
    if (line.left(prefix.size()).toLower() != prefix) return line.contains('\t');
    const QList<QByteArray> parts = line.mid(prefix.size()).split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray attribute = parts[i].trimmed();
        const qsizetype eq = attribute.indexOf('=');
        if (eq > 0 && attribute.left(eq).trimmed().toLower() == "domain" &&
            !attribute.mid(eq + 1).trimmed().isEmpty())
            return true;
    }
    return false;
}

} // namespace

struct CookieStore::Impl {
    CURLSH* share = nullptr;
    std::mutex locks[CURL_LOCK_DATA_LAST];

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user)
    {
        static_cast<Impl*>(user)->locks[data].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user)
    {
        static_cast<Impl*>(user)->locks[data].unlock();
    }

    // A short-lived handle on the share, for reading and changing the cookies outside a request.
    template <typename F> void withhandle(F&& f) const
    {
        CURL* h = curl_easy_init();
        if (!h) return;
        curl_easy_setopt(h, CURLOPT_SHARE, share);
        curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
        f(h);
        curl_easy_cleanup(h);
    }
};

CookieStore::CookieStore() : d_(std::make_unique<Impl>())
{
    curlglobalinit();
    d_->share = curl_share_init();
    curl_share_setopt(d_->share, CURLSHOPT_LOCKFUNC, &Impl::lock);
    curl_share_setopt(d_->share, CURLSHOPT_UNLOCKFUNC, &Impl::unlock);
    curl_share_setopt(d_->share, CURLSHOPT_USERDATA, d_.get());
    curl_share_setopt(d_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

CookieStore::~CookieStore()
{
    curl_share_cleanup(d_->share);
}

void CookieStore::add(const QByteArray& line)
{
    if (!isboundcookie(line)) return;
    d_->withhandle([&](CURL* h) { curl_easy_setopt(h, CURLOPT_COOKIELIST, line.constData()); });
}

QList<QByteArray> CookieStore::cookies() const
{
    QList<QByteArray> out;
    d_->withhandle([&](CURL* h) {
        curl_slist* list = nullptr;
        if (curl_easy_getinfo(h, CURLINFO_COOKIELIST, &list) != CURLE_OK) return;
        for (curl_slist* i = list; i; i = i->next) out.append(QByteArray(i->data));
        curl_slist_free_all(list);
    });
    return out;
}

void CookieStore::clear()
{
    d_->withhandle([](CURL* h) { curl_easy_setopt(h, CURLOPT_COOKIELIST, "ALL"); });
}

void* CookieStore::share() const
{
    return d_->share;
}

} // namespace hv
