#pragma once
// The run report: one line per processed address and the count of saved documents. Workers
// add lines from any thread; the report window follows through the queued `lineadded` signal.

#include <QObject>
#include <QStringList>

#include <mutex>

namespace hv::engine {

class RunReport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void clear();
    void append(const QString& line, bool saved);
    QStringList lines() const;
    int savedcount() const;

signals:
    // From the thread that added the line; connect with a queued connection.
    void lineadded(const QString& line, int savedcount);
    void cleared();

private:
    mutable std::mutex mutex_;
    QStringList lines_;
    int saved_ = 0;
};

} // namespace hv::engine
