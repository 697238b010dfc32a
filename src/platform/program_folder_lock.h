#pragma once
// One running program per program folder. Two programs on one folder would each write the
// settings, the link list and the auto-project at their close over what the other kept, and a
// finished run's addresses would come back; so the program holds a lock of its folder for its
// life, and a later start on the same folder asks the running one, through a local socket named
// after the folder, to show its main window instead of starting.

#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace hv::platform {

// The lock file in the program folder. It is hidden and lives beside the files it guards, so
// that it guards them wherever the folder is reached from (a link to it, another computer's
// mount); a copy of it in a backup names a process that holds nothing and is taken over.
inline constexpr const char* programfolderlockfile = ".harvella.lock";

class ProgramFolderLock {
public:
    enum class State {
        // This program holds the folder, for as long as the object lives.
        held,
        // Another running program holds it: nothing of the folder may change.
        heldelsewhere,
        // No lock can be made there (a read-only folder, a full disk): the program runs without.
        unavailable,
    };

    // `folder`: the program folder, with or without a trailing "/".
    explicit ProgramFolderLock(const QString& folder);
    // The lock file goes with a held lock.
    ~ProgramFolderLock() = default;
    ProgramFolderLock(const ProgramFolderLock&) = delete;
    ProgramFolderLock& operator=(const ProgramFolderLock&) = delete;

    // Takes the lock at once. A lock whose process is gone (killed, or its number now another
    // process's) is taken over without waiting, as is one a program holds no longer (a copy put
    // back from a backup). One that a running program holds, or a folder whose socket a running
    // program still answers on (its lock file removed under it), leaves the folder as it was.
    State take();
    // The process that holds the folder when take() said heldelsewhere; 0 when unknown.
    qint64 holder() const { return holder_; }

private:
    QString folder_;
    QLockFile lock_;
    qint64 holder_ = 0;
};

// The local socket of the program that holds `folder`: named after the folder's canonical path
// (the same for every spelling of it) and the user, so that programs on other folders or of
// other users never meet.
QString programfoldersocketname(const QString& folder);

// The running program's side: listens on the folder's socket and calls the show handler in the
// GUI thread for every later start that asks, then answers it. Make it once take() said the
// folder is not held elsewhere: a socket under the folder's name is then a killed program's, and
// it is removed before listening.
class ProgramFolderServer : public QObject {
    Q_OBJECT
public:
    explicit ProgramFolderServer(const QString& folder, QObject* parent = nullptr);
    ~ProgramFolderServer() override;

    // False when the socket could not be made: later starts are then told instead of answered.
    bool listening() const;
    // What a request does. Requests that came before it was set (while the program was still
    // starting) are handled at once, as one.
    void onshow(std::function<void()> show);
    // Stops answering, as the program ends: a later start is then told instead of answered.
    void close();

private:
    void accept();
    void request(QLocalSocket& socket);

    QLocalServer* server_;
    std::function<void()> show_;
    bool pending_ = false;
};

// A later start's request that the program holding `folder` show its main window: true once the
// program answered, within about `timeoutms`; false when nothing answers on the folder's socket.
bool askrunningprogramtoshow(const QString& folder, int timeoutms);

} // namespace hv::platform
