#pragma once
// The hidden files a write goes through before the file gets its name, and the system calls by
// which files are made and named where disks differ. FAT and exFAT hold no file modes and no
// hard links (their drivers answer a mode change with EPERM unless mounted "quiet"), and a FUSE
// file system may lack unnamed files (O_TMPFILE) as well: a mode the disk cannot take is no
// failure of the file, and where no link can be made a file is named by a rename that replaces
// nothing, as far as the file system can promise that.
//
// A temporary file of the program is named by its kind, the id of the process that made it
// and a serial (".hv-1234-7", ".picture-1234-8"): a process killed while it wrote leaves it
// behind, and only such a file of a process that no longer lives is ever removed.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>

#include <sys/types.h>

namespace hv {

// The calls the writers make and name files by: the system's own unless a test puts stand-ins
// of a disk of another kind in their place (while no file is being written).
struct FileCalls {
    using Open = int (*)(const char* path, int flags, mode_t mode);
    using Fchmod = int (*)(int fd, mode_t mode);
    using Linkat = int (*)(int olddirfd, const char* oldpath, int newdirfd, const char* newpath,
                           int flags);
    std::atomic<Open> open;
    std::atomic<Fchmod> fchmod;
    std::atomic<Linkat> linkat;
    // Back to the system's own calls.
    void reset();
};
FileCalls& filecalls();

// The kinds of the program's temporary files, as their names begin.
inline constexpr const char* replacingkind = ".hv-";
inline constexpr const char* sparekind = ".hv-spare-";
inline constexpr const char* picturekind = ".picture-";
inline constexpr const char* downloadkind = ".download-";

// A new hidden file of the kind in the folder, opened with `flags` (O_WRONLY or O_RDWR) and
// mode 0600; its path in `path`. -1 (errno set) when none could be made.
int createowntemporary(const QByteArray& folder, const char* kind, int flags, QByteArray& path);

// A file without a name in the folder (O_TMPFILE), named later through /proc; -1 where the
// system or the disk has none, or where one was found unable to get a name.
int openunnamed(const QByteArray& folder, int flags, mode_t mode);
// The unnamed file could not be given a name (linkunsupported): files on its disk are made
// with names from now on, and its content moves into a new temporary file of the kind beside
// it, whose descriptor (read and write, at the end) and path are given; the unnamed one is
// closed. -1 when the copy failed.
int nameunnamedcopy(int fd, const QByteArray& folder, const char* kind, QByteArray& path);

// Every byte written, through interruptions and short writes; false at the first error.
bool writeall(int fd, const char* data, size_t size);

// The mode set; true also where the disk holds no modes.
bool setfilemode(int fd, mode_t mode);
// The error of a link says the disk has no hard links (or none to an unnamed file).
bool linkunsupported(int error);
// Makes the file at `to` a link to `from` (the calls' linkat): 0, or -1 with errno.
int linkfile(int olddirfd, const char* from, const char* to, int flags);

// `from` renamed to `to` unless something stands there (then false with errno EEXIST). Where
// the file system cannot promise that, the look and the rename are two steps.
bool renamenoreplace(const QByteArray& from, const QByteArray& to);

// Removes from the folder every temporary file of the program's kinds whose process no longer
// lives: what a killed write left. A file of a living process, of another user's process, or
// of any other name stays.
void removedeadleftovers(const QString& folder);

} // namespace hv
