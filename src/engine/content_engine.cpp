#include "engine/content_engine.h"

#include "engine/output_files.h"
#include "engine/parsing_scripts.h"
#include "engine/user_text_marks.h"
#include "net/curl_global.h"
#include "net/request_settings.h"
#include "net/rotation.h"
#include "platform/messages.h"
#include "platform/program_folder.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "project/store_listeners.h"
#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/files/output_writers.h"
#include "text/files/text_files.h"

#include <QFileInfo>
#include <QSet>

namespace hv::engine {

namespace keys = project::keys;

namespace {

// How often the main thread takes the workers' calls while a run goes on.
constexpr int drain_interval_ms = 5;

} // namespace

ContentEngine::ContentEngine(project::SettingsStore& store, RunHost& host, RunServices services,
                             platform::Messages& messages, QObject* parent)
    : QObject(parent), store_(store), host_(host), services_(services), messages_(messages)
{
    drain_.setObjectName(QStringLiteral("drain"));
    drain_.setInterval(drain_interval_ms);
    connect(&drain_, &QTimer::timeout, this, &ContentEngine::runposted);
    // The queue announces a change from the thread that made it; the mirror follows in the main
    // thread, one for many changes in a row (the queue announces again only after a look).
    connect(
        &links_, &LinkQueue::changed, this, [this] { postmain([this] { mirrorlinks(); }); },
        Qt::DirectConnection);
    // The pause field keeps a running run's pause current.
    pauselistener_ = store_.listen(keys::request_pause, [this] {
        if (!run_ || !running_) return;
        run_->request_pause_ms = project::requestpausems(store_.text(keys::request_pause));
    });
}

ContentEngine::~ContentEngine()
{
    store_.unlisten(pauselistener_);
    closing_ = true;
    if (run_) run_->context.run_stop_flag = true;
    // The scripts' transfer is cut short by the flags above.
    if (scripts_.joinable()) scripts_.join();
    if (run_) run_->join();
}

void ContentEngine::postscripts(const QString& scripts, const std::atomic<bool>* stop,
                                std::function<void()> then)
{
    // The last scripts' thread has handed its end over and is ending.
    if (scripts_.joinable()) scripts_.join();
    scripts_ = std::thread([this, scripts, stop, then = std::move(then)]() mutable {
        doscripts(scripts, services_, stop);
        // The engine outlives the thread (its destructor joins it); a call queued for an engine
        // that is gone goes with it.
        QMetaObject::invokeMethod(this, std::move(then), Qt::QueuedConnection);
    });
}

void ContentEngine::postmain(std::function<void()> fn, bool now)
{
    std::lock_guard lock(postlock_);
    posted_.push_back(std::move(fn));
    if (postqueued_ || (draining_ && !now)) return;
    postqueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { runposted(); }, Qt::QueuedConnection);
}

void ContentEngine::runposted()
{
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(postlock_);
        batch.swap(posted_);
        postqueued_ = false;
    }
    // A function may end the engine (a host that closes the program): the rest are dropped, as
    // queued calls to a deleted object are.
    const QPointer<ContentEngine> alive(this);
    for (std::function<void()>& fn : batch) {
        if (!alive) return;
        fn();
    }
}

void ContentEngine::begindraining()
{
    {
        std::lock_guard lock(postlock_);
        draining_ = true;
    }
    drain_.start();
}

void ContentEngine::enddraining()
{
    drain_.stop();
    // What came in since the timer's last turn is queued as any later call is: behind what
    // the main thread has queued already.
    std::lock_guard lock(postlock_);
    draining_ = false;
    if (posted_.empty() || postqueued_) return;
    postqueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { runposted(); }, Qt::QueuedConnection);
}

void ContentEngine::stop()
{
    if (run_) run_->context.run_stop_flag = true;
}

void ContentEngine::close()
{
    closing_ = true;
    stop();
}

void ContentEngine::mirrorlinks()
{
    project::SettingsList* list = store_.list(keys::link_list);
    if (list != mirrorlist_.data()) {
        disconnect(mirrorconnection_);
        mirrorlist_ = list;
        mirrorexact_ = false;
        if (list)
            mirrorconnection_ = connect(list, &project::SettingsList::listchanged, this, [this] {
                if (!mirroring_) mirrorexact_ = false;
            });
    }
    // The setting follows the queue by the lines taken and put back since the last look (at the
    // end, and at the front after a stop); the whole list is copied only when the setting was
    // changed by something else meanwhile.
    const LinkChanges changes = links_.takechanges(!mirrorexact_);
    if (list) {
        mirroring_ = true;
        if (changes.reset) {
            list->setitems(changes.items);
        } else {
            list->appendandtake(changes.appended, changes.taken);
            QList<QPair<int, QString>> rows;
            for (qsizetype i = 0; i < changes.returned.size(); ++i)
                rows.append({int(i), changes.returned.at(i)});
            list->insertrows(rows);
        }
        mirroring_ = false;
        mirrorexact_ = true;
    }
    host_.linkcount(links_.count());
}

QStringList ContentEngine::filterloadedlinks(const QStringList& items, const QString& path,
                                             bool& active)
{
    active = false;
    if (!QFileInfo::exists(path)) createemptyfile(path, false);
    bool ok = false;
    const QString text = readtextfile(path, &ok);
    if (!ok) return items;
    active = true;
    QSet<QString> loaded;
    for (const QString& line : splitlines(text)) loaded.insert(lowercasetext(line));
    // An empty file drops nothing, not even repeated lines.
    if (loaded.isEmpty()) return items;
    QStringList kept;
    for (const QString& line : items) {
        const QString key = lowercasetext(line);
        if (loaded.contains(key)) continue;
        loaded.insert(key);
        kept.append(line);
    }
    return kept;
}

int ContentEngine::threadcount()
{
    const project::TextKey key = keys::thread_count;
    const std::optional<int> field = project::integerfield(store_.text(key));
    const int n = field.value_or(0);
    if (!field) {
        store_.settext(key, QStringLiteral("10"));
        return 10;
    }
    if (n < 1) {
        messages_.showmessage(QStringLiteral("Количество потоков должно быть больше 0."));
        store_.settext(key, QStringLiteral("1"));
        return 1;
    }
    if (n > 50) {
        messages_.showmessage(QStringLiteral("Нельзя использовать больше 50 потоков"));
        store_.settext(key, QStringLiteral("50"));
        return 50;
    }
    return n;
}

bool ContentEngine::websnew(const RunStart& start)
{
    // A new run waits until every worker of the last one has ended. A refused start changes
    // nothing, not even the user-agent turn of the run going on.
    if (running_ || (run_ && run_->aliveworkers() > 0)) {
        messages_.showmessage(
            QStringLiteral("Пожалуйста, дождитесь завершения предыдущей операции."));
        return false;
    }
    closing_ = false;
    services_.useragents->restart();
    if (!store_.flag(keys::keep_run_report)) report_.clear();

    project::SettingsList* list = store_.list(keys::link_list);
    QStringList items = list ? list->items() : QStringList();
    bool loadedlinksactive = false;
    const QString loadedlinks = store_.text(keys::loaded_links_file);
    if (!start.preview && !loadedlinks.isEmpty()) {
        items = filterloadedlinks(items, platform::mapwindowspath(loadedlinks), loadedlinksactive);
        if (list) list->setitems(items);
    }
    if (host_.scheduleractive() && items.isEmpty()) {
        host_.loadnextproject();
        return false;
    }
    store_.settext(keys::link_list_undo_text, joinlines(items));

    store_.settext(keys::save_folder,
                   validatesavefolder(store_.text(keys::save_folder), programfolder_));

    running_ = true;
    host_.runstarted(RunStarted{start.preview, int(items.size())});
    const int threads = threadcount();

    RunSnapshot taken = takesnapshot(store_, start.preview, methods_, programfolder_);
    // Only the user's own texts may hold working macros; page text never can.
    markusertexts(taken);
    auto snapshot = std::make_shared<const RunSnapshot>(std::move(taken));
    // libcurl's set-up happens here, in the main thread, not in a request of another thread.
    curlglobalinit();

    // The last run's workers have all ended; its object goes with the new one's start.
    run_ = std::make_shared<Run>(snapshot, links_, report_, host_, services_);
    Run* run = run_.get();
    run->template_preview_flag = start.template_preview;
    run->preview_entry = start.preview_entry;
    run->loaded_links_active = loadedlinksactive;
    run->run_thread_count = threads;
    run->memory.setlimit(memorybudget_);
    run->run_total = items.size();
    if (synonyms_) run->context.synonyms = synonyms_;
    run->onprogress = [this](qint64 done, qint64 total) { emit progress(done, total); };
    links_.setitems(items);
    // The end reaches the main thread behind the run's last report lines (they go over in the
    // batches too), and queues itself once more, behind whatever the report's own queued
    // signals brought in meanwhile, so a run never ends before its report has every line.
    begindraining();
    const int workers = start.preview ? 1 : threads;
    const auto startworkers = [this, run, workers] {
        services_.proxies->loadproxylist(store_.list(keys::proxy_list)->items());
        run->start(
            workers, [this](std::function<void()> fn, bool now) { postmain(std::move(fn), now); },
            [this, run] {
                QMetaObject::invokeMethod(
                    this, [this, run] { workersended(run); }, Qt::QueuedConnection);
            });
    };
    // The workers start once the before-parsing scripts have been posted, away from the window;
    // a stop meanwhile cuts the posts short, and the workers then end at once.
    const QString scripts = store_.text(keys::scripts_before);
    if (scripts.isEmpty())
        startworkers();
    else
        postscripts(scripts, &run->context.run_stop_flag, startworkers);
    return true;
}

void ContentEngine::workersended(Run* run)
{
    // The end runs once, for the run that is current: a preview's end is this one too.
    if (!running_ || run != run_.get()) return;
    const std::shared_ptr<Run> keep = run_;
    keep->join();
    enddraining();
    mirrorlinks();
    const RunSnapshot& o = keep->opt();
    const bool stopped = keep->context.run_stop_flag.load();
    // The after-parsing scripts are posted away from the window, and what follows them waits for
    // them; the run counts as going on until then. The program's close cuts them short.
    const QString scripts = store_.text(keys::scripts_after);
    const bool posting = !scripts.isEmpty() && !closing_.load();
    if (!posting) running_ = false;
    const auto afterscripts = [&](std::function<void()> then) {
        if (posting)
            postscripts(scripts, &closing_, std::move(then));
        else
            then();
    };
    if (o.preview_flag) {
        afterscripts([this, keep, stopped] {
            running_ = false;
            host_.previewfinished(keep->preview_result_code.load(), keep->preview_result_file(),
                                  keep->preview_files(), stopped);
            emit runended();
        });
        return;
    }
    const bool banned = keep->ban_requeued.load();
    host_.runfinished(RunEnded{false, banned, stopped, links_.count()});
    afterscripts([this, banned] {
        running_ = false;
        const bool scheduler = host_.scheduleractive();
        if (banned && !scheduler) host_.bannotice();
        emit runended();
        if (scheduler) host_.loadnextproject();
    });
}

} // namespace hv::engine

#include "moc_content_engine.cpp"
