#include "text/run_context.h"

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

} // namespace hv
