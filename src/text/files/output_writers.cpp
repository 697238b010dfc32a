#include "text/files/output_writers.h"

#include "text/core/codec1251.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"
#include "text/files/text_files.h"
#include "text/run_context.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>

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

bool replacefile(const QString& path, const QByteArray& bytes)
{
#ifdef Q_OS_UNIX
    // A run writes thousands of documents and pictures: the temporary file and the atomic
    // rename keep a crash from leaving a half-written file, but unlike QSaveFile there is no
    // sync to disk per file, which would cap a run at the disk's sync rate.
    const QFileInfo target(path);
    QTemporaryFile f(target.absolutePath() + QStringLiteral("/.hv-XXXXXX"));
    if (!f.open()) return false;
    f.setAutoRemove(true);
    if (f.write(bytes) != bytes.size() || !f.flush()) return false;
    const QFileDevice::Permissions keep = target.exists()
                                              ? QFile::permissions(path)
                                              : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther;
    f.setPermissions(keep);
    f.close();
    if (::rename(QFile::encodeName(f.fileName()).constData(),
                 QFile::encodeName(path).constData()) != 0)
        return false;
    f.setAutoRemove(false);
    return true;
#else
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // An uncommitted save file removes its temporary file and leaves the target alone.
    if (f.write(bytes) != bytes.size()) return false;
    return f.commit();
#endif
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

bool writetextfile(const QString& text, const QString& path, const QString& mode)
{
    return replacefile(path, writerbytes(text, mode));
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
