#include "app/main_window.h"
#include "app/session.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <csignal>

TEST(MainWindow, ShowsWithItsTitle)
{
    // Closing writes the auto-project into the current folder.
    hv::test::TempDir folder;
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder.path());
    hv::app::Session session(folder.path(), std::make_shared<hv::platform::FakeMessages>());
    hv::app::TForm1 form(session);
    form.show();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Harvella II"));
    EXPECT_EQ(form.objectName(), QStringLiteral("Form1"));
    form.close();
    EXPECT_FALSE(form.isVisible());
    QDir::setCurrent(before);
}

namespace {
// Whether the process has a handler for the signal, from its SigCgt mask in /proc.
bool waitforcaughtsignal(QProcess& proc, int signal, int boundms)
{
    QElapsedTimer clock;
    clock.start();
    const QString path = QStringLiteral("/proc/%1/status").arg(proc.processId());
    while (clock.elapsed() < boundms && proc.state() == QProcess::Running) {
        QFile status(path);
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (!line.startsWith("SigCgt:")) continue;
                const quint64 mask = line.mid(7).trimmed().toULongLong(nullptr, 16);
                if (mask & (quint64(1) << (signal - 1))) return true;
            }
        }
        proc.waitForFinished(20);
    }
    return false;
}
} // namespace

TEST(Program, StartsOffscreenAndClosesOnRequest)
{
    hv::test::TempDir home;
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HARVELLA_HOME"), home.path());
    proc.setProcessEnvironment(env);
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.start(QStringLiteral(HV_HARVELLA_BIN), QStringList());
    ASSERT_TRUE(proc.waitForStarted(hv::test::kExpectMs));
    // The signal is sent once the program catches it: before that (while a loaded machine is
    // still mapping its libraries) it would end the process the default way.
    EXPECT_TRUE(waitforcaughtsignal(proc, SIGTERM, 60000)) << proc.readAll().toStdString();
    ASSERT_EQ(proc.state(), QProcess::Running) << proc.readAll().toStdString();
    // A signal that comes before the window is up waits in the program's socket until its event
    // loop runs, so the close may follow a whole slow start: the bound allows for a loaded machine.
    ::kill(pid_t(proc.processId()), SIGTERM);
    ASSERT_TRUE(proc.waitForFinished(120000)) << proc.readAll().toStdString();
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0) << proc.readAll().toStdString();
    // The first start in the empty folder put the template files of the export and the site
    // generator beside what the close wrote.
    for (const char* name : {"new_options.ini", "shablon_export.hve", "gen_template.hvc"})
        EXPECT_TRUE(home.exists(QString::fromLatin1(name))) << name;
}
