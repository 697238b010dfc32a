/*
 * Brings one page of a link run and turns it into a list of links. fetchlinkpage reads a local
 * file or downloads a web address and gives back decoded text; pagelinks then cuts that text,
 * collects its anchors, resolves them and filters them by settings that were read once from the
 * store. The two do not call each other, so the caller passes the page's text and address from one
 * to the other. The path helpers at the end turn stored Windows paths into usable ones.
 */
#include "links/link_pages.h"

#include "engine/item_stages.h"
#include "engine/page_decoding.h"
#include "links/link_tools_host.h"
#include "net/http_client.h"
#include "net/main_thread_download.h"
#include "net/request_settings.h"
#include "net/rotation.h"
#include "project/settings_keys.h"
#include "project/settings_store.h"
#include "project/store_listeners.h"
#include "text/core/text_core.h"
#include "text/url/url_encoding.h"
#include "text/url/url_links.h"

#include <QFile>
#include <QFileInfo>

namespace hv::links {

namespace {

int occurrence(const QString& field)
{
    // A field for which readint32 gives no value counts as 0, the first occurrence.
    return project::readint32(field).value_or(0);
}

bool readlocalfile(const QString& path, QByteArray& bytes)
{
    // Only a file of its own: a pipe or a device would block or never end.
    if (!QFileInfo(path).isFile()) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    bytes = f.readAll();
    return f.error() == QFileDevice::NoError;
}

} // namespace

LinkPageSettings readlinkpagesettings(const project::SettingsStore& store)
{
    using namespace project::keys;
    LinkPageSettings s;
    s.cut = store.flag(link_boundary_enabled);
    // The marker fields write a line break as "{br}"; it becomes CRLF here, once, so the markers
    // are ready before any page is cut.
    s.startmarker = store.text(link_boundary_start).replace(QStringLiteral("{br}"), CRLF);
    s.endmarker = store.text(link_boundary_end).replace(QStringLiteral("{br}"), CRLF);
    s.startoccurrence = occurrence(store.text(link_boundary_start_occurrence));
    s.endoccurrence = occurrence(store.text(link_boundary_end_occurrence));
    s.utf8 = store.buttonchecked(link_pages_utf8);
    s.filters = readlinkfilters(store);
    s.ruletext = linkruletext(s.filters);
    return s;
}

QStringList pagelinks(const QString& pagetext, const QString& pageaddress, bool webpage,
                      const LinkPageSettings& settings)
{
    QString text = pagetext;
    // Replaced before the cut, so the boundary markers are compared with text that already has a
    // plain "&", and the collected addresses carry it too.
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    if (settings.cut)
        text = cutlinkboundary(text, settings.startmarker, settings.endmarker,
                               settings.startoccurrence, settings.endoccurrence);
    QStringList links = collectanchorlinks(text);
    // Resolving comes before filtering, so the filter chain, which is given the page's host, works
    // on resolved addresses and not on relative ones.
    resolvepagelinks(links, pageaddress, linkrunzones(), settings.filters);
    filterrunlinks(links, pagereferences(pageaddress).host, webpage, settings.ruletext,
                   settings.filters);
    return links;
}

FetchedPage fetchlinkpage(const QString& address, bool utf8, LinkToolsContext& context,
                          const std::atomic<bool>& stop)
{
    FetchedPage page;
    const engine::InputEncoding encoding =
        utf8 ? engine::InputEncoding::Utf8 : engine::InputEncoding::Ansi;
    if (isabsolutepath(address)) {
        page.local = true;
        page.address = address;
        QByteArray bytes;
        // When the read fails, ok stays false and text empty; a local file gets no second attempt.
        page.ok = readlocalfile(linktoolpath(address, context.programfolder), bytes);
        if (page.ok) page.text = engine::decodepage(bytes, encoding);
        return page;
    }

    QString requested = address;
    // Spaces and the two quote entities are put right before encodeurl, so that it encodes the
    // characters meant and not the entity text.
    requested.replace(QStringLiteral(" "), QStringLiteral("%20"));
    requested.replace(QStringLiteral("&#039;"), QStringLiteral("'"));
    requested.replace(QStringLiteral("&#034;"), QStringLiteral("\""));
    page.address = encodeurl(requested);

    const RequestSettingsValues settings = context.services.requests->values();
    HttpRequest client =
        defaultclientrequest(page.address, settings, &context.services.requests->cookies());
    client.useragent = context.services.useragents->defaultuseragent();
    client.followredirects = true;
    // The request keeps a pointer to the caller's flag, so the flag has to outlive the download
    // and a stop set meanwhile can be seen.
    client.stop = &stop;
    HttpRequest get = client;
    if (settings.use_clever_http) {
        get = alternativeclientrequest(page.address, settings);
        // The alternative request is built anew and replaces the copy of client, so the stop flag
        // has to be attached again.
        get.stop = &stop;
    }
    LinkToolsHost& host = context.host;
    const auto panel1 = [&host](const QString& text) {
        // The download waits with the window responsive, so the program may begin to close
        // meanwhile; the status panel is then left alone.
        if (!host.closing()) host.setstatuspanel(1, text);
    };
    HttpResponse answer = host.downloads().download(get, DownloadStyle::first, panel1);
    // A transfer that was stopped is no failure of the address, so it gets no retry.
    if (!answer.ok && !answer.stopped && !stop.load()) {
        // Retried with "www." before the host, the scheme kept; none for a numeric host.
        const QString retry = engine::retryaddress(address);
        if (!retry.isEmpty()) {
            // The retry goes out through the default client even when the first request was the
            // alternative one; page.address keeps the first address.
            client.url = retry;
            answer = host.downloads().download(client, DownloadStyle::first, panel1);
        }
    }
    // A failure with the flag set counts as a stop even if the answer does not say so, whereas a
    // page that arrived in full is kept although a stop was asked for.
    page.stopped = answer.stopped || (!answer.ok && stop.load());
    page.ok = answer.ok;
    if (page.ok) page.text = engine::decodepage(answer.body, encoding);
    return page;
}

QString linktoolpath(const QString& field, const QString& programfolder)
{
    QString path = field;
    path.replace(u'\\', u'/');
    if (path.size() >= 3 && (path.at(0) == u'c' || path.at(0) == u'C') && path.at(1) == u':' &&
        path.at(2) == u'/')
        return programfolder + path.mid(3);
    return path;
}

QString linkoutputfolder(const QString& path)
{
    // Both separators are looked for, since the field may hold either: "C:\links.txt" gives "C:",
    // and a bare file name gives an empty folder.
    const qsizetype at = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return at < 0 ? QString() : path.left(at);
}

} // namespace hv::links
