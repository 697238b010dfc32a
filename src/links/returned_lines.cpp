/*
 * Tracks the front of a list by tickets: take() numbers each line taken, putback() sorts a
 * returned one in by that number, and rows are found by skipping unseen entries.
 */
#include "links/returned_lines.h"

namespace hv::links {

ReturnedLines::Take ReturnedLines::take()
{
    Take t{++tickets_, false};
    if (!front_.isEmpty()) t.unseen = !front_.takeFirst().seen;
    return t;
}

// With tickets 2 and 5 in front, ticket 4 goes to index 1.
qsizetype ReturnedLines::putback(qint64 ticket)
{
    qsizetype at = 0;
    while (at < front_.size() && front_.at(at).ticket < ticket) ++at;
    front_.insert(at, Entry{ticket, false});
    return at;
}

void ReturnedLines::removeat(qsizetype index)
{
    if (index >= 0 && index < front_.size()) front_.removeAt(index);
}

void ReturnedLines::clear()
{
    front_.clear();
}

QList<qsizetype> ReturnedLines::takeunseen()
{
    QList<qsizetype> unseen;
    for (qsizetype i = 0; i < front_.size(); ++i) {
        if (front_.at(i).seen) continue;
        unseen.append(i);
        front_[i].seen = true;
    }
    return unseen;
}

// With an unseen and then a seen entry in front, row 1 is list index 2.
qsizetype ReturnedLines::listindex(qsizetype shown) const
{
    qsizetype index = 0;
    for (const Entry& e : front_) {
        if (e.seen) {
            if (shown == 0) return index;
            --shown;
        }
        ++index;
    }
    // Below the tracked lines every line is shown.
    return index + shown;
}

} // namespace hv::links
