#pragma once
// One page of the link run and its preview: its fetch, the stages that turn its text into
// links, and where the run's output goes.

#include "links/link_filters.h"

#include <QString>
#include <QStringList>

#include <atomic>

namespace hv::project {
class SettingsStore;
}

namespace hv::links {

struct LinkToolsContext;

// The settings of the page stages, read when a run or a preview starts.
struct LinkPageSettings {
    bool cut = false;        // "задать границы парсинга"
    QString startmarker;     // "{br}" already a line break
    QString endmarker;       //
    int startoccurrence = 0; // 0: the first
    int endoccurrence = 0;   //
    bool utf8 = false;       // "utf-8" rather than "ansi"
    LinkFilterSettings filters;
    QString ruletext; // the rules, only when they hold "|"
};
LinkPageSettings readlinkpagesettings(const project::SettingsStore& store);

// The page stages of one entry, in their fixed order: "&amp;" as "&", the boundary cut (when
// set), the anchors, resolved against the page with the link run's zones, the run filter chain
// (its host test only for a web page).
QStringList pagelinks(const QString& pagetext, const QString& pageaddress, bool webpage,
                      const LinkPageSettings& settings);

// A page as fetchlinkpage brought it.
struct FetchedPage {
    bool ok = false;
    bool stopped = false; // the stop or the program's close cut the transfer short
    bool local = false;   // a file on disk rather than a web address
    QString text;         // decoded, "&amp;" not yet replaced
    QString address;      // what was asked for first (encoded for a web page)
};

// fetchlinkpage: a local file (isabsolutepath) or a web page through the default client (or the
// alternative one when use_clever_http), with one retry at retryaddress after a failure. The
// page is decoded as "ansi" or "utf-8", a byte-order mark winning. Each request waits with the
// window responsive; `stop` aborts it.
FetchedPage fetchlinkpage(const QString& address, bool utf8, LinkToolsContext& context,
                          const std::atomic<bool>& stop);

// A stored Windows path of the link tools as a path of this system: "\" as "/", and a path on
// "c:\" inside the program folder, as the default "c:\links.txt".
QString linktoolpath(const QString& field, const QString& programfolder);
// The folder of the output path: its text up to the last "/" or "\".
QString linkoutputfolder(const QString& path);

// The default of the output field, put into it when it is left empty.
inline const QString default_link_output = QStringLiteral("C:\\links.txt");

} // namespace hv::links
