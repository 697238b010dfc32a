#pragma once
// Folder contents in name order. The Windows file system keeps a folder's names in order and
// hands them out so; a Linux folder gives them in no order at all (hash order on ext4), so every
// listing that shows a folder as it is sorts its names the Windows way first.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>

namespace hv {

// The order of two names of one folder: each UTF-16 unit upper-cased on its own (Unicode's
// simple upper case, as the Windows file system's table has it), the units compared as numbers,
// a name before the longer names it begins. So "article_21" comes before "article_4", "ab"
// before "a_b" ("_" lies above the capitals) and "Ёж" before "арбуз". Names equal but for case,
// which a Linux folder can hold side by side, follow their own units ("A.txt", then "a.txt"),
// so that the order is always one and the same.
// Negative, 0 or positive as a is before, the same as or after b.
int comparefilenames(QStringView a, QStringView b);

// The names in that order.
void sortfilenames(QStringList& names);

// The entries of a folder in that order: what QDirIterator gives for the filters, sorted. A
// folder that cannot be read has none. A set `stop` ends the reading early: the caller is
// stopping, and nothing is given.
QFileInfoList folderentries(const QString& folder, QDir::Filters filters,
                            const std::atomic<bool>* stop = nullptr);

} // namespace hv
