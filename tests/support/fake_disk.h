#pragma once
// A folder that acts as a disk of another kind for the program's writers, through their file
// calls (text/files/temporary_files.h): a FAT or exFAT disk, which takes no file mode and makes
// no hard links and no unnamed files; a disk whose mode changes fail with a given error; a
// read-only disk. Everything outside the folder is the real disk. One at a time, made and
// dropped while no file is being written.

#include "text/files/temporary_files.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hv::test {

struct DiskKind {
    // A mode change fails with this error (0: it works).
    int modeerror = 0;
    // No hard links (EPERM, as the FAT driver answers).
    bool nolinks = false;
    // No unnamed files (EOPNOTSUPP).
    bool nounnamed = false;
    // Every new file refused (EROFS).
    bool readonly = false;
    // Called with its path once a hidden file of the program's own is made in the folder.
    void (*madehidden)(const char* path) = nullptr;
};

// FAT as a desktop mounts a USB stick: EPERM for a mode, no links, no unnamed files.
inline DiskKind fatdisk()
{
    DiskKind kind;
    kind.modeerror = EPERM;
    kind.nolinks = true;
    kind.nounnamed = true;
    return kind;
}

class FakeDisk {
public:
    FakeDisk(const QString& folder, DiskKind kind)
    {
        state().folder = QFile::encodeName(QFileInfo(folder).absoluteFilePath());
        while (state().folder.endsWith('/')) state().folder.chop(1);
        state().canonical = QFile::encodeName(QFileInfo(folder).canonicalFilePath());
        state().kind = kind;
        FileCalls& calls = filecalls();
        calls.open = &fakeopen;
        calls.fchmod = &fakefchmod;
        calls.linkat = &fakelinkat;
    }
    ~FakeDisk()
    {
        filecalls().reset();
        state() = State();
    }
    FakeDisk(const FakeDisk&) = delete;
    FakeDisk& operator=(const FakeDisk&) = delete;

private:
    struct State {
        QByteArray folder, canonical;
        DiskKind kind;
    };
    static State& state()
    {
        static State s;
        return s;
    }
    static bool below(QByteArrayView path, const QByteArray& folder)
    {
        return !folder.isEmpty() && path.startsWith(folder) &&
               (path.size() == folder.size() || path[folder.size()] == '/');
    }
    static bool inside(QByteArrayView path)
    {
        return below(path, state().folder) || below(path, state().canonical);
    }
    // The file an open descriptor stands for (an unnamed one's folder and "#… (deleted)").
    static bool fdinside(int fd)
    {
        char self[32];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        char target[PATH_MAX];
        const ssize_t n = ::readlink(self, target, sizeof target - 1);
        return n > 0 && inside(QByteArrayView(target, n));
    }
    static int fakeopen(const char* path, int flags, mode_t mode)
    {
        const DiskKind& kind = state().kind;
        if (inside(path)) {
            const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
            if (kind.readonly && (unnamed || (flags & O_CREAT))) {
                errno = EROFS;
                return -1;
            }
            if (unnamed && kind.nounnamed) {
                errno = EOPNOTSUPP;
                return -1;
            }
        }
        const int fd = ::open(path, flags, mode);
        if (fd >= 0 && (flags & O_CREAT) && kind.madehidden && inside(path)) {
            const char* slash = std::strrchr(path, '/');
            if (slash && slash[1] == '.') kind.madehidden(path);
        }
        return fd;
    }
    static int fakefchmod(int fd, mode_t mode)
    {
        if (state().kind.modeerror != 0 && fdinside(fd)) {
            errno = state().kind.modeerror;
            return -1;
        }
        return ::fchmod(fd, mode);
    }
    static int fakelinkat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath,
                          int flags)
    {
        if (state().kind.nolinks && inside(newpath)) {
            errno = EPERM;
            return -1;
        }
        return ::linkat(olddirfd, oldpath, newdirfd, newpath, flags);
    }
};

} // namespace hv::test
