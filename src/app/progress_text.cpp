#include "app/progress_text.h"

#include <cmath>

namespace hv::app {

namespace {

QString twodigits(qint64 n)
{
    return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

} // namespace

void ProgressClock::start()
{
    elapsed_ = 0;
    samples_.clear();
}

QString ProgressClock::tick(qint64 done, qint64 total)
{
    samples_.append(done);
    if (samples_.size() > 10) samples_.removeFirst();
    // The divisor is the number of samples, not of the intervals between them.
    const double speed = double(samples_.last() - samples_.first()) / double(samples_.size());
    ++elapsed_;
    qint64 remaining = 0;
    if (done >= 1)
        remaining = qint64(std::nearbyint(double(elapsed_) * double(total - done) / double(done)));
    return QStringLiteral(" прошло: ") + formatduration(elapsed_) +
           QStringLiteral(" / осталось: ") + formatduration(remaining) + QStringLiteral(" (") +
           formatspeed(speed) + QStringLiteral(" документов в секунду)");
}

QString formatduration(qint64 seconds)
{
    if (seconds < 0) seconds = 0;
    return twodigits(seconds / 3600) + u':' + twodigits(seconds % 3600 / 60) + u':' +
           twodigits(seconds % 60);
}

QString formatspeed(double speed)
{
    const double rounded = std::nearbyint(speed * 100.0) / 100.0;
    // The C locale's digits, then the program's decimal comma.
    QString text = QString::number(rounded, 'f', 2);
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.'))) {
        const bool dot = text.endsWith(u'.');
        text.chop(1);
        if (dot) break;
    }
    if (text == u"-0") text = QStringLiteral("0");
    text.replace(u'.', u',');
    return text;
}

} // namespace hv::app
