#include "workbench/bulk_frame.h"

#include "text/core/rounding.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"
#include "text/files/text_files.h"

#include <QElapsedTimer>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace hv::workbench {

using namespace documents;

class BulkFrame::Context : public BulkRunContext {
public:
    explicit Context(BulkFrame& frame) : frame_(frame) {}
    bool stoprequested() const override { return frame_.bulk_stop_flag; }
    void showstepprogress(const QString& text) override { frame_.view_.showstepprogress(text); }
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

// Writes the run's cache copies on a thread of its own, one at a time, so that the disk's
// part of a document (the file system's work and its waits) overlaps the reading and the
// transformation of the next one. Only this thread touches the run's replacing writer.
class BulkFrame::Writer {
public:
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

    // Hands over one document; the last one must have been waited for.
    void start(const QString& path, const QString& text)
    {
        {
            std::lock_guard lock(mutex_);
            path_ = path;
            text_ = text;
            pending_ = true;
        }
        wake_.notify_all();
    }

    // Whether the document handed over last was written.
    bool wait()
    {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !pending_; });
        return ok_;
    }

private:
    void loop()
    {
        ReplacingRun writes;
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return pending_ || quit_; });
            if (!pending_) return;
            const QString path = std::move(path_), text = std::move(text_);
            path_.clear();
            text_.clear();
            lock.unlock();
            const bool ok = writesidefile(path, asjoinedlines(text), &writes);
            lock.lock();
            ok_ = ok;
            pending_ = false;
            wake_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    QString path_, text_;
    bool pending_ = false, quit_ = false, ok_ = false;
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

// A frame ended during a run waits for the document being written; the project may be gone
// already, so it is not marked.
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
    writing_ = nonode;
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
        finishwrite();
        failed_ << (node.state == ChangedState ? project_.cachefilename(id) : node.text);
        return;
    }
    const BulkDocument document{id, node.slot, node.text};
    // The document's text comes as its lines with CR LF already; only the result is checked.
    QString result = operation_.transform ? operation_.transform(text, document, context) : text;
    finishwrite();
    if (bulk_stop_flag) {
        ifstop();
        return;
    }
    writing_ = id;
    writingpath_ = node.text;
    writer_->start(project_.cachefilename(id), result);
}

void BulkFrame::finishwrite()
{
    if (writing_ == nonode || !writer_) return;
    const int id = writing_;
    writing_ = nonode;
    if (!writer_->wait()) {
        failed_ << writingpath_;
        return;
    }
    // The document may have left the project while it was written (the window is modal, but
    // the project is not the window's).
    if (project_.contains(id)) project_.setstate(id, ChangedState);
}

void BulkFrame::allend()
{
    finishwrite();
    const int selected = workbench_.selectednode ? workbench_.selectednode() : nonode;
    DocumentSession* session = workbench_.session;
    DocumentEditor* editor = workbench_.editor;
    const bool preview = session && session->previewshown();
    if (editor && session && !preview && selected != nonode && project_.contains(selected) &&
        project_.state(selected) == ChangedState && session->editor_doc_node() == selected) {
        bool ok = false;
        const QString text = project_.documenttext(selected, &ok);
        if (ok) editor->settext(text);
    }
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
    reportfailures();
    if (operation_.finish) operation_.finish();
    emit finished(false);
}

void BulkFrame::ifstop()
{
    finishwrite();
    view_.showprogress(QString());
    view_.showstepprogress(QString());
    running_ = false;
    writer_.reset();
    view_.setrunning(false);
    reportfailures();
    emit finished(true);
}

void BulkFrame::reportfailures()
{
    if (failed_.isEmpty()) return;
    messages_.showmessage(QStringLiteral("Не удалось обработать документов: ") +
                          QString::number(failed_.size()) + QLatin1Char('\n') + failed_.first());
}

} // namespace hv::workbench
