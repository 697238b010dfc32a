#include "app/main_window.h"
#include "app/session.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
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
    ASSERT_TRUE(proc.waitForStarted(10000));
    // A program that fails to start exits at once; a running one is still there.
    EXPECT_FALSE(proc.waitForFinished(1500)) << proc.readAll().toStdString();
    ASSERT_EQ(proc.state(), QProcess::Running);
    // A signal that comes before the window is up waits in the program's socket until its event
    // loop runs, so the close may follow a whole slow start: the bound allows for a loaded machine.
    ::kill(pid_t(proc.processId()), SIGTERM);
    ASSERT_TRUE(proc.waitForFinished(120000)) << proc.readAll().toStdString();
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0) << proc.readAll().toStdString();
}
