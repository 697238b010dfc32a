#pragma once
// What the text routines know of a content run: the settings copied at its start, its counters,
// its stop flag and its lock.
//
// How it is filled and used:
// - At run start the engine builds one RunOptions (or a larger snapshot type derived from it, so
//   the values below are defined only here), fills every field from the settings store, and
//   hands it to a new RunContext as std::shared_ptr<const ...>. From then on nothing writes the
//   options; every worker and macro expander reads them through `RunContext::opt` without a lock.
// - One RunContext per run, owned by the engine's run object and shared by that run's workers;
//   a worker of an old run keeps its own context alive and can never touch a new run's.
// - Counters and flags are atomics; `thread_lock` serialises the sections the engine names
//   (file-line macros, the picture-search and script-post macros, "[INT_ID]", ...). The GUI
//   thread never takes it.
// - Values a routine writes for one document (`image_dropped`, `found_image_sources`,
//   `digifilter_passed`) live in DocumentValues, one per worker and document, never shared.
// - Tests build a RunOptions with the values they need and a RunContext over it.

#include <QSet>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

namespace hv {

class SynonymBase;

// The settings copies the text routines and macros read, as taken at run start.
struct RunOptions {
    // The run is a one-item preview.
    bool preview_flag = false;
    // The output extension, lower-cased, is ".csv": macro results get the CSV line treatment.
    bool output_is_csv = false;
    // The user's texts of this run carry the user mark after their macro openers, and the
    // run's workers take only marked openers (text/macros/user_marks.h).
    bool user_openers_marked = false;

    // Output template and search-replace.
    bool opt_use_template = false;
    // The run cuts the set boundaries ("парсить заданные части документа"); only then does the
    // template's "[DIGIFILTER]" decide.
    bool opt_parse_parts = false;
    bool opt_replace_enabled = false;
    bool opt_replace_everywhere = false;
    QString opt_replace_rules;
    bool opt_replace_ignore_case = false;

    // Script-post macros.
    bool opt_php_one_line = false;
    QString opt_php_line_break = QStringLiteral("<br>");
    bool opt_php_single_thread = false;

    // Pictures (relative addresses made absolute).
    bool opt_php_images = false;
    bool opt_image_prefix_auto = true;
    QString opt_image_prefix = QStringLiteral("http://");

    // One-line output.
    QString opt_oneline_newline_text;
    QString opt_oneline_semicolon_text = QStringLiteral("-");
    bool opt_oneline_replace_semicolon = false;
    bool opt_oneline_drop_empty_paragraphs = false;

    // File-line macros.
    int opt_file_lines_count = 1;
    bool opt_file_lines_random = false;
    bool opt_file_lines_increment = false;
    bool opt_one_line_number_per_document = false;

    // "[COUNT]".
    qint64 opt_count_start = 1;
    qint64 opt_count_step = 1;

    // File-download macro.
    QString opt_files_folder = QStringLiteral("files");
    QString opt_files_prefix = QStringLiteral("file");
    QString opt_files_extension;
    QString opt_files_path_prefix;
    bool opt_files_in_preview = false;
    bool opt_files_one_per_document = false;
    bool opt_files_post = false;

    // Further-content macros, "[INT_ID]", random text.
    bool opt_getmorecontent_single_thread = false;
    qint64 opt_int_id_start = 1;
    bool opt_int_id_increment = false;
    bool opt_random_text = false;
};

// Values a routine leaves for the worker that called it, about the document in hand.
struct DocumentValues {
    // A picture reference was left out.
    bool image_dropped = false;
    // Each absolute picture address paired with the reference as it stood in the page.
    QString found_image_sources;
    // The "[DIGIFILTER]" test let the document through.
    bool digifilter_passed = true;
};

// A mutex that adds up how long its lockers waited for it, so that a change which makes the
// workers queue for it shows in the benchmark. An uncontended lock reads no clock.
class WaitTimedMutex : public std::mutex {
public:
    void lock()
    {
        if (std::mutex::try_lock()) return;
        const auto start = std::chrono::steady_clock::now();
        std::mutex::lock();
        waitedns_ += std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now() - start)
                         .count();
    }
    // All waits together, in nanoseconds.
    std::int64_t waitedns() const { return waitedns_.load(); }

private:
    std::atomic<std::int64_t> waitedns_{0};
};

class RunContext {
public:
    explicit RunContext(
        std::shared_ptr<const RunOptions> options = std::make_shared<const RunOptions>());
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    // The settings of this run; immutable for its whole life.
    const std::shared_ptr<const RunOptions> opt;
    // The synonym base of the run ("[SYN]", the synonymize option): an empty base unless the
    // engine gives the program's before the workers start.
    std::shared_ptr<const SynonymBase> synonyms;

    // True asks every worker (and every wait) of this run to end after its current item.
    std::atomic<bool> run_stop_flag{false};

    // The one lock the run's workers share for the sections that must not interleave.
    WaitTimedMutex thread_lock;

    // File-line macro positions; 0 at run start.
    std::atomic<std::int64_t> file_line_index_template{0};
    std::atomic<std::int64_t> file_line_index_cycle{0};
    std::atomic<std::int64_t> file_line_document_number{0};

    // The document line number for the next document, advancing the counter as the file-line
    // settings ask: by `opt_file_lines_count` when several ordered lines go to each document as
    // one number, else by 1.
    std::int64_t takedocumentlinenumber();

    // The path of this run's loaded-links log, empty until the first logged link chooses it.
    // `logloadedlink` reads and writes it, and appends to the log, holding loaded_links_lock,
    // so the choice and the appends never interleave even without `thread_lock`.
    std::mutex loaded_links_lock;
    QString loaded_links_file_path;

    // Removes from the folder what writes of killed processes left there (the program's own
    // hidden temporary files, text/files/temporary_files.h), the first time the run asks for
    // that folder: before its first write there.
    void clearleftovers(const QString& folder);

private:
    std::mutex clearedlock_;
    QSet<QString> cleared_;
};

} // namespace hv
