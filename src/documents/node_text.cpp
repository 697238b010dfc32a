/*
 * Picks one path by a node's state, its cache copy or its own file, and reads the text from there.
 */
#include "documents/node_text.h"

#include "text/core/text_core.h"
#include "text/files/file_helpers.h"
#include "text/files/text_files.h"

namespace hv::documents {

QString cachecopypath(const WorkbenchNode& node, const QString& programfolder)
{
    // Slot 7 with "C:\docs\a.txt" under "D:/hv/" gives "D:/hv/cache/7_a.txt"; the slot keeps
    // documents with equal file names apart.
    return programfolder + QStringLiteral("cache/") + QString::number(node.slot) +
           QLatin1Char('_') + filenamepart(node.path);
}

QString loadnodetext(const WorkbenchNode& node, const QString& programfolder, bool* ok)
{
    if (ok) *ok = true;
    // A group's path is only a name, so it returns before any read, leaving ok true.
    if (node.state == WorkbenchNode::Group) return QString();
    const QString path = node.state == WorkbenchNode::ChangedDocument
                             ? cachecopypath(node, programfolder)
                             : node.path;
    bool read = false;
    const QString text = readsidefile(path, &read);
    if (ok) *ok = read;
    return read ? asjoinedlines(text) : QString();
}

QString loadnodetext(const WorkbenchNode& node, const QString& programfolder)
{
    return loadnodetext(node, programfolder, nullptr);
}

} // namespace hv::documents
