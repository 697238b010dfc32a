/*
 * Builds on QTemporaryDir, which makes a uniquely named folder and removes it with the object.
 * Names passed to write, read and exists are joined to that folder's path by file().
 */
#include "support/temp_dir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace hv::test {

TempDir::TempDir() : dir_(QDir::tempPath() + QStringLiteral("/hvtest-XXXXXX")) {}

QString TempDir::path() const
{
    return dir_.path() + QLatin1Char('/');
}

QString TempDir::write(const QString& name, const QByteArray& bytes) const
{
    const QString p = file(name);
    // QFile creates no folders, so for "a/b.txt" the subfolder "a" must exist before the open.
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return p;
}

QByteArray TempDir::read(const QString& name) const
{
    return readfile(file(name));
}

bool TempDir::exists(const QString& name) const
{
    return QFileInfo::exists(file(name));
}

QByteArray readfile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesbelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    // Directory order depends on the file system; sorting lets a test compare the list directly.
    files.sort();
    return files;
}

} // namespace hv::test
