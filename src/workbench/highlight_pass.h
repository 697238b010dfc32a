#pragma once
// The long-document highlight: every node of the tree whose text is longer than a threshold is
// marked. The texts are read by a worker over a copy of the nodes taken at the start; the marks
// reach the project on the thread that owns it.

#include "documents/node_text.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QThread;

namespace hv::documents {
class WorkbenchProject;
}

namespace hv::workbench {

using HighlightNodes = std::vector<std::pair<int, documents::WorkbenchNode>>;

// The project's nodes in tree order, as the pass reads them.
HighlightNodes highlightnodes(const documents::WorkbenchProject& project);

// The pass on any thread: for node i, progress(i * 100 / count, rounded) when the percentage
// changes, then the stop flag, then mark(id) when loadnodetext gives more than `threshold`
// characters (a group gives none; an unreadable file counts as empty). true when every node was
// examined.
bool highlightpass(const HighlightNodes& nodes, const QString& programfolder, qint64 threshold,
                   const std::atomic_bool& stop, const std::function<void(int percent)>& progress,
                   const std::function<void(int id)>& mark);

// One run in a worker: marks are set in the project as they come, on this object's thread;
// finished(true) after the project's highlight was switched on, finished(false) when stopped.
// A run starts from no marks.
class HighlightRun : public QObject {
    Q_OBJECT
public:
    HighlightRun(documents::WorkbenchProject& project, qint64 threshold, QObject* parent = nullptr);
    ~HighlightRun() override;
    void start();
    void stop() { stop_ = true; }
    bool running() const { return thread_ != nullptr; }

signals:
    void progress(int percent);
    void finished(bool completed);

private:
    Q_INVOKABLE void setmark(int id);
    Q_INVOKABLE void end(bool completed);

    documents::WorkbenchProject& project_;
    qint64 threshold_;
    std::atomic_bool stop_ = false;
    std::unique_ptr<QThread> thread_;
};

} // namespace hv::workbench
