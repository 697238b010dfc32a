#pragma once
// The commands that change the main link list as a whole: reading and writing list files, and
// the three long passes (duplicates, blanks, filters) that run on a copy of the list in a worker
// thread while the window shows their progress, the result replacing the list in one batch.

#include "links/link_filters.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

namespace hv::links {

// What a long pass reports while it goes, and the stop request it reads. Written by the worker,
// read by the window's gauge.
struct ListPassProgress {
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    // The progress window's stop (progress_stop_flag); may be null.
    const std::atomic_bool* stop = nullptr;
    // Called in the worker after each step with the count done; a watcher (the window's
    // tests) may hold the pass there.
    std::function<void(qint64)> onstep;

    bool stopped() const { return stop && stop->load(); }
    // One step of the pass: the count done for the window's gauge, then the watcher.
    void advance(qint64 count)
    {
        done.store(count, std::memory_order_relaxed);
        if (onstep) onstep(count);
    }
    // 0 to 100, halves to even.
    int percent() const;
};

// What a pass ended with: the new list, and whether the stop cut it short.
struct ListPassResult {
    QStringList items;
    bool stopped = false;
};

// "загрузить из файла": the file's lines by its byte-order mark (Windows-1251 without one),
// empty lines dropped, a NUL read as U+FFFD; nullopt when the file cannot be read.
std::optional<QStringList> readlinklistfile(const QString& path);

// "сохранить в файл": every entry followed by CR LF, in Windows-1251, through a temporary file;
// false when it could not be written.
bool savelinklistfile(const QString& path, const QStringList& items);

// The key "удалить дубли" compares: the entry up to and with the "[" of its first "[PARAM]:",
// the whole entry without one; case-folded by the program's case table.
QString duplicatekey(const QString& entry);

// "удалить дубли": the first entry of each key kept, in order, with its own parameters. A stop
// abandons the pass (the caller keeps the list as it was).
ListPassResult removeduplicatelinks(const QStringList& items, ListPassProgress& progress);

// "удалить пробелы в начале и в конце каждой ссылки": trimtext of every entry, empty ones
// dropped. A stop abandons the pass.
ListPassResult trimlinks(const QStringList& items, ListPassProgress& progress);

// The rules of the filter command: the filter window's rule memo when it holds "|", else none.
QString linklistrules(const LinkFilterSettings& filters);

// "применить фильтры к списку ссылок": performfilters of every entry, then the rules (letter
// case ignored); empty entries dropped. After a stop the entries not yet reached stay as they
// were.
ListPassResult filterlinklist(const QStringList& items, const LinkFilterSettings& filters,
                              const QString& rules, ListPassProgress& progress);

} // namespace hv::links
