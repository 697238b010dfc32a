#include "platform/program_folder_lock.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <algorithm>
#include <utility>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace hv::platform {

namespace {

// The one request and its answer on the folder's socket, a line each.
constexpr char showrequest[] = "show";
constexpr char shownanswer[] = "shown";
// A request longer than this is no request of ours.
constexpr qint64 longestrequest = 64;

// How long a start looks for a listener on the folder's socket before it counts as silent: the
// program holding the folder listens a moment after it takes the lock, and a loaded machine may
// hold it between the two.
constexpr int connectms = 500;
constexpr int connectpausems = 20;

// How long an empty lock file (its maker between creating it and writing its process in) is
// given before it counts as a leftover of a process killed right there.
constexpr int emptylockms = 200;
constexpr int emptylockpausems = 10;
// Takes over and fresh tries before the lock counts as held: only programs that keep starting
// on the same folder at the same moment could use them up.
constexpr int lockattempts = 50;

QString withoutslash(const QString& folder)
{
    return QDir(folder).absolutePath();
}

QString currentuser()
{
#if defined(Q_OS_UNIX)
    return QString::number(::geteuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

// True when a program listens on the socket now.
void drop(QLocalSocket& socket)
{
    socket.abort();
    socket.deleteLater();
}

bool answering(const QString& name)
{
    QLocalSocket probe;
    probe.connectToServer(name);
    const bool up = probe.waitForConnected(connectms);
    probe.abort();
    return up;
}

} // namespace

ProgramFolderLock::ProgramFolderLock(const QString& folder)
    : folder_(withoutslash(folder)),
      lock_(folder_ + QLatin1Char('/') + QLatin1String(programfolderlockfile))
{
    // The program holds its folder for hours: a lock is never old enough to be taken for that.
    lock_.setStaleLockTime(0);
}

ProgramFolderLock::State ProgramFolderLock::take()
{
    holder_ = 0;
    const QString socket = programfoldersocketname(folder_);
    QDeadlineTimer empty(emptylockms);
    for (int attempt = 0; attempt < lockattempts; ++attempt) {
        // A lock whose process is gone, or whose number a program of another name has now, is
        // removed here already.
        if (lock_.tryLock(0)) {
            // A program that still answers on the folder's socket holds the folder, even though
            // its lock file was removed under it.
            if (!answering(socket)) return State::held;
            lock_.unlock();
            return State::heldelsewhere;
        }
        if (lock_.error() != QLockFile::LockFailedError)
            return answering(socket) ? State::heldelsewhere : State::unavailable;
        qint64 pid = 0;
        QString host;
        QString app;
        const bool known = lock_.getLockInfo(&pid, &host, &app);
        if (!known && !empty.hasExpired()) {
            QThread::msleep(emptylockpausems);
            continue;
        }
        // The system's lock on the file goes with the process that held it: a lock file that no
        // process holds any more is a leftover, whatever process its number names now (another
        // program of this name, or the one a backup's copy of the folder was taken from). A
        // lock file is only written once its maker holds that lock, so a readable one is never
        // one being made.
        if (lock_.removeStaleLockFile() || !QFileInfo::exists(lock_.fileName())) continue;
        holder_ = known ? pid : 0;
        return State::heldelsewhere;
    }
    return State::heldelsewhere;
}

QString programfoldersocketname(const QString& folder)
{
    QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty()) path = withoutslash(folder);
    const QByteArray hash =
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("harvella-%1-%2").arg(currentuser(), QString::fromLatin1(hash));
}

ProgramFolderServer::ProgramFolderServer(const QString& folder, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this))
{
    server_->setObjectName(QStringLiteral("programfolderserver"));
    // Only this user's later starts may ask.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = programfoldersocketname(folder);
    // The caller holds the folder's lock, so a socket under this name is a killed program's.
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) return;
    connect(server_, &QLocalServer::newConnection, this, &ProgramFolderServer::accept);
}

ProgramFolderServer::~ProgramFolderServer() = default;

bool ProgramFolderServer::listening() const
{
    return server_->isListening();
}

void ProgramFolderServer::onshow(std::function<void()> show)
{
    show_ = std::move(show);
    if (show_ && std::exchange(pending_, false)) show_();
}

void ProgramFolderServer::close()
{
    show_ = nullptr;
    server_->close();
}

void ProgramFolderServer::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { request(*socket); });
        if (socket->bytesAvailable() > 0) request(*socket);
    }
}

void ProgramFolderServer::request(QLocalSocket& socket)
{
    if (!socket.canReadLine()) {
        if (socket.bytesAvailable() > longestrequest) drop(socket);
        return;
    }
    if (socket.readLine(longestrequest).trimmed() != showrequest) {
        drop(socket);
        return;
    }
    if (show_)
        show_();
    else
        pending_ = true;
    socket.write(QByteArray(shownanswer) + '\n');
    // The answer goes out before the connection closes.
    socket.disconnectFromServer();
}

bool askrunningprogramtoshow(const QString& folder, int timeoutms)
{
    const QString name = programfoldersocketname(folder);
    QDeadlineTimer deadline(timeoutms);
    QDeadlineTimer connecting(std::min(connectms, timeoutms));
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(name);
        if (socket.waitForConnected(int(connecting.remainingTime()))) break;
        socket.abort();
        if (connecting.remainingTime() <= connectpausems) return false;
        QThread::msleep(connectpausems);
    }
    socket.write(QByteArray(showrequest) + '\n');
    socket.flush();
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.readLine(longestrequest).trimmed() == shownanswer;
}

} // namespace hv::platform
