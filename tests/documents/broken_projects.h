#pragma once
// Files that are no whole workbench project: a saved project file cut at ten places from 3 % to
// 93 % of its length and in the closing marker of five of its sections, and 100 KB of random
// bytes. (A cut right after a section's end cannot show: the file is then one of the forms a
// reader takes, a project without its later sections.)

#include <QByteArray>
#include <QList>

#include <random>

namespace hv::documents::test {

inline QList<QByteArray> brokenprojectfiles(const QByteArray& whole)
{
    QList<QByteArray> files;
    for (int k = 0; k < 10; ++k) files << whole.left(whole.size() * (3 + k * 10) / 100);
    // Cuts in a section's end: the section opened and not ended.
    for (const char* end : {"</TW1>", "</ATTR3>", "</STATEC>", "</HVPICTURES>", "</HVTAGS>"})
        files << whole.left(whole.indexOf(end) + 3);
    std::mt19937 random(55);
    QByteArray noise(100 * 1024, '\0');
    for (char& b : noise) b = char(random() & 0xFF);
    files << noise;
    return files;
}

} // namespace hv::documents::test
