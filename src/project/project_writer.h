#pragma once
// The project file writer: every stored setting as one tagged entry, in catalogue order.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

class QIODevice;

namespace hv::platform {
class Messages;
}

namespace hv::project {

class SettingsStore;

inline const QString projectheader = QStringLiteral("Harvella project file 2.07++ (parsing)");

// What a project file holds, taken from the store at one moment. Taking one costs next to
// nothing however long the lists are (a list's items are shared, not copied, until the list
// changes), so the main thread takes it and any thread may write it.
class ProjectSnapshot {
public:
    explicit ProjectSnapshot(const SettingsStore& store);

    // The items written for the list setting `slot` instead of the store's (the lines a run
    // holds off the link list besides it); nothing for a slot the snapshot has no list for.
    void setlistitems(QStringView slot, QStringList items);

    // The whole file as text (projecttext).
    QString text() const;
    // The first block (saveproj_part2).
    QString block1() const;
    // The file's bytes: a byte-order mark, then the text as UTF-8, written in pieces so that a
    // long list is never held whole a second time. False when a write fails.
    bool write(QIODevice& out) const;

private:
    struct Entry {
        const char* tag;
        QString value;
        QStringList items;
        bool islist;
    };
    template <typename Sink> void put(Sink& sink, std::size_t from, std::size_t to) const;

    std::vector<Entry> entries_;
    std::size_t block1_ = 0; // entries before it form the first block
};

// The first block: entries 1 to 273 (the scanner queue only while its switch is on), each
// followed by CR LF.
QString saveproj_part2(const SettingsStore& store);

// The whole file as text: header, first block, the empty line, the second block; CR LF after
// every line. The file holds it as UTF-8 behind a byte-order mark.
QString projecttext(const SettingsStore& store);

// Writes a snapshot through a temporary file renamed over path: a write that fails or is cut
// short leaves an existing file as it was. Shows nothing; false on failure.
bool writeprojectfile(const ProjectSnapshot& snapshot, const QString& path);

// Writes the project file through a temporary file renamed over the target, so that a failed
// save leaves an existing file as it was and creates nothing new. On failure shows the
// writer's message through messages and returns false. path is absolute or relative to the current
// folder.
bool saveproj(const SettingsStore& store, const QString& path, platform::Messages& messages);

} // namespace hv::project
