#include "platform/program_folder.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

#include <QDir>

using namespace hv::platform;

TEST(ProgramFolder, HomeVariableWinsAndBecomesCurrent)
{
    hv::test::TempDir dir;
    const QString home = dir.path() + QStringLiteral("home");
    qputenv("HARVELLA_HOME", home.toUtf8());
    const QString folder = programfolder();
    EXPECT_EQ(folder, QDir(home).absolutePath() + QLatin1Char('/'));
    EXPECT_TRUE(QDir(folder).exists());
    const QString before = QDir::currentPath();
    EXPECT_TRUE(enterprogramfolder());
    EXPECT_EQ(QDir::currentPath() + QLatin1Char('/'), folder);
    QDir::setCurrent(before);

    EXPECT_EQ(mapwindowspath(QStringLiteral("c:\\content\\")), folder + QStringLiteral("content/"));
    EXPECT_EQ(mapwindowspath(QStringLiteral("C:\\links.txt")),
              folder + QStringLiteral("links.txt"));
    EXPECT_EQ(mapwindowspath(QStringLiteral("d:\\x\\y.txt")), QStringLiteral("d:/x/y.txt"));
    EXPECT_EQ(mapwindowspath(QStringLiteral("/home/u/a")), QStringLiteral("/home/u/a"));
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
    EXPECT_EQ(messages.getsavefilename(QStringLiteral("Сохранить"), {}, {}), QString());
    EXPECT_EQ(messages.askyesnocancel(QStringLiteral("?")), Answer::No);
    messages.beep();
    EXPECT_EQ(fake->texts(QStringLiteral("question")),
              (QStringList{QStringLiteral("Сохранить?"), QStringLiteral("Ещё раз?"),
                           QStringLiteral("?")}));
    EXPECT_EQ(fake->texts(QStringLiteral("message")), QStringList{QStringLiteral("Готово")});
    EXPECT_EQ(fake->beeps(), 1);
}
