#include "net/cookie_store.h"

#include "net/curl_global.h"

#include <curl/curl.h>

#include <mutex>

namespace hv {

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

void* CookieStore::share() const { return d_->share; }

} // namespace hv
