#pragma once
// Publication dates for delayed publishing: the whole schedule of one export, made before its
// first document is written, one entry per document to export (a date text and a status
// suffix), consumed in order by the writers.

#include "text/macros/macro_random.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace hv::exporting {

struct ScheduleParameters {
    // The panel's texts; texts that are not whole numbers fall back to 5, 3, 1 and 5.
    QString atonce;
    QString interval;
    QString lowest;
    QString highest;
    // "год", "месяц", "день", "час", "минута", "секунда" in any letter case are replaced.
    QString format;
    QString futuresuffix;
    QString publishsuffix;
    bool dateforpublished = false;
    bool backwards = false;
    QDateTime start;
};

// export_doc_count entries: the published ones first (dated backwards from the day before the
// start when asked), then groups of lowest..highest delayed entries one interval apart after the
// start, the whole list shuffled when any delayed entry is in it.
QStringList makepublicationdates(const ScheduleParameters& parameters, int export_doc_count,
                                 RandomSource& random = programrandom());

// A WordPress entry split at its last "@": the date before it and the status after it.
struct ScheduleEntry {
    QString date;
    QString status;
};
ScheduleEntry splitscheduleentry(const QString& entry);

} // namespace hv::exporting
