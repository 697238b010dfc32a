#pragma once
// One content run: its settings snapshot, its shared state and its workers. A worker of an old
// run only ever sees its own Run, and a new run starts only when every worker of the last one
// has ended.

#include "engine/item_record.h"
#include "engine/link_queue.h"
#include "engine/memory_budget.h"
#include "engine/output_files.h"
#include "engine/pacing_gate.h"
#include "engine/pictures.h"
#include "engine/run_report.h"
#include "engine/run_snapshot.h"
#include "net/request_services.h"
#include "text/run_context.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace hv::engine {

class RunHost;

// What a run uses of the program around it: the request settings and rotations its requests
// are made with (services.newrequest).
using RunServices = RequestServices;

class Run {
public:
    Run(std::shared_ptr<const RunSnapshot> snapshot, LinkQueue& links, RunReport& report,
        RunHost& host, RunServices services);
    // Stops the run and waits for its workers.
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // The settings of the run, for every stage to read without a lock.
    const RunSnapshot& opt() const { return *snapshot_; }
    // Stop flag, thread_lock, file-line counters and the loaded-links log of the run.
    RunContext context;

    LinkQueue& links;
    RunReport& report;
    // Called only in the main thread, through post.
    RunHost& host;
    const RunServices services;

    // Called in the main thread after the host with every item's progress (done, total).
    std::function<void(qint64, qint64)> onprogress;

    // A preview from the template editor; the entry a preview takes.
    bool template_preview_flag = false;
    QString preview_entry;

    std::atomic<qint64> run_total{0};
    std::atomic<qint64> run_next_index{0};
    std::atomic<qint64> run_done_count{0};
    std::atomic<qint64> run_saved_count{0};
    std::atomic<int> run_thread_count{0};
    std::atomic<bool> ban_requeued{false};
    std::atomic<bool> loaded_links_active{false};
    std::atomic<int> preview_result_code{0};
    // The "[INT_ID]" of the next document, from the settings onwards; advanced under
    // context.thread_lock.
    std::atomic<qint64> int_id_value{0};
    // The pause may change while the run goes on; it applies from the next request. The gate
    // lets the run's first request pass at once and spaces every later one by the pause.
    std::atomic<int> request_pause_ms{0};
    PacingGate gate;

    // What the items of the run hold at once: answers and decoded page texts.
    MemoryBudget memory;

    // Numbered picture folders and picture names of the run.
    std::atomic<qint64> images_in_folder_count{0};
    std::atomic<qint64> image_folder_number{1};
    std::atomic<qint64> image_name_counter{0};
    // The numbered names of the kept picture names found taken; under context.thread_lock.
    KeptPictureNames kept_picture_names;
    // The picture folder the next document starts in (opt_images_folder as the run moves it
    // on); under context.thread_lock.
    QString images_folder;

    // Naming and save bookkeeping; under context.thread_lock.
    OutputState output;

    // The preview's result file and pictures, read by the end of the run.
    QString preview_result_file() const;
    QStringList preview_files() const;

    // Runs a function in the main thread later, in the order of the calls; with `now` the
    // main thread is woken for it at once, else it may take it a few milliseconds later.
    using PostFunction = std::function<void(std::function<void()>, bool now)>;
    // Starts the workers; `post` takes the workers' calls for the main thread; `ended` is
    // posted once, after the last worker has ended, with `now`.
    void start(int threads, PostFunction post, std::function<void()> ended);
    // Workers still running.
    int aliveworkers() const { return alive_.load(); }
    // Waits until every worker has ended and its thread has let go of the run (called once
    // they have all ended, or to close).
    void join();

    // The item's answer dropped and its share of the memory budget given back.
    void releasememory(ItemRecord& item);

    // Runs a function in the main thread later (within a few milliseconds while the run goes
    // on), in the order of the calls.
    void post(std::function<void()> fn) const;

    // In a preview, announces the step just begun ("загрузка кода", ...) through the host.
    void previewstep(const QString& step);

private:
    void workerloop();
    // The item's page text buffer, when the worker may keep it for the next page.
    QString keeptextroom(ItemRecord& item) const;
    void processitem(ItemRecord& item);
    void enditem(ItemRecord& item);

    std::shared_ptr<const RunSnapshot> snapshot_;
    PostFunction post_;
    std::function<void()> ended_;
    // The workers handed to threads, and those whose thread has left them (under finishlock_).
    int started_ = 0;
    int finished_ = 0;
    std::mutex finishlock_;
    std::condition_variable finishedcv_;
    std::atomic<int> alive_{0};
    // Set before the workers start.
    int workers_ = 1;
    // The report's lines and the saved count they carry keep one order.
    std::mutex reportlock_;
    // Lines of the items the stop cut short, with the numbers of their takes; the last worker
    // to end puts them back at the front of the list in the order they were taken.
    std::mutex cutshortlock_;
    std::vector<std::pair<qint64, QString>> cutshort_;
    void putbackcutshort();
    mutable std::mutex previewmutex_;
    QString previewresultfile_;
    QStringList previewfiles_;
};

} // namespace hv::engine
