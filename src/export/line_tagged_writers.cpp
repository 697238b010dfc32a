/*
 * Turns exported nodes into import files: either one UTF-8 file of "@@" blocks for a chosen range,
 * or one small text file per document for the whole tree. The single-file writer walks its range
 * in order, gathers lines in a buffer, flushes it after each document and commits the file at the
 * end. The two per-document writers share one loop and hand it a callback that fills a document's
 * lines or declines the document. Body texts come from exporttext under the caller's common
 * options, and write failures are reported in the outcome.
 */
#include "export/line_tagged_writers.h"

#include "text/core/letter_case.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"
#include "text/files/output_writers.h"
#include "text/html/html_tag_extraction.h"

namespace hv::exporting {

namespace {

void addtaggedline(QString& to, const QString& line)
{
    to += line;
    to += CRLF;
}

// The title of the per-document files: the slot's, else the file name without its extension
// (underscores kept), with its line breaks as "<br>".
QString filetitle(const ExportNode& node)
{
    const QString title =
        node.attributes.title.isEmpty() ? filestem(node.text) : node.attributes.title;
    return linebreakstobr(title);
}

// The name comes from the node's own index, not from a running count, so skipped nodes do not
// renumber the others: index 12 in folder "out" gives "out/ru7v_12.txt". The folder must come
// without its final separator.
QString documentfile(const QString& folder, const ExportNode& node)
{
    return folder + QStringLiteral("/ru7v_") + QString::number(node.index) + QStringLiteral(".txt");
}

// build fills the lines and returns true, or returns false to leave the document without a file,
// which is not a failure. Groups never reach it. A file that cannot be written is counted and the
// loop goes on, so one bad document does not cost the rest; writtenfile is then left unset.
template <class Build>
ExportOutcome writedocumentfiles(const ExportDocuments& docs, const QString& folderfield,
                                 const ExportProgress& progress, Build&& build)
{
    ExportOutcome outcome;
    const QString folder = documentfolder(folderfield);
    ensurefolder(folder);
    const int count = int(docs.nodes.size());
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        if (progress) progress(i, count);
        const ExportNode& node = docs.nodes[size_t(i)];
        if (node.group) continue;
        QString lines;
        if (!build(node, lines)) continue;
        if (!replacefile(documentfile(folder, node), encode1251withreferences(lines))) ++failures;
    }
    outcome.failed = failures > 0;
    if (!outcome.failed) outcome.writtenfile = folder;
    return outcome;
}

} // namespace

// Takes off one separator at most: "out/" gives "out", but "out//" gives "out/".
QString documentfolder(const QString& folder)
{
    if (folder.endsWith(u'/') || folder.endsWith(u'\\')) return folder.left(folder.size() - 1);
    return folder;
}

ExportOutcome writezebrumlite(const ExportDocuments& docs, const ZebrumOptions& options,
                              const ExportProgress& progress)
{
    ExportOutcome outcome;
    const DocumentRange range =
        documentrange(docs, options.common.all, options.common.selectedgroup);
    // Depth is counted from the children of the chosen group, so they get the same headings as
    // level 0 nodes in a full export. It stays 0 when the group's id is not found.
    int baselevel = 0;
    if (!options.common.all) {
        const int g = docs.indexofid(options.common.selectedgroup);
        if (g >= 0) baselevel = docs.nodes[size_t(g)].level + 1;
    }
    // The file is written as the walk goes, a node's lines at a time, into a temporary file that
    // takes the output's place at the end: the run holds one document's text, not the file's.
    ensurefolder(folderpart(options.output));
    ReplacingFile out(options.output);
    // The byte order mark is written as raw bytes because toUtf8 adds none to the pieces that
    // follow.
    if (!out.open() || !out.write(QByteArrayView("\xEF\xBB\xBF", 3))) {
        outcome.failed = true;
        return outcome;
    }
    QString file;
    // Each piece ends with a line break, so no pair of surrogates is cut between two of them.
    const auto flush = [&] {
        const bool written = out.write(file.toUtf8());
        file.clear();
        return written;
    };
    int entryindex = 0;
    for (int i = range.start; i < range.end; ++i) {
        if (progress) progress(i, range.end);
        const ExportNode& node = docs.nodes[size_t(i)];
        // With a base level of 2, a node at level 2 gets "##" and one at level 4 gets "####". A
        // node above the base is held at "##".
        const QString marker =
            QStringLiteral("##") + QString(std::max(0, node.level - baselevel), u'#');
        if (node.group) {
            addtaggedline(file, marker + node.text);
            addtaggedline(file, QStringLiteral("@@title=") + node.text);
            addtaggedline(file, QStringLiteral("@@module=zmodule_listpages"));
            addtaggedline(file, QStringLiteral("@@type=page"));
            addtaggedline(file, QString());
            continue;
        }
        QString text = exporttext(docs, node, options.common);
        // The length is tested before the title is taken and before a schedule entry is used, so a
        // document that is too short uses up no entry. With a minimum of 27, a text of 26 is
        // skipped and one of 27 is kept.
        if (text.size() < options.minlength) continue;
        const QString title =
            taketitle(text, node.attributes.title, node.text, options.common.titlefromfirstline);
        addtaggedline(file, marker + title);
        addtaggedline(file, QStringLiteral("@@title=") + title);
        // An empty entry writes no "@@publish" line but still uses up its place, which keeps later
        // documents in step with the schedule. Documents beyond the schedule's end get no such
        // line.
        if (options.scheduled && entryindex < options.schedule.size()) {
            const QString entry = options.schedule[entryindex++];
            if (!entry.isEmpty()) addtaggedline(file, QStringLiteral("@@publish=") + entry);
        }
        QStringList tags = splittags(node.attributes.tags);
        tags.removeAll(QString());
        if (!tags.isEmpty()) {
            addtaggedline(file, QStringLiteral("@@keywords=") + tags.join(QStringLiteral(", ")));
            addtaggedline(file, QStringLiteral("@@tags=") + tags.join(QStringLiteral(", ")));
        }
        if (!node.attributes.description.isEmpty())
            addtaggedline(file, QStringLiteral("@@description=") +
                                    linebreakstobr(node.attributes.description));
        addtaggedline(file, QStringLiteral("@@charset=utf-8"));
        addtaggedline(file, QStringLiteral("@@filter=text2html"));
        if (!options.split) addtaggedline(file, QStringLiteral("@@nosplit=1"));
        text = joinlines(splitlines(text));
        // Only a text over 100000 UTF-16 units sets the flag, and its record is still written
        // whole.
        if (text.size() > 100000) outcome.longrecords = true;
        file += text;
        addtaggedline(file, QString());
        if (!flush()) {
            outcome.failed = true;
            return outcome;
        }
    }
    // Groups are not flushed on their own, so this last flush writes those that follow the last
    // document. It must come before commit, which is not reached when it fails.
    if (!flush() || !out.commit()) {
        outcome.failed = true;
        return outcome;
    }
    outcome.writtenfile = options.output;
    return outcome;
}

// The four lines are known only by their place: title, group, announce, full text. A real line
// break inside the title, announce or text would push the later parts onto wrong lines, which is
// why these go through linebreakstobr. Documents without a parent group get no file.
ExportOutcome writesatellitex(const ExportDocuments& docs, const SatelliteOptions& options,
                              const ExportProgress& progress)
{
    const int start = wholenumber(options.announcestart, 300);
    return writedocumentfiles(
        docs, options.folder, progress, [&](const ExportNode& node, QString& lines) {
            bool ingroup = false;
            const QString group = docs.parentgrouptext(node, &ingroup);
            if (!ingroup) return false;
            const QString text = exporttext(docs, node, options.common);
            addtaggedline(lines, filetitle(node));
            addtaggedline(lines, group);
            addtaggedline(lines, linebreakstobr(cuttosentenceend(text, start)));
            addtaggedline(lines, linebreakstobr(text));
            return true;
        });
}

// Markers open and close each part, so the body can keep its line breaks. With rubrics on, a
// document without a parent group is skipped; with rubrics off it is written, and no file has a
// "#categories#" line.
ExportOutcome writezerber(const ExportDocuments& docs, const ZerberOptions& options,
                          const ExportProgress& progress)
{
    return writedocumentfiles(
        docs, options.folder, progress, [&](const ExportNode& node, QString& lines) {
            bool ingroup = false;
            const QString group = docs.parentgrouptext(node, &ingroup);
            if (options.rubrics && !ingroup) return false;
            const QString text = exporttext(docs, node, options.common);
            addtaggedline(lines,
                          QStringLiteral("#title#") + filetitle(node) + QStringLiteral("#title#"));
            addtaggedline(lines, QStringLiteral("#content#"));
            lines += joinlines(splitlines(text));
            addtaggedline(lines, QStringLiteral("#content#"));
            if (options.rubrics)
                addtaggedline(lines, QStringLiteral("#categories#") + group +
                                         QStringLiteral("#categories#"));
            if (options.tags && !node.attributes.tags.isEmpty())
                addtaggedline(lines, QStringLiteral("#tags#") + node.attributes.tags +
                                         QStringLiteral("#tags#"));
            return true;
        });
}

} // namespace hv::exporting
