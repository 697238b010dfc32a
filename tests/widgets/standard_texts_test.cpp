// Qt's standard buttons and questions read in Russian once the test main (like the program's
// main) has loaded Qt's Russian texts.

#include "support/test_support.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

TEST(StandardTexts, YesNoQuestionShowsDaAndNet)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Harvella II"),
                    QStringLiteral("Вы уверены?"), QMessageBox::Yes | QMessageBox::No);
    box.show();
    auto plain = [](QString s) { return s.remove(QLatin1Char('&')); };
    EXPECT_EQ(plain(box.button(QMessageBox::Yes)->text()), QStringLiteral("Да"));
    EXPECT_EQ(plain(box.button(QMessageBox::No)->text()), QStringLiteral("Нет"));
    box.close();

    QMessageBox cancel(QMessageBox::Warning, QString(), QString(),
                       QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(plain(cancel.button(QMessageBox::Cancel)->text()), QStringLiteral("Отмена"));
}
