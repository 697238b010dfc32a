#pragma once
// The content run as the main window starts and stops it: `websnew` takes the settings
// snapshot from the store and starts the workers; the end of the last worker ends the run,
// once. The link list, the report and the progress are engine objects that windows follow
// through queued signals; the window side of a run goes through a RunHost.
//
// The engine lives in the main thread; the store and the host must outlive it. While a run
// goes on, the store's link list follows the engine's (entries taken, links put back).

#include "engine/link_queue.h"
#include "engine/memory_budget.h"
#include "engine/run.h"
#include "engine/run_host.h"
#include "engine/run_report.h"
#include "engine/run_snapshot.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace hv::project {
class SettingsList;
class SettingsStore;
} // namespace hv::project
namespace hv::platform {
class Messages;
}
namespace hv {
class SynonymBase;
}

namespace hv::engine {

struct RunStart {
    // A one-item preview of `preview_entry` (the selected link-list line, which stays).
    bool preview = false;
    // The preview was started from the output template editor.
    bool template_preview = false;
    QString preview_entry;
};

class ContentEngine : public QObject {
    Q_OBJECT
public:
    // The runs make their requests with the services and tell the user through messages; all
    // must outlive the engine.
    ContentEngine(project::SettingsStore& store, RunHost& host, RunServices services,
                  platform::Messages& messages, QObject* parent = nullptr);
    // Stops a run and waits for its workers to finish their items.
    ~ContentEngine() override;

    // TForm1.websnew. True when a run was started; false when it was refused (a run is going
    // on, or a worker of the last one is still alive) or the scheduler took over.
    bool websnew(const RunStart& start = RunStart());
    // The stop request of the pause button: every worker ends after its current item, waits
    // end, transfers in progress are aborted.
    void stop();
    // Closing the program: the run stops as by stop(), and its end sends nothing more (its
    // after-parsing scripts are not posted).
    void close();
    // The synonym base the next runs use.
    void setsynonyms(std::shared_ptr<const SynonymBase> base) { synonyms_ = std::move(base); }

    // A run is going on (the start button is disabled).
    bool running() const { return running_; }
    // The bytes the items of a run may hold at once (answers, decoded texts), from the next
    // run on; an answer larger than this alone fails its item.
    void setmemorybudget(qint64 bytes) { memorybudget_ = bytes; }
    // The folder that holds the preview files and the default save folder (with a final "/");
    // the process's program folder until the Session gives its own.
    void setprogramfolder(const QString& folder) { programfolder_ = folder; }
    const QString& programfolder() const { return programfolder_; }

    LinkQueue& links() { return links_; }
    RunReport& report() { return report_; }
    // The current or last run, for its counters and snapshot.
    std::shared_ptr<Run> currentrun() const { return run_; }

signals:
    // Items done of the run's total, after every item (in the main thread).
    void progress(qint64 done, qint64 total);
    // After the host has been told of the end.
    void runended();

private:
    // Runs a function in the main thread later, in the order of the calls; from any thread.
    // While a run goes on, the main thread takes the calls on a short timer of its own unless
    // `now` asks for it to be woken.
    void postmain(std::function<void()> fn, bool now = false);
    void runposted();
    // The timer's turns begin with a run and end with it.
    void begindraining();
    void enddraining();
    void workersended(Run* run);
    // Posts the before- or after-parsing scripts on a thread of their own; `then` follows in the
    // main thread once they are done. `stop` cuts them short.
    void postscripts(const QString& scripts, const std::atomic<bool>* stop,
                     std::function<void()> then);
    void mirrorlinks();
    QStringList filterloadedlinks(const QStringList& items, const QString& path, bool& active);
    int threadcount();

    project::SettingsStore& store_;
    RunHost& host_;
    RunServices services_;
    platform::Messages& messages_;
    std::shared_ptr<const SynonymBase> synonyms_;
    QString programfolder_;
    LinkQueue links_;
    RunReport report_;
    std::shared_ptr<Run> run_;
    bool running_ = false;
    // Set by close() until the next run starts.
    std::atomic<bool> closing_{false};
    // The scripts being posted, if any; joined before the next ones and at the end.
    std::thread scripts_;
    // The link list setting the queue was last mirrored into, and whether it has changed since
    // other than by the mirror (then it is set whole again).
    QPointer<project::SettingsList> mirrorlist_;
    QMetaObject::Connection mirrorconnection_;
    bool mirroring_ = false;
    bool mirrorexact_ = false;
    FilterMethods methods_;
    int pauselistener_ = 0;
    qint64 memorybudget_ = default_memory_budget;
    // The workers' calls for the main thread wait here and go over in batches: one queued call
    // carries every function posted before it runs, so that 50 workers do not each take Qt's
    // post queue lock and wake the main thread for every page. Qt's queue is entered only
    // under postlock_, which orders the workers' hand-overs for the thread checker too (Qt's
    // own lock is invisible to it).
    // While a run goes on, not even that: a worker waking the main thread for every page paid
    // for the wake-up, and the woken main thread often took the worker's processor for a
    // moment. The main thread then looks every few milliseconds instead, which no window
    // shows, and only the run's end wakes it at once.
    std::mutex postlock_;
    std::vector<std::function<void()>> posted_;
    bool postqueued_ = false;
    bool draining_ = false;
    QTimer drain_{this};
};

} // namespace hv::engine
