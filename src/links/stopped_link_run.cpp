#include "links/stopped_link_run.h"

#include "text/core/letter_case.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"

#include <QFileInfo>

namespace hv::links {

namespace {

// The file's first line: what it is and the layout of the lines after it (the output path; the
// number of entries left and the entries; the number of links and each link line as the
// length of its link, a blank and the line; the last line).
const QString heading = QStringLiteral("Harvella II stopped link run 1");
const QString lastline = QStringLiteral("end");
const QString stoppedparamtag = QStringLiteral("[PARAM]:");

QString fullpath(const QString& path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

std::optional<qsizetype> readcount(const QString& line)
{
    bool ok = false;
    const qlonglong n = line.toLongLong(&ok);
    if (!ok || n < 0 || line.isEmpty() || !line.front().isDigit()) return std::nullopt;
    return qsizetype(n);
}

} // namespace

QSet<QString> StoppedLinkRun::foundset() const
{
    QSet<QString> found;
    found.reserve(output.size());
    for (qsizetype i = 0; i < output.size(); ++i)
        found.insert(lowercasetext(output[i].left(linksizes.value(i, output[i].size()))));
    return found;
}

bool StoppedLinkRun::goeson(const QStringList& list, const QString& path) const
{
    if (fullpath(path) != fullpath(outputpath)) return false;
    const QSet<QString> entries(left.begin(), left.end());
    for (const QString& entry : list)
        if (entries.contains(entry)) return true;
    return false;
}

bool writestoppedlinkrun(const QString& file, const StoppedLinkRun& run)
{
    QStringList lines;
    lines.reserve(5 + run.left.size() + run.output.size());
    lines << heading << fullpath(run.outputpath) << QString::number(run.left.size());
    lines += run.left;
    lines << QString::number(run.output.size());
    for (qsizetype i = 0; i < run.output.size(); ++i)
        lines << QString::number(run.linksizes.value(i, run.output[i].size())) + u' ' +
                     run.output[i];
    lines << lastline;
    return writesidefile(file, joinlines(lines));
}

std::optional<StoppedLinkRun> readstoppedlinkrun(const QString& file)
{
    if (!QFileInfo::exists(file)) return std::nullopt;
    bool ok = false;
    const QStringList lines = splitlines(readsidefile(file, &ok));
    if (!ok || lines.size() < 5 || lines[0] != heading || lines[1].isEmpty()) return std::nullopt;
    StoppedLinkRun run;
    run.outputpath = lines[1];
    qsizetype at = 2;
    const std::optional<qsizetype> left = readcount(lines[at++]);
    if (!left || *left > lines.size() - at - 2) return std::nullopt;
    run.left = lines.mid(at, *left);
    at += *left;
    const std::optional<qsizetype> links = readcount(lines[at++]);
    // Every line is there and no other: a file cut short or added to is not the one written.
    if (!links || *links != lines.size() - at - 1 || lines.last() != lastline) return std::nullopt;
    run.output.reserve(*links);
    run.linksizes.reserve(*links);
    for (; at < lines.size() - 1; ++at) {
        const QString& line = lines[at];
        const qsizetype blank = line.indexOf(u' ');
        if (blank <= 0) return std::nullopt;
        const std::optional<qsizetype> size = readcount(line.left(blank));
        const qsizetype rest = line.size() - blank - 1;
        if (!size || *size > rest) return std::nullopt;
        QString link = line.mid(blank + 1);
        // What follows the link is its entry's "[PARAM]:" part or nothing.
        if (*size < rest && !QStringView(link).mid(*size).startsWith(stoppedparamtag))
            return std::nullopt;
        run.output.append(std::move(link));
        run.linksizes.append(*size);
    }
    return run;
}

} // namespace hv::links
