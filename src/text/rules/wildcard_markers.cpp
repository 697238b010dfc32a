#include "text/rules/wildcard_markers.h"

namespace hv {

namespace {

const QString kSkipMarker = QStringLiteral("{skip}");
const QString kSep = QStringLiteral("{SEP}");

// A marker split at its first "{skip}"; a marker without one is all head.
struct SplitMarker {
    QString head;
    QString tail;
    bool wild = false;
};

SplitMarker splitmarker(const QString& marker)
{
    const qsizetype at = marker.indexOf(kSkipMarker, 0, Qt::CaseSensitive);
    if (at < 0) return {marker, QString(), false};
    return {marker.left(at), marker.mid(at + kSkipMarker.size()), true};
}

enum class Scan { Found, Missing, TailMissing };

// Scans `page` from `from` for the occurrence number `wanted` (0 = first) of the marker.
// On Found, `concrete` is the matched text of a wildcard marker (empty for a plain one) and
// `after` the position right after the matched text.
Scan findoccurrence(const SplitMarker& m, const QString& page, qsizetype from, int wanted,
                    QString& concrete, qsizetype& after)
{
    if (m.head.isEmpty()) return Scan::Missing;
    int passed = 0;
    for (;;) {
        const qsizetype at = page.indexOf(m.head, from, Qt::CaseSensitive);
        if (at < 0) return Scan::Missing;
        qsizetype end = at + m.head.size();
        if (m.wild) {
            const qsizetype tail = page.indexOf(m.tail, end, Qt::CaseSensitive);
            if (tail < 0) return Scan::TailMissing;
            end = tail + m.tail.size();
        }
        if (passed >= wanted) {
            concrete = m.wild ? page.mid(at, end - at) : QString();
            after = end;
            return Scan::Found;
        }
        ++passed;
        from = end;
    }
}

bool hasouterskip(const QString& marker)
{
    return marker.startsWith(kSkipMarker) || marker.endsWith(kSkipMarker);
}

} // namespace

QString resolveskipmarkers(const QString& startmarker, const QString& endmarker,
                           const QString& page, int startoccurrence, int endoccurrence)
{
    if (hasouterskip(startmarker) || hasouterskip(endmarker)) return QString();
    const SplitMarker start = splitmarker(startmarker);
    const SplitMarker end = splitmarker(endmarker);

    QString starttext;
    qsizetype after = 0;
    switch (findoccurrence(start, page, 0, qMax(startoccurrence, 0), starttext, after)) {
    case Scan::TailMissing:
        return QString();
    case Scan::Missing:
        return kSep;
    case Scan::Found:
        break;
    }

    QString endtext;
    qsizetype unused = 0;
    if (findoccurrence(end, page, after, qMax(endoccurrence, 0), endtext, unused) != Scan::Found)
        endtext.clear();
    return starttext + kSep + endtext;
}

} // namespace hv
