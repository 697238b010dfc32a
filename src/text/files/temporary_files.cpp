#include "text/files/temporary_files.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hv {

namespace {

int systemopen(const char* path, int flags, mode_t mode)
{
    return ::open(path, flags, mode);
}

int systemfchmod(int fd, mode_t mode)
{
    return ::fchmod(fd, mode);
}

int systemlinkat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, int flags)
{
    return ::linkat(olddirfd, oldpath, newdirfd, newpath, flags);
}

// The disks (by device) on which an unnamed file was found unable to get a name.
struct NamelessDisks {
    std::atomic<bool> any{false};
    std::mutex mutex;
    std::vector<dev_t> devices;

    bool holds(dev_t device)
    {
        std::lock_guard lock(mutex);
        return std::find(devices.begin(), devices.end(), device) != devices.end();
    }
    void add(dev_t device)
    {
        std::lock_guard lock(mutex);
        if (std::find(devices.begin(), devices.end(), device) == devices.end())
            devices.push_back(device);
        any = true;
    }
};

NamelessDisks& namelessdisks()
{
    static NamelessDisks disks;
    return disks;
}

// The process id in the name of a temporary file of the kind (kind, process id, "-", serial),
// 0 for any other name.
qint64 ownerof(QByteArrayView name, QByteArrayView kind)
{
    if (!name.startsWith(kind)) return 0;
    const QByteArrayView rest = name.sliced(kind.size());
    const qsizetype dash = rest.indexOf('-');
    if (dash <= 0 || dash + 1 >= rest.size()) return 0;
    const auto digitsonly = [](QByteArrayView digits) {
        return std::all_of(digits.begin(), digits.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digitsonly(rest.first(dash)) || !digitsonly(rest.sliced(dash + 1))) return 0;
    // More digits than any process id has.
    if (dash > 10) return 0;
    const qint64 pid = rest.first(dash).toLongLong();
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() ? pid : 0;
}

} // namespace

bool writeall(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

void FileCalls::reset()
{
    open = &systemopen;
    fchmod = &systemfchmod;
    linkat = &systemlinkat;
}

FileCalls& filecalls()
{
    static FileCalls calls{&systemopen, &systemfchmod, &systemlinkat};
    return calls;
}

int createowntemporary(const QByteArray& folder, const char* kind, int flags, QByteArray& path)
{
    static std::atomic<quint64> serial{0};
    const QByteArray stem = folder + '/' + kind + QByteArray::number(::getpid()) + '-';
    // A name left by a killed process of the same id is passed over.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QByteArray candidate = stem + QByteArray::number(++serial);
        const int fd = filecalls().open.load()(
            candidate.constData(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            path = candidate;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

int openunnamed(const QByteArray& folder, int flags, mode_t mode)
{
#if defined(Q_OS_LINUX) && defined(O_TMPFILE)
    // An unnamed file is given its name through /proc; without /proc it could never be.
    static const bool canname = ::access("/proc/self/fd", X_OK) == 0;
    if (!canname) return -1;
    const int fd = filecalls().open.load()(folder.constData(), O_TMPFILE | flags | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    NamelessDisks& nameless = namelessdisks();
    if (nameless.any.load()) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || nameless.holds(st.st_dev)) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
#else
    Q_UNUSED(folder);
    Q_UNUSED(flags);
    Q_UNUSED(mode);
    return -1;
#endif
}

int nameunnamedcopy(int fd, const QByteArray& folder, const char* kind, QByteArray& path)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0) namelessdisks().add(st.st_dev);
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    const int from = ::open(self, O_RDONLY | O_CLOEXEC);
    ::close(fd);
    if (from < 0) return -1;
    QByteArray named;
    const int to = createowntemporary(folder, kind, O_RDWR, named);
    bool ok = to >= 0;
    char buffer[64 * 1024];
    while (ok) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = writeall(to, buffer, size_t(n));
    }
    ::close(from);
    if (!ok) {
        if (to >= 0) {
            ::close(to);
            ::unlink(named.constData());
        }
        return -1;
    }
    path = named;
    return to;
}

bool setfilemode(int fd, mode_t mode)
{
    if (filecalls().fchmod.load()(fd, mode) == 0) return true;
    // A disk without modes (FAT, exFAT, many FUSE file systems) keeps the one its mount gives.
    return errno == EPERM || errno == ENOSYS || errno == ENOTSUP || errno == EOPNOTSUPP;
}

bool linkunsupported(int error)
{
    // EPERM: the disk has no hard links (FAT, exFAT); EXDEV and EMLINK: none that reach the
    // name, or no more of them.
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS ||
           error == EXDEV || error == EMLINK;
}

int linkfile(int olddirfd, const char* from, const char* to, int flags)
{
    return filecalls().linkat.load()(olddirfd, from, AT_FDCWD, to, flags);
}

bool renamenoreplace(const QByteArray& from, const QByteArray& to)
{
#if defined(Q_OS_LINUX) && defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) return false;
#endif
    // Only a file another program makes between the look and the rename can be replaced.
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0 || errno != ENOENT) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

void removedeadleftovers(const QString& folder)
{
#if defined(Q_OS_UNIX)
    // The longer kind first: a spare's name also begins as a replacing file's.
    static const QByteArrayView kinds[] = {sparekind, replacingkind, picturekind, downloadkind};
    const QStringList names = QDir(folder).entryList(
        {QStringLiteral(".hv-*"), QStringLiteral(".picture-*"), QStringLiteral(".download-*")},
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    const QByteArray base = QFile::encodeName(folder) + '/';
    for (const QString& name : names) {
        const QByteArray encoded = QFile::encodeName(name);
        qint64 pid = 0;
        for (const QByteArrayView kind : kinds) {
            if (!encoded.startsWith(kind)) continue;
            pid = ownerof(encoded, kind);
            break;
        }
        if (pid <= 0 || pid == ::getpid()) continue;
        // Only a process that is gone has left it; a living one may still be writing it.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        const QByteArray path = base + encoded;
        struct stat st {};
        // Only a plain file of this user: never another user's, never through a link.
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        ::unlink(path.constData());
    }
#else
    Q_UNUSED(folder);
#endif
}

} // namespace hv
