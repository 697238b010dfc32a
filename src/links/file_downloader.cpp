/*
 * Runs a pool of workers that take addresses from a queue, pick a path for each below the save
 * folder and download to it. Choosing and reserving a path happens under thread_lock, while the
 * transfers run outside it, side by side. One atomic stop flag is shared by the workers and their
 * transfers: once it is set, a cut transfer gives its line back to the queue and the worker ends.
 * start() resets this shared state, so it refuses to run while a worker is alive.
 */
#include "links/file_downloader.h"

#include "links/link_pages.h"
#include "net/macros/download_file_macro.h"
#include "text/core/letter_case.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

namespace hv::links {

// A number out of range is not moved to the nearest bound: "3" gives 3, while "0", "12" and "abc"
// each give 10.
int downloadthreadcount(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n >= 1 && n <= MassDownloadEngine::maxworkers ? n : MassDownloadEngine::maxworkers;
}

// The limit counts UTF-8 bytes, not characters. 200 Cyrillic letters with ".jpg" take 404 bytes,
// so at 255 the base is cut to 125 letters: 250 + 4 = 254.
QString fitfilename(const QString& name, int maxbytes)
{
    if (name.toUtf8().size() <= maxbytes) return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    // An ending is what follows the last "." when it is short enough to be one.
    const QString ending = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    QString base = name.left(name.size() - ending.size());
    while (!base.isEmpty() && (base + ending).toUtf8().size() > maxbytes) {
        base.chop(1);
        // chop() may have removed the low half of a surrogate pair; the high half left alone is no
        // valid character, so it goes too.
        if (!base.isEmpty() && base.back().isHighSurrogate()) base.chop(1);
    }
    return base + ending;
}

// The "/" after the folder keeps "/a/bc" from counting as inside "/a/b". The folder itself does
// not count as inside. cleanPath() resolves ".." first, so "/a/b/../x" is compared as "/a/x".
bool pathinside(const QString& path, const QString& folder)
{
    const QString p = QDir::cleanPath(path);
    const QString f = QDir::cleanPath(folder);
    return p.startsWith(f.endsWith(u'/') ? f : f + u'/');
}

MassDownloadEngine::MassDownloadEngine(const QString& programfolder, QObject* parent)
    : QObject(parent), programfolder_(programfolder)
{
}

MassDownloadEngine::~MassDownloadEngine()
{
    // Every transfer is cut short by the stop, so the workers end within moments.
    abort();
    workers_.joinall();
}

QString MassDownloadEngine::mapsavefolder(const QString& field) const
{
    QString folder = linktoolpath(field, programfolder_);
    if (QDir::isRelativePath(folder)) folder = programfolder_ + folder;
    folder = QDir::cleanPath(folder);
    // cleanPath() drops the trailing "/", and the hand-out joins names straight onto this folder,
    // so it is put back.
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
}

int MassDownloadEngine::start(const MassDownloadOptions& options)
{
    if (busy()) return 0;
    const int count = std::clamp(options.threads, 1, maxworkers);
    {
        std::lock_guard lock(thread_lock);
        download_reserved_paths.clear();
        // Cleared before the threads start: a flag left over from the last pause would end each
        // worker at its first check.
        download_stop_flag = false;
        savefolder_ = mapsavefolder(options.savefolder);
        rename_ = options.rename;
        mirror_ = options.mirror;
    }
    return workers_.start(
        count, [this] { work(); },
        [this] {
            // Queued, because the pool calls this with its own lock held: a slot run directly from
            // here that asked busy() would need the same lock again. It also moves the signal to
            // the engine's thread.
            QMetaObject::invokeMethod(
                this, [this] { emit finished(); }, Qt::QueuedConnection);
        });
}

void MassDownloadEngine::pause()
{
    download_stop_flag = true;
}

void MassDownloadEngine::abort()
{
    pause();
}

bool MassDownloadEngine::wait(int timeoutms)
{
    return workers_.wait(timeoutms);
}

bool MassDownloadEngine::busy() const
{
    return workers_.busy();
}

int MassDownloadEngine::runningworkers() const
{
    return workers_.running();
}

QStringList MassDownloadEngine::reservedpaths() const
{
    std::lock_guard lock(thread_lock);
    return download_reserved_paths;
}

QString MassDownloadEngine::savefolder() const
{
    std::lock_guard lock(thread_lock);
    return savefolder_;
}

DownloadHandout MassDownloadEngine::handout()
{
    std::lock_guard lock(thread_lock);
    return handoutlocked();
}

DownloadHandout MassDownloadEngine::handoutlocked()
{
    for (;;) {
        qint64 ticket = 0;
        const std::optional<QString> line = queue_.takefront(&ticket);
        if (!line) return {};
        // The line has already left the queue, so a skipped one is gone for good, here and at the
        // checks below.
        if (line->isEmpty()) continue;

        QString address = *line;
        address.replace(u'\\', u'/');
        if (!lowercasetext(address).startsWith(QStringLiteral("http")))
            address.prepend(QStringLiteral("http://"));
        // The address is fetched with its escapes as the user gave them: a Cyrillic file name
        // is "%D0%9E..." on the server. Only the names made from it carry "_" for "%".
        QString named = address;
        named.replace(u'%', u'_');

        QString folder = savefolder_;
        if (mirror_) {
            QString levels = named;
            const QString lower = lowercasetext(levels);
            if (lower.startsWith(QStringLiteral("http://")))
                levels = levels.mid(7);
            else if (lower.startsWith(QStringLiteral("https://")))
                levels = levels.mid(8);
            const qsizetype cut = levels.lastIndexOf(u'/');
            levels = cut < 0 ? QString() : levels.left(cut);
            // Replacing "." also turns a level ".." into "__", so the levels cannot climb out of
            // the save folder.
            for (const QChar c : QStringView(u".:*?\"<>|")) levels.replace(c, u'_');
            // Joined as text: a level that begins with "/" stays below the save folder.
            folder = QDir::cleanPath(folder + u'/' + levels) + u'/';
        }

        QString name = named.mid(named.lastIndexOf(u'/') + 1);
        if (name.isEmpty() || name == u"." || name == u"..") continue;
        if (!pathinside(folder + name, savefolder_)) continue;
        ensurefolder(folder);

        QString path;
        // With renaming on, a taken "a.jpg" becomes "1_a.jpg", then "2_a.jpg". The prefix counts
        // towards the 255 bytes: "12_" leaves 252 for the name. With renaming off the first path
        // is used as it is.
        for (qint64 n = 0;; ++n) {
            const QString prefix = n > 0 ? QString::number(n) + u'_' : QString();
            path = folder + prefix + fitfilename(name, 255 - int(prefix.toUtf8().size()));
            if (!rename_) break;
            if (!QFileInfo::exists(path) && !download_reserved_paths.contains(path)) break;
        }
        // The file appears on disk when its download ends, so until then this list is what keeps
        // another worker off the path.
        download_reserved_paths.append(path);
        return DownloadHandout{false, address, path, *line, ticket};
    }
}

void MassDownloadEngine::work()
{
    for (;;) {
        // A stop before the hand-out takes no line, so it stays for the next start.
        if (download_stop_flag) break;
        DownloadHandout next;
        {
            std::lock_guard lock(thread_lock);
            next = handoutlocked();
        }
        if (next.nil) break;
        QString address = next.link;
        // This changes the request alone, as the path is already chosen: "it&#039;s a.jpg" is
        // asked for as "it's%20a.jpg", but its file name keeps the entity and the space.
        address.replace(u' ', QStringLiteral("%20"));
        address = replaceall(address, QStringLiteral("&#039;"), QStringLiteral("'"));
        address = replaceall(address, QStringLiteral("&#034;"), QStringLiteral("\""));
        // A failed download is not reported; it leaves no file.
        const bool saved = downloadurltofile(address, next.path, &download_stop_flag);
        {
            std::lock_guard lock(thread_lock);
            // Released whether or not the download succeeded: a saved file is now found on disk,
            // and a failed one frees its name.
            download_reserved_paths.removeAll(next.path);
        }
        // Cut short by the stop, the file is not done: its line waits for the next start.
        if (!saved && download_stop_flag) queue_.putback(next.line, next.ticket);
    }
}

} // namespace hv::links

#include "moc_file_downloader.cpp"
