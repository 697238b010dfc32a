/*
 * Reads and writes the small line-based settings files, falling back to defaults or the caller's
 * values when a file can't be read, and also handles the template files of a first start and
 * folder removal.
 */
#include "app/side_files.h"

#include "export/starter_templates.h"

#include "text/core/text_core.h"
#include "text/files/text_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace hv::app {

int readzoom(const QString& path)
{
    bool ok = false;
    const QStringList lines = splitlines(readsidefile(path, &ok));
    if (!ok || lines.isEmpty()) return 100;
    bool number = false;
    const int zoom = lines.first().toInt(&number);
    // The number is returned without a range check, so 0 or a negative zoom reaches the caller.
    return number ? zoom : 100;
}

void readprogramoptions(const QString& path, ReportOptions& options)
{
    bool ok = false;
    const QStringList lines = splitlines(readsidefile(path, &ok));
    if (!ok || lines.isEmpty()) return;
    bool number = false;
    const qint64 count = lines[0].toLongLong(&number);
    if (!number) return;
    // Clamped while still 64-bit, so the cast to int can't overflow: 5 becomes 100, 5000000000
    // becomes 777777.
    options.maximumlines = int(std::clamp<qint64>(count, 100, 777777));
    if (lines.size() < 2) return;
    if (lines[1] == u"1") options.autoscroll = true;
    if (lines.size() < 3) return;
    if (lines[2] == u"1") options.keepreport = true;
}

bool writeprogramoptions(const QString& path, const ReportOptions& options)
{
    // The line order must match the indexes readprogramoptions uses.
    return writesidelines(path, {QString::number(options.maximumlines),
                                 options.autoscroll ? QStringLiteral("1") : QStringLiteral("0"),
                                 options.keepreport ? QStringLiteral("1") : QStringLiteral("0")});
}

void placefirststartfiles(const QString& programfolder)
{
    // This has to run before the auto-project is first written, or the templates are never placed.
    if (QFileInfo::exists(programfolder + QLatin1String(autoprojectfile))) return;
    exporting::placestartertemplates(programfolder);
}

bool deletefolder(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists()) return true;
    // On failure, whatever could be deleted is already gone.
    return dir.removeRecursively();
}

} // namespace hv::app
