#pragma once
// "<FILE=" path ">" and "<FILE_RANDOM=" path ">": lines of a text file put into the document, in
// order through a run or at random, as the file-line settings of the run say.
//
// The two run expanders read and advance the run's line counters; the engine calls them only
// while it holds the run's `thread_lock`. The rules of the global search-and-replace list, when
// on, pass hv::RegexError through.

#include "text/macros/macro_random.h"
#include "text/run_context.h"

#include <QString>

#include <cstdint>

namespace hv {

// Which run counter a call reads and advances.
enum class FileLineCounter {
    // Blocks of repeating boundaries and their additional content: `file_line_index_cycle`.
    cycle = 0,
    // The output template: `file_line_index_template`.
    output_template = 1,
};

// Every "<FILE=" path ">" replaced by `opt_file_lines_count` lines of the file (CR LF between
// them); a file that cannot be read gives no lines. `documentline` is the number the engine
// took for the document (RunContext::takedocumentlinenumber).
QString expandfilemacro(const QString& text, FileLineCounter counter, std::int64_t documentline,
                        RunContext& run, RandomSource& random = programrandom());

// Every "<FILE_RANDOM=" path ">" replaced by `opt_file_lines_count` lines drawn at random; the
// run counter still advances once per line.
QString expandfilerandommacro(const QString& text, FileLineCounter counter, RunContext& run,
                              RandomSource& random = programrandom());

// Every "<FILE=" path ">" replaced by line `line` of the file (counted from 0, taken modulo the
// number of lines); no settings, rules or counters.
QString expandfilemacrosimple(const QString& text, std::int64_t line);

} // namespace hv
