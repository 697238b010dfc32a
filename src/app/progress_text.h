#pragma once
// The progress text of the status bar (panel 2), one tick a second while a run goes on: time
// gone, time left and documents a second over the last ten ticks.

#include <QList>
#include <QString>

namespace hv::app {

// " прошло: 00:00:05 / осталось: 00:00:10 (1,5 документов в секунду)"
class ProgressClock {
public:
    // StartTimer9: no time gone, no samples.
    void start();
    // Timer9Timer: one tick with the run's done and total counts; the text for panel 2.
    QString tick(qint64 done, qint64 total);
    qint64 elapsedseconds() const { return elapsed_; }

private:
    QList<qint64> samples_;
    qint64 elapsed_ = 0;
};

// H:MM:SS with two digits at least for each part ("01:02:05" for 3725).
QString formatduration(qint64 seconds);
// Rounded to two decimals, halves to even, "," as separator, no trailing zeros ("1,5").
QString formatspeed(double speed);

} // namespace hv::app
