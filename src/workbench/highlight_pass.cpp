/*
 * Measures the nodes' texts in a worker thread and marks the long ones in the project.
 * HighlightRun::start clears the old marks, copies the nodes and runs highlightpass over the copy,
 * so the worker does not read the project while it may change. Results return as queued calls to
 * setmark and then end, and end switches the highlight on only after a whole pass.
 */
#include "workbench/highlight_pass.h"

#include "documents/workbench_project.h"

#include <QThread>

#include <cmath>

namespace hv::workbench {

HighlightNodes highlightnodes(const documents::WorkbenchProject& project)
{
    HighlightNodes nodes;
    nodes.reserve(size_t(project.nodecount()));
    for (int i = 0; i < project.nodecount(); ++i) {
        const int id = project.nodeat(i);
        const auto data = project.nodedata(id);
        nodes.push_back({id, documents::WorkbenchNode{data.state, data.slot, data.text}});
    }
    return nodes;
}

bool highlightpass(const HighlightNodes& nodes, const QString& programfolder, qint64 threshold,
                   const std::atomic_bool& stop, const std::function<void(int percent)>& progress,
                   const std::function<void(int id)>& mark)
{
    const double count = double(nodes.size());
    int shown = -1;
    for (size_t i = 0; i < nodes.size(); ++i) {
        // With 8 nodes, i = 1 gives 12.5, which rounds to the even 12 in the default rounding
        // mode. With few nodes 100 is not reached: 4 nodes give 0, 25, 50 and 75.
        const int percent = int(std::nearbyint(double(i) / count * 100));
        if (percent != shown && progress) progress(percent);
        shown = percent;
        if (stop) return false;
        const auto& [id, node] = nodes[i];
        if (node.state == documents::WorkbenchNode::Group) continue;
        if (documents::loadnodetext(node, programfolder).size() > threshold) mark(id);
    }
    return true;
}

HighlightRun::HighlightRun(documents::WorkbenchProject& project, qint64 threshold, QObject* parent)
    : QObject(parent), project_(project), threshold_(threshold)
{
}

// The worker uses this object's members, so it must have ended before they go.
HighlightRun::~HighlightRun()
{
    if (thread_) {
        stop_ = true;
        thread_->wait();
    }
}

void HighlightRun::start()
{
    if (thread_) return;
    stop_ = false;
    project_.resetpodsvetka();
    thread_.reset(QThread::create([this, nodes = highlightnodes(project_),
                                   folder = project_.programfolder()] {
        const bool completed = highlightpass(
            nodes, folder, threshold_, stop_, [this](int percent) { emit progress(percent); },
            [this](int id) {
                QMetaObject::invokeMethod(this, "setmark", Qt::QueuedConnection, Q_ARG(int, id));
            });
        QMetaObject::invokeMethod(this, "end", Qt::QueuedConnection, Q_ARG(bool, completed));
    }));
    thread_->start();
}

void HighlightRun::setmark(int id)
{
    // The node may have been deleted since the copy was taken.
    if (project_.contains(id)) project_.setlongmark(id, true);
}

void HighlightRun::end(bool completed)
{
    // This call was posted from inside the thread, which may still be finishing; a QThread must
    // not be destroyed while it runs.
    thread_->wait();
    thread_.reset();
    // Marks that came in after a stop stay, as those of a stopped run do; the highlight shows
    // only after a whole run.
    if (completed && !stop_) project_.sethighlight_on(true);
    // A stop that comes after the last node but before this call still counts as stopped. The
    // thread is already released, so a slot may call start again.
    emit finished(completed && !stop_);
}

} // namespace hv::workbench

#include "moc_highlight_pass.cpp"
