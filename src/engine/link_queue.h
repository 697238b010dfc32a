#pragma once
// The main link list while a run takes its entries: workers take and put back lines from any
// thread; windows follow it through the queued `changed` signal.

#include <QObject>
#include <QStringList>

#include <mutex>
#include <vector>

namespace hv::engine {

// What happened to the queue since the last look: lines put at the end, then lines taken from
// the front, then lines put back at the front (in list order); or, when it was set anew or the
// whole list was asked for, the whole list.
struct LinkChanges {
    QStringList appended;
    qsizetype taken = 0;
    QStringList returned;
    bool reset = false;
    QStringList items; // with reset
};

// The lines a run has taken off the list (or put at its end) that the link list setting no
// longer (or not yet) shows and whose results are not yet on disk: what a file of the list must
// add to the setting's lines so that a crash loses none of them. `front` stands before the
// setting's lines, `back` after them.
struct HeldLines {
    QStringList front;
    QStringList back;
};

class LinkQueue : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void setitems(const QStringList& items);
    QStringList items() const;
    int count() const;
    // Removes and returns the first line; the empty text when the list is empty. `ticket`, when
    // asked for, numbers the take: later takes have greater numbers (from 1 after setitems), and
    // the line is held (heldlines) until finish or putfront is told that ticket.
    QString takefirst(qint64* ticket = nullptr);
    // The result of the line taken with `ticket` is on disk (or the line is done with): it is no
    // longer held.
    void finish(qint64 ticket);
    // Puts a line at the end.
    void append(const QString& line);
    // Puts lines back at the front, in the order given, ahead of every other line; `tickets`
    // (empty, or one for each line) are the takes they come back from, held no longer once the
    // setting shows the lines again.
    void putfront(const QStringList& lines, const QList<qint64>& tickets = {});
    // The changes since the last call; the whole list (reset) after a setitems or when `whole`.
    // The caller applies them to the setting at once, in the same thread as heldlines.
    LinkChanges takechanges(bool whole);
    // The lines taken or put at the end that the setting does not show as they are, as of the
    // last takechanges: taken lines whose take it has applied and whose results are not on
    // disk yet (in the order taken), and lines put at the end that it has not got yet.
    HeldLines heldlines() const;

signals:
    // After a change, from the thread that made it, unless an earlier change has been announced
    // and not yet looked at (takechanges): one notice per look, however many lines workers take
    // meanwhile. Connect with a queued connection.
    void changed(int count);

private:
    mutable std::mutex mutex_;
    QStringList items_;
    LinkChanges changes_;
    bool announced_ = false;
    qint64 tickets_ = 0;

    // A line taken with a ticket, until its result is on disk or it is back in the setting.
    struct Held {
        qint64 ticket;
        QString line;
        // The setting has lost the line: takechanges handed out its take.
        bool mirrored = false;
        // The line is back in the queue: the setting gets it with the next takechanges.
        bool returned = false;
    };
    std::vector<Held> held_;
    // Lines put at the end since the last takechanges.
    QStringList appendedheld_;
};

} // namespace hv::engine
