#pragma once
// The further-content macros of the output template, expanded in a document once its template
// is filled: "<GETMORECONTENT>" cuts one piece out of another page (or the document's own) with
// the rules of an ordinary boundary, or inserts the whole page; "[GETMORECYCLECONTENT]" cuts
// every repeating block out of another page (or a given text), wraps each and joins them.
//
// Consecutive macros of one call with the same address share one request. Pages may bring in
// further macros, which are expanded in turn, but a document gets at most
// max_further_content_expansions expansions of both macros together; the uses beyond that are
// removed, so a page that inserts its own macro cannot loop.
//
// Without the single-thread option the expansions run outside the run's thread_lock; the
// file-line macros of the block texts then take it for themselves.

#include <QString>

namespace hv::engine {

class Run;

inline constexpr int max_further_content_expansions = 100;
// The bounds of a fetch when the request settings set no time-out.
inline constexpr int further_content_connect_timeout_ms = 15000;
inline constexpr int further_content_read_timeout_ms = 30000;

// One document's further content: its address (the link-list entry without "[PARAM]:"), its
// own page (after the main-code rules) and the expansions it has had.
struct FurtherContentDocument {
    QString documentaddress;
    QString ownpage;
    int expansions = 0;
};

QString expandgetmorecontentmacro(const QString& text, FurtherContentDocument& doc, Run& run);
QString expandgetmorecyclecontentmacro(const QString& text, FurtherContentDocument& doc, Run& run);

// The page at the address, decoded as the word says ("koi", "utf-8", "ansi", or empty for
// automatic); empty when both the request and its "www." retry failed.
QString fetchpage(Run& run, QString address, const QString& referrer, const QString& decoding);

// Every block between the markers, overlapping blocks included, each put between `before` and
// `after` (their "[VALUE]" standing for the block), joined by `separator`.
QString getcyclevalue(Run& run, const QString& page, const QString& startmarker,
                      const QString& endmarker, const QString& before, const QString& after,
                      const QString& separator, bool keepmarkers);

} // namespace hv::engine
