#pragma once
// The run report: one line per processed address, and the saved count of the run that added
// the last line. Lines may be added from any thread (a run adds its own in the main thread, in
// the order its workers gave them); the report window follows through the queued `lineadded`
// signal. Lines of earlier runs stay unless the run start clears them.
// A line's fields are escaped (result_codes.h): read them with splitreportline.
// With a maximum set, a line that makes the report longer than it empties the report, here as
// in the window that shows it, so the two never part.

#include <QObject>
#include <QStringList>

#include <mutex>

namespace hv::engine {

class RunReport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void clear();
    // The report window's maximum line count; 0 for no maximum.
    void setmaximumlines(qint64 maximum);
    // A line and the run's saved count with it.
    void append(const QString& line, qint64 savedcount);
    QStringList lines() const;
    qint64 savedcount() const;

signals:
    // From the thread that added the line; connect with a queued connection. A line that
    // passes the maximum is followed by `cleared`.
    void lineadded(const QString& line, qint64 savedcount);
    void cleared();

private:
    mutable std::mutex mutex_;
    QStringList lines_;
    qint64 saved_ = 0;
    qint64 maximum_ = 0;
};

} // namespace hv::engine
