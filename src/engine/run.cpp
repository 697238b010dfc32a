#include "engine/run.h"

#include "engine/item_stages.h"
#include "engine/pictures.h"
#include "engine/result_codes.h"
#include "engine/run_host.h"
#include "engine/worker_threads.h"
#include "text/macros/user_marks.h"
#include "text/url/url_links.h"

#include <algorithm>

namespace hv::engine {

Run::Run(std::shared_ptr<const RunSnapshot> snapshot, LinkQueue& linkqueue, RunReport& runreport,
         RunHost& runhost, RunServices runservices)
    : context(snapshot), links(linkqueue), report(runreport), host(runhost), services(runservices),
      snapshot_(std::move(snapshot))
{
    request_pause_ms = snapshot_->request_pause_ms;
    images_folder = snapshot_->opt_images_folder;
    int_id_value = snapshot_->opt_int_id_start;
}

Run::~Run()
{
    context.run_stop_flag = true;
    join();
}

QString Run::preview_result_file() const
{
    std::lock_guard lock(previewmutex_);
    return previewresultfile_;
}

QStringList Run::preview_files() const
{
    std::lock_guard lock(previewmutex_);
    return previewfiles_;
}

void Run::start(int threads, PostFunction post, std::function<void()> ended)
{
    post_ = std::move(post);
    ended_ = std::move(ended);
    alive_ = threads;
    workers_ = std::max(threads, 1);
    {
        std::lock_guard lock(finishlock_);
        started_ = threads;
    }
    // The workers go to threads kept between runs (see worker_threads.h).
    for (int i = 0; i < threads; ++i)
        WorkerThreads::shared().run([this] {
            workerloop();
            // Told under the lock: once the last is told, the run may be destroyed at once.
            std::lock_guard lock(finishlock_);
            ++finished_;
            finishedcv_.notify_all();
        });
}

void Run::join()
{
    std::unique_lock lock(finishlock_);
    finishedcv_.wait(lock, [this] { return finished_ >= started_; });
}

void Run::post(std::function<void()> fn) const
{
    if (post_) post_(std::move(fn), false);
}

void Run::previewstep(const QString& step)
{
    if (!opt().preview_flag) return;
    post([&h = host, step, t = template_preview_flag] { h.previewstep(step, t); });
}

void Run::workerloop()
{
    // A run whose user texts are marked lets its items expand only the user's own macros.
    const MarkedOpeners useronly(opt().user_openers_marked);
    preview_result_code = 0;
    ItemRecord item;
    for (;;) {
        // A stop lets no further item begin, whichever worker comes here first.
        if (context.run_stop_flag.load() || run_next_index.load() >= run_total.load()) break;
        releasememory(item);
        QString room = keeptextroom(item);
        item = ItemRecord();
        item.textroom = std::move(room);
        item.templ = opt().opt_template;
        item.fallbacktext = opt().opt_fallback_text;
        // The queue has a lock of its own; a worker that finds it empty after another took
        // the last line gets the empty text.
        item.item = opt().preview_flag ? preview_entry : links.takefirst(&item.ticket);
        item.requestaddress = item.item;
        item.documentaddress = getentryurl(item.item);
        run_next_index += 1;
        // A surplus hand-over that found the list empty has nothing to do.
        if (!item.requestaddress.isEmpty()) processitem(item);
        if (item.abandoned) break;
        enditem(item);
    }
    releasememory(item);
    // The last worker: every other has taken its last line, so the lines put back keep their
    // order among themselves and no worker takes one of them again in this run.
    if (alive_.fetch_sub(1) == 1) {
        putbackcutshort();
        if (post_) post_(ended_, true);
    }
}

void Run::putbackcutshort()
{
    std::vector<std::pair<qint64, QString>> lines;
    {
        std::lock_guard lock(cutshortlock_);
        lines.swap(cutshort_);
    }
    std::sort(lines.begin(), lines.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList front;
    QList<qint64> tickets;
    for (auto& [ticket, line] : lines) {
        front.append(std::move(line));
        tickets.append(ticket);
    }
    links.putfront(front, tickets);
}

QString Run::keeptextroom(ItemRecord& item) const
{
    // The decoded page is shared by the item's page, source and code texts until a stage
    // changes them; whichever still holds it, once the item lets go of the others, holds it
    // alone. Kept buffers stay outside the memory budget, so together they take at most a
    // quarter of it, and a page near the size limit is never kept.
    const qint64 most = memory.limit() / (4 * workers_);
    for (QString* text : {&item.sourcetext, &item.pagecode, &item.pagetext}) {
        QString t = std::move(*text);
        *text = QString();
        if (t.capacity() == 0 || qint64(t.capacity()) * 2 > most) continue;
        item = ItemRecord();
        if (!t.isDetached()) return QString();
        t.resize(0);
        return t;
    }
    return QString();
}

void Run::releasememory(ItemRecord& item)
{
    item.pagebytes = QByteArray();
    memory.release(item.heldbytes);
    item.heldbytes = 0;
}

void Run::processitem(ItemRecord& item)
{
    ItemContext c{*this, item};
    for (const Stage& stage : itemstages())
        if (stage.run(c) == StageEnd::enditem) break;
    letgoownfiles(c);
}

void Run::enditem(ItemRecord& item)
{
    // An empty link is neither counted as done nor reported, nor shown as progress; nor is an
    // item the stop cut short, which goes back to the list (a preview's line never left it).
    const bool haslink = !item.requestaddress.isEmpty() && !item.cutshort;
    if (item.cutshort && !opt().preview_flag) {
        // Held by the queue until it is back in the list.
        std::lock_guard lock(cutshortlock_);
        cutshort_.emplace_back(item.ticket, item.item);
    } else if (item.ticket != 0) {
        // Whatever the item writes is written by now: the list's files may let the line go.
        links.finish(item.ticket);
    }
    if (haslink) ++run_done_count;
    // The count is read when the main thread shows it, so that it never goes back when
    // workers' notices arrive out of order. Every notice runs before the run's end, and the
    // run outlives its end.
    if (haslink)
        post([this] {
            const qint64 done = run_done_count.load(), total = run_total.load();
            host.progress(done, total);
            if (onprogress) onprogress(done, total);
        });
    if (haslink) {
        // The line is the item's own; only its place among the others, with the saved count
        // at that place, is taken under the report's lock.
        // What a written document lacks is named with it; an item that wrote nothing says why
        // by its code alone.
        const bool written = item.resultcode == code::saved || item.resultcode == code::allempty ||
                             item.resultcode == code::noarticle;
        const QString line = written ? reportline(item.requestaddress, item.resultcode,
                                                  item.outputpath, item.useragent, item.proxy,
                                                  item.missingpictures, item.missingfiles)
                                     : reportline(item.requestaddress, item.resultcode,
                                                  item.outputpath, item.useragent, item.proxy);
        // The line joins the report in the main thread, in the batch that carries the page's
        // progress: the report's signals then never wake the main thread from a worker.
        std::lock_guard lock(reportlock_);
        if (item.resultcode == code::saved) ++run_saved_count;
        post([&r = report, line, saved = run_saved_count.load()] { r.append(line, saved); });
    }
    preview_result_code = item.resultcode;
    if (context.run_stop_flag.load()) run_next_index = run_total.load();
    if (opt().preview_flag) {
        run_next_index = run_total.load();
        std::lock_guard lock(previewmutex_);
        previewresultfile_ = item.outputpath;
        previewfiles_ = item.previewfiles;
    }
}

} // namespace hv::engine
