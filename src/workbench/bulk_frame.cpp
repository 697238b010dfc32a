#include "workbench/bulk_frame.h"

#include "text/core/rounding.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"
#include "text/files/text_files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace hv::workbench {

using namespace documents;

class BulkFrame::Context : public BulkRunContext {
public:
    explicit Context(BulkFrame& frame) : frame_(frame) {}
    bool stoprequested() const override { return frame_.bulk_stop_flag; }
    void showstepprogress(const QString& text) override { frame_.view_.showstepprogress(text); }
    void serveevents() override { QCoreApplication::processEvents(); }
    int workbenchselected() const override
    {
        return frame_.workbench_.selectednode ? frame_.workbench_.selectednode() : nonode;
    }
    void showselectedfield(AttributeField field, const QString& value) override
    {
        frame_.view_.showselectedfield(field, value);
    }

private:
    BulkFrame& frame_;
};

// Writes the run's cache copies on a thread of its own, in the order they are handed over, so
// that the disk's part of a document (the file system's work and its waits) overlaps the reading
// and the transformation of the next ones. At most `depth` documents wait to be written. Only
// this thread touches the run's replacing writer.
class BulkFrame::Writer {
public:
    static constexpr qint64 depth = 8;

    Writer() : thread_([this] { loop(); }) {}
    ~Writer()
    {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    // Hands over one document, waiting while `depth` are still to be written; its job number.
    qint64 push(const QString& path, const QString& text)
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return qint64(jobs_.size()) < depth; });
        jobs_.push_back({path, text});
        ok_.push_back(false);
        wake_.notify_one();
        return pushed_++;
    }

    // Whether job `job` was written, once it has ended (nothing while it has not); with `wait`,
    // waits for its end.
    std::optional<bool> outcome(qint64 job, bool wait)
    {
        std::unique_lock lock(mutex_);
        if (wait) done_.wait(lock, [&] { return ended_ > job; });
        if (ended_ <= job) return std::nullopt;
        return ok_[size_t(job)] != 0;
    }

private:
    struct Job {
        QString path, text;
    };

    void loop()
    {
        ReplacingRun writes;
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return !jobs_.empty() || quit_; });
            if (jobs_.empty()) return;
            const Job job = jobs_.front();
            lock.unlock();
            const bool ok = writesidefile(job.path, asjoinedlines(job.text), &writes);
            lock.lock();
            jobs_.pop_front();
            ok_[size_t(ended_++)] = ok;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Job> jobs_;
    std::vector<char> ok_;
    qint64 pushed_ = 0, ended_ = 0;
    bool quit_ = false;
    std::thread thread_;
};

namespace {

// How long the run keeps the event loop waiting at most, unless one document takes longer.
constexpr qint64 slicems = 15;

} // namespace

BulkFrame::BulkFrame(WorkbenchProject& project, platform::Messages& messages, BulkView& view,
                     BulkWorkbench workbench, QObject* parent)
    : QObject(parent), project_(project), messages_(messages), view_(view),
      workbench_(std::move(workbench))
{
}

// A frame ended during a run waits for the documents handed to its writer; the project may be
// gone already, so they are not marked.
BulkFrame::~BulkFrame() = default;

bool BulkFrame::run(const QList<int>& selected, BulkOperation operation)
{
    if (running_) return false;
    // allprepare: its messages do not end the run, which then finds nothing to do.
    if (workbench_.editor) bulk_saved_topline = workbench_.editor->firstvisibleline();
    bulk_deleted_lines = 0;
    if (project_.nodecount() < 2) {
        messages_.showmessage(QStringLiteral("Вы не добавили ни одного файла в проект!\n\rЗакройте "
                                             "окно и добавьте хотя бы один файл."));
    } else if (selected.isEmpty()) {
        messages_.showmessage(QStringLiteral(
            "Ни один элемент из списка не выделен!\n\rВыделите документы используя shift+click, "
            "ctrl+click."));
    }
    if (operation.prepare && !operation.prepare()) return false;

    bulk_stop_flag = false;
    unseen_ = false;
    running_ = true;
    view_.setrunning(true);
    // saveopened: the open document's unsaved edits become part of the run.
    const int open = workbench_.selectednode ? workbench_.selectednode() : nonode;
    if (!selected.isEmpty() && workbench_.session && !workbench_.session->savecache(open)) {
        running_ = false;
        view_.setrunning(false);
        return false;
    }
    // The window may be opened on a fresh install, before the workbench made its cache folder.
    ensurefolder(project_.programfolder() + QStringLiteral("cache/"));

    operation_ = std::move(operation);
    selected_ = QSet<int>(selected.begin(), selected.end());
    order_.clear();
    const int count = project_.nodecount();
    order_.reserve(size_t(count));
    for (int i = 0; i < count; ++i) order_.push_back(project_.nodeat(i));
    next_ = 0;
    failed_.clear();
    writer_ = std::make_unique<Writer>();
    pending_.clear();
    QTimer::singleShot(0, this, &BulkFrame::step);
    return true;
}

void BulkFrame::step()
{
    // Nodes are taken one after another for a short slice, then the event loop runs: the stop
    // button and the window are served every few milliseconds, without the cost of a round
    // through the event loop for every small document.
    QElapsedTimer slice;
    slice.start();
    do {
        if (next_ >= order_.size()) {
            allend();
            return;
        }
        const size_t i = next_++;
        view_.showprogress(
            QStringLiteral("выполнено: ") +
            QString::number(roundhalfeven(double(i) * 100.0 / double(order_.size()))) +
            QStringLiteral("%"));
        const int id = order_[i];
        if (selected_.contains(id) && project_.contains(id) && !project_.isgroup(id)) {
            processnode(id);
            if (!running_) return; // stopped
        }
    } while (slice.elapsed() < slicems);
    QTimer::singleShot(0, this, &BulkFrame::step);
}

void BulkFrame::processnode(int id)
{
    const WorkbenchProject::NodeData node = project_.nodedata(id);
    bool ok = false;
    const QString text = project_.documenttext(id, &ok);
    Context context(*this);
    if (!ok) {
        // An unreadable document is skipped; its state stays.
        pending_.push_back(
            {id, node.state == ChangedState ? project_.cachefilename(id) : node.text, -1});
        collectwrites(false);
        return;
    }
    const BulkDocument document{id, node.slot, node.text};
    // The document's text comes as its lines with CR LF already; only the result is checked.
    QString result = operation_.transform ? operation_.transform(text, document, context) : text;
    if (bulk_stop_flag) {
        ifstop();
        return;
    }
    pending_.push_back({id, node.text, writer_->push(project_.cachefilename(id), result)});
    collectwrites(false);
}

void BulkFrame::collectwrites(bool all)
{
    while (!pending_.empty()) {
        const Pending& p = pending_.front();
        const std::optional<bool> written =
            p.job < 0 ? std::optional<bool>(false) : writer_->outcome(p.job, all);
        if (!written) return;
        if (!*written)
            failed_ << p.failurepath;
        else if (project_.contains(p.id))
            // The document may have left the project while it was written (the window is
            // modal, but the project is not the window's).
            project_.setstate(p.id, ChangedState);
        pending_.pop_front();
    }
}

bool BulkFrame::showopendocument()
{
    const int selected = workbench_.selectednode ? workbench_.selectednode() : nonode;
    DocumentSession* session = workbench_.session;
    DocumentEditor* editor = workbench_.editor;
    if (!editor || !session || session->previewshown() || selected == nonode ||
        !project_.contains(selected) || project_.state(selected) != ChangedState ||
        session->editor_doc_node() != selected)
        return false;
    bool ok = false;
    const QString text = project_.documenttext(selected, &ok);
    if (ok) editor->settext(text);
    return ok;
}

void BulkFrame::allend()
{
    collectwrites(true);
    const int selected = workbench_.selectednode ? workbench_.selectednode() : nonode;
    DocumentSession* session = workbench_.session;
    DocumentEditor* editor = workbench_.editor;
    const bool preview = session && session->previewshown();
    showopendocument();
    view_.showprogress(QString());
    view_.showstepprogress(QString());
    running_ = false;
    writer_.reset();
    view_.setrunning(false);
    if (editor) editor->setfirstvisibleline(bulk_saved_topline);
    if (preview) {
        session->tw1clicknew(selected);
    } else if (editor && editor->isenabled()) {
        view_.showtextlength(int(editor->text().size()));
    }
    if (!unseen_) {
        reportfailures();
        if (operation_.finish) operation_.finish();
    }
    emit finished(false);
}

void BulkFrame::ifstop()
{
    collectwrites(true);
    // The open document may be among those the run wrote: the editor shows it as the run left
    // it, as after the end, or the next parking of the editor's text (a switch, a save, the
    // program's end on a signal) would put back what the run replaced.
    const bool shown = showopendocument();
    view_.showprogress(QString());
    view_.showstepprogress(QString());
    running_ = false;
    writer_.reset();
    view_.setrunning(false);
    if (shown) {
        DocumentEditor& editor = *workbench_.editor;
        editor.setfirstvisibleline(bulk_saved_topline);
        if (editor.isenabled()) view_.showtextlength(int(editor.text().size()));
    }
    if (!unseen_) reportfailures();
    emit finished(true);
}

void BulkFrame::reportfailures()
{
    if (failed_.isEmpty()) return;
    messages_.showmessage(QStringLiteral("Не удалось обработать документов: ") +
                          QString::number(failed_.size()) + QLatin1Char('\n') + failed_.first());
}

} // namespace hv::workbench

#include "moc_bulk_frame.cpp"
