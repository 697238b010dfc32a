#pragma once
// The image-search parser's headless side: the search of the result pages of its queries, the
// entries it lists from their answers, and the download of the listed pictures by 10 workers
// into "image-N" files of a save folder, one folder per query when asked. The downloader lives
// as long as the Session, whose close-down aborts it; the window pauses it when it closes.

#include "links/download_queue.h"
#include "links/download_workers.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>

class QTimer;

namespace hv::links {

// The search settings of the window.
struct ImageSearchOptions {
    int wanted = 20; // pictures per query, 0 to 10,000
    // The size choice: 0 "любого размера", 1 "большие", 2 "средние", 3 "маленькие".
    int size = 0;
    int width = 0; // exact size, 0 off
    int height = 0;
    bool nofilter = false; // "откл. фильтр"
    bool folders = true;   // "в отдельные папки"
};

// The tag between a picture address and its folder in a list entry.
inline const QString foldername_tag = QStringLiteral("[foldename]:");

// The "tbs=" value of the size settings.
QString imagesearchsizepart(const ImageSearchOptions& options);
// The offsets of the result pages a query asks for: 0, 20, 40, ... below the wanted number
// (none for 0).
QList<int> imagesearchoffsets(int wanted);
// The address of one result page: the service, "?q=" and the encoded query, the fixed
// parameters, the size part, the session value, the offset and the filter switch.
QString imagesearchpageurl(const QString& encodedquery, const ImageSearchOptions& options,
                           int offset);
// The entries one query gives from the joined text of its pages: at most `wanted` picture
// addresses, each with "[foldename]:" and the query as a folder name when folders are on
// ("unfoldered" when the query gives no name).
QStringList imagesearchentries(const QString& pagestext, const QString& query,
                               const ImageSearchOptions& options);
// An entry split at its last "[foldename]:" into the address and the folder name.
struct ImageEntry {
    QString link;
    QString folder;
};
ImageEntry splitimageentry(const QString& entry);
// The file ending of a picture address: from the last path segment without its query, its
// last "." and 1 to 10 letters or digits, cut before the first "%" of the ending (escapes in
// the path and the name do not matter), else nothing.
QString imagefileending(const QString& link);

// The search of the window's queries: their result pages asked one at a time, each request on
// a thread of its own and the pause after a page answered on a timer, so that the window never
// waits for the network. A query's entries come in once all its pages are in, those met before
// in the run left out. Destroying the run stops it and waits only for its aborted transfer.
class ImageSearchRun : public QObject {
    Q_OBJECT
public:
    // The wait after each page that was answered.
    static constexpr int page_pause_ms = 770;

    // queries: as typed, for the folder names; encoded: the same, made fit for the address.
    ImageSearchRun(QStringList queries, QStringList encoded, const ImageSearchOptions& options,
                   QObject* parent = nullptr);
    ~ImageSearchRun() override;

    void start();
    // "отмена": the request under way is aborted, a pause cut short, and no page is asked for
    // after it; the query whose pages were all in keeps its entries. `finished` follows.
    void stop();

signals:
    // A result page is asked for.
    void pageasked();
    // A page is done with (and the pause after it): the share of the query's pages, in percent.
    void pagedone(int percent);
    // A query's entries that the run had not met yet.
    void entriesfound(const QStringList& entries);
    void finished(bool stopped);

private:
    void next();
    void pageended(int percent);

    QStringList queries_, encoded_;
    ImageSearchOptions options_;
    QList<int> offsets_;
    qsizetype query_ = 0, page_ = 0;
    QString joined_;
    QSet<QString> met_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    // The pause after a page; named "ImageSearchPause".
    QTimer* pause_ = nullptr;
    int pausedpercent_ = 0;
};

// What a worker is handed: a picture address and the file it goes to, or nothing left.
using ImageHandout = DownloadHandout;

struct ImageDownloadOptions {
    // "путь сохранения", as typed: "\" or "/", a "c:\" path inside the program folder.
    QString savefolder;
    // "добавлять картинки в проект"
    bool addtoproject = false;
};

class ImageDownloadEngine : public QObject {
    Q_OBJECT
public:
    static constexpr int workercount = 10;

    explicit ImageDownloadEngine(const QString& programfolder, QObject* parent = nullptr);
    // Aborts the downloads under way and joins every worker.
    ~ImageDownloadEngine() override;

    // The collected entries; workers take them from the top.
    DownloadQueue& queue() { return queue_; }

    // Starts the workers over the list and returns how many started; 0, and nothing changes,
    // while a worker of the last start is alive.
    int start(const ImageDownloadOptions& options);
    // "приостановить": the downloads under way are cut short (no file is left of them) and
    // their entries go back to the top of the list in their order; each worker then ends. The
    // entries not handed out stay.
    void pause();
    // Closing the program: as the pause, which already cuts every transfer short.
    void abort();
    // Waits up to timeoutms for the workers to end and joins them; true when none is left.
    bool wait(int timeoutms);
    bool busy() const;
    int runningworkers() const;

    // The hand-out a worker calls, under the engine's lock. Public for tests.
    ImageHandout handout();
    QString mapsavefolder(const QString& field) const;

signals:
    // A downloaded picture for the project picture list (GUI thread), when the start asked
    // for it.
    void pictureadded(const QString& path);
    // The last worker of a start has ended (GUI thread).
    void finished();

private:
    ImageHandout handoutlocked();
    void work();

    QString programfolder_;
    DownloadQueue queue_;
    // The downloader's own lock: the hand-out, the counter and the reserved paths.
    mutable std::mutex imagesearch_lock;
    // Set by the pause (and the close); every transfer takes it, so it ends them at once.
    std::atomic<bool> imagesearch_stop_flag{false};
    qint64 image_name_counter = 1;
    QStringList image_reserved_paths;
    bool image_add_to_project = false;
    QString image_done_path;
    QString savefolder_;
    // Last, so that its threads are joined before anything they use goes.
    DownloadWorkers workers_;
};

} // namespace hv::links
