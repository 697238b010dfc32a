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
    const QString home = qEnvironmentVariable("HARVELLA_HOME");
    if (!home.isEmpty()) {
        QDir().mkpath(home);
        return withslash(QDir(home).absolutePath());
    }
    if (QCoreApplication::instance()) {
        const QString exe = QCoreApplication::applicationDirPath();
        QFileInfo info(exe);
        if (!exe.isEmpty() && info.isDir() && info.isWritable()) return withslash(exe);
    }
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.harvella");
    QDir().mkpath(data);
    return withslash(data);
}

} // namespace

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
    if (p.size() >= 3 && (p[0] == u'c' || p[0] == u'C') && p[1] == u':' && p[2] == u'/')
        return programfolder() + p.mid(3);
    return p;
}

} // namespace hv::platform
