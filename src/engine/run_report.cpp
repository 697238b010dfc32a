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

void RunReport::append(const QString& line, qint64 savedcount)
{
    {
        std::lock_guard lock(mutex_);
        lines_.append(line);
        saved_ = savedcount;
    }
    emit lineadded(line, savedcount);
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
