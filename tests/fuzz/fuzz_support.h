#pragma once
// What the fuzz targets share: the input put into a file (the readers take files, as the
// program gives them), and the checks that end a run with a finding.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace hv::fuzz {

// A folder of this process for the inputs and what the writers write, removed at the end.
inline const QString& folder()
{
    // Never freed: the removal at exit still needs it.
    static const QString* path = [] {
        const QString base = qEnvironmentVariable("TMPDIR", QStringLiteral("/tmp"));
        auto* p =
            new QString(base + QStringLiteral("/hv-fuzz-") + QString::number(::getpid()) + u'/');
        QDir().mkpath(*p);
        std::atexit([] { QDir(folder()).removeRecursively(); });
        return p;
    }();
    return *path;
}

// The input as a file of the folder.
inline QString putfile(const QString& name, const uint8_t* data, size_t size)
{
    const QString path = folder() + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(reinterpret_cast<const char*>(data), qsizetype(size));
    return path;
}

// A finding: said, then the run ends so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

inline void check(bool holds, const char* what)
{
    if (!holds) fail(what);
}

// A text as any file can hold it: a lone surrogate (a UTF-16 file can give one) has no form in
// UTF-8, so a writer puts "?" in its place, as for a character Windows-1251 lacks.
inline QString writable(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c.isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate()) out[i] = u'?';
    }
    return out;
}

} // namespace hv::fuzz
