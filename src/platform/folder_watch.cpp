/*
 * Reports changes inside watched folders, through one inotify descriptor on Linux and through
 * QFileSystemWatcher elsewhere. On Linux the first watch() opens the descriptor and its notifier.
 * When events arrive, the notifier is switched off, a rest timer starts, and readevents() drains
 * the queue, gathers the names by folder and emits changed(), then settled(). An empty name list
 * stands for the folder as a whole. After clear() a later watch() starts afresh.
 */
#include "platform/folder_watch.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <QSocketNotifier>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>
#else
#include <QFileSystemWatcher>
#endif

namespace hv::platform {

#ifdef Q_OS_LINUX

struct FolderWatch::Private {
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    QTimer* rest = nullptr;
    // Two paths of one folder (through a link) share the system's watch.
    QHash<int, QStringList> folders;
    // The reverse of `folders`; both have to change together, or events would be told for a path
    // no longer watched.
    QHash<QString, int> ids;

    void forget(int id)
    {
        for (const QString& folder : folders.take(id)) ids.remove(folder);
    }
};

namespace {

// What comes and goes inside a folder, and the folder itself going; a folder's own changes of
// time or mode say nothing of its entries.
constexpr uint32_t watchedevents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                   IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

FolderWatch::FolderWatch(QObject* parent) : QObject(parent), d_(std::make_unique<Private>())
{
    d_->rest = new QTimer(this);
    d_->rest->setObjectName(QStringLiteral("rest"));
    d_->rest->setSingleShot(true);
    d_->rest->setInterval(restms);
    connect(d_->rest, &QTimer::timeout, this, [this] {
        if (d_->notifier) d_->notifier->setEnabled(true);
    });
}

FolderWatch::~FolderWatch()
{
    clear();
}

void FolderWatch::readevents()
{
    // Everything the system has queued is read at once and told once a folder, so a
    // burst of changes costs one round of work.
    QHash<QString, QSet<QString>> named;
    QSet<QString> whole;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        // The descriptor is non-blocking, so an empty queue ends the loop with -1 instead of
        // holding the thread.
        const ssize_t n = ::read(d_->fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length: the header is followed by `len` bytes of padded name.
            // Stepping on here keeps the `continue`s below from reading one record twice.
            at += ssize_t(sizeof(inotify_event) + e->len);
            // The system dropped events for want of room, so it is unknown which folders changed
            // and each watched path is reported whole.
            if (e->mask & IN_Q_OVERFLOW) {
                for (const QStringList& paths : std::as_const(d_->folders))
                    for (const QString& f : paths) whole.insert(f);
                continue;
            }
            const QStringList paths = d_->folders.value(e->wd);
            // Events still queued for a watch already removed, its closing IN_IGNORED among them,
            // find no paths and are passed over.
            if (paths.isEmpty()) continue;
            if (e->mask & IN_IGNORED) {
                // The folder went (or its file system was unmounted): its watch ended.
                d_->forget(e->wd);
                for (const QString& f : paths) whole.insert(f);
            } else if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                // A moved folder's watch would follow it to its new name.
                inotify_rm_watch(d_->fd, e->wd);
                d_->forget(e->wd);
                for (const QString& f : paths) whole.insert(f);
            } else if (e->len > 0) {
                const QString name = QFile::decodeName(e->name);
                for (const QString& f : paths) named[f].insert(name);
            }
        }
    }
    for (const QString& folder : std::as_const(whole)) {
        // The report of the whole folder covers its single names, so it is not told twice.
        named.remove(folder);
        emit changed(folder, {});
    }
    for (auto i = named.cbegin(); i != named.cend(); ++i) emit changed(i.key(), i.value().values());
    emit settled();
}

bool FolderWatch::watch(const QString& folder)
{
    if (d_->ids.contains(folder)) return true;
    if (d_->fd < 0) {
        d_->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (d_->fd < 0) return false;
        d_->notifier = new QSocketNotifier(d_->fd, QSocketNotifier::Read, this);
        connect(d_->notifier, &QSocketNotifier::activated, this, [this] {
            // Until the rest is over the system keeps what comes.
            d_->notifier->setEnabled(false);
            d_->rest->start();
            readevents();
        });
    }
    // For a folder already watched through another path the system returns the same id, so the
    // path joins that id's list. IN_ONLYDIR makes a path that is no folder fail here.
    const int id = inotify_add_watch(d_->fd, QFile::encodeName(folder).constData(), watchedevents);
    if (id < 0) return false;
    d_->folders[id] << folder;
    d_->ids.insert(folder, id);
    return true;
}

void FolderWatch::unwatch(const QString& folder)
{
    const auto i = d_->ids.constFind(folder);
    if (i == d_->ids.cend()) return;
    const int id = i.value();
    d_->ids.erase(i);
    QStringList& paths = d_->folders[id];
    paths.removeOne(folder);
    // With two paths on one id, dropping the first keeps the system's watch for the second; it is
    // removed with the last one.
    if (!paths.isEmpty()) return;
    d_->folders.remove(id);
    inotify_rm_watch(d_->fd, id);
}

void FolderWatch::clear()
{
    d_->folders.clear();
    d_->ids.clear();
    d_->rest->stop();
    // The notifier goes before its descriptor is closed, and closing the descriptor ends its
    // watches without removing them one by one.
    delete d_->notifier;
    d_->notifier = nullptr;
    if (d_->fd >= 0) ::close(d_->fd);
    d_->fd = -1;
}

#else

struct FolderWatch::Private {
    QFileSystemWatcher* watcher = nullptr;
};

FolderWatch::FolderWatch(QObject* parent) : QObject(parent), d_(std::make_unique<Private>()) {}

FolderWatch::~FolderWatch() = default;

bool FolderWatch::watch(const QString& folder)
{
    if (!d_->watcher) {
        d_->watcher = new QFileSystemWatcher(this);
        connect(d_->watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString& f) {
            // QFileSystemWatcher does not say which entry changed, so the name list is empty here.
            emit changed(f, {});
            emit settled();
        });
    }
    // addPath() returns false for a path it already has, so that case is answered first.
    return d_->watcher->directories().contains(folder) || d_->watcher->addPath(folder);
}

void FolderWatch::unwatch(const QString& folder)
{
    if (d_->watcher) d_->watcher->removePath(folder);
}

void FolderWatch::clear()
{
    delete d_->watcher;
    d_->watcher = nullptr;
}

#endif

bool FolderWatch::watches(const QString& folder) const
{
#ifdef Q_OS_LINUX
    return d_->ids.contains(folder);
#else
    return d_->watcher && d_->watcher->directories().contains(folder);
#endif
}

qsizetype FolderWatch::count() const
{
#ifdef Q_OS_LINUX
    // Paths are counted, so one folder watched through two paths counts as two.
    return d_->ids.size();
#else
    return d_->watcher ? d_->watcher->directories().size() : 0;
#endif
}

} // namespace hv::platform

#include "moc_folder_watch.cpp"
