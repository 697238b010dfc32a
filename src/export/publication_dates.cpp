/*
 * Makes the list of schedule entries for one export and splits an entry back into its date and
 * status. The panel's texts become numbers first; then one loop adds the entries published at once
 * and, after them, groups of delayed ones until the asked count is reached. Times of day, group
 * sizes and the shuffle draw from the same random source, so changing the order of the draws
 * changes the schedule a seeded source gives.
 */
#include "export/publication_dates.h"

#include "text/core/text_core.h"

namespace hv::exporting {

namespace {

int datenumber(const QString& text, int fallback, bool* ok = nullptr)
{
    bool converted = false;
    const int value = text.toInt(&converted);
    if (ok) *ok = converted;
    return converted ? value : fallback;
}

QString twodigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Holds the random source by reference, so the source must outlive it.
class DateTexts {
public:
    DateTexts(const QString& format, RandomSource& random) : format_(format), random_(random) {}

    // The time of day is drawn anew for every entry; the date's own time is never used.
    QString datetext(QDate d) const
    {
        QString text = replaceallci(format_, QStringLiteral("год"),
                                    QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')));
        text = replaceallci(text, QStringLiteral("месяц"), twodigits(d.month()));
        text = replaceallci(text, QStringLiteral("день"), twodigits(d.day()));
        // Tens and units are drawn apart: 1 and 4 give "14". The draws are made even when the
        // format has no word for them.
        const int hour = int(random_.below(2)) * 10 + int(random_.below(10));
        text = replaceallci(text, QStringLiteral("час"), twodigits(hour));
        const int minute = int(random_.below(6)) * 10 + int(random_.below(10));
        text = replaceallci(text, QStringLiteral("минута"), twodigits(minute));
        text = replaceallci(text, QStringLiteral("секунда"), QString::number(random_.below(59)));
        return text;
    }

private:
    QString format_;
    RandomSource& random_;
};

void shuffle(QStringList& list, RandomSource& random)
{
    for (qsizetype p = 0; p < list.size(); ++p) list.swapItemsAt(p, random.below(list.size()));
}

} // namespace

QStringList makepublicationdates(const ScheduleParameters& parameters, int export_doc_count,
                                 RandomSource& random)
{
    QStringList list;
    if (export_doc_count <= 0) return list;
    const int atonce = datenumber(parameters.atonce, 5);
    const int interval = datenumber(parameters.interval, 3);
    bool lowok = false;
    bool highok = false;
    int lowest = datenumber(parameters.lowest, 1, &lowok);
    int highest = datenumber(parameters.highest, 5, &highok);
    // One unreadable bound resets both: "3" and "x" give 1 to 5, not 3 to 5.
    if (!lowok || !highok) {
        lowest = 1;
        highest = 5;
    }
    if (highest < lowest) {
        lowest = 1;
        highest = 5;
    }
    const auto draw = [&] { return lowest + int(random.below(qsizetype(highest) - lowest + 1)); };
    const DateTexts dates(parameters.format, random);
    QDate back = parameters.start.date().addDays(-1);
    QDate forward = parameters.start.date();
    int counter = 0;
    int size = 0;
    // While r is below atonce a pass makes one entry; after that it makes a whole group. The limit
    // ends the loop when the drawn sizes add nothing, as with both bounds 0.
    for (int r = 0; r < 1000000; ++r) {
        if (r < atonce) {
            // The date is made even when only the suffix is kept, so that option does not alter
            // the later draws.
            QString entry = dates.datetext(back) + parameters.publishsuffix;
            if (!parameters.dateforpublished) entry = parameters.publishsuffix;
            if (parameters.backwards) {
                // A drawn size of 0 would never be reached: it counts as 1.
                if (counter == 0) size = std::max(draw(), 1);
                ++counter;
                // The entry was built before this step back. With a start on the 10th, an interval
                // of 3 and drawn sizes 2 and 1, the entries fall on the 9th, 9th, 6th and then the
                // 3rd.
                if (counter == size) {
                    back = back.addDays(-interval);
                    counter = 0;
                }
            }
            list.append(entry);
            if (list.size() == export_doc_count) return list;
            continue;
        }
        size = draw();
        // The first delayed group lies a full interval after the start: the 13th for a start on
        // the 10th and an interval of 3.
        forward = forward.addDays(interval);
        for (int k = 0; k < size; ++k) {
            list.append(dates.datetext(forward) + parameters.futuresuffix);
            if (list.size() == export_doc_count) {
                shuffle(list, random);
                return list;
            }
        }
    }
    shuffle(list, random);
    return list;
}

// Splitting at the last "@" leaves earlier ones in the date: "a@b@c" gives "a@b" and "c". Without
// one, the status is empty.
ScheduleEntry splitscheduleentry(const QString& entry)
{
    const qsizetype at = entry.lastIndexOf(u'@');
    if (at < 0) return {entry, QString()};
    return {entry.left(at), entry.mid(at + 1)};
}

} // namespace hv::exporting
