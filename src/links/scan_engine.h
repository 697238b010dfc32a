#pragma once
// The site scanner's crawl: a pool of 1 to 50 worker threads downloads the pages of a site,
// feeds the crawl queue with the site's own links and collects every link that passes the
// user's link filters. Headless; the scanner window shows what it holds and drives it.
//
// Two locks. The short state lock guards the lists and the settings; workers and window
// commands take it, and nothing waits on a request, a sleep or a signal while holding it. The
// processing lock is taken by workers only, from the decoding of a page to the end of the pause
// after it: pages are processed one at a time and the pause spaces them, while downloads run in
// parallel. No worker waits for the window and the window never waits for the processing lock.

#include "links/link_filters.h"
#include "links/returned_lines.h"
#include "net/request_services.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace hv::links {

// Letter case ignored, as the seen and found sets compare links.
struct CaselessLess {
    bool operator()(const QString& a, const QString& b) const
    {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    }
};
using CaselessSet = std::set<QString, CaselessLess>;

// The settings a scan runs with. Taken from the window at the start; the window's handlers
// change the live parts while it runs.
struct ScanSettings {
    bool exclude = false; // CheckBox6, Memo1
    QStringList exclusions;
    bool include = false; // CheckBox19, Memo3, CheckBox2
    QStringList inclusions;
    bool includeall = false;
    int depthfrom = 0; // Edit3, Edit4; 0: off
    int depthto = 0;
    bool removeparams = false; // TForm90
    QString paramnames;
    QString queuerules;  // TForm88.Memo1, only when it holds "|"
    QString foundrules1; // TForm88.Memo2, likewise
    QString foundrules2; // TForm9.Memo2, likewise
    LinkFilterSettings filters;
    QString prefix; // the relative-link base (TForm9.Edit18 with RadioButton4), else empty
    bool useproxies = false;
    int pausems = 0;
};

// A rule text is used only when it holds "|".
QString scannerrules(const QString& text);

// The queue filters of a crawl after the host and extension tests: exclusion, inclusion and
// depth. True when the link stays.
bool passesqueuefilters(const QString& link, const ScanSettings& settings);
// The queue's depth test: from-1 <= count <= to-1 of linkdepthcount; always true at from 0.
bool passesscannerdepth(const QString& link, int from, int to);
// The host of a page as the queue's host test uses it: no scheme, no leading "www.", up to the
// first "/".
QString scannerpagehost(const QString& link);
// The extensions that never enter the queue.
bool hasexcludedextension(const QString& link);
// filterfoundlink: the found-link filter over the link-filter settings; empty when it fails.
QString filterfoundlink(const QString& link, const LinkFilterSettings& filters,
                        const QString& pagehost);
// The two depth fields as numbers: a text that is no number makes both 0, "to" raised to
// "from". Returns false when the fields must both show "0".
bool readscannerdepth(const QString& fromtext, const QString& totext, int& from, int& to);

// What happened to the two lists since the window last looked, so that its views follow with
// row inserts and removals.
struct ScanViewChanges {
    bool queuereset = false; // the queue was replaced: queueitems holds it whole
    QStringList queueitems;
    QStringList queueappended; // lines put at the end, then
    qsizetype queuetaken = 0;  // lines taken from the front, then
    // lines put back at the front, each at the row it holds once all are in (ascending)
    QList<QPair<int, QString>> queuereturned;
    bool foundreset = false; // the found links were replaced: founditems holds them
    QStringList founditems;
    QStringList foundappended;
};

class ScanEngine : public QObject {
    Q_OBJECT
public:
    explicit ScanEngine(RequestServices services, QObject* parent = nullptr);
    // Stops the scan, aborts its transfers and joins every worker.
    ~ScanEngine() override;

    // Start: continues a non-empty queue, or begins one at `startaddress` (the seen set then
    // holds only it). `maxthreads` 1..50. The proxy list is read by the caller. When workers of
    // an earlier scan are still ending, the start waits for the last of them (moments, as the
    // pause cuts their transfers short).
    void start(const QString& startaddress, int maxthreads, const ScanSettings& settings);
    // The pause request: transfers under way are cut short and their links go back to the
    // front of the queue, in the order they were taken; a page already loaded is processed;
    // then each worker ends.
    void pause();
    // For the program's close: pause and join every worker.
    void stopandjoin();
    bool stopflag() const { return stop_.load(); }
    // True while a worker lives or a start waits for the last of them.
    bool running() const;

    // Live settings.
    void setsettings(const ScanSettings& settings);
    ScanSettings settings() const;
    void setnoqueuegrowth(bool on) { noqueuegrowth_.store(on); }
    void setbackupinterval(int passes) { backupinterval_.store(passes); }
    int backupinterval() const { return backupinterval_.load(); }
    // Where the backup files go.
    void setbackupfolder(const QString& folder);

    // The lists, copied under the state lock.
    QStringList queue() const;
    QStringList seen() const;  // sorted
    QStringList found() const; // in discovery order
    QStringList foundsorted() const;
    QStringList failed() const;
    int queuecount() const;
    int seencount() const;
    int foundcount() const;

    // Window commands on the lists, each an operation under the state lock.
    void appendqueue(const QStringList& lines); // the seen set is left as it is
    // Appends lines that are new to the seen set (the address generator's queue item).
    void appendnewqueue(const QStringList& lines);
    void setqueue(const QStringList& lines); // the edited queue; the seen set is left
    void clearqueue();                       // and the seen set
    void clearfound();
    // Deletes queue rows as the window's view shows them (rows of lines workers took since the
    // view last looked are gone already); the seen set becomes the remaining queue lines.
    void deletequeuerows(const QList<int>& rows);
    // Deletes found rows; the found set becomes the remaining links.
    void deletefoundrows(const QList<int>& rows);
    // The found list's "отсортировать по алфавиту": sorted, duplicates removed.
    void sortfound();
    // "применить фильтры к списку очереди ссылок": the settings become the running ones; the
    // queue and the seen set both become the filtered lines, sorted and once each.
    void applyqueuefilters(const ScanSettings& settings);
    // "восстановить": pauses and replaces the queue, the seen set and the found links.
    void restore(const QStringList& queue, const QStringList& seen, const QStringList& found);
    // The project reader's stored queue: queue and seen set.
    void setqueueandseen(const QStringList& lines);
    void resetfailedcount() { failedcount_.store(0); }

    // Writes the three backup files from one copy of the lists; on failure the name of the file
    // that could not be written goes to *failedfile. The pages workers have taken and not yet
    // finished are written at the head of the queue, so a restore fetches them again: their
    // links are not among the found or queued ones yet. Each file replaces the former one whole,
    // the found links first and the seen set last: a backup cut short between two files still
    // restores a scan that fetches every page not finished and keeps every link found.
    bool writebackup(QString* failedfile = nullptr);

    // The window's look at the changes since the last one.
    ScanViewChanges takeviewchanges();

    // Counters.
    int threadcount() const { return threadcount_.load(); }
    int activeworkers() const { return active_.load(); }
    qint64 loadedcount() const { return loaded_.load(); }
    int failedcount() const { return failedcount_.load(); }
    int maxthreads() const { return maxthreads_.load(); }
    // The loop passes at which automatic backups were written, counted over the scan.
    QList<qint64> backuppasses() const;

    static constexpr int max_thread_limit = 50;
    static constexpr int fetch_attempts_with_proxies = 12;

signals:
    // Queued from any thread, once per look (takeviewchanges).
    void listschanged();
    // The counters changed (a page was processed or failed).
    void countschanged();
    // In the main thread after a worker ended; `remaining` workers live on.
    void workerended(int remaining);
    // In the main thread when a start that waited for the previous workers begins.
    void started();

private:
    struct Worker {
        std::thread thread;
        bool done = false;
    };

    void runworker();
    bool startworker(); // state lock held
    void onworkerended();
    void beginpending();
    bool beginlocked(); // state lock held
    void announce();    // state lock held
    // The next link to fetch (the queue line made an address), with the line as it stood and
    // its take for a putback.
    struct Taken {
        bool empty = true;
        QString link;
        QString line;
        qint64 ticket = 0;
    };
    Taken takenext();
    void putback(const Taken& taken);
    // The page is done with: processed, or recorded as failed.
    void finished(const Taken& taken);
    bool fetchpage(const QString& link, QByteArray& body);
    void processpage(const QString& link, const QByteArray& body);
    void maybebackup();
    void scannerpause(int ms);
    void resetqueue(const QStringList& lines); // state lock held
    void resetfound(const QStringList& lines); // state lock held
    void joinended();

    RequestServices services_;
    mutable std::mutex state_;
    std::mutex processing_;
    std::mutex backupwrite_;

    // Guarded by state_.
    QStringList queue_;
    CaselessSet seen_;
    CaselessSet foundset_;
    QStringList found_;
    QStringList failed_;
    ScanSettings settings_;
    QString backupfolder_;
    ScanViewChanges changes_;
    ReturnedLines returned_;
    // The queue lines workers have taken and not finished, by their take's ticket (take order).
    std::map<qint64, QString> inflight_;
    bool announced_ = false;
    std::list<Worker> workers_;
    QList<qint64> backuppasses_;
    bool pendingstart_ = false;
    struct Pending {
        QString startaddress;
        int maxthreads = 10;
        ScanSettings settings;
    } pending_;
    qint64 backupcounter_ = 0;

    // The pause: every transfer of the scan takes it, so it ends them at once.
    std::atomic<bool> stop_{false};
    std::atomic<bool> noqueuegrowth_{false};
    std::atomic<int> backupinterval_{0};
    std::atomic<int> maxthreads_{10};
    std::atomic<int> active_{0};
    std::atomic<int> threadcount_{0};
    std::atomic<qint64> loaded_{0};
    std::atomic<int> failedcount_{0};
    std::atomic<qint64> passes_{0};
};

} // namespace hv::links
