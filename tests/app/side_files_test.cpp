// The program-wide side files: zoom, report options, and lists that keep every character.

#include "app/progress_text.h"
#include "app/side_files.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

#include <QDir>

using namespace hv;
using hv::test::u;

// The number comes from the first line alone: in the last case the "x" on line two changes nothing
// and 165 stands. No file, an empty one or one without a number gives 100.
TEST(SideFiles, ZoomFallsBackTo100)
{
    test::TempDir dir;
    const struct {
        const char* bytes; // nullptr: no file
        int zoom;
    } cases[] = {{nullptr, 100}, {"", 100},        {"abc", 100},
                 {"150", 150},   {"125\r\n", 125}, {"165\r\nx\r\n", 165}};
    for (const auto& c : cases) {
        // Takes away what the case before wrote, so a nullptr case finds no file wherever it
        // stands in the table.
        QFile::remove(dir.file("zoom.ini"));
        if (c.bytes) dir.write("zoom.ini", c.bytes);
        EXPECT_EQ(app::readzoom(dir.file("zoom.ini")), c.zoom) << (c.bytes ? c.bytes : "(none)");
    }
}

TEST(SideFiles, ProgramOptionsReadLineByLine)
{
    test::TempDir dir;
    const struct {
        const char* bytes;
        int maximum;
        bool autoscroll, keep;
    } cases[] = {
        {"500\r\n0\r\n1\r\n", 500, true /* unchanged */, true},
        {"500\r\n1\r\n0\r\n", 500, true, true /* "0" leaves it as it was */},
        {"abc\r\n1\r\n1\r\n", 10000, true, true /* reading stopped at line 1 */},
        {"5\r\n", 100, true, true},
        {"9999999\r\n", 777777, true, true},
        {"", 10000, true, true},
    };
    for (const auto& c : cases) {
        dir.write("programmoptions.ini", c.bytes);
        // Both boxes start on, so a "0" line or a line not reached has to leave them on. The limit
        // starts at 10000, which an unreadable or empty first line keeps; a number is brought into
        // range: 5 becomes 100, 9999999 becomes 777777.
        app::ReportOptions o;
        o.autoscroll = true;
        o.keepreport = true;
        app::readprogramoptions(dir.file("programmoptions.ini"), o);
        EXPECT_EQ(o.maximumlines, c.maximum) << c.bytes;
        EXPECT_EQ(o.autoscroll, c.autoscroll) << c.bytes;
        EXPECT_EQ(o.keepreport, c.keep) << c.bytes;
    }
    // Fresh options: "1" checks, any other value leaves the box off.
    dir.write("programmoptions.ini", "500\r\n0\r\n1\r\n");
    // Here the boxes start off, as ReportOptions makes them: "0" keeps autoscroll off, "1" turns
    // keepreport on.
    app::ReportOptions fresh;
    app::readprogramoptions(dir.file("programmoptions.ini"), fresh);
    EXPECT_EQ(fresh.maximumlines, 500);
    EXPECT_FALSE(fresh.autoscroll);
    EXPECT_TRUE(fresh.keepreport);

    // The values go out in the order they are read back, each ended by CRLF, the booleans as 1 and
    // 0.
    ASSERT_TRUE(app::writeprogramoptions(dir.file("p.ini"), {777, true, false}));
    EXPECT_EQ(dir.read("p.ini"), QByteArray("777\r\n1\r\n0\r\n"));
}

TEST(SideFiles, DeleteFolderRemovesEverything)
{
    test::TempDir dir;
    dir.write("preview_files/a/b.htm", "x");
    dir.write("preview_files/c.jpg", "y");
    EXPECT_TRUE(app::deletefolder(dir.file("preview_files")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("preview_files")));
    EXPECT_TRUE(app::deletefolder(dir.file("missing")));
}

TEST(ProgressText, TicksGiveTimesAndSpeed)
{
    struct Tick {
        qint64 done, total;
        const char16_t* text;
    };
    const struct {
        const char* name;
        qint64 startseconds; // ticks before the table, with done 0
        std::vector<Tick> ticks;
    } cases[] = {
        {"speed over the samples",
         0,
         {{0, 10, u" прошло: 00:00:01 / осталось: 00:00:00 (0 документов в секунду)"},
          {2, 10, u" прошло: 00:00:02 / осталось: 00:00:08 (1 документов в секунду)"},
          {5, 10, u" прошло: 00:00:03 / осталось: 00:00:03 (1,67 документов в секунду)"}}},
        {"halves",
         0,
         {{0, 4, u" прошло: 00:00:01 / осталось: 00:00:00 (0 документов в секунду)"},
          {3, 4, u" прошло: 00:00:02 / осталось: 00:00:01 (1,5 документов в секунду)"}}},
        {"hours",
         3724,
         {{1, 2, u" прошло: 01:02:05 / осталось: 01:02:05 (0 документов в секунду)"}}},
    };
    for (const auto& c : cases) {
        app::ProgressClock clock;
        clock.start();
        // Each tick counts as one second: 3724 here and the table's one make 3725 s, 01:02:05.
        // They pass done 1 of 2, so the samples are equal and the speed is 0, yet the time left is
        // 3725 * 1 / 1 s: it follows the average since the start, not the speed shown.
        for (qint64 i = 0; i < c.startseconds; ++i) clock.tick(1, 2);
        for (const Tick& t : c.ticks) EXPECT_EQ(clock.tick(t.done, t.total), u(t.text)) << c.name;
    }
    // Speeds as written: no trailing zeros, a decimal comma, halves to even.
    EXPECT_EQ(app::formatspeed(2.0), QStringLiteral("2"));
    EXPECT_EQ(app::formatspeed(1.5), QStringLiteral("1,5"));
    EXPECT_EQ(app::formatspeed(1.0 / 3.0), QStringLiteral("0,33"));
    // 0.125 is exact in binary, a true tie, so it goes to the even 0,12 and not to 0,13.
    EXPECT_EQ(app::formatspeed(0.125), QStringLiteral("0,12"));
    EXPECT_EQ(app::formatspeed(0), QStringLiteral("0"));
    EXPECT_EQ(app::formatduration(3725), QStringLiteral("01:02:05"));
    EXPECT_EQ(app::formatduration(360000), QStringLiteral("100:00:00"));
}

TEST(ProgressText, TenSamplesAtMost)
{
    app::ProgressClock clock;
    clock.start();
    QString text;
    // Done goes 0, 10, 20, ... : after eleven ticks the first sample (0) is gone, so the speed is
    // (100 - 10) / 10 = 9, not (100 - 0) / 11.
    for (int i = 0; i <= 10; ++i) text = clock.tick(i * 10, 1000);
    EXPECT_TRUE(text.endsWith(QStringLiteral("(9 документов в секунду)"))) << text.toStdString();
    // A new start forgets the samples and the time.
    clock.start();
    // Only the time passed is compared: one second, where a clock that had run on would say 12.
    EXPECT_TRUE(clock.tick(500, 1000).startsWith(QStringLiteral(" прошло: 00:00:01 /")));
}
