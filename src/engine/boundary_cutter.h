#pragma once
// The boundary cutter: the text between a start marker and an end marker of a page, at chosen
// occurrences of each. It never fails; any mismatch gives the empty text.

#include "text/html/html_to_text.h"

#include <QString>

#include <vector>

namespace hv::engine {

struct RunSnapshot;
struct BoundaryOptions;

// How `cutgran` cuts, besides its markers and occurrences.
struct CutOptions {
    // The result begins with the start marker and ends with the end marker.
    bool keep_markers = false;
    // The end marker is a tag name: the content ends where the element it opens is closed.
    // An end occurrence of -1 then makes the first such element after the start the content.
    bool closing_tag = false;
    // Characters taken off the end of the result (after any conversion).
    int cut_chars = 0;
    // The result goes through htmltotext with `converter`.
    bool htm_to_txt = false;
    HtmlToTextOptions converter;
};

// How a cut ended: `notfound` when the start marker, or in plain mode the end marker, is not
// there; `abandoned` when a marker came out empty from its wildcard or the element was never
// closed.
enum class CutOutcome { found, notfound, abandoned };

struct CutResult {
    CutOutcome outcome = CutOutcome::notfound;
    QString text;
};

// Where markers stand in one text, for the many cuts of one page: each marker's occurrences are
// found by one scan that goes on from where its last find left off, so the boundaries of a page
// read it once per marker, not once per boundary and occurrence number, and a marker that does
// not occur costs one scan. Holds the text's data; valid while the text is unchanged.
class MarkerIndex {
public:
    // At most `remembered` occurrences are kept per marker: one that occurs more often (a single
    // "<" on a huge page) is searched beyond them as a plain search would.
    explicit MarkerIndex(const QString& text, size_t remembered = 4096)
        : text_(text), remembered_(remembered)
    {
    }
    // Finds the occurrences of all these markers at once, before they are asked for: markers
    // that begin alike (the many boundaries of one page often differ only late) share one walk
    // over the text, and each place that walk stops at is compared with each of them.
    void prepare(const std::vector<QString>& markers);
    // The 0-based index of the occurrence with number `occurrence` (from 0, overlapping ones
    // counted) of the marker at or after `from`; -1 when there are fewer.
    qsizetype nth(const QString& marker, qsizetype from, int occurrence);
    const QString& text() const { return text_; }

private:
    struct Marker {
        QString marker;
        // Every occurrence before `next`, in order.
        std::vector<qsizetype> at;
        qsizetype next = 0;
        bool complete = false;
    };
    const QString text_;
    const size_t remembered_;
    std::vector<Marker> markers_;
};

// Occurrences count from 0 and may overlap ("aa" occurs three times in "aaaa"); a negative start
// occurrence takes position 1 as the start. A marker may hold one "{skip}" wildcard.
QString cutgran(const QString& text, QString startmarker, QString endmarker, int startoccurrence,
                int endoccurrence, const CutOptions& options = {});
// The same, saying how it ended.
CutResult cutgranresult(const QString& text, QString startmarker, QString endmarker,
                        int startoccurrence, int endoccurrence, const CutOptions& options = {});
// The same on the text of a marker index, which the cut's marker searches go through.
CutResult cutgranresult(MarkerIndex& index, QString startmarker, QString endmarker,
                        int startoccurrence, int endoccurrence, const CutOptions& options = {});

// The converter settings of a run, as `CutOptions::converter` wants them.
HtmlToTextOptions converteroptions(const RunSnapshot& o);

// An ordinary boundary cut from a text with its markers, occurrences and cutting options.
CutResult cutboundary(const QString& text, const RunSnapshot& o, const BoundaryOptions& b);
CutResult cutboundary(MarkerIndex& index, const RunSnapshot& o, const BoundaryOptions& b);

} // namespace hv::engine
