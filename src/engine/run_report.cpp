#include "engine/run_report.h"

namespace hv::engine {

void RunReport::clear()
{
    {
        std::lock_guard lock(mutex_);
        lines_.clear();
        saved_ = 0;
    }
    emit cleared();
}

void RunReport::setmaximumlines(qint64 maximum)
{
    std::lock_guard lock(mutex_);
    maximum_ = maximum;
}

void RunReport::append(const QString& line, qint64 savedcount)
{
    // A run's lines come in one at a time, in its order, so the signals keep that order.
    bool emptied = false;
    {
        std::lock_guard lock(mutex_);
        lines_.append(line);
        saved_ = savedcount;
        if (maximum_ > 0 && lines_.size() > maximum_) {
            lines_.clear();
            emptied = true;
        }
    }
    emit lineadded(line, savedcount);
    if (emptied) emit cleared();
}

QStringList RunReport::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

qint64 RunReport::savedcount() const
{
    std::lock_guard lock(mutex_);
    return saved_;
}

} // namespace hv::engine

#include "moc_run_report.cpp"
