#pragma once
// The process's peak resident size as Linux keeps it, for the benchmarks that report how much
// memory a run took at its height.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace hv::bench {

// The peak counts from now on (what the process holds now stays in it).
inline void resetpeakmemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// Peak resident size in megabytes since the last reset.
inline double peakmemorymb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

} // namespace hv::bench
