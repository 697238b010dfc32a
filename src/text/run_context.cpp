#include "text/run_context.h"

#include "text/files/temporary_files.h"
#include "text/tools/synonymizer.h"

#include <utility>

namespace hv {

RunContext::RunContext(std::shared_ptr<const RunOptions> options)
    : opt(std::move(options)), synonyms(std::make_shared<const SynonymBase>())
{
}

std::int64_t RunContext::takedocumentlinenumber()
{
    const bool severalpernumber = opt->opt_file_lines_count > 1 &&
                                  opt->opt_one_line_number_per_document &&
                                  !opt->opt_file_lines_random;
    const std::int64_t step = severalpernumber ? opt->opt_file_lines_count : 1;
    return file_line_document_number.fetch_add(step);
}

void RunContext::clearleftovers(const QString& folder)
{
    QString key = folder;
    while (key.size() > 1 && key.endsWith(u'/')) key.chop(1);
    {
        std::lock_guard lock(clearedlock_);
        if (cleared_.contains(key)) return;
        cleared_.insert(key);
    }
    // Outside the lock: only files of processes that are gone go, which no writer of this run
    // is waiting for.
    removedeadleftovers(key);
}

} // namespace hv
