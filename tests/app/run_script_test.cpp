// scripts/run.sh on a dry run (it prints what it would run): the program starts with its program
// folder in the per-user data folder, the same folder the program falls back to itself, unless
// HARVELLA_HOME names another; the build takes HV_JOBS jobs.

#include "support/temp_dir.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace {

struct RunCase {
    const char* name;
    // Environment of the script, below the test's temporary folder where a value is a path.
    const char* xdgdatahome;
    const char* harvellahome;
    // The program folder, below the temporary folder.
    const char* expected;
};

const RunCase runcases[] = {
    {"per-user data folder", nullptr, nullptr, "user/.local/share/Harvella/Harvella II"},
    {"XDG data folder", "xdg", nullptr, "xdg/Harvella/Harvella II"},
    {"a relative XDG data folder is ignored", "", nullptr,
     "user/.local/share/Harvella/Harvella II"},
    {"HARVELLA_HOME", "xdg", "mine", "mine"},
};

// The per-user data folder of the program itself, with XDG_DATA_HOME set to `xdg`.
QString programsdatafolder(const QString& xdg)
{
    const QString app = QCoreApplication::applicationName();
    const QString organisation = QCoreApplication::organizationName();
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    const bool had = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    // The names the program's main gives itself.
    QCoreApplication::setApplicationName(QStringLiteral("Harvella II"));
    QCoreApplication::setOrganizationName(QStringLiteral("Harvella"));
    qputenv("XDG_DATA_HOME", xdg.toUtf8());
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (had)
        qputenv("XDG_DATA_HOME", before);
    else
        qunsetenv("XDG_DATA_HOME");
    QCoreApplication::setApplicationName(app);
    QCoreApplication::setOrganizationName(organisation);
    return folder;
}

TEST(RunScript, StartsTheProgramWithThePerUserProgramFolder)
{
    for (const RunCase& c : runcases) {
        SCOPED_TRACE(c.name);
        hv::test::TempDir dir;
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("HOME"), dir.path() + QStringLiteral("user"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HV_RUN_DRY"), QStringLiteral("1"));
        env.insert(QStringLiteral("HV_JOBS"), QStringLiteral("3"));
        if (c.xdgdatahome) {
            const QString xdg = QString::fromUtf8(c.xdgdatahome);
            env.insert(QStringLiteral("XDG_DATA_HOME"),
                       xdg.isEmpty() ? QStringLiteral("xdg") : dir.path() + xdg);
        }
        if (c.harvellahome)
            env.insert(QStringLiteral("HARVELLA_HOME"),
                       dir.path() + QString::fromUtf8(c.harvellahome));
        QProcess script;
        script.setProcessEnvironment(env);
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral("bash"),
                     {QStringLiteral(HV_SOURCE_DIR "/scripts/run.sh"), QStringLiteral("--x y")});
        ASSERT_TRUE(script.waitForFinished(30000));
        const QString out = QString::fromUtf8(script.readAll());
        ASSERT_EQ(script.exitCode(), 0) << out.toStdString();
        const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);

        const QString expected = dir.path() + QString::fromUtf8(c.expected);
        EXPECT_TRUE(lines.contains(QStringLiteral("HARVELLA_HOME=") + expected))
            << out.toStdString();
        EXPECT_TRUE(QDir(expected).exists()) << "the program folder is made";
        EXPECT_TRUE(lines.contains(QStringLiteral("cmake --build build/release -j 3 --target "
                                                  "harvella ")))
            << out.toStdString();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last(), QStringLiteral("exec build/release/src/harvella --x\\ y "));
        // The folder the program would choose itself when its own folder is not writable.
        if (c.xdgdatahome && !c.harvellahome && *c.xdgdatahome)
            EXPECT_EQ(programsdatafolder(dir.path() + QString::fromUtf8(c.xdgdatahome)), expected);
    }
}

} // namespace
