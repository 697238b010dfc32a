#pragma once
// A RunHost that records every call, for tests of the engine and of what drives it.

#include "engine/run_host.h"

#include <vector>

namespace hv::engine {

// Records what the engine asks of the main window; the scheduler is active when told.
class RecordingRunHost : public RunHost {
public:
    std::vector<RunStarted> started;
    std::vector<RunEnded> finished;
    struct Preview {
        int code;
        QString file;
        QStringList files;
        bool stopped;
    };
    std::vector<Preview> previews;
    QStringList steps;
    qint64 lastdone = -1, lasttotal = -1;
    int lastlinkcount = -1;
    int nextprojects = 0;
    int bannotices = 0;
    int intids = 0;
    bool scheduler = false;

    int ends() const { return int(finished.size() + previews.size()); }

    void runstarted(const RunStarted& s) override { started.push_back(s); }
    void progress(qint64 done, qint64 total) override
    {
        lastdone = done;
        lasttotal = total;
    }
    void linkcount(int count) override { lastlinkcount = count; }
    void previewstep(const QString& step, bool) override { steps.append(step); }
    void incrementintid() override { ++intids; }
    void previewfinished(int code, const QString& file, const QStringList& files,
                         bool stopped) override
    {
        previews.push_back({code, file, files, stopped});
    }
    void runfinished(const RunEnded& e) override { finished.push_back(e); }
    void bannotice() override { ++bannotices; }
    bool scheduleractive() const override { return scheduler; }
    void loadnextproject() override { ++nextprojects; }
};

} // namespace hv::engine
