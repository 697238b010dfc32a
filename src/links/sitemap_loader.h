#pragma once
// The sitemap loader of the generator panel: one page (a sitemap or any other) fetched with the
// default client, and every text between two markers ("<loc>" and "</loc>" by default) taken
// for the main link list, optionally through the link filters and their rules.

#include "links/link_filters.h"
#include "links/link_list_tools.h"
#include "net/http_client.h"
#include "net/request_services.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace hv::project {
class SettingsStore;
}

namespace hv::links {

struct SitemapSettings {
    QString startmarker;       // "<loc>" when the field is empty
    QString endmarker;         // "</loc>" when the field is empty
    bool applyfilters = false; // "применять фильтры"
    LinkFilterSettings filters;
    QString rules; // the filter window's rule memo, whole, whenever it is not empty
};
SitemapSettings readsitemapsettings(const project::SettingsStore& store);

// The address field's text with "http://" put in front unless it starts with "http://" or
// "https://".
QString sitemapaddress(const QString& field);

// The loader's GET: the default client over the request settings as they stand, the next user
// agent of the rotation, redirects followed, to encodeurl of the address (blanks as "%20",
// "&#039;" and "&#034;" as their characters).
HttpRequest sitemaprequest(const QString& address, const RequestServices& services,
                           const std::atomic<bool>* stop);

// Sends the loader's request (sitemaprequest of the address) through `send` and, after a
// failure that no stop caused, once more to engine::retryaddress of the address. The last
// answer is returned.
HttpResponse fetchsitemap(HttpRequest request, const QString& address,
                          const std::function<HttpResponse(const HttpRequest&)>& send);

// The answer's text: UTF-8 when its bytes are well-formed UTF-8 with a byte of 0x80 or above,
// else by its byte-order mark, Windows-1251 without one.
QString decodesitemap(const QByteArray& body);

// Every non-empty text between a start marker and the first end marker after it, in order;
// blanks, tabs and line breaks at both ends dropped (a list entry is one line), entities left
// as they stand. The progress counts the text's characters; its stop ends the search with what
// it has found.
QStringList findmarkedtexts(const QString& text, const QString& startmarker,
                            const QString& endmarker, ListPassProgress& progress);

// With "применять фильтры": performfilters of each text, then the rules (letter case ignored);
// empty texts dropped. Without it the texts as they are. The progress's stop ends it with what
// it has kept.
QStringList filtersitemaptexts(QStringList texts, const SitemapSettings& settings,
                               ListPassProgress& progress);

} // namespace hv::links
