#pragma once
// The lines that a list's workers took from its front and handed back because a stop cut their
// transfer short. They go back to the front in the order they were first taken, whatever order
// the workers end in, and a view that follows the list in batches learns of them as row inserts.
//
// It keeps the bookkeeping only, for the first lines of one list (the returned lines not taken
// again); the owner changes the list itself under its own lock and tells it every change at the
// front.

#include <QList>
#include <QtGlobal>

namespace hv::links {

class ReturnedLines {
public:
    struct Take {
        // Later takes have greater tickets.
        qint64 ticket = 0;
        // The line was a returned one that the view has not been shown: the view never had it,
        // so it loses no row.
        bool unseen = false;
    };
    // The list's front line has been taken.
    Take take();
    // Where in the list a line taken with `ticket` goes back: after the returned lines taken
    // before it. The owner inserts it there.
    qsizetype putback(qint64 ticket);
    // The list's line at `index` has been removed.
    void removeat(qsizetype index);
    // The list was replaced or the view was shown it whole: nothing is tracked any more.
    void clear();

    // The list indices (ascending) of the lines the view has not been shown yet, which it now
    // has.
    QList<qsizetype> takeunseen();
    // The list index of the view's `shown`-th row below the taken rows (the unseen lines are
    // not among the view's rows).
    qsizetype listindex(qsizetype shown) const;

private:
    struct Entry {
        qint64 ticket;
        bool seen;
    };
    // Parallel to the first lines of the list.
    QList<Entry> front_;
    qint64 tickets_ = 0;
};

} // namespace hv::links
