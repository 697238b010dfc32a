/*
 * Checks how the program's folder is chosen and entered, how Windows paths are mapped into it, and
 * that the scripted message boxes answer and record what they are asked. The first test goes
 * through the environment variable and the process's current directory; the second hands the rule
 * its three candidate folders as arguments, so neither matters to it. The message test needs no
 * folder.
 */
#include "platform/program_folder.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

using namespace hv::platform;

TEST(ProgramFolder, HomeVariableWinsAndBecomesCurrent)
{
    hv::test::TempDir dir;
    const QString home = dir.path() + QStringLiteral("home");
    qputenv("HARVELLA_HOME", home.toUtf8());
    const QString folder = programfolder();
    EXPECT_EQ(folder, QDir(home).absolutePath() + QLatin1Char('/'));
    // The test never made this folder, so its being there shows that asking for it creates it.
    EXPECT_TRUE(QDir(folder).exists());
    const QString before = QDir::currentPath();
    EXPECT_TRUE(enterprogramfolder());
    EXPECT_EQ(QDir::currentPath() + QLatin1Char('/'), folder);
    // The current directory belongs to the whole process. It is put back before the mapping
    // checks, which must follow the program's folder and not the current one.
    QDir::setCurrent(before);

    // The root of drive C, in either letter case, stands for the program's folder. Another drive
    // keeps its letter and only has its backslashes turned, and a path that starts with a slash
    // comes back unchanged.
    EXPECT_EQ(mapwindowspath(QStringLiteral("c:\\content\\")), folder + QStringLiteral("content/"));
    EXPECT_EQ(mapwindowspath(QStringLiteral("C:\\links.txt")),
              folder + QStringLiteral("links.txt"));
    EXPECT_EQ(mapwindowspath(QStringLiteral("d:\\x\\y.txt")), QStringLiteral("d:/x/y.txt"));
    EXPECT_EQ(mapwindowspath(QStringLiteral("/home/u/a")), QStringLiteral("/home/u/a"));
}

// A copy of the program in a writable folder of its own keeps its files there (a portable
// install); HARVELLA_HOME names another folder; a folder the program cannot write to, or none,
// leaves the per-user data folder.
TEST(ProgramFolder, AWritableExecutableFolderIsKeptElseThePerUserDataFolder)
{
    hv::test::TempDir dir;
    const QString exe = dir.path() + QStringLiteral("bin");
    const QString data = dir.path() + QStringLiteral("data");
    ASSERT_TRUE(QDir().mkpath(exe));
    EXPECT_EQ(chooseprogramfolder({}, exe, data), exe + u'/');
    EXPECT_EQ(chooseprogramfolder(dir.path() + QStringLiteral("mine"), exe, data),
              dir.path() + QStringLiteral("mine/"));
    EXPECT_EQ(chooseprogramfolder({}, dir.path() + QStringLiteral("gone"), data), data + u'/');
    EXPECT_EQ(chooseprogramfolder({}, {}, data), data + u'/');
    EXPECT_FALSE(QDir(data).exists()) << "the rule creates nothing";
    // Root may write anywhere, so the read-only folder counts only for other users.
    if (::geteuid() != 0) {
        // Reading and entering stay allowed, so the missing write permission alone must turn the
        // choice to the data folder.
        ASSERT_TRUE(QFile::setPermissions(exe, QFile::ReadOwner | QFile::ExeOwner));
        EXPECT_EQ(chooseprogramfolder({}, exe, data), data + u'/');
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST(FakeMessages, RecordsQuestionsAndAnswersFromScript)
{
    auto fake = std::make_shared<FakeMessages>();
    Messages& messages = *fake;
    fake->answeryes();
    fake->answerfile(QStringLiteral("/tmp/p.hvp"));
    EXPECT_TRUE(messages.askyesno(QStringLiteral("Сохранить?")));
    EXPECT_FALSE(messages.askyesno(QStringLiteral("Ещё раз?"))); // unscripted: No, never blocks
    messages.showmessage(QStringLiteral("Готово"));
    EXPECT_EQ(messages.getopenfilename(QStringLiteral("Открыть"), {}, {}),
              QStringLiteral("/tmp/p.hvp"));
    // The one scripted file name was used up by the open dialog, so this one answers as if
    // cancelled.
    EXPECT_EQ(messages.getsavefilename(QStringLiteral("Сохранить"), {}, {}), QString());
    EXPECT_EQ(messages.askyesnocancel(QStringLiteral("?")), Answer::No);
    messages.beep();
    EXPECT_EQ(fake->texts(QStringLiteral("question")),
              (QStringList{QStringLiteral("Сохранить?"), QStringLiteral("Ещё раз?"),
                           QStringLiteral("?")}));
    EXPECT_EQ(fake->texts(QStringLiteral("message")), QStringList{QStringLiteral("Готово")});
    EXPECT_EQ(fake->beeps(), 1);
}
