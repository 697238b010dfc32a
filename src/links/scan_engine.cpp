/*
 * Crawls a site with worker threads: each takes the queue's first line, loads the page, queues the
 * links that name its host and pass the filters, and collects links for the found list. A scan
 * begins with one worker, and a newly queued link starts another while fewer than the limit are
 * active. The mutex state_ guards the lists, sets and settings, and the helpers that reset or
 * announce expect it held. Changes gather for the view, which a queued listschanged signal tells
 * to call takeviewchanges(). A pause keeps the queue, and the next start goes on from it.
 */
#include "links/scan_engine.h"

#include "engine/item_stages.h"
#include "engine/page_decoding.h"
#include "net/http_client.h"
#include "net/request_settings.h"
#include "net/rotation.h"
#include "project/store_listeners.h"
#include "text/core/letter_case.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"
#include "text/html/html_tag_extraction.h"
#include "text/rules/rule_engine.h"
#include "text/url/url_encoding.h"
#include "text/url/url_links.h"

#include <QDir>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace hv::links {

namespace {

QStringList nonempty(const QStringList& lines)
{
    QStringList out;
    for (const QString& line : lines)
        if (!line.isEmpty()) out << line;
    return out;
}

bool startswithhttp(const QString& link)
{
    return lowercasetext(link.left(4)) == QStringLiteral("http");
}

} // namespace

// Text without a "|" counts as no rules: the empty result makes the callers skip searchreplace().
QString scannerrules(const QString& text)
{
    return text.contains(u'|') ? text : QString();
}

// Text that is not a number gives false and the bounds 0 and 0, which passesscannerdepth() takes
// as no limit. An upper bound below the lower one is raised to it: 5 and 3 give 5 to 5.
bool readscannerdepth(const QString& fromtext, const QString& totext, int& from, int& to)
{
    const std::optional<int> f = project::readint32(fromtext.trimmed());
    const std::optional<int> t = project::readint32(totext.trimmed());
    if (!f || !t) {
        from = to = 0;
        return false;
    }
    from = *f;
    to = std::max(*f, *t);
    return true;
}

// The bounds are one higher than the counts they stand for: 2 to 4 lets the counts 1, 2 and 3
// pass. A lower bound of 0 or less turns the check off, whatever the upper one is.
bool passesscannerdepth(const QString& link, int from, int to)
{
    if (from <= 0) return true;
    const int count = linkdepthcount(link);
    return count >= from - 1 && count <= to - 1;
}

// These are case-sensitive substring tests, not masks. One exclusion line found in the link
// refuses it, while an inclusion list of nothing but empty lines refuses none.
bool passesqueuefilters(const QString& link, const ScanSettings& s)
{
    if (s.exclude)
        for (const QString& line : s.exclusions)
            if (!line.isEmpty() && link.contains(line)) return false;
    if (s.include) {
        const QStringList lines = nonempty(s.inclusions);
        if (!lines.isEmpty()) {
            const auto has = [&link](const QString& line) { return link.contains(line); };
            const bool ok = s.includeall ? std::all_of(lines.begin(), lines.end(), has)
                                         : std::any_of(lines.begin(), lines.end(), has);
            if (!ok) return false;
        }
    }
    return passesscannerdepth(link, s.depthfrom, s.depthto);
}

QString scannerpagehost(const QString& link)
{
    QString host = link;
    if (host.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive))
        host.remove(0, 7);
    else if (host.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        host.remove(0, 8);
    if (host.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)) host.remove(0, 4);
    const qsizetype slash = host.indexOf(u'/');
    return slash < 0 ? host : host.left(slash);
}

// The extension may stand anywhere in the address, so "a.jpg?w=10" is excluded, and "a.docx" is
// too, through ".doc".
bool hasexcludedextension(const QString& link)
{
    static const char* const extensions[] = {".jpg", ".jpeg", ".png", ".gif",  ".exe",
                                             ".rtf", ".txt",  ".mp4", ".mpeg", ".zip",
                                             ".rar", ".doc",  ".flv", ".swf"};
    const QString lower = lowercasetext(link);
    for (const char* e : extensions)
        if (lower.contains(QLatin1String(e))) return true;
    return false;
}

QString filterfoundlink(const QString& link, const LinkFilterSettings& f, const QString& pagehost)
{
    QString s = link;
    if (s.size() < 3) return {};
    if (f.masktemplate) {
        const QStringList masks = nonempty(splitlines(f.masks));
        const auto match = [&s](const QString& mask) { return matchmask(s, mask); };
        const bool ok = f.matchallmasks ? std::all_of(masks.begin(), masks.end(), match)
                                        : std::any_of(masks.begin(), masks.end(), match);
        if (!ok) return {};
    }
    if (f.exclude)
        for (const QString& mask : splitlines(f.exclusions))
            if (matchmask(s, mask)) return {};
    if (f.removewww) s.replace(QStringLiteral("www."), QString(), Qt::CaseInsensitive);
    if (f.removeparams) s = deleteurlparams(s, f.paramnames);
    // One slash is cut, so with both options on "a/b/" becomes "a/b" and passes the next line,
    // while "a/b//" is dropped there.
    if (f.cuttrailingslash && s.endsWith(u'/')) s.chop(1);
    if (f.droptrailingslash && s.endsWith(u'/')) return {};
    if (f.onlytrailingslash && !s.endsWith(u'/')) return {};
    // One unreadable bound replaces both with the fallback: depth becomes 3 to 3, which only a
    // count of 2 passes, and length 12 to 12. Readable bounds of 10 and 5 become 10 to 10.
    const auto bounds = [](const QString& a, const QString& b, int fallback) {
        const std::optional<int> from = project::readint32(a);
        const std::optional<int> to = project::readint32(b);
        if (!from || !to) return std::pair{fallback, fallback};
        return std::pair{*from, std::max(*from, *to)};
    };
    if (f.depth) {
        const auto [from, to] = bounds(f.depthfrom, f.depthto, 3);
        const int count = linkdepthcount(s);
        if (count < from - 1 || count > to - 1) return {};
    }
    if (f.onlythissite && !s.contains(pagehost)) return {};
    if (f.length) {
        const auto [from, to] = bounds(f.lengthfrom, f.lengthto, 12);
        if (s.size() < from || s.size() > to) return {};
    }
    return s;
}

ScanEngine::ScanEngine(RequestServices services, QObject* parent)
    : QObject(parent), services_(services)
{
    backupfolder_ = QDir::currentPath() + u'/';
}

// The workers use the engine's members, and destroying a std::thread that is still joinable ends
// the program, so they are joined first.
ScanEngine::~ScanEngine()
{
    stopandjoin();
}

// writebackup() puts the file name straight behind the folder, so the stored value must end with a
// slash.
void ScanEngine::setbackupfolder(const QString& folder)
{
    std::lock_guard lock(state_);
    backupfolder_ = folder.endsWith(u'/') ? folder : folder + u'/';
}

// A start still waiting for the old workers to end counts as running too.
bool ScanEngine::running() const
{
    std::lock_guard lock(state_);
    return !workers_.empty() || pendingstart_;
}

void ScanEngine::setsettings(const ScanSettings& settings)
{
    std::lock_guard lock(state_);
    settings_ = settings;
}

ScanSettings ScanEngine::settings() const
{
    std::lock_guard lock(state_);
    return settings_;
}

// Only the latest request is kept: a second start made before the old workers have ended replaces
// the first. The started signal comes from beginpending(), for a scan that had to wait; one begun
// here at once emits none.
void ScanEngine::start(const QString& startaddress, int maxthreads, const ScanSettings& settings)
{
    std::lock_guard lock(state_);
    pending_ = {startaddress, std::clamp(maxthreads, 1, max_thread_limit), settings};
    pendingstart_ = true;
    // Workers of a paused scan still finishing their page: the new scan begins after them.
    if (workers_.empty()) beginlocked();
}

// Needs state_ held and no worker left, since it resets the counters and stop_. A queue left by a
// pause or a restore is gone on with and the start address is not used; an empty queue begins with
// that address alone. The found list stays as it is.
bool ScanEngine::beginlocked()
{
    pendingstart_ = false;
    maxthreads_.store(pending_.maxthreads);
    settings_ = pending_.settings;
    failed_.clear();
    failedcount_.store(0);
    backupcounter_ = 0;
    passes_.store(0);
    backuppasses_.clear();
    loaded_.store(0);
    stop_.store(false);
    if (queue_.isEmpty()) {
        seen_.clear();
        seen_.insert(pending_.startaddress);
        resetqueue({pending_.startaddress});
    }
    // Workers that end because of stop_ do not lower active_, so it starts again from 0 before the
    // first new worker is counted.
    active_.store(0);
    return startworker();
}

void ScanEngine::beginpending()
{
    bool begun = false;
    {
        std::lock_guard lock(state_);
        if (!pendingstart_ || !workers_.empty()) return;
        begun = beginlocked();
    }
    if (begun) emit started();
}

// Needs state_ held, as it adds to workers_. The thread keeps a pointer to its list entry, which
// stays valid because std::list does not move its entries when others are added, spliced or
// swapped out.
bool ScanEngine::startworker()
{
    if (stop_.load()) return false;
    workers_.emplace_back();
    Worker* w = &workers_.back();
    active_.fetch_add(1);
    threadcount_.fetch_add(1);
    w->thread = std::thread([this, w] {
        runworker();
        {
            std::lock_guard lock(state_);
            w->done = true;
        }
        // Queued, so that the joining is done in the engine's own thread: a thread cannot join
        // itself.
        QMetaObject::invokeMethod(this, &ScanEngine::onworkerended, Qt::QueuedConnection);
    });
    return true;
}

// Moves the ended workers out under the lock and joins them without it. A worker marked done has
// only its end notice left to post, so the wait is short.
void ScanEngine::joinended()
{
    std::list<Worker> ended;
    {
        std::lock_guard lock(state_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            auto next = std::next(it);
            if (it->done) ended.splice(ended.end(), workers_, it);
            it = next;
        }
    }
    for (Worker& w : ended)
        if (w.thread.joinable()) w.thread.join();
}

// Counts by notices and not by joins, because one joinended() can collect several workers whose
// notices are still queued. The last notice lets a waiting start begin.
void ScanEngine::onworkerended()
{
    joinended();
    const int remaining = threadcount_.fetch_sub(1) - 1;
    emit workerended(remaining);
    if (remaining < 1) beginpending();
}

// Withdraws a waiting start as well. stop_ is set under the lock that startworker() runs under, so
// no worker is added from here until a new scan begins.
void ScanEngine::pause()
{
    std::lock_guard lock(state_);
    stop_.store(true);
    pendingstart_ = false;
}

// Each worker needs state_ to mark itself done, so joining while holding it would deadlock. The
// entries are swapped out first, and the loop ends once it finds the list empty.
void ScanEngine::stopandjoin()
{
    pause();
    for (;;) {
        std::list<Worker> all;
        {
            std::lock_guard lock(state_);
            all.swap(workers_);
        }
        if (all.empty()) break;
        // Their queued end notices still count the threads down.
        for (Worker& w : all)
            if (w.thread.joinable()) w.thread.join();
    }
}

// Needs state_ held. Further changes add no signal until takeviewchanges() clears the flag, so a
// busy scan does not flood the event loop.
void ScanEngine::announce()
{
    if (announced_) return;
    announced_ = true;
    QMetaObject::invokeMethod(this, &ScanEngine::listschanged, Qt::QueuedConnection);
}

// Hands over the changes since the last call and begins a new batch. After a reset queueitems
// holds the whole queue, lines put back included, so none are listed as returned.
ScanViewChanges ScanEngine::takeviewchanges()
{
    std::lock_guard lock(state_);
    ScanViewChanges c = std::move(changes_);
    changes_ = {};
    announced_ = false;
    if (!c.queuereset)
        for (const qsizetype i : returned_.takeunseen())
            c.queuereturned.append({int(i), queue_.at(i)});
    return c;
}

// Needs state_ held. Once queuereset is set, the full copy stands in for single changes: later
// changes to the queue refresh queueitems until the view has taken it.
void ScanEngine::resetqueue(const QStringList& lines)
{
    queue_ = lines;
    returned_.clear();
    changes_.queuereset = true;
    changes_.queueitems = lines;
    changes_.queueappended.clear();
    changes_.queuetaken = 0;
    announce();
}

// Needs state_ held. A repeated line stays in found_ but is held once in foundset_, so
// foundcount() can be less than the length of the list.
void ScanEngine::resetfound(const QStringList& lines)
{
    found_ = lines;
    foundset_.clear();
    foundset_.insert(lines.begin(), lines.end());
    changes_.foundreset = true;
    changes_.founditems = lines;
    changes_.foundappended.clear();
    announce();
}

QStringList ScanEngine::queue() const
{
    std::lock_guard lock(state_);
    return queue_;
}

QStringList ScanEngine::seen() const
{
    std::lock_guard lock(state_);
    return QStringList(seen_.begin(), seen_.end());
}

QStringList ScanEngine::found() const
{
    std::lock_guard lock(state_);
    return found_;
}

QStringList ScanEngine::foundsorted() const
{
    std::lock_guard lock(state_);
    return QStringList(foundset_.begin(), foundset_.end());
}

QStringList ScanEngine::failed() const
{
    std::lock_guard lock(state_);
    return failed_;
}

int ScanEngine::queuecount() const
{
    std::lock_guard lock(state_);
    return int(queue_.size());
}

int ScanEngine::seencount() const
{
    std::lock_guard lock(state_);
    return int(seen_.size());
}

int ScanEngine::foundcount() const
{
    std::lock_guard lock(state_);
    return int(foundset_.size());
}

QList<qint64> ScanEngine::backuppasses() const
{
    std::lock_guard lock(state_);
    return backuppasses_;
}

// The lines go in as they are; seen_ is neither asked nor filled.
void ScanEngine::appendqueue(const QStringList& lines)
{
    std::lock_guard lock(state_);
    queue_ += lines;
    if (changes_.queuereset)
        changes_.queueitems = queue_;
    else
        changes_.queueappended += lines;
    announce();
}

// seen_ decides what is new: an address it holds is skipped even when its page is long done, and a
// repeat within the lines goes in once.
void ScanEngine::appendnewqueue(const QStringList& lines)
{
    std::lock_guard lock(state_);
    QStringList added;
    for (const QString& line : lines)
        if (!line.isEmpty() && seen_.insert(line).second) added << line;
    queue_ += added;
    if (changes_.queuereset)
        changes_.queueitems = queue_;
    else
        changes_.queueappended += added;
    announce();
}

// Replaces the queue only; seen_ keeps its addresses, unlike in setqueueandseen().
void ScanEngine::setqueue(const QStringList& lines)
{
    std::lock_guard lock(state_);
    resetqueue(lines);
}

// Forgets the seen addresses too, so pages already loaded can be queued again.
void ScanEngine::clearqueue()
{
    std::lock_guard lock(state_);
    seen_.clear();
    resetqueue({});
}

void ScanEngine::clearfound()
{
    std::lock_guard lock(state_);
    resetfound({});
}

void ScanEngine::setqueueandseen(const QStringList& lines)
{
    std::lock_guard lock(state_);
    seen_.clear();
    seen_.insert(lines.begin(), lines.end());
    resetqueue(lines);
}

void ScanEngine::deletequeuerows(const QList<int>& rows)
{
    std::lock_guard lock(state_);
    // The view still shows the lines taken since its last look at the top, and not the lines
    // put back since then: a view row r is the (r - taken)-th queue line it was shown
    // (appended lines lie beyond every view row).
    const qsizetype shift = changes_.queuereset ? 0 : changes_.queuetaken;
    QList<int> own;
    for (int r : rows) {
        // The line of such a row has been taken by a worker already, so the queue has nothing to
        // delete for it.
        if (r - shift < 0) continue;
        // Say 2 lines were taken since the last look: row 5 is then index 3 among the shown lines,
        // and with one unseen line put back in front of them it is queue index 4.
        const qsizetype at = changes_.queuereset ? r : returned_.listindex(r - shift);
        if (at < queue_.size()) own << int(at);
    }
    std::sort(own.begin(), own.end());
    own.erase(std::unique(own.begin(), own.end()), own.end());
    // Goes from the back, so a removal does not shift the lines still to be removed. Repeated rows
    // had to be made single first, or the second removal would hit a neighbour.
    for (auto it = own.rbegin(); it != own.rend(); ++it) queue_.removeAt(*it);
    // The seen set becomes just what is left in the queue, so deleted addresses and pages already
    // done can be queued again.
    seen_.clear();
    seen_.insert(queue_.begin(), queue_.end());
    resetqueue(queue_);
}

void ScanEngine::deletefoundrows(const QList<int>& rows)
{
    std::lock_guard lock(state_);
    QList<int> own = rows;
    std::sort(own.begin(), own.end());
    own.erase(std::unique(own.begin(), own.end()), own.end());
    QStringList left = found_;
    for (auto it = own.rbegin(); it != own.rend(); ++it)
        if (*it >= 0 && *it < left.size()) left.removeAt(*it);
    resetfound(left);
}

// Copying the ordered set back both sorts the list and drops repeated lines.
void ScanEngine::sortfound()
{
    std::lock_guard lock(state_);
    resetfound(QStringList(foundset_.begin(), foundset_.end()));
}

// Keeps the settings for the workers and puts the waiting lines through filters, rules and
// parameter removal, in that order. A line whose rules throw or leave it empty is dropped.
void ScanEngine::applyqueuefilters(const ScanSettings& settings)
{
    std::lock_guard lock(state_);
    settings_ = settings;
    QStringList kept;
    const QString rules = scannerrules(settings.queuerules);
    for (QString line : std::as_const(queue_)) {
        if (!passesqueuefilters(line, settings)) continue;
        if (!rules.isEmpty()) {
            try {
                line = searchreplace(line, rules, true);
            } catch (...) {
                continue;
            }
            if (line.isEmpty()) continue;
        }
        if (settings.removeparams && !settings.paramnames.trimmed().isEmpty())
            line = deleteurlparams(line, settings.paramnames);
        kept << line;
    }
    seen_.clear();
    seen_.insert(kept.begin(), kept.end());
    // The queue is filled from the set, so lines that became equal are merged and the order is the
    // set's, not the order of finding.
    resetqueue(QStringList(seen_.begin(), seen_.end()));
}

// Loads a saved scan without running it: stop_ stays set until the next start, which goes on from
// the restored queue if it holds a line.
void ScanEngine::restore(const QStringList& queue, const QStringList& seen,
                         const QStringList& found)
{
    std::lock_guard lock(state_);
    stop_.store(true);
    seen_.clear();
    seen_.insert(seen.begin(), seen.end());
    resetqueue(queue);
    resetfound(found);
}

// Stops at the first file that cannot be written, names it in failedfile if one is given, and
// leaves the files after it as they were.
bool ScanEngine::writebackup(QString* failedfile)
{
    // One backup at a time, each from a copy taken once the one before it is written: the files
    // never go back to an older state than the ones they replace.
    std::lock_guard write(backupwrite_);
    QStringList queue, seen, found;
    QString folder;
    {
        std::lock_guard lock(state_);
        // A page in flight has left the queue, but what it links to is not queued or found yet:
        // it goes back at the head, where it was, as a page the pause cuts short does.
        queue.reserve(qsizetype(inflight_.size()) + queue_.size());
        for (const auto& [ticket, line] : inflight_) queue << line;
        queue += queue_;
        seen = QStringList(seen_.begin(), seen_.end());
        // A queued line is a seen one, also when a window command made the set anew meanwhile.
        for (const auto& [ticket, line] : inflight_) {
            if (seen_.count(line) != 0) continue;
            // Finds the place that keeps the copy sorted; the line goes in unless an equal one,
            // letter case ignored, is there already.
            const auto at = std::lower_bound(seen.begin(), seen.end(), line, CaselessLess());
            if (at == seen.end() || CaselessLess()(line, *at)) seen.insert(at, line);
        }
        found = QStringList(foundset_.begin(), foundset_.end());
        folder = backupfolder_;
    }
    // Every page that a newer queue file no longer holds has its links in a found file at least
    // as new, and every seen link a queue file at least as new does not hold was done with
    // then: so the found links go first and the seen set last, and a backup cut short between
    // two files (the program killed) restores a scan that loses nothing.
    const std::pair<const char*, const QStringList*> files[] = {
        {"backup_urls.txt", &found}, {"backup_all.txt", &queue}, {"backup_all_full.txt", &seen}};
    for (const auto& [name, lines] : files) {
        const QString path = folder + QLatin1String(name);
        if (!writesidelines(path, *lines)) {
            if (failedfile) *failedfile = path;
            return false;
        }
    }
    return true;
}

ScanEngine::Taken ScanEngine::takenext()
{
    std::lock_guard lock(state_);
    Taken taken;
    if (queue_.isEmpty()) {
        // Lowered under the lock, so a link queued meanwhile starts a worker for itself.
        active_.fetch_sub(1);
        return taken;
    }
    taken.empty = false;
    taken.line = queue_.takeFirst();
    const ReturnedLines::Take take = returned_.take();
    taken.ticket = take.ticket;
    // Lines appended since the last look lie behind every line the view shows; a line put back
    // that the view was not shown leaves no row behind.
    if (changes_.queuereset)
        changes_.queueitems = queue_;
    else if (!take.unseen)
        ++changes_.queuetaken;
    inflight_.emplace(taken.ticket, taken.line);
    announce();
    taken.link = taken.line;
    taken.link.replace(u'\\', u'/');
    if (!startswithhttp(taken.link)) taken.link.prepend(QStringLiteral("http://"));
    return taken;
}

// The ticket brings lines from several stopped workers back in the order they were taken. If the
// view is due the whole queue anyway, the line counts as shown at once.
void ScanEngine::putback(const Taken& taken)
{
    std::lock_guard lock(state_);
    inflight_.erase(taken.ticket);
    queue_.insert(returned_.putback(taken.ticket), taken.line);
    // A window command may have made the seen set anew meanwhile; a queued line stays in it.
    seen_.insert(taken.line);
    if (changes_.queuereset) {
        changes_.queueitems = queue_;
        returned_.takeunseen();
    }
    announce();
}

void ScanEngine::finished(const Taken& taken)
{
    std::lock_guard lock(state_);
    inflight_.erase(taken.ticket);
}

// Counts the loop turns of all workers together. With an interval of 3 the counter first exceeds
// it on turn 4, so backups come at turns 4, 8 and 12; an interval of 0 or less turns them off.
void ScanEngine::maybebackup()
{
    const qint64 pass = passes_.fetch_add(1) + 1;
    const int interval = backupinterval_.load();
    {
        // Released before writebackup() is called, which takes the same lock itself.
        std::lock_guard lock(state_);
        ++backupcounter_;
        if (interval <= 0 || backupcounter_ <= interval) return;
        backupcounter_ = 0;
        backuppasses_ << pass;
    }
    // A failed automatic backup leaves the former files; the scan goes on.
    writebackup();
}

// False means failed or stopped, which the caller tells apart by stop_. With proxies on, each
// attempt asks for the next proxy; without them there is one attempt.
bool ScanEngine::fetchpage(const QString& link, QByteArray& body)
{
    bool useproxies = false;
    {
        std::lock_guard lock(state_);
        useproxies = settings_.useproxies;
    }
    const int attempts = useproxies ? fetch_attempts_with_proxies : 1;
    const QString address = encodeurl(link);
    for (int attempt = 0; attempt < attempts && !stop_.load(); ++attempt) {
        RequestSettingsValues used;
        HttpRequest first = services_.newrequest(address, &stop_, &used);
        first.followredirects = true;
        if (useproxies && services_.proxies) {
            QString host;
            int port = 0;
            // A proxy line that cannot be split leaves the request as newrequest() made it.
            if (splitproxy(services_.proxies->nextproxy(), host, port)) {
                first.proxyhost = host;
                first.proxyport = port;
                first.readtimeoutms = used.proxy_timeout_ms;
            }
        }
        // The first request is kept apart because the retry goes out with it, even when the
        // alternative client made the first try.
        HttpRequest get = first;
        if (used.use_clever_http) {
            get = alternativeclientrequest(address, used);
            get.stop = &stop_;
        }
        HttpResponse answer = httprequest(get);
        if (!answer.ok && !stop_.load()) {
            const QString retry = engine::retryaddress(link);
            if (!retry.isEmpty()) {
                first.url = retry;
                answer = httprequest(first);
            }
        }
        if (answer.ok) {
            body = answer.body;
            return true;
        }
    }
    return false;
}

// The queue and the found list each start from the page's own links, so the queue rules do not
// change what is collected as found. state_ is taken link by link, which lets other workers in
// between.
void ScanEngine::processpage(const QString& link, const QByteArray& body)
{
    QString text = engine::decodepage(body, engine::isutf8(body) ? engine::InputEncoding::Utf8
                                                                 : engine::InputEncoding::Ansi);
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""), Qt::CaseInsensitive);
    const QString pagehost = scannerpagehost(link);
    ScanSettings s;
    {
        // Copied once, so the whole page is handled with the same settings even if the window
        // changes them meanwhile.
        std::lock_guard lock(state_);
        s = settings_;
    }
    const QStringList pagelinks = extractpagelinks(
        extracthrefs(text).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), link, s.prefix);

    if (!noqueuegrowth_.load()) {
        const QString queuerules = scannerrules(s.queuerules);
        const bool removeparams = s.removeparams && !s.paramnames.trimmed().isEmpty();
        for (QString c : pagelinks) {
            const qsizetype at = c.indexOf(pagehost);
            if (at < 0 || at > 13) continue;
            if (removeparams) c = deleteurlparams(c, s.paramnames);
            if (hasexcludedextension(c)) continue;
            if (!passesqueuefilters(c, s)) continue;
            if (!queuerules.isEmpty()) c = searchreplace(c, queuerules, true);
            // Given the scheme the taking of a link gives it, so that a relative link that
            // comes without one and the same address with it are one page, fetched once.
            if (!c.isEmpty() && !startswithhttp(c)) c.prepend(QStringLiteral("http://"));
            std::lock_guard lock(state_);
            if (!seen_.insert(c).second || c.isEmpty()) continue;
            queue_ << c;
            if (changes_.queuereset)
                changes_.queueitems = queue_;
            else
                changes_.queueappended << c;
            announce();
            // This is how a scan grows beyond its first worker. state_ is still held here, as
            // startworker() needs.
            if (active_.load() < maxthreads_.load() && !queue_.isEmpty()) startworker();
        }
    }

    const QString rules1 = scannerrules(s.foundrules1);
    const QString rules2 = scannerrules(s.foundrules2);
    for (QString c : pagelinks) {
        if (!startswithhttp(c)) c.prepend(QStringLiteral("http://"));
        // The filters come before the rules, so what the rules make of a link is not filtered
        // again.
        c = filterfoundlink(c, s.filters, pagehost);
        if (c.isEmpty()) continue;
        if (!rules1.isEmpty()) c = searchreplace(c, rules1, true);
        if (!rules2.isEmpty()) c = searchreplace(c, rules2, true);
        if (c.isEmpty()) continue;
        std::lock_guard lock(state_);
        if (!foundset_.insert(c).second) continue;
        found_ << c;
        if (changes_.foundreset)
            changes_.founditems = found_;
        else
            changes_.foundappended << c;
        announce();
    }
    QMetaObject::invokeMethod(this, &ScanEngine::countschanged, Qt::QueuedConnection);
}

// Sleeps in steps of 10 ms so that a stop is noticed soon: 250 ms makes 25 steps, and 4 ms rounds
// to none.
void ScanEngine::scannerpause(int ms)
{
    const int steps = int(std::lround(ms / 10.0));
    for (int i = 0; i < steps && !stop_.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// A worker lives until the queue is empty or stop_ is set, and a page that fails does not end it.
void ScanEngine::runworker()
{
    for (;;) {
        if (stop_.load()) return;
        maybebackup();
        const Taken taken = takenext();
        if (taken.empty) return;
        const QString& link = taken.link;
        QByteArray body;
        if (!fetchpage(link, body)) {
            // Cut short by the pause: the page was not loaded, so it is fetched again first
            // when the scan goes on.
            if (stop_.load()) {
                putback(taken);
                return;
            }
            {
                // The failure is recorded and the line leaves inflight_ under one lock, so later
                // backups no longer put the page back in the queue.
                std::lock_guard lock(state_);
                failed_ << link;
                inflight_.erase(taken.ticket);
            }
            failedcount_.fetch_add(1);
            QMetaObject::invokeMethod(this, &ScanEngine::countschanged, Qt::QueuedConnection);
            continue;
        }
        loaded_.fetch_add(1);
        // An exception while the page is processed (a bad rule, memory) costs the page only:
        // the worker keeps its place among the active ones and goes on; locks end with scope.
        try {
            // Held to the end of the try block, the pause included: downloads run side by side,
            // but pages are processed one at a time, and the pause spaces out those of all workers
            // together.
            std::lock_guard processing(processing_);
            processpage(link, body);
            // Its links are queued and found now: a backup need not fetch it again.
            finished(taken);
            int pausems = 0;
            {
                std::lock_guard lock(state_);
                pausems = settings_.pausems;
            }
            if (pausems > 0) scannerpause(pausems);
        } catch (...) {
            // Done with all the same, as it is not recorded as failed either.
            finished(taken);
        }
    }
}

} // namespace hv::links

#include "moc_scan_engine.cpp"
