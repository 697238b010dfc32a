#pragma once
// The run every bulk operation shares: the selected documents of the bulk window's tree are
// read one by one (a changed document from its cache copy, any other from its file), handed to
// the operation as lines with CR LF, written to their cache copies and marked changed. The
// event loop drives the run in short slices of nodes, so the window stays responsive, the stop
// button is seen between nodes and the inputs left enabled are read for every document.

#include "documents/document_editor.h"
#include "documents/document_session.h"
#include "documents/workbench_project.h"
#include "platform/messages.h"
#include "project/settings_store.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

namespace hv::workbench {

// One document of a run, as taken when it is reached.
struct BulkDocument {
    int id = documents::nonode;
    int slot = 0;
    // The document's file path (the node's text).
    QString path;
};

// What a transformation may ask of the run while it works on one document.
class BulkRunContext {
public:
    virtual ~BulkRunContext() = default;
    // The stop button was pressed.
    virtual bool stoprequested() const = 0;
    // Status panel 1: progress inside one long transformation.
    virtual void showstepprogress(const QString& text) = 0;
    // Lets the window's events run for a moment inside a long transformation, the stop button
    // among them (the operation controls stay unavailable).
    virtual void serveevents() = 0;
    // The node selected in the workbench tree (nonode when none).
    virtual int workbenchselected() const = 0;
    // The attribute field of the workbench window that shows the selected document's value.
    virtual void showselectedfield(documents::AttributeField field, const QString& value) = 0;
};

// One operation: its checks and run-wide preparation (false ends the handler before anything is
// changed; the checks show their own messages), its transformation of one document's text, and
// what it does after a run that reached the end.
struct BulkOperation {
    std::function<bool()> prepare;
    std::function<QString(const QString& text, const BulkDocument& document,
                          BulkRunContext& context)>
        transform;
    std::function<void()> finish;
};

// The window around the run: the status panels, the enabling of its controls and the
// workbench window's fields.
class BulkView {
public:
    virtual ~BulkView() = default;
    // Status panel 0 (run progress) and panel 1 (progress inside one transformation).
    virtual void showprogress(const QString& text) = 0;
    virtual void showstepprogress(const QString& text) = 0;
    // disable (true) / enable (false): the operation controls and the stop button.
    virtual void setrunning(bool running) = 0;
    // The workbench window's character count label.
    virtual void showtextlength(int length) = 0;
    // The workbench window's field for the selected document (title, tags, description).
    virtual void showselectedfield(documents::AttributeField field, const QString& value) = 0;
};

// The workbench window as the run sees it: its selected node, its open document and preview.
struct BulkWorkbench {
    std::function<int()> selectednode;
    documents::DocumentSession* session = nullptr;
    documents::DocumentEditor* editor = nullptr;
};

class BulkFrame : public QObject {
    Q_OBJECT
public:
    BulkFrame(documents::WorkbenchProject& project, platform::Messages& messages, BulkView& view,
              BulkWorkbench workbench, QObject* parent = nullptr);
    ~BulkFrame() override;

    // Starts a run over the selected nodes (ids; groups among them are skipped). false when the
    // handler ended before the loop: a run is going, or the operation's checks refused. The
    // loop itself runs from the event loop; `finished` tells its end.
    bool run(const QList<int>& selected, BulkOperation operation);
    bool running() const { return running_; }

    // The stop button (ToolButton9): the loop ends at the next selected document, dropping that
    // document's result; the controls come back when the loop has seen the flag.
    void requeststop() { bulk_stop_flag = true; }
    // The window closed during the run: it ends as with the stop button, and its end shows no
    // message (the user has left the window).
    void stopunseen()
    {
        unseen_ = true;
        bulk_stop_flag = true;
    }
    bool stoprequested() const { return bulk_stop_flag; }

    int bulk_saved_topline = 1;
    int bulk_deleted_lines = 0;

    // The documents the last run could not process (unreadable or not written), in order.
    QStringList failedpaths() const { return failed_; }

signals:
    // After allend or ifstop; stopped tells which.
    void finished(bool stopped);

private:
    class Context;
    void step();
    void processnode(int id);
    void allend();
    void ifstop();
    // The editor loaded again with the open document's text when the run has left it changed
    // (and the preview is hidden); true when it was.
    bool showopendocument();
    void reportfailures();
    // The documents whose cache writes have ended, in the run's order, marked changed (or named
    // as failed); with `all`, every document handed over is waited for.
    void collectwrites(bool all);

    class Writer;

    documents::WorkbenchProject& project_;
    platform::Messages& messages_;
    BulkView& view_;
    BulkWorkbench workbench_;
    std::atomic<bool> bulk_stop_flag{true};
    bool running_ = false;
    bool unseen_ = false;
    BulkOperation operation_;
    std::vector<int> order_;
    QSet<int> selected_;
    size_t next_ = 0;
    QStringList failed_;
    // The cache copies' writer for the run, made at its start and ended with it: it writes the
    // last few documents while the next ones are read and transformed.
    std::unique_ptr<Writer> writer_;
    // The documents handed over and not yet collected, in the run's order: the node, the path a
    // failure is named by, and the writer's job (-1 for a document that could not be read).
    struct Pending {
        int id;
        QString failurepath;
        qint64 job;
    };
    std::deque<Pending> pending_;
};

} // namespace hv::workbench
