#pragma once
// Concrete texts of boundary markers that hold "{skip}": which texts a wildcard start and end
// marker match in a page at the chosen occurrences, so the cutter can cut with plain markers.

#include <QString>

namespace hv {

// The concrete start text, "{SEP}" and the concrete end text. A side is empty when its marker
// holds no "{skip}" or the wanted occurrence is not in the page; the whole result is empty when
// a marker begins or ends with "{skip}" or the start marker's tail is missing. Occurrences count
// from 0; a negative one counts as 0. Letter case counts.
QString resolveskipmarkers(const QString& startmarker, const QString& endmarker,
                           const QString& page, int startoccurrence, int endoccurrence);

} // namespace hv
