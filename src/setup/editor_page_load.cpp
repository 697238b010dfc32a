/*
 * Turns an entry into a request address, loads the page from disk or network and delivers it as
 * text with the main-code rules applied. loadeditorpage does the whole job in the calling thread;
 * EditorPageLoader runs it on a worker and hands the result back through a queued call. The worker
 * shares only the stop flag with the owner: busy_ is changed in start, abort and the queued call,
 * never on the worker itself.
 */
#include "setup/editor_page_load.h"

#include "engine/item_stages.h"
#include "engine/item_text.h"
#include "engine/page_decoding.h"
#include "net/http_client.h"
#include "platform/program_folder.h"
#include "text/core/letter_case.h"
#include "text/url/url_encoding.h"
#include "text/url/url_links.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

namespace hv::setup {

QString editorfailuretext()
{
    return QStringLiteral("Не удалось загрузить код сраницы!\r\n"
                          "\r\n"
                          "Возможные причины:\r\n"
                          " - Программа не может получить доступ в сеть интернет;\r\n"
                          " - Была выбрана невалидная ссылка;\r\n"
                          " - Из-за частых запросов сайт заблокировал программу.\r\n");
}

QString prepareeditoraddress(const QString& entry)
{
    QString address = entry;
    address.replace(QStringLiteral("&#039;"), QStringLiteral("'"));
    address.replace(QStringLiteral("&#034;"), QStringLiteral("\""));
    // A local path must keep its blanks and letters as they are, or the file would not be found.
    if (!isabsolutepath(address)) {
        address.replace(QStringLiteral(" "), QStringLiteral("%20"));
        address = encodeurl(address);
    }
    return address;
}

EditorRequestUrls editorrequesturls(const QString& address)
{
    QString web = address;
    if (!lowercasetext(web).startsWith(QStringLiteral("http")))
        web.prepend(QStringLiteral("http://"));
    // The retry keeps the scheme, so that a cookie string meant for an "https://" site is never
    // sent in clear, and is not tried where "www." cannot name the host.
    return {encodeurl(getentryurl(web)), engine::retryaddress(getentryurl(web))};
}

namespace {

bool readlocal(const QString& path, QByteArray& bytes)
{
    const QString local = platform::mapwindowspath(path);
    // Only a file of its own: a pipe or a device would block or never end.
    if (!QFileInfo(local).isFile()) return false;
    QFile f(local);
    if (!f.open(QIODevice::ReadOnly)) return false;
    bytes = f.readAll();
    return f.error() == QFileDevice::NoError;
}

bool fetch(const EditorPageRequest& r, const std::atomic<bool>* stop, QByteArray& bytes)
{
    const EditorRequestUrls urls = editorrequesturls(r.address);
    HttpRequest client = defaultclientrequest(urls.first, r.settings, r.cookies);
    client.useragent = r.useragent;
    client.followredirects = true;
    client.stop = stop;
    // client stays untouched as the retry's request, so a retry goes through the default client
    // even when the first try used the alternative one.
    HttpRequest get = client;
    if (r.alternative) {
        get = alternativeclientrequest(urls.first, r.settings);
        get.stop = stop;
    }
    HttpResponse answer = httprequest(get);
    if (!answer.ok && !urls.retry.isEmpty() && !(stop && stop->load())) {
        client.url = urls.retry;
        answer = httprequest(client);
    }
    if (!answer.ok) return false;
    bytes = answer.body;
    return true;
}

} // namespace

EditorPage loadeditorpage(const EditorPageRequest& r, const std::atomic<bool>* stop)
{
    EditorPage page;
    QByteArray bytes;
    const bool got = r.local ? readlocal(r.address, bytes) : fetch(r, stop, bytes);
    if (got)
        page.text = engine::pagetext(bytes, r.encoding);
    else {
        page.text = editorfailuretext();
        page.failed = true;
    }
    // The rules run on the failure text too, so ruled and failed can both be true.
    if (!r.rules.isEmpty()) {
        const qsizetype before = page.text.size();
        page.text = engine::applyrules(page.text, r.rules, true);
        page.removed = before - page.text.size();
        page.ruled = true;
    }
    return page;
}

EditorPageLoader::EditorPageLoader(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<hv::setup::EditorPage>();
}

EditorPageLoader::~EditorPageLoader()
{
    abort();
    join();
}

void EditorPageLoader::join()
{
    if (thread_.joinable()) thread_.join();
}

void EditorPageLoader::abort()
{
    // busy_ drops before the thread has ended, so a new start is accepted at once but then waits
    // in join.
    if (stop_) stop_->store(true);
    busy_ = false;
}

bool EditorPageLoader::start(const EditorPageRequest& request)
{
    if (busy_) return false;
    // A finished thread is still joinable, and assigning to a joinable std::thread would terminate
    // the program.
    join();
    busy_ = true;
    // Each load gets its own flag; resetting a shared one would revive a load that was just
    // aborted.
    stop_ = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([this, request, stop = stop_] {
        EditorPage page = loadeditorpage(request, stop.get());
        if (stop->load()) return;
        // The loader outlives its thread (its destructor joins it); a call queued for a loader
        // that is gone is dropped with it.
        QMetaObject::invokeMethod(
            this,
            [this, stop, page] {
                // An abort may come after the call was queued; without this second test a stale
                // page would be emitted and busy_ cleared for a newer load.
                if (stop->load()) return;
                busy_ = false;
                emit loaded(page);
            },
            Qt::QueuedConnection);
    });
    return true;
}

} // namespace hv::setup

#include "moc_editor_page_load.cpp"
