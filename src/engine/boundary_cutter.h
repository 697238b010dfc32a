#pragma once
// The boundary cutter: the text between a start marker and an end marker of a page, at chosen
// occurrences of each. It never fails; any mismatch gives the empty text.

#include "text/html/html_to_text.h"

#include <QString>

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

// Occurrences count from 0 and may overlap ("aa" occurs three times in "aaaa"); a negative start
// occurrence takes position 1 as the start. A marker may hold one "{skip}" wildcard.
QString cutgran(const QString& text, QString startmarker, QString endmarker, int startoccurrence,
                int endoccurrence, const CutOptions& options = {});
// The same, saying how it ended.
CutResult cutgranresult(const QString& text, QString startmarker, QString endmarker,
                        int startoccurrence, int endoccurrence, const CutOptions& options = {});

// The converter settings of a run, as `CutOptions::converter` wants them.
HtmlToTextOptions converteroptions(const RunSnapshot& o);

// An ordinary boundary cut from a text with its markers, occurrences and cutting options.
CutResult cutboundary(const QString& text, const RunSnapshot& o, const BoundaryOptions& b);

} // namespace hv::engine
