/*
 * Collects picture addresses from search result pages, and downloads such entries with a pool of
 * workers. The search run asks for one page at a time: a thread makes the request, its answer is
 * queued back to the run's own thread, and a pause follows before the next page. When a query's
 * pages are in, their joined text becomes entries, which may carry a folder name behind a tag. The
 * download engine splits an entry at that tag, gives the picture a numbered name under its lock
 * and transfers it outside the lock. Each half has its own stop flag, which its requests or
 * transfers watch as well.
 */
#include "links/image_search_parser.h"

#include "links/file_downloader.h"
#include "links/link_pages.h"
#include "net/http_client.h"
#include "net/macros/download_file_macro.h"
#include "net/macros/image_search_macro.h"
#include "text/core/transliteration.h"
#include "text/files/file_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>

#include <cmath>

namespace hv::links {

namespace {

// The step between page offsets. The page address also carries this 20 as a literal, so the two
// have to change together.
constexpr int results_per_page = 20;
constexpr int max_ending_characters = 10;

// Limited to ASCII on purpose of the check below: QChar's own letter test would accept Cyrillic
// and other letters as well.
bool isasciialnum(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

} // namespace

// An exact width or height wins over the size class, and one of them is enough: width 800 with
// height 0 gives "isz:ex,iszw:800". A size other than 1 to 3 adds no restriction.
QString imagesearchsizepart(const ImageSearchOptions& o)
{
    if (o.width > 0 || o.height > 0) {
        QString part = QStringLiteral("isz:ex");
        if (o.width > 0) part += QStringLiteral(",iszw:") + QString::number(o.width);
        if (o.height > 0) part += QStringLiteral(",iszh:") + QString::number(o.height);
        return part;
    }
    switch (o.size) {
    case 1:
        return QStringLiteral("isch:1,isz:l");
    case 2:
        return QStringLiteral("isch:1,isz:m");
    case 3:
        return QStringLiteral("isch:1,isz:s");
    default:
        return QString();
    }
}

// 45 wanted gives offsets 0, 20 and 40. Zero or less gives an empty list, and the run then asks
// for no page.
QList<int> imagesearchoffsets(int wanted)
{
    QList<int> offsets;
    for (int offset = 0; offset < wanted; offset += results_per_page) offsets.append(offset);
    return offsets;
}

// The query goes in as it is, so it must already be encoded for a URL.
QString imagesearchpageurl(const QString& encodedquery, const ImageSearchOptions& o, int offset)
{
    QString url = imagesearchaddress() + QStringLiteral("?q=") + encodedquery +
                  QStringLiteral("&um=1&hl=ru&newwindow=1&tbs=") + imagesearchsizepart(o) +
                  QStringLiteral("&ei=") + QLatin1String(session_value) +
                  QStringLiteral("&sa=N&start=") + QString::number(offset) +
                  QStringLiteral("&ndsp=20");
    if (o.nofilter) url += QStringLiteral("&safe=off");
    return url;
}

QStringList imagesearchentries(const QString& pagestext, const QString& query,
                               const ImageSearchOptions& o)
{
    QStringList entries = imgurlvalues(pagestext, std::max(0, o.wanted));
    if (!o.folders) return entries;
    QString folder = safefilename(query, false, false, false);
    // An empty name after the tag would read as no folder and put the pictures straight into the
    // save folder.
    if (folder.isEmpty()) folder = QStringLiteral("unfoldered");
    for (QString& e : entries) e += foldername_tag + folder;
    return entries;
}

ImageEntry splitimageentry(const QString& entry)
{
    // At the last tag: an address that holds the tag cannot choose the folder.
    const qsizetype at = entry.lastIndexOf(foldername_tag);
    if (at < 0) return {entry, QString()};
    // An address followed by the tag and "cats" gives the address and "cats"; the tag itself
    // belongs to neither part.
    return {entry.left(at), entry.mid(at + foldername_tag.size())};
}

QString imagefileending(const QString& link)
{
    QString address = link;
    address.replace(u'\\', u'/');
    if (const qsizetype scheme = address.indexOf(QStringLiteral("://")); scheme >= 0)
        address = address.mid(scheme + 3);
    const qsizetype pathstart = address.indexOf(u'/');
    if (pathstart < 0) return QString(); // a host alone has no file
    QString path = address.mid(pathstart);
    // Cut before the last "/" and "." are looked for, as a query or fragment may hold both.
    for (const QChar stop : {u'?', u'#'})
        if (const qsizetype at = path.indexOf(stop); at >= 0) path.truncate(at);
    const QString segment = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = segment.lastIndexOf(u'.');
    if (dot < 0) return QString();
    // Escapes in the path and the name stay; only the ending is cut at its first "%" (an
    // escaped query glued to it, as in "a.jpg%3Fw%3D1").
    QString ending = segment.mid(dot + 1);
    if (const qsizetype at = ending.indexOf(u'%'); at >= 0) ending.truncate(at);
    if (ending.isEmpty() || ending.size() > max_ending_characters) return QString();
    // The ending becomes part of a file name, so one with any other character is refused whole.
    for (const QChar c : ending)
        if (!isasciialnum(c)) return QString();
    return u'.' + ending;
}

// The two lists run in parallel: encoded[i] is the encoded form of queries[i], so it needs at
// least as many items.
ImageSearchRun::ImageSearchRun(QStringList queries, QStringList encoded,
                               const ImageSearchOptions& options, QObject* parent)
    : QObject(parent), queries_(std::move(queries)), encoded_(std::move(encoded)),
      options_(options), offsets_(imagesearchoffsets(options.wanted)), pause_(new QTimer(this))
{
    pause_->setObjectName(QStringLiteral("ImageSearchPause"));
    pause_->setSingleShot(true);
    pause_->setInterval(page_pause_ms);
    connect(pause_, &QTimer::timeout, this, [this] { pageended(pausedpercent_); });
}

ImageSearchRun::~ImageSearchRun()
{
    stop_.store(true);
    // Destroying a std::thread that is still joinable ends the program, so the join cannot be left
    // out; the stop set before it keeps the wait short.
    if (thread_.joinable()) thread_.join();
}

// With no page to ask for, finished() is emitted inside this call, so connect to the signals
// first.
void ImageSearchRun::start()
{
    next();
}

void ImageSearchRun::stop()
{
    stop_.store(true);
    // A request under way ends as soon as its aborted transfer returns; a pause ends here.
    if (pause_->isActive()) {
        // The timer is stopped so that the page is not ended twice. The queued call keeps
        // finished() from being emitted inside stop().
        pause_->stop();
        QMetaObject::invokeMethod(
            this, [this] { pageended(pausedpercent_); }, Qt::QueuedConnection);
    }
}

// Moves the run one step on: closes completed queries, then ends the run or asks for the next
// page. With 45 wanted, page_ goes through 0, 1 and 2, and at 3 the query is closed. The loop also
// passes over queries that have no pages.
void ImageSearchRun::next()
{
    // A query whose pages are all in gives its entries, also when a stop came meanwhile.
    while (query_ < queries_.size() && page_ >= offsets_.size()) {
        QStringList added;
        for (const QString& entry : imagesearchentries(joined_, queries_.at(query_), options_)) {
            // met_ lasts for the whole run, so a picture found by two queries is given once. With
            // folders on, the tag makes the entries differ, and it is given once for each folder.
            if (met_.contains(entry)) continue;
            met_.insert(entry);
            added << entry;
        }
        if (!added.isEmpty()) emit entriesfound(added);
        joined_.clear();
        ++query_;
        page_ = 0;
    }
    // A stop in the middle of a query ends here without entries from the pages already gathered
    // for it.
    if (stop_.load() || query_ >= queries_.size()) {
        emit finished(stop_.load());
        return;
    }
    emit pageasked();
    const int offset = offsets_.at(page_);
    HttpRequest request;
    request.url = imagesearchpageurl(encoded_.at(query_), options_, offset);
    request.stop = &stop_;
    // Progress within the current query, taken from the page's first result: offset 20 of 45 gives
    // 44. wanted cannot be 0 here, because offsets_ would then be empty and the loop above would
    // have used up the queries.
    const int percent = int(std::nearbyint(double(offset) / options_.wanted * 100.0));
    // The last page's thread has handed its answer over and is ending.
    if (thread_.joinable()) thread_.join();
    // The thread works on its own copy of the request. joined_ and the page counters are touched
    // in the queued call, on the run's thread, and so need no lock.
    thread_ = std::thread([this, request, percent] {
        HttpResponse answer = httprequest(request);
        // The run outlives its thread (its destructor joins it); a call queued for a run that
        // is gone goes with it.
        QMetaObject::invokeMethod(
            this,
            [this, percent, answer = std::move(answer)] {
                if (answer.ok) joined_ += imagesearchpagetext(answer);
                // A failed page is skipped without the pause, and so is every page after a stop.
                if (!answer.ok || stop_.load()) return pageended(percent);
                // Kept for whichever ends the pause, the timer or stop().
                pausedpercent_ = percent;
                pause_->start();
            },
            Qt::QueuedConnection);
    });
}

void ImageSearchRun::pageended(int percent)
{
    emit pagedone(percent);
    ++page_;
    next();
}

ImageDownloadEngine::ImageDownloadEngine(const QString& programfolder, QObject* parent)
    : QObject(parent), programfolder_(programfolder)
{
}

ImageDownloadEngine::~ImageDownloadEngine()
{
    // Every transfer is cut short by the stop, so the workers end within moments.
    abort();
    workers_.joinall();
}

QString ImageDownloadEngine::mapsavefolder(const QString& field) const
{
    QString folder = linktoolpath(field, programfolder_);
    if (QDir::isRelativePath(folder)) folder = programfolder_ + folder;
    folder = QDir::cleanPath(folder);
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
}

int ImageDownloadEngine::start(const ImageDownloadOptions& options)
{
    if (busy()) return 0;
    {
        std::lock_guard lock(imagesearch_lock);
        imagesearch_stop_flag = false;
        // Numbering starts again at 1 with each start; files left by earlier runs are stepped over
        // by the check on disk.
        image_name_counter = 1;
        image_reserved_paths.clear();
        image_add_to_project = options.addtoproject;
        savefolder_ = mapsavefolder(options.savefolder);
    }
    return workers_.start(
        workercount, [this] { work(); },
        [this] {
            // Queued, because the pool calls this with its own lock held, which busy() needs too.
            QMetaObject::invokeMethod(
                this, [this] { emit finished(); }, Qt::QueuedConnection);
        });
}

void ImageDownloadEngine::pause()
{
    imagesearch_stop_flag = true;
}

void ImageDownloadEngine::abort()
{
    pause();
}

bool ImageDownloadEngine::wait(int timeoutms)
{
    return workers_.wait(timeoutms);
}

bool ImageDownloadEngine::busy() const
{
    return workers_.busy();
}

int ImageDownloadEngine::runningworkers() const
{
    return workers_.running();
}

ImageHandout ImageDownloadEngine::handout()
{
    std::lock_guard lock(imagesearch_lock);
    return handoutlocked();
}

// The caller holds imagesearch_lock, which covers the counter and the reserved paths. The counter
// is shared by the folders: if the first picture became "cats/image-1.jpg", one for "dogs" is
// "dogs/image-2.jpg".
ImageHandout ImageDownloadEngine::handoutlocked()
{
    for (;;) {
        qint64 ticket = 0;
        const std::optional<QString> entry = queue_.takefront(&ticket);
        if (!entry) return {};
        const ImageEntry parts = splitimageentry(*entry);
        QString folder = savefolder_;
        // cleanPath() resolves any ".." in the folder part, so the check below sees where the path
        // really leads.
        if (!parts.folder.isEmpty()) folder = QDir::cleanPath(folder + parts.folder) + u'/';
        // A folder name that would lead out of the save folder (not one the search makes).
        if (folder != savefolder_ && !pathinside(folder + u'x', savefolder_)) continue;
        ensurefolder(folder);

        const QString ending = imagefileending(parts.link);
        QString path;
        for (;;) {
            const QString name =
                (image_name_counter == 0
                     ? QStringLiteral("image")
                     : QStringLiteral("image-") + QString::number(image_name_counter)) +
                ending;
            path = folder + name;
            // The ending is part of the comparison: an "image-1.png" on disk does not stop
            // "image-1.jpg" from being used.
            if (QFileInfo::exists(path) || image_reserved_paths.contains(path)) {
                ++image_name_counter;
                continue;
            }
            break;
        }
        // work() does not release the path; the list is emptied by the next start().
        image_reserved_paths.append(path);
        ++image_name_counter;
        return ImageHandout{false, parts.link, path, *entry, ticket};
    }
}

void ImageDownloadEngine::work()
{
    for (;;) {
        // A stop before the hand-out takes no entry, so it stays for the next start.
        if (imagesearch_stop_flag) break;
        ImageHandout next;
        {
            std::lock_guard lock(imagesearch_lock);
            next = handoutlocked();
        }
        if (next.nil) break;
        const bool saved = downloadurltofile(next.link, next.path, &imagesearch_stop_flag);
        // Cut short by the stop, the picture is not done: its entry waits for the next start.
        if (!saved && imagesearch_stop_flag) {
            queue_.putback(next.line, next.ticket);
            // Back to the stop check, which then ends this worker.
            continue;
        }
        // Taken again after the transfer, since image_done_path and image_add_to_project are
        // shared with the other workers and start().
        std::lock_guard lock(imagesearch_lock);
        image_done_path = next.path;
        if (saved && image_add_to_project && QFileInfo::exists(next.path)) {
            // A copy of its own, as the queued call may run after `next` is gone.
            const QString path = next.path;
            QMetaObject::invokeMethod(
                this, [this, path] { emit pictureadded(path); }, Qt::QueuedConnection);
        }
    }
}

} // namespace hv::links

#include "moc_image_search_parser.cpp"
