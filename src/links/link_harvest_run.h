#pragma once
// The link run of the links tab and its preview: the pages of the main link list fetched one by
// one in the main thread, their links collected, filtered and written to the output file.

#include "links/link_run.h"
#include "links/link_tools_host.h"
#include "links/stopped_link_run.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

namespace hv::links {

struct LinkPageSettings;

class LinkHarvestRun : public LinkRun {
public:
    explicit LinkHarvestRun(LinkToolsContext context);

    // TForm1.links: the main list's entries taken from the top until the list is empty (the
    // normal end: output written, list replaced, content run or next project as set) or a stop.
    void links() override;
    // TForm1.linkspreview: the links of the selected entry shown in the preview window.
    void linkspreview() override;
    // run_stop_flag of the link run: seen before the next entry, after the next step of the
    // pause, and at once by a fetch under way.
    void stop() override { stop_ = true; }
    qint64 link_run_position() const override { return position_; }
    qint64 link_run_total() const override { return total_; }
    QStringList heldentries() const override { return held_; }
    bool running() const { return running_; }

    // requestpause: the pause field of the page that is active now, in 10 ms steps.
    void requestpause();

private:
    enum class End { normal, stopped };
    // What the run has found so far: the links in order with their "[PARAM]:" parts, the
    // length of each link without it, and the run set.
    struct Harvest {
        QSet<QString> found;
        QStringList output;
        QList<qsizetype> linksizes;
    };
    void finish(End end, Harvest& harvest);
    void idlewindow(int remaining);
    bool writeoutput(const QString& path, const QStringList& output);
    QString outputpath() const;
    QString stoppedfile() const;

    LinkToolsContext c_;
    std::atomic<bool> stop_{false};
    qint64 position_ = 0;
    qint64 total_ = 0;
    bool running_ = false;
    // Entries done since the output file was last written.
    QStringList held_;
    // What the last stopped run left, also kept in the program folder for a run after a
    // restart: a run on a list that still holds any entry it left goes on from it.
    std::optional<StoppedLinkRun> stopped_;
};

} // namespace hv::links
