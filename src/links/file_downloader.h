#pragma once
// The mass file downloader: 1 to 10 workers fetch the addresses of a list into a save folder.
// Each takes the next address with the full path to write from the hand-out, which chooses
// the file name against the disk and against the paths that running downloads are writing;
// every file goes through a temporary file named at its end, and no path leaves the save
// folder. The engine lives as long as the Session, so closing its window leaves the downloads
// going.

#include "links/download_queue.h"
#include "links/download_workers.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>

namespace hv::links {

// What a start reads from the window.
struct MassDownloadOptions {
    // "папка сохранения", as typed: "\" or "/", a "c:\" path inside the program folder.
    QString savefolder;
    int threads = 10;
    // "переименовывать файлы с одинаковыми именами"
    bool rename = true;
    // "распределять файлы по папкам согласно уровням url-адреса"
    bool mirror = false;
};

// The thread count field: a number from 1 to 10, anything else 10.
int downloadthreadcount(const QString& text);

// A file name cut to what the file system takes (bytes of its encoded name), its ending kept.
QString fitfilename(const QString& name, int maxbytes = 255);
// True when the path lies inside the folder (both absolute, no "." or ".." parts).
bool pathinside(const QString& path, const QString& folder);

class MassDownloadEngine : public QObject {
    Q_OBJECT
public:
    static constexpr int maxworkers = 10;

    // programfolder: with its trailing "/"; relative and "c:\" save folders lie in it.
    explicit MassDownloadEngine(const QString& programfolder, QObject* parent = nullptr);
    // Aborts the downloads under way and joins every worker.
    ~MassDownloadEngine() override;

    DownloadQueue& queue() { return queue_; }

    // Starts the workers over the list and returns how many started; 0, and nothing changes,
    // while a worker of the last start is alive.
    int start(const MassDownloadOptions& options);
    // "приостановить": the downloads under way are cut short (no file is left of them) and
    // their lines go back to the top of the list in their order; each worker then ends. The
    // lines not handed out stay.
    void pause();
    // Closing the program: as the pause, which already cuts every transfer short.
    void abort();
    // Waits up to timeoutms for the workers to end and joins them; true when none is left.
    bool wait(int timeoutms);
    bool busy() const;
    int runningworkers() const;

    // The hand-out a worker calls, under the engine's lock: the next address and its path
    // reserved, skipped lines dropped. Public so that its naming can be tested alone.
    DownloadHandout handout();
    QStringList reservedpaths() const;
    // The save folder of the last start, absolute, with a trailing "/".
    QString savefolder() const;
    // The save folder field as a folder of this system.
    QString mapsavefolder(const QString& field) const;

signals:
    // The last worker of a start has ended (GUI thread).
    void finished();

private:
    DownloadHandout handoutlocked();
    void work();

    QString programfolder_;
    DownloadQueue queue_;
    // The engine's own lock: the hand-out and the reserved paths.
    mutable std::mutex thread_lock;
    QStringList download_reserved_paths;
    // Set by the pause (and the close); every transfer takes it, so it ends them at once.
    std::atomic<bool> download_stop_flag{false};
    QString savefolder_;
    bool rename_ = true;
    bool mirror_ = false;
    // Last, so that its threads are joined before anything they use goes.
    DownloadWorkers workers_;
};

} // namespace hv::links
