/*
 * Settles the program folder on the first call of programfolder, creates it and maps stored
 * Windows paths into it. That first call fixes the choice for the run, so one made before the
 * application object exists passes over the executable's folder.
 */
#include "platform/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace hv::platform {

namespace {

QString withslash(QString p)
{
    if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

QString findfolder()
{
    const QString exe =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.harvella");
    const QString folder = chooseprogramfolder(qEnvironmentVariable("HARVELLA_HOME"), exe, data);
    QDir().mkpath(folder);
    return folder;
}

} // namespace

QString chooseprogramfolder(const QString& home, const QString& exefolder,
                            const QString& datafolder)
{
    // A relative home is made absolute here, so that entering the program folder later does not
    // shift it.
    if (!home.isEmpty()) return withslash(QDir(home).absolutePath());
    const QFileInfo exe(exefolder);
    if (!exefolder.isEmpty() && exe.isDir() && exe.isWritable()) return withslash(exefolder);
    return withslash(datafolder);
}

QString programfolder()
{
    static const QString folder = findfolder();
    return folder;
}

bool enterprogramfolder()
{
    return QDir::setCurrent(programfolder());
}

QString mapwindowspath(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The size test keeps the indexing in range. "C:\content\a" is "C:/content/a" by now, and
    // mid(3) leaves "content/a" to follow the folder's slash.
    if (p.size() >= 3 && (p[0] == u'c' || p[0] == u'C') && p[1] == u':' && p[2] == u'/')
        return programfolder() + p.mid(3);
    return p;
}

} // namespace hv::platform
