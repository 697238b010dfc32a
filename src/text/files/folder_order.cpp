#include "text/files/folder_order.h"

#include <QDirIterator>

#include <algorithm>
#include <vector>

namespace hv {

namespace {

char16_t upperunit(char16_t unit)
{
    // A unit of a surrogate pair has no case and stays as it is; so does a letter whose upper
    // case would need two units.
    const char32_t upper = QChar::toUpper(char32_t(unit));
    return upper <= 0xFFFF ? char16_t(upper) : unit;
}

// The units as numbers, a name before the longer names it begins.
int compareunits(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

QString upperkey(QStringView name)
{
    QString key(name.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(key.data());
    for (qsizetype i = 0; i < name.size(); ++i) out[i] = upperunit(name[i].unicode());
    return key;
}

// Sorting keys made once per name: a folder of many thousand names is sorted in a moment.
struct Keyed {
    QString key;
    QString name;
    qsizetype index;
};

bool before(const Keyed& a, const Keyed& b)
{
    const int bykey = compareunits(a.key, b.key);
    return bykey != 0 ? bykey < 0 : compareunits(a.name, b.name) < 0;
}

} // namespace

int comparefilenames(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = upperunit(a[i].unicode());
        const char16_t y = upperunit(b[i].unicode());
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return compareunits(a, b);
}

void sortfilenames(QStringList& names)
{
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) keyed.push_back({upperkey(names[i]), names[i], i});
    std::sort(keyed.begin(), keyed.end(), before);
    for (qsizetype i = 0; i < names.size(); ++i) names[i] = keyed[size_t(i)].name;
}

QFileInfoList folderentries(const QString& folder, QDir::Filters filters,
                            const std::atomic<bool>* stop)
{
    QFileInfoList entries;
    if (folder.isEmpty()) return entries;
    std::vector<Keyed> keyed;
    QDirIterator it(folder, filters);
    while (it.hasNext()) {
        if (stop && stop->load()) return {};
        it.next();
        QFileInfo info = it.fileInfo();
        QString name = info.fileName();
        keyed.push_back({upperkey(name), std::move(name), entries.size()});
        entries << std::move(info);
    }
    std::sort(keyed.begin(), keyed.end(), before);
    QFileInfoList sorted;
    sorted.reserve(entries.size());
    for (const Keyed& k : keyed) sorted << entries[k.index];
    return sorted;
}

} // namespace hv
