#pragma once
// What a stopped link run leaves for the run that goes on from it: the entries it had not done,
// the links it found and the output file it wrote them to. Kept in a file of the program folder
// as well as in memory, so that a run started again after the program was closed or killed
// still writes the links of both parts into the output file, each once.
//
// The file lives in the program folder, beside the auto-project that keeps the list those
// entries stay in, rather than beside the output file: the program folder is the program's own
// and writable, the output's folder is the user's. It holds its own copy of the links, so an
// output file changed meanwhile (by hand, or by a run of another program folder that writes to
// the same file) takes nothing from what the stopped run found. The file is replaced whole
// through a temporary file, so a crash leaves the old one or the new one.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv::links {

// Its name in the program folder.
inline const QString stoppedlinkrunfile = QStringLiteral("stopped_link_run.txt");

struct StoppedLinkRun {
    // The output file written at the stop, as a full path.
    QString outputpath;
    // The entries the stop left in the main list, "[PARAM]:" parts and all.
    QStringList left;
    // The accepted links in the order found, each followed by its entry's "[PARAM]:" part;
    // linksizes[i] is the length of output[i]'s link without that part.
    QStringList output;
    QList<qsizetype> linksizes;

    // The run set: each link without its "[PARAM]:" part, letter case ignored.
    QSet<QString> foundset() const;
    // Whether the list still holds any entry the stop left: a run on it goes on from here.
    bool goeson(const QStringList& list, const QString& path) const;
};

// Replaces the file with the state; false when it could not be written (the old file stays).
bool writestoppedlinkrun(const QString& file, const StoppedLinkRun& run);
// The state the file holds; nothing when the file is missing, unreadable or not whole (cut
// short, changed by hand, of another format): such a file is never taken for a stopped run.
std::optional<StoppedLinkRun> readstoppedlinkrun(const QString& file);

} // namespace hv::links
