// The publication schedule with a seeded random source.

#include "export/publication_dates.h"
#include "support/test_support.h"

#include <QRegularExpression>
#include <QSet>

using namespace hv;
using namespace hv::exporting;
using hv::test::u;

namespace {

// Checks the publication schedule through the strings that makepublicationdates returns, with a
// random source seeded by a fixed number so that a failure can be repeated. Each case starts from
// one base set of text parameters and overrides the few it is about. Entries are then judged by
// their "@publish" or "@future" ending and by the date in their first ten characters.
ScheduleParameters wordpressdefaults()
{
    ScheduleParameters p;
    p.atonce = QStringLiteral("1");
    p.interval = QStringLiteral("1");
    p.lowest = QStringLiteral("0");
    p.highest = QStringLiteral("5");
    p.format = u(u"год-месяц-день час:минута:секунда");
    p.futuresuffix = QStringLiteral("@future");
    p.publishsuffix = QStringLiteral("@publish");
    p.start = QDateTime(QDate(2030, 1, 31), QTime(12, 0));
    return p;
}

// Works only while the format puts a four-digit year, month and day first, joined by hyphens. A
// bare "@publish" entry gives an invalid date, so callers skip those entries or ask for none.
QDate dateof(const QString& entry)
{
    return QDate::fromString(entry.left(10), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

TEST(PublicationDates, WordPressDefaultsGiveOnePublishedEntryAndDatedFutureOnes)
{
    for (std::uint64_t seed : {1u, 2u, 3u, 99u}) {
        RandomSource random(seed);
        const QStringList list = makepublicationdates(wordpressdefaults(), 40, random);
        ASSERT_EQ(list.size(), 40);
        EXPECT_EQ(list.count(QStringLiteral("@publish")), 1);
        // Seconds carry no leading zero while hours and minutes do: "09:05:7" matches and
        // "09:05:07" does not. Hours are accepted from 00 to 19.
        const QRegularExpression future(QStringLiteral(
            "^(\\d{4})-(\\d\\d)-(\\d\\d) ([01]\\d):([0-5]\\d):(\\d|[1-5]\\d)@future$"));
        for (const QString& entry : list) {
            if (entry == u"@publish") continue;
            EXPECT_TRUE(future.match(entry).hasMatch()) << entry.toStdString();
            EXPECT_GT(dateof(entry), QDate(2030, 1, 31)) << entry.toStdString();
        }
    }
}

TEST(PublicationDates, GroupSizesIntervalsAndTheOrderOfPublishedEntries)
{
    // Highest below lowest: groups of 1 to 5 entries, one interval apart.
    ScheduleParameters p = wordpressdefaults();
    // With nothing published at once, every entry has a date to be counted below.
    p.atonce = QStringLiteral("0");
    p.lowest = QStringLiteral("9");
    p.highest = QStringLiteral("2");
    p.interval = QStringLiteral("2");
    RandomSource random(7);
    const QStringList list = makepublicationdates(p, 200, random);
    QMap<QDate, int> perday;
    for (const QString& entry : list) ++perday[dateof(entry)];
    // The start, 31 January, plus one interval of two days.
    QDate expected = QDate(2030, 2, 2);
    // QMap walks its keys in date order, so a skipped or extra day shows up as a mismatch with the
    // expected date.
    for (auto it = perday.begin(); it != perday.end(); ++it) {
        EXPECT_EQ(it.key(), expected);
        if (std::next(it) != perday.end()) EXPECT_GE(it.value(), 1);
        EXPECT_LE(it.value(), 5);
        expected = expected.addDays(2);
    }

    // Interval 0 puts every delayed entry on the start date.
    p = wordpressdefaults();
    p.interval = QStringLiteral("0");
    for (const QString& entry : makepublicationdates(p, 30, random)) {
        if (entry != u"@publish")
            EXPECT_EQ(dateof(entry), QDate(2030, 1, 31)) << entry.toStdString();
    }

    // Not more documents than the at-once count: published entries only, in order, dated
    // backwards from the day before the start (a drawn size of 0 counting as 1).
    p = wordpressdefaults();
    p.atonce = QStringLiteral("6");
    p.interval = QStringLiteral("1");
    p.lowest = QStringLiteral("0");
    p.highest = QStringLiteral("0");
    p.dateforpublished = true;
    p.backwards = true;
    p.format = u(u"ГОД.месяц.день");
    // The exact list can be expected although the random source has already been used: equal
    // bounds fix the group size, and the format shows no time of day.
    const QStringList published = makepublicationdates(p, 4, random);
    EXPECT_EQ(published, (QStringList{"2030.01.30@publish", "2030.01.29@publish",
                                      "2030.01.28@publish", "2030.01.27@publish"}));
    EXPECT_TRUE(makepublicationdates(p, 0, random).isEmpty());
}

TEST(PublicationDates, SeededRunsRepeatAndTextsThatAreNoNumbersFallBack)
{
    ScheduleParameters p = wordpressdefaults();
    p.atonce = QStringLiteral("x");
    p.interval = QStringLiteral("");
    p.lowest = QStringLiteral("a");
    // Two sources with one seed, since a second run on the same source would continue its sequence
    // instead of repeating it.
    RandomSource one(5);
    RandomSource two(5);
    const QStringList first = makepublicationdates(p, 50, one);
    EXPECT_EQ(first, makepublicationdates(p, 50, two));
    EXPECT_EQ(first.count(QStringLiteral("@publish")), 5);
    QSet<QDate> days;
    for (const QString& entry : first) {
        if (entry != u"@publish") days.insert(dateof(entry));
    }
    // Dated days lie whole steps of three days from the start, such as 3 or 6 February.
    for (const QDate& d : days) EXPECT_EQ(QDate(2030, 1, 31).daysTo(d) % 3, 0);
    // The split is at the last "@", so an earlier one stays in the date part.
    const ScheduleEntry split = splitscheduleentry(QStringLiteral("2030-01-01 1:2:3@x@future"));
    EXPECT_EQ(split.date, QStringLiteral("2030-01-01 1:2:3@x"));
    EXPECT_EQ(split.status, QStringLiteral("future"));
}
