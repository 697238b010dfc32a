#pragma once
// A temporary folder for one test, removed afterwards.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace hv::test {

class TempDir {
public:
    TempDir();
    // Absolute path with a trailing "/".
    QString path() const;
    QString file(const QString& name) const { return path() + name; }
    // Writes bytes to a file below the folder, creating subfolders; returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;
    bool exists(const QString& name) const;

private:
    QTemporaryDir dir_;
};

// The whole content of a file; empty when it cannot be read.
QByteArray readfile(const QString& path);

// Every file below the folder, hidden and special ones too, as sorted paths relative to it.
QStringList filesbelow(const QString& folder);

} // namespace hv::test
