/*
 * Cuts the content between a start and an end marker out of a page and applies the cutting options
 * to it. The cutboundary and cutgran forms lead to the cutgranresult that takes a MarkerIndex: it
 * resolves wildcards, finds the start, finds the end by marker or by closing tag, then slices,
 * converts and shortens. Plain marker searches go through the index, which remembers positions
 * between cuts, while the closing-tag scan reads the text itself. Calling prepare first is
 * optional, since nth searches for what the index lacks. Queries change the index, so threads
 * cannot share one without a lock.
 */
#include "engine/boundary_cutter.h"

#include "engine/run_snapshot.h"
#include "text/core/letter_case.h"
#include "text/core/text_core.h"
#include "text/rules/wildcard_markers.h"

#include <algorithm>
#include <utility>

namespace hv::engine {

namespace {

const QString skipword = QStringLiteral("{skip}");

// Where the content starts and ends (0-based, end exclusive) and how long the markers around it
// are, as the closing-tag scan finds them.
struct Span {
    qsizetype begin = -1, end = -1;
    qsizetype startlength = 0, endlength = 0;
};

// Follows the nesting depth of the named tag from contentstart on; the closing tag that brings it
// below 1 ends the content. The start marker normally counts as the opening tag, so depth starts
// at 1: an inner opening tag, its closing tag and one more closing tag give 2, 1, 0. An
// endoccurrence other than -1 is not used as a count.
Span closingtagend(const QString& text, const QString& tagname, qsizetype contentstart,
                   qsizetype startlength, int endoccurrence)
{
    Span span{contentstart, -1, startlength, 0};
    const QString name = lowercasetext(tagname);
    const bool firstelement = endoccurrence == -1;
    int depth = firstelement ? 0 : 1;
    bool opened = false;
    qsizetype i = contentstart;
    while ((i = text.indexOf(QLatin1Char('<'), i)) >= 0) {
        const qsizetype close = tagclose(text, i);
        if (close >= 0) {
            const QStringView tag = QStringView(text).mid(i + 1, close - i - 1);
            if (istagnamed(tag, name)) {
                if (!tag.startsWith(QLatin1Char('/'))) {
                    ++depth;
                    if (firstelement && !opened) {
                        // The first opening tag takes the start marker's place, length included,
                        // so keep_markers then keeps this tag and not the marker.
                        span.begin = close + 1;
                        span.startlength = close - i + 1;
                    }
                    opened = true;
                } else {
                    --depth;
                    if (depth < 1 && (!firstelement || opened)) {
                        span.end = i;
                        span.endlength = close - i + 1;
                        return span;
                    }
                }
            }
        }
        ++i;
    }
    // The end is still -1 here, which the caller reports as abandoned.
    return span;
}

} // namespace

void MarkerIndex::prepare(const std::vector<QString>& markers)
{
    // The markers not known yet, by the beginning they share.
    constexpr qsizetype keylength = 8;
    std::vector<std::pair<QString, std::vector<size_t>>> groups;
    for (const QString& marker : markers) {
        if (marker.isEmpty()) continue;
        if (std::any_of(markers_.begin(), markers_.end(),
                        [&](const Marker& m) { return m.marker == marker; }))
            continue;
        // Added at once, so that a marker repeated later in the list is caught by the check above.
        markers_.push_back(Marker{marker, {}, 0, false});
        // A marker shorter than eight characters is its own key and so forms a group alone.
        const QString key = marker.left(keylength);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& g) { return g.first == key; });
        if (group == groups.end()) {
            groups.push_back({key, {}});
            group = groups.end() - 1;
        }
        // An index and not a pointer, because markers_ may move its elements as it grows.
        group->second.push_back(markers_.size() - 1);
    }
    const QStringView text(text_);
    for (const auto& [key, members] : groups) {
        // Every occurrence of a marker is one of its beginning; each member takes its own until
        // it has as many as are remembered, and goes on alone from there when asked for more.
        size_t open = members.size();
        for (qsizetype at = findtext(text, key, 0); at >= 0 && open > 0;
             at = findtext(text, key, at + 1)) {
            for (const size_t k : members) {
                Marker& m = markers_[k];
                if (m.at.size() >= remembered_ || !text.mid(at).startsWith(m.marker)) continue;
                m.at.push_back(at);
                m.next = at + 1;
                if (m.at.size() >= remembered_) --open;
            }
        }
        // The walk stops early only when all members are full, so one below the limit has been
        // looked for in the whole text.
        for (const size_t k : members) markers_[k].complete = markers_[k].at.size() < remembered_;
    }
}

// The occurrence must be 0 or more; the cut checks the sign before it asks. With "aa" in "aaaa"
// the finds are 0, 1 and 2: from 1 with occurrence 1, first is 1, wanted is 2 and the answer is 2.
qsizetype MarkerIndex::nth(const QString& marker, qsizetype from, int occurrence)
{
    if (from < 0) from = 0;
    auto found = std::find_if(markers_.begin(), markers_.end(),
                              [&](const Marker& m) { return m.marker == marker; });
    if (found == markers_.end()) {
        markers_.push_back(Marker{marker, {}, 0, false});
        found = markers_.end() - 1;
    }
    Marker& m = *found;
    // The occurrences at or after `from` are those of the whole text from the first one there
    // on, overlapping ones counted: each search goes on one character after the last find.
    for (;;) {
        const size_t first =
            size_t(std::lower_bound(m.at.begin(), m.at.end(), from) - m.at.begin());
        const size_t wanted = first + size_t(occurrence);
        if (wanted < m.at.size()) return m.at[wanted];
        if (m.complete) return -1;
        if (m.at.size() >= remembered_) {
            // Searched from the first remembered one at or after `from`, or from where the
            // remembered ones end, without remembering more.
            const bool known = first < m.at.size();
            // With a limit of 2 and "aa" in "aaaa", 0 and 1 are remembered. Occurrence 2 from 0
            // starts at 0 and takes two steps, to 2. From 2 none is known, so at starts at 1, one
            // before the search position, and a single step finds 2.
            qsizetype at = known ? m.at[first] : std::max(from, m.next) - 1;
            for (int left = known ? occurrence : occurrence + 1; left > 0; --left) {
                at = findtext(text_, marker, at + 1);
                if (at < 0) return -1;
            }
            return at;
        }
        const qsizetype at = findtext(text_, marker, m.next);
        if (at < 0) {
            // Later requests for this marker are then answered without a search.
            m.complete = true;
            return -1;
        }
        m.at.push_back(at);
        m.next = at + 1;
    }
}

QString cutgran(const QString& text, QString startmarker, QString endmarker, int startoccurrence,
                int endoccurrence, const CutOptions& options)
{
    return cutgranresult(text, std::move(startmarker), std::move(endmarker), startoccurrence,
                         endoccurrence, options)
        .text;
}

CutResult cutgranresult(const QString& text, QString startmarker, QString endmarker,
                        int startoccurrence, int endoccurrence, const CutOptions& options)
{
    MarkerIndex index(text);
    return cutgranresult(index, std::move(startmarker), std::move(endmarker), startoccurrence,
                         endoccurrence, options);
}

CutResult cutgranresult(MarkerIndex& index, QString startmarker, QString endmarker,
                        int startoccurrence, int endoccurrence, const CutOptions& options)
{
    const QString& text = index.text();
    const CutResult notfound{CutOutcome::notfound, {}};
    const bool startskip = startmarker.contains(skipword);
    const bool endskip = endmarker.contains(skipword);
    if (startskip || endskip) {
        // Both markers are resolved in one call and come back joined: a separator at index 3 gives
        // a start of three characters and an end from index 8. Only a marker that held the
        // wildcard is replaced.
        const QString concrete =
            resolveskipmarkers(startmarker, endmarker, text, startoccurrence, endoccurrence);
        const qsizetype sep = concrete.indexOf(QLatin1String("{SEP}"));
        if (startskip) startmarker = sep < 0 ? concrete : concrete.left(sep);
        if (endskip) endmarker = sep < 0 ? QString() : concrete.mid(sep + 5);
    }
    if (startmarker.isEmpty() || endmarker.isEmpty()) return {CutOutcome::abandoned, {}};

    // Only the chosen start is tried; a start without its end gives nothing.
    qsizetype start = 0;
    // A negative occurrence leaves start at 0 without a search, yet the content still begins the
    // marker's length further on.
    if (startoccurrence >= 0) {
        start = index.nth(startmarker, 0, startoccurrence);
        if (start < 0) return notfound;
    } else if (text.isEmpty()) {
        return notfound;
    }
    const qsizetype contentstart = start + startmarker.size();

    Span span;
    if (options.closing_tag) {
        span = closingtagend(text, endmarker, contentstart, startmarker.size(), endoccurrence);
    } else {
        // The end marker is searched from contentstart, so it cannot overlap the start marker.
        span = {contentstart, -1, startmarker.size(), endmarker.size()};
        // A negative end occurrence ends the content where it begins, provided that text follows
        // the start.
        if (endoccurrence < 0)
            span.end = contentstart < text.size() ? contentstart : -1;
        else
            span.end = index.nth(endmarker, contentstart, endoccurrence);
    }
    if (span.end < 0) return options.closing_tag ? CutResult{CutOutcome::abandoned, {}} : notfound;

    QString result;
    if (options.keep_markers) {
        // With a start marker of 3 characters at 1, content from 4 to 6 and an end marker of 4,
        // from is 1 and the length is 6 + 4 - 1 = 9.
        const qsizetype from = span.begin - span.startlength;
        result = text.mid(from, span.end + span.endlength - from);
    } else {
        result = text.mid(span.begin, span.end - span.begin);
    }
    if (options.htm_to_txt) result = htmltotext(result, options.converter);
    // Counted on the converted text, kept markers included. Taking 5 from 3 characters leaves an
    // empty text, and the outcome is still found.
    if (options.cut_chars > 0)
        result.truncate(std::max<qsizetype>(0, result.size() - options.cut_chars));
    return {CutOutcome::found, result};
}

// The values are matched by position, so their order must follow that of HtmlToTextOptions.
HtmlToTextOptions converteroptions(const RunSnapshot& o)
{
    return {o.opt_kept_tags, o.opt_keep_listed_tags, o.opt_drop_extra_newlines,
            o.opt_trim_line_spaces, o.opt_drop_empty_lines};
}

CutResult cutboundary(const QString& text, const RunSnapshot& o, const BoundaryOptions& b)
{
    MarkerIndex index(text);
    return cutboundary(index, o, b);
}

CutResult cutboundary(MarkerIndex& index, const RunSnapshot& o, const BoundaryOptions& b)
{
    CutOptions options;
    options.keep_markers = b.opt_boundary_keep_markers;
    options.closing_tag = b.opt_boundary_wait_closing_tag;
    options.cut_chars = b.opt_boundary_cut_chars;
    options.htm_to_txt = b.opt_boundary_htm_to_txt;
    options.converter = converteroptions(o);
    CutResult cut =
        cutgranresult(index, b.opt_boundary_start, b.opt_boundary_end,
                      b.opt_boundary_start_occurrence, b.opt_boundary_end_occurrence, options);
    return cut;
}

} // namespace hv::engine
