/*
 * Turns a fetched page into a list of the texts found between two markers. The steps are separate
 * functions that hand plain values on: settings and address, then request, answer, decoded text,
 * marked texts, filtered texts. The two list passes report through a ListPassProgress and look at
 * its stop once per round, so a stopped pass returns a shorter list, not an error.
 */
#include "links/sitemap_loader.h"

#include "engine/item_stages.h"
#include "engine/page_decoding.h"
#include "links/link_tool_keys.h"
#include "project/settings_store.h"
#include "text/files/text_files.h"
#include "text/rules/rule_engine.h"
#include "text/url/url_encoding.h"

namespace hv::links {

namespace {

bool isedgeblank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Moves both ends inward until they meet a character to keep: " a\n" gives first 1 and last 2, so
// "a". For a text of blanks alone the ends meet and the result is empty.
QString trimedges(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isedgeblank(text.at(first))) ++first;
    while (last > first && isedgeblank(text.at(last - 1))) --last;
    return text.mid(first, last - first);
}

} // namespace

SitemapSettings readsitemapsettings(const project::SettingsStore& store)
{
    SitemapSettings settings;
    settings.startmarker = store.text(keys::sitemap_start_marker);
    if (settings.startmarker.isEmpty()) settings.startmarker = QStringLiteral("<loc>");
    settings.endmarker = store.text(keys::sitemap_end_marker);
    if (settings.endmarker.isEmpty()) settings.endmarker = QStringLiteral("</loc>");
    settings.applyfilters = store.flag(keys::sitemap_apply_filters);
    settings.filters = readlinkfilters(store);
    settings.rules = settings.filters.rules;
    return settings;
}

QString sitemapaddress(const QString& field)
{
    if (field.startsWith(u"http://") || field.startsWith(u"https://")) return field;
    return QStringLiteral("http://") + field;
}

HttpRequest sitemaprequest(const QString& address, const RequestServices& services,
                           const std::atomic<bool>* stop)
{
    QString requested = address;
    // These replacements come before encodeurl, so it gets the quote characters and not their
    // entities.
    requested.replace(QStringLiteral(" "), QStringLiteral("%20"));
    requested.replace(QStringLiteral("&#039;"), QStringLiteral("'"));
    requested.replace(QStringLiteral("&#034;"), QStringLiteral("\""));
    HttpRequest request = services.newrequest(encodeurl(requested), stop);
    request.followredirects = true;
    return request;
}

HttpResponse fetchsitemap(HttpRequest request, const QString& address,
                          const std::function<HttpResponse(const HttpRequest&)>& send)
{
    HttpResponse answer = send(request);
    if (answer.ok || answer.stopped || (request.stop && request.stop->load())) return answer;
    const QString retry = engine::retryaddress(address);
    if (retry.isEmpty()) return answer;
    // Only the URL changes; the second request keeps the first one's other settings and its stop
    // flag.
    request.url = retry;
    return send(request);
}

QString decodesitemap(const QByteArray& body)
{
    if (engine::isutf8(body)) {
        const QByteArray mark("\xEF\xBB\xBF");
        return QString::fromUtf8(body.startsWith(mark) ? body.mid(3) : body);
    }
    return decodebybom(body);
}

QStringList findmarkedtexts(const QString& text, const QString& startmarker,
                            const QString& endmarker, ListPassProgress& progress)
{
    QStringList found;
    // One more than the length, so an empty text still has a total above zero.
    progress.total = text.size() + 1;
    if (startmarker.isEmpty() || endmarker.isEmpty()) return found;
    qsizetype from = 0;
    while (!progress.stopped()) {
        const qsizetype p = text.indexOf(startmarker, from);
        if (p < 0) break;
        const qsizetype q = text.indexOf(endmarker, p + 1);
        // No end marker after this start means none after any later one either.
        if (q < 0) break;
        progress.advance(p + 1);
        const qsizetype begin = p + startmarker.size();
        // The end marker is searched from p + 1, so it may overlap the start marker or follow it
        // directly; neither case yields a text. In "<loc> a </loc>" begin is 5 and q is 8, which
        // gives "a".
        if (q > begin) {
            const QString value = trimedges(text.mid(begin, q - begin));
            if (!value.isEmpty()) found.append(value);
        }
        // Resuming at the end marker, not after it, lets it serve as the next start when both
        // markers are equal. As q is above p, each round still moves forward.
        from = q;
    }
    progress.done = progress.total.load();
    return found;
}

QStringList filtersitemaptexts(QStringList texts, const SitemapSettings& settings,
                               ListPassProgress& progress)
{
    progress.total = texts.size();
    if (!settings.applyfilters) {
        progress.done = texts.size();
        return texts;
    }
    QStringList kept;
    for (qsizetype i = 0; i < texts.size() && !progress.stopped(); ++i) {
        QString text = performfilters(texts.at(i), settings.filters);
        if (!settings.rules.isEmpty()) text = searchreplace(text, settings.rules, true);
        // Tested after both steps, since either may empty a text.
        if (!text.isEmpty()) kept.append(text);
        progress.advance(i + 1);
    }
    return kept;
}

} // namespace hv::links
