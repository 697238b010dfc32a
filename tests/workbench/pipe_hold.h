#pragma once
// A named pipe in place of a document or picture file: whoever opens it to read waits until the
// test lets it go, so a run is held at a known point however fast or slow the machine is. The
// test sees the reader arrive (the pipe's writing end opens only once a reader has it open) and
// lets it go with the bytes the file would hold. However the test ends, no reader is left
// waiting.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace hv::test {

// Reads the file to its end, waiting on a pipe until the test lets it go: what a program's hook
// does to hold a run where the hook is called.
inline void readthrough(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) file.readAll();
}

class PipeHold {
public:
    explicit PipeHold(const QString& path) : path_(QFile::encodeName(path))
    {
        QFile::remove(path);
        made_ = ::mkfifo(path_.constData(), 0600) == 0;
    }
    ~PipeHold()
    {
        // A reader that has the pipe open gets its end; a later one finds no file.
        const int any = ::open(path_.constData(), O_RDWR | O_NONBLOCK);
        ::unlink(path_.constData());
        if (any >= 0) ::close(any);
        if (fd_ >= 0) ::close(fd_);
    }
    PipeHold(const PipeHold&) = delete;
    PipeHold& operator=(const PipeHold&) = delete;

    bool made() const { return made_; }
    QString path() const { return QFile::decodeName(path_); }

    // True once something has opened the pipe to read it (asked without waiting).
    bool reached()
    {
        if (fd_ < 0) fd_ = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
        return fd_ >= 0;
    }
    // The reader gets `bytes` and the file's end.
    void release(const QByteArray& bytes = {})
    {
        if (!reached()) return;
        qsizetype at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.constData() + at, size_t(bytes.size() - at));
            if (n <= 0) break;
            at += n;
        }
        ::close(std::exchange(fd_, -1));
    }

private:
    QByteArray path_;
    bool made_ = false;
    int fd_ = -1;
};

} // namespace hv::test
