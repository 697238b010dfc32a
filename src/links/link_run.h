#pragma once
// The link run of the links tab as the main window drives it: the start and preview of page 1,
// the pause, and the counters the progress timer shows while it goes on.

#include <QStringList>
#include <QtGlobal>

namespace hv::links {

class LinkRun {
public:
    virtual ~LinkRun() = default;
    // TForm1.links: collect links from the pages of the link list.
    virtual void links() = 0;
    // TForm1.linkspreview: the links of the selected entry only.
    virtual void linkspreview() = 0;
    // The pause button's stop request.
    virtual void stop() = 0;
    virtual qint64 link_run_position() const = 0;
    virtual qint64 link_run_total() const = 0;
    // The entries the run has taken off the main list whose links its output file does not
    // hold yet, in the order taken: the auto-project keeps them in its list meanwhile.
    virtual QStringList heldentries() const { return {}; }
};

} // namespace hv::links
