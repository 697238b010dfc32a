#pragma once
// The main link list while a run takes its entries: workers take and put back lines from any
// thread; windows follow it through the queued `changed` signal.

#include <QObject>
#include <QStringList>

#include <mutex>

namespace hv::engine {

class LinkQueue : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void setitems(const QStringList& items);
    QStringList items() const;
    int count() const;
    // Removes and returns the first line; the empty text when the list is empty.
    QString takefirst();
    // Puts a line at the end.
    void append(const QString& line);

signals:
    // After every change, from the thread that made it; connect with a queued connection.
    void changed(int count);

private:
    mutable std::mutex mutex_;
    QStringList items_;
};

} // namespace hv::engine
