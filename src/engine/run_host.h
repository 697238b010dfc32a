#pragma once
// What the main window does around a content run, as the engine asks for it. Every call comes
// in the main thread (worker events are queued there first); no call may wait for a worker.

#include <QString>
#include <QStringList>

namespace hv::engine {

// The window state of a started run.
struct RunStarted {
    bool preview = false;
    int total = 0; // entries of the link list
};

// The end of a run, once all its workers have ended.
struct RunEnded {
    bool preview = false;
    bool ban_requeued = false;
    bool stopped = false;
    int remaining = 0; // entries left in the link list
};

class RunHost {
public:
    virtual ~RunHost() = default;

    // The start button is disabled, the pause button enabled, the report panel shown and
    // (outside a preview) the progress timer started.
    virtual void runstarted(const RunStarted&) {}
    // Items done of the run's total.
    virtual void progress(qint64 done, qint64 total) { (void)done, (void)total; }
    // Entries left in the link list (status panel 0).
    virtual void linkcount(int count) { (void)count; }
    // A preview step ("загрузка кода", ...) for the current-item label, the preview caption and,
    // in a preview from the template editor, its status panel.
    virtual void previewstep(const QString& step, bool templatepreview)
    {
        (void)step, (void)templatepreview;
    }
    // The "[INT_ID]" window's start value goes up by one.
    virtual void incrementintid() {}
    // A preview run ended, after its after-parsing scripts: restore the window and open the
    // preview window on the result (not when the preview was stopped).
    virtual void previewfinished(int resultcode, const QString& resultfile,
                                 const QStringList& files, bool stopped)
    {
        (void)resultcode, (void)resultfile, (void)files, (void)stopped;
    }
    // A run ended (after its last worker): restore the window and beep. The after-parsing
    // scripts are posted right after this call.
    virtual void runfinished(const RunEnded&) {}
    // A worker put a failed link back (the ban option) and no schedule goes on: the ban notice
    // that tells of the pause and restarts the run after its countdown. It must not wait for
    // the run to restart.
    virtual void bannotice() {}
    // Scheduled parsing is going on.
    virtual bool scheduleractive() const { return false; }
    // The scheduler loads its next project (and starts its run) or ends the schedule.
    virtual void loadnextproject() {}
};

} // namespace hv::engine
