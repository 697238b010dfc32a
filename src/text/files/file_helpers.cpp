/*
 * Small helpers for folders, paths and interruptible waits; they share no state, and ensurefolder
 * reports no failure to its caller.
 */
#include "text/files/file_helpers.h"

#include "platform/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace hv {

QString getexefolder()
{
    return platform::programfolder();
}

void ensurefolder(const QString& folder)
{
    if (folder.isEmpty()) return;
    // The check precedes each of up to eleven tries, so an existing folder costs no mkpath.
    for (int attempt = 0; attempt <= 10; ++attempt) {
        if (QFileInfo(folder).isDir()) return;
        QDir().mkpath(folder);
    }
}

std::int64_t findfilesize(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) return -1;
    // A folder's directory entry carries no size.
    return info.isDir() ? 0 : std::int64_t(info.size());
}

namespace {
qsizetype lastseparator(const QString& path)
{
    // Gives -1 without a separator; the callers' + 1 then makes the whole path the name and the
    // folder empty.
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}
} // namespace

QString filenamepart(const QString& path)
{
    return path.mid(lastseparator(path) + 1);
}

QString folderpart(const QString& path)
{
    return path.left(lastseparator(path) + 1);
}

void waitms(int ms, const std::atomic<bool>& stopflag, const std::function<void()>& betweensteps)
{
    if (ms <= 0) return;
    // Whole 10 ms steps: 4 ms rounds to none and returns at once.
    const long steps = std::lrint(std::nearbyint(ms / 10.0));
    for (long i = 0; i < steps; ++i) {
        QThread::msleep(10);
        // Tested before the callback, so it isn't called once a stop is seen.
        if (stopflag.load()) return;
        if (betweensteps) betweensteps();
    }
}

} // namespace hv
