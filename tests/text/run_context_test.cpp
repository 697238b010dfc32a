/*
 * Checks the line numbers that RunContext hands to documents: how far each call advances under the
 * file line settings, and that workers calling at once get different ones. Options are filled in
 * before the context is built from them.
 */
#include "support/test_support.h"
#include "text/run_context.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {

TEST(RunContext, DocumentLineNumbersAdvanceAsTheFileLineSettingsSay)
{
    // The step equals the line count only for ordered lines with one number per document;
    // otherwise it is 1. The first number is 0 in each case.
    const struct {
        int count;
        bool perdocument;
        bool random;
        std::int64_t step;
    } cases[] = {
        {3, true, false, 3}, // ordered lines, one number per document
        {3, false, false, 1},
        {3, true, true, 1}, // random lines ignore the number
        {1, true, false, 1},
    };
    for (const auto& c : cases) {
        auto options = std::make_shared<hv::RunOptions>();
        options->opt_file_lines_count = c.count;
        options->opt_one_line_number_per_document = c.perdocument;
        options->opt_file_lines_random = c.random;
        hv::RunContext run(options);
        EXPECT_EQ(run.takedocumentlinenumber(), 0);
        EXPECT_EQ(run.takedocumentlinenumber(), c.step);
        EXPECT_EQ(run.takedocumentlinenumber(), 2 * c.step);
    }
}

// Workers taking document line numbers at once each get their own.
TEST(RunContext, WorkersNeverShareADocumentLineNumber)
{
    auto options = std::make_shared<hv::RunOptions>();
    options->opt_file_lines_count = 2;
    options->opt_one_line_number_per_document = true;
    hv::RunContext run(options);
    // One list per worker, made beforehand, so the workers share only the context.
    std::vector<std::vector<std::int64_t>> taken(8);
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < 1000; ++i) taken[w].push_back(run.takedocumentlinenumber());
        });
    for (auto& t : workers) t.join();
    std::vector<std::int64_t> all;
    for (const auto& v : taken) all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    // Sorted, the 8000 numbers must run 0, 2, 4 up to 15998; a repeated or skipped one breaks the
    // sequence.
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], std::int64_t(2 * i));
    EXPECT_EQ(run.file_line_document_number.load(), 16000);
}

} // namespace
