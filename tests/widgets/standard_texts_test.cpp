// Qt's standard buttons and questions, and dates and sizes formatted through the default locale,
// read in Russian once the test main (like the program's main) has loaded Qt's Russian texts.

#include "support/test_support.h"
#include "widgets/standard_texts.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLocale>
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

// Whatever the system's locale, as the scheduler's clock and the file dialogs show them.
TEST(StandardTexts, DatesAndSizesFollowTheRussianDefaultLocale)
{
    const QLocale locale;
    EXPECT_EQ(locale.language(), QLocale::Russian);
    EXPECT_EQ(locale.territory(), QLocale::Russia);
    const QDateTime at(QDate(2026, 12, 13), QTime(0, 44, 49));
    EXPECT_EQ(locale.toString(at.date(), QLocale::ShortFormat), QStringLiteral("13.12.2026"));
    EXPECT_EQ(locale.toString(at.date(), QStringLiteral("d MMMM yyyy")),
              QStringLiteral("13 декабря 2026"));
    EXPECT_EQ(locale.toString(at.time(), QStringLiteral("HH:mm:ss")), QStringLiteral("00:44:49"));
    // Qt's own word for bytes, in its Russian translation; the decimal comma of Russian.
    const QString bytes = locale.formattedDataSize(148);
    EXPECT_TRUE(bytes.startsWith(QStringLiteral("148 байт"))) << bytes.toStdString();
    const QString megabytes = locale.formattedDataSize(2 * 1024 * 1024);
    EXPECT_TRUE(megabytes.startsWith(QStringLiteral("2,00 "))) << megabytes.toStdString();
}

// The program's own sizes and times in Russian: units in Russian letters, and the long time
// without the time zone Qt's Russian long format appends.
TEST(StandardTexts, FileSizesAndLongTimesReadAsOnARussianDesktop)
{
    const struct {
        qint64 bytes;
        const char16_t* shown;
    } sizes[] = {
        {0, u"0 байт"},
        {512, u"512 байт"},
        {1023, u"1023 байт"},
        {1024, u"1,00 КБ"},
        {150000, u"146,48 КБ"},
        {5 * 1024 * 1024, u"5,00 МБ"},
        {3000000000LL, u"2,79 ГБ"},
        {2LL << 40, u"2,00 ТБ"},
    };
    for (const auto& s : sizes)
        EXPECT_EQ(hv::widgets::filesize(s.bytes), QString::fromUtf16(s.shown)) << s.bytes;
    EXPECT_EQ(hv::widgets::longtime(QTime(22, 47, 31)), QStringLiteral("22:47:31"));
    EXPECT_EQ(hv::widgets::longtime(QTime(0, 4, 9)), QStringLiteral("00:04:09"));
}
