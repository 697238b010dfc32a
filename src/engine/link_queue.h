#pragma once
// The main link list while a run takes its entries: workers take and put back lines from any
// thread; windows follow it through the queued `changed` signal.

#include <QObject>
#include <QStringList>

#include <mutex>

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

class LinkQueue : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void setitems(const QStringList& items);
    QStringList items() const;
    int count() const;
    // Removes and returns the first line; the empty text when the list is empty. `ticket`, when
    // asked for, numbers the take: later takes have greater numbers (from 1 after setitems).
    QString takefirst(qint64* ticket = nullptr);
    // Puts a line at the end.
    void append(const QString& line);
    // Puts lines back at the front, in the order given, ahead of every other line.
    void putfront(const QStringList& lines);
    // The changes since the last call; the whole list (reset) after a setitems or when `whole`.
    LinkChanges takechanges(bool whole);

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
};

} // namespace hv::engine
