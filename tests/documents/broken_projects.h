#pragma once
// Files that are no whole workbench project: a saved project file cut at ten places from 3 % to
// 93 % of its length and right after four of its sections, and 100 KB of random bytes.

#include <QByteArray>
#include <QList>

#include <cstring>
#include <random>

namespace hv::documents::test {

inline QList<QByteArray> brokenprojectfiles(const QByteArray& whole)
{
    QList<QByteArray> files;
    for (int k = 0; k < 10; ++k) files << whole.left(whole.size() * (3 + k * 10) / 100);
    // Cuts at line ends, where only whole sections are lost.
    for (const char* end : {"</TW1>\r\n", "</ATTR3>\r\n", "</STATEC>\r\n", "</HVPICTURES>\r\n"})
        files << whole.left(whole.indexOf(end) + qsizetype(std::strlen(end)));
    std::mt19937 random(55);
    QByteArray noise(100 * 1024, '\0');
    for (char& b : noise) b = char(random() & 0xFF);
    files << noise;
    return files;
}

} // namespace hv::documents::test
