#include "app/side_files.h"

#include "text/core/codec1251.h"
#include "text/core/text_core.h"
#include "text/files/output_writers.h"
#include "text/files/text_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace hv::app {

QByteArray encodesidetext(const QString& text)
{
    const QByteArray ansi = encode1251(text);
    if (decode1251(ansi) == text) return ansi;
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool writesidefile(const QString& path, const QString& text)
{
    return replacefile(path, encodesidetext(text));
}

bool writesidelines(const QString& path, const QStringList& lines)
{
    return writesidefile(path, joinlines(lines));
}

QString readsidefile(const QString& path, bool* ok)
{
    return readtextfile(path, ok);
}

int readzoom(const QString& path)
{
    bool ok = false;
    const QStringList lines = splitlines(readsidefile(path, &ok));
    if (!ok || lines.isEmpty()) return 100;
    bool number = false;
    const int zoom = lines.first().toInt(&number);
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
    options.maximumlines = int(std::clamp<qint64>(count, 100, 777777));
    if (lines.size() < 2) return;
    if (lines[1] == u"1") options.autoscroll = true;
    if (lines.size() < 3) return;
    if (lines[2] == u"1") options.keepreport = true;
}

bool writeprogramoptions(const QString& path, const ReportOptions& options)
{
    return writesidelines(path, {QString::number(options.maximumlines),
                                 options.autoscroll ? QStringLiteral("1") : QStringLiteral("0"),
                                 options.keepreport ? QStringLiteral("1") : QStringLiteral("0")});
}

bool deletefolder(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists()) return true;
    return dir.removeRecursively();
}

} // namespace hv::app
