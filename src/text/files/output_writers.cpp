#include "text/files/output_writers.h"

#include "text/core/codec1251.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"
#include "text/files/temporary_files.h"
#include "text/files/text_files.h"
#include "text/run_context.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hv {

namespace {

const QByteArray utf8mark = QByteArrayLiteral("\xEF\xBB\xBF");

QByteArray encodeformode(const QString& text, const QString& mode)
{
    return mode == QLatin1String("UTF8") ? text.toUtf8() : encode1251(text);
}

// The bytes a writer puts down for a text: the text with one final CR LF dropped.
QByteArray writerbytes(QString text, const QString& mode)
{
    if (text.endsWith(CRLF)) text.chop(2);
    return encodeformode(text, mode);
}

} // namespace

ReplacingFile::ReplacingFile(const QString& path, NextPath elsewhere)
    : path_(path), elsewhere_(std::move(elsewhere))
{
}

ReplacingFile::~ReplacingFile()
{
    if (fd_ >= 0) ::close(fd_);
    // An uncommitted file leaves nothing behind.
    if (!temporary_.isEmpty()) ::unlink(temporary_.constData());
}

namespace {

// The mode a new file is given.
constexpr mode_t new_file_mode = 0644;

#if defined(Q_OS_LINUX) && defined(O_TMPFILE)
// Whether the process's file mode mask lets an unnamed file opened with the new file mode have
// that mode already (then it needs no change before it is named). The mask is read once, from
// /proc, since asking for it sets it; the program never changes it.
bool maskkeepsnewmode()
{
    static const bool keeps = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) return false;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            return ok && (mask & new_file_mode) == 0;
        }
        return false;
    }();
    return keeps;
}
#endif

} // namespace

QByteArray ReplacingFile::folder() const
{
    return QFile::encodeName(QFileInfo(path_).absolutePath());
}

bool ReplacingFile::open()
{
#if defined(Q_OS_LINUX) && defined(O_TMPFILE)
    fd_ = openunnamed(folder(), O_WRONLY, maskkeepsnewmode() ? new_file_mode : 0600);
    if (fd_ >= 0) return true;
#endif
    fd_ = createowntemporary(folder(), replacingkind, O_WRONLY, temporary_);
    failed_ = fd_ < 0;
    return !failed_;
}

bool ReplacingFile::write(QByteArrayView bytes)
{
    if (failed_ || fd_ < 0) return false;
    if (!writeall(fd_, bytes.data(), size_t(bytes.size()))) failed_ = true;
    return !failed_;
}

ReplacingFile::Commit ReplacingFile::commitunnamed()
{
#if defined(Q_OS_LINUX) && defined(O_TMPFILE)
    const QByteArray path = QFile::encodeName(path_);
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
    // The link is tried first: looking for a name that is not there yet waits for the folder
    // that every worker's files change, and costs most writes (pictures, documents) a third
    // of their speed when many workers write into one folder.
    if (!maskkeepsnewmode() && !setfilemode(fd_, new_file_mode)) return Commit::failed;
    // The link never replaces, so a file that must not replace another just tries the next
    // path: whatever stands at one, however recently made, is left alone.
    for (QByteArray at = path;; at = QFile::encodeName(path_)) {
        if (linkfile(AT_FDCWD, self, at.constData(), AT_SYMLINK_FOLLOW) == 0) return Commit::done;
        if (linkunsupported(errno)) return Commit::nolinks;
        if (errno != EEXIST) return Commit::failed;
        if (!elsewhere_) break;
        path_ = elsewhere_(path_);
        if (path_.isEmpty()) return Commit::failed;
    }
    // The old file's permissions stay.
    struct stat old {};
    if (::stat(path.constData(), &old) == 0 && !setfilemode(fd_, old.st_mode & 0777))
        return Commit::failed;
    // Something stands at the path: the file gets a temporary name and replaces it.
    const QByteArray folder = QFile::encodeName(QFileInfo(path_).absolutePath());
    static std::atomic<quint64> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temporary = folder + '/' + replacingkind + QByteArray::number(::getpid()) +
                                     '-' + QByteArray::number(++serial);
        if (linkfile(AT_FDCWD, self, temporary.constData(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) continue;
            return linkunsupported(errno) ? Commit::nolinks : Commit::failed;
        }
        if (::rename(temporary.constData(), path.constData()) == 0) return Commit::done;
        ::unlink(temporary.constData());
        return Commit::failed;
    }
#endif
    return Commit::failed;
}

bool ReplacingFile::commitnamed()
{
    const QByteArray temporary = temporary_;
    const QByteArray path = QFile::encodeName(path_);
    // A file that replaces nothing is new; otherwise the old file's permissions stay.
    struct stat old {};
    const mode_t mode =
        !elsewhere_ && ::stat(path.constData(), &old) == 0 ? old.st_mode & 0777 : new_file_mode;
    const bool moded = setfilemode(fd_, mode);
    // Closed before it is named, and the close looked at: a network file system may report a
    // failed write only there.
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!moded || !closed) return false;
    bool named = false;
    if (elsewhere_) {
        // The rename takes the first path where nothing stands.
        for (;;) {
            named = renamenoreplace(temporary, QFile::encodeName(path_));
            if (named || errno != EEXIST) break;
            path_ = elsewhere_(path_);
            if (path_.isEmpty()) break;
        }
    } else {
        named = ::rename(temporary.constData(), path.constData()) == 0;
    }
    // A file not named is left to the destructor, which removes it.
    if (named) temporary_.clear();
    return named;
}

bool ReplacingFile::commit()
{
    if (failed_ || fd_ < 0) return false;
    if (temporary_.isEmpty()) {
        const Commit how = commitunnamed();
        if (how != Commit::nolinks) {
            // The file has its name now; the close's own result was never looked at.
            ::close(fd_);
            fd_ = -1;
            return how == Commit::done;
        }
        // A disk with unnamed files but without links to them: the file is copied into a
        // temporary file with a name, which is renamed.
        fd_ = nameunnamedcopy(fd_, folder(), replacingkind, temporary_);
        if (fd_ < 0) return false;
    }
    return commitnamed();
}

bool writelinesfile(const QString& path, QStringView text, bool utf8, bool joined,
                    const NextPath& elsewhere)
{
    ReplacingFile f(path, elsewhere);
    if (!f.open()) return false;
    // The lines are encoded into a buffer that is written whenever it is full; a line longer
    // than the buffer is encoded in parts, and a pair of surrogates is never cut in two.
    constexpr qsizetype chunk = 64 * 1024;
    // Each thread keeps its buffer from file to file: a run's workers write thousands of
    // documents, and a fresh buffer each time costs an allocation and its first touches.
    thread_local QByteArray buffer;
    buffer.resize(0);
    buffer.reserve(3 * chunk + 16);
    if (utf8) buffer.append(utf8mark);
    bool ok = true;
    const auto flush = [&] {
        ok = ok && f.write(buffer);
        buffer.resize(0);
    };
    const auto put = [&](QStringView piece) {
        while (!piece.isEmpty()) {
            qsizetype take = std::min(piece.size(), chunk);
            if (take < piece.size() && take > 1 && piece[take - 1].isHighSurrogate()) --take;
            const QStringView part = piece.left(take);
            if (utf8)
                buffer.append(part.toUtf8());
            else
                append1251(buffer, part);
            piece = piece.mid(take);
            if (buffer.size() >= chunk) flush();
        }
    };
    // A text whose lines are joined already goes in pieces of the buffer's size instead of a
    // line and a line break at a time.
    if (joined || crlfbreaksonly(text)) {
        put(text);
        if (!text.isEmpty() && !text.endsWith(CRLF)) put(CRLF);
    } else {
        forjoinedlines(text, put);
    }
    flush();
    return ok && f.commit();
}

bool replacefile(const QString& path, const QByteArray& bytes, const NextPath& elsewhere)
{
    ReplacingFile f(path, elsewhere);
    return f.open() && f.write(bytes) && f.commit();
}

namespace {

// Appends to the end of the file; a failed append is cut back to the former length.
bool appendbytes(const QString& path, const QByteArray& bytes, bool createmissing)
{
    QFile f(path);
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Append;
    if (!createmissing) mode |= QIODevice::ExistingOnly;
    if (!f.open(mode)) return false;
    if (bytes.isEmpty()) return true;
    const qint64 before = f.size();
    if (f.write(bytes) == bytes.size() && f.flush()) return true;
    f.resize(before);
    return false;
}

// True when the file holds something (more than a UTF-8 mark) after which an appended text
// would continue its last line; false when it ends with a line break, is empty or unreadable.
bool endsinsideline(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const qint64 size = f.size();
    if (size == 0 || (size == utf8mark.size() && f.read(utf8mark.size()) == utf8mark)) return false;
    if (!f.seek(size - 1)) return false;
    const QByteArray last = f.read(1);
    return last != "\n" && last != "\r";
}

// True when the file could be read and holds no line (a lone mark counts as empty).
bool holdsnoline(const QString& path)
{
    bool ok = false;
    const QString text = readtextfile(path, &ok);
    return ok && splitlines(text).isEmpty();
}

QString projectname(const QString& projectpath)
{
    // A project that was never saved has no folder in its path and no name of its own.
    QString name = filenamepart(projectpath);
    if (name == projectpath) name.clear();
    if (name.endsWith(QLatin1String(".hvp"))) name.chop(4);
    return name.isEmpty() ? QStringLiteral("loadedlinks") : name;
}

QString chooseloadedlinkspath(const QString& projectpath, const QString& folder)
{
    const QString name = folder + projectname(projectpath);
    QString path = name + QStringLiteral(".txt");
    for (qint64 n = 2; QFileInfo::exists(path); ++n)
        path = name + QLatin1Char('_') + QString::number(n) + QStringLiteral(".txt");
    return path;
}

} // namespace

bool reservefile(const QString& path)
{
    return replacefile(path, QByteArray());
}

bool createemptyfile(const QString& path, bool utf8)
{
    return replacefile(path, utf8 ? utf8mark : QByteArray());
}

bool writefirstline(const QString& path, const QString& line, bool utf8)
{
    if (!holdsnoline(path)) return false;
    const QString text = line + CRLF;
    return replacefile(path, utf8 ? utf8mark + text.toUtf8() : encode1251(text));
}

bool writetextfile(const QString& text, const QString& path, const QString& mode,
                   const NextPath& elsewhere)
{
    return replacefile(path, writerbytes(text, mode), elsewhere);
}

bool appendtextfile(const QString& text, const QString& path, const QString& mode)
{
    QByteArray bytes = writerbytes(text, mode);
    // The writers leave no final line break, so what was written before may end inside its
    // last line: the text starts a line of its own rather than being glued to it.
    if (!bytes.isEmpty() && !text.startsWith(u'\r') && !text.startsWith(u'\n') &&
        endsinsideline(path))
        bytes.prepend("\r\n");
    return appendbytes(path, bytes, false);
}

bool appendifempty(const QString& text, const QString& path, const QString& mode)
{
    if (!holdsnoline(path)) return false;
    const QByteArray bytes = writerbytes(text, mode);
    return !bytes.isEmpty() && appendbytes(path, bytes, false);
}

bool logloadedlink(RunContext& run, const QString& link, const QString& projectpath,
                   const QString& folder)
{
    std::lock_guard lock(run.loaded_links_lock);
    if (run.loaded_links_file_path.isEmpty())
        run.loaded_links_file_path = chooseloadedlinkspath(projectpath, folder);
    return appendbytes(run.loaded_links_file_path, encode1251(link + CRLF), true);
}

} // namespace hv
