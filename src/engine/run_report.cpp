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

void RunReport::append(const QString& line, bool saved)
{
    int n = 0;
    {
        std::lock_guard lock(mutex_);
        lines_.append(line);
        if (saved) ++saved_;
        n = saved_;
    }
    emit lineadded(line, n);
}

QStringList RunReport::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

int RunReport::savedcount() const
{
    std::lock_guard lock(mutex_);
    return saved_;
}

} // namespace hv::engine
