#pragma once
// What every import-file writer shares: the documents taken from the workbench's project at the
// start of an export, the range of nodes an export walks, the title and tag rules, the output
// path's parts, the texts that keep an XML file well-formed whatever a document holds, and the
// "ANSI" bytes of the per-document files.

#include "documents/document_source.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace hv::exporting {

// One node of the workbench tree as the export sees it. Taken on the GUI thread; a writer reads
// only this and the files behind it, so it may run on another thread.
struct ExportNode {
    int id = documents::nonode;
    // Its place in pre-order, counted from 0.
    int index = 0;
    bool group = false;
    int level = 0;
    // Pre-order index of the parent, -1 at the top level.
    int parentindex = -1;
    // A group's name or a document's full path.
    QString text;
    documents::DocumentAttributes attributes;
    // The file that holds the document's current text (its cache copy while it is changed).
    QString textfile;
};

struct ExportDocuments {
    std::vector<ExportNode> nodes;
    int doc_count = 0;
    // The document's current text, every line followed by CR LF; an unreadable file gives the
    // empty text. The default reads textfile as the workbench does (by its byte-order mark, else
    // as Windows-1251, a NUL as U+FFFD).
    std::function<QString(const ExportNode&)> loadtext;

    QString documenttext(const ExportNode& node) const;
    // The text of the node's parent when that is a group; ok false when there is none.
    QString parentgrouptext(const ExportNode& node, bool* ok = nullptr) const;
    int indexofid(int id) const;
};

// Every node of the project in pre-order, with the slots' attributes.
ExportDocuments takeexportdocuments(const documents::DocumentSource& source);

// The walk of an export: node indices from start (inclusive) to end (exclusive).
struct DocumentRange {
    int start = 0;
    int end = 0;
};
// Everything, or the nodes below the selected group (start and end 0 for a group without
// children or a node that is gone).
DocumentRange documentrange(const ExportDocuments& docs, bool all, int selectedgroupid);
// The label's count for the selected group: the documents below it.
int countselected(const ExportDocuments& docs, int selectedgroupid);

// The progress panel's text before node `current` of a walk that ends at `end`.
QString progresstext(int current, int end);

// The first line made the heading title (see the title rules): the text as lines, the leading
// heading's inner text inserted as the first line and the heading's line removed; an empty first
// line when there is no heading before any text. CR LF after every line.
QString takeheadingtitle(const QString& text);
QString replaceunderscores(const QString& text);
// The tags of a tags string, as lines; empty lines are skipped by the writers.
QStringList splittags(const QString& tags);
// The node path's file name without its extension (empty when it has no ".").
QString filestem(const QString& path);
// At most n UTF-16 units, one fewer when the cut would split a surrogate pair.
QString cutunits(const QString& text, int n);

// The title rules of the WordPress and Zebrum Lite writers. text loses the line the title came
// from where a rule says so.
QString taketitle(QString& text, const QString& slottitle, const QString& path, bool fromfirstline);

// The output path's rules; both look at the file-name part only (after the last "/" or "\").
// The extension put in place of the one after the last "." (a name without "." stays).
QString withextension(const QString& path, const QString& extension);
struct PathParts {
    QString base;
    // With its "."; empty when the file name has none.
    QString extension;
};
PathParts splitoutputpath(const QString& path);
// base + "_part_" + N + extension for the first N from `number` up whose file does not exist;
// number becomes N.
QString nextpartname(const PathParts& parts, int& number);

// Texts that keep an XML file well-formed. Characters XML 1.0 forbids are left out everywhere;
// element text escapes "&", "<" and ">", attribute values the double quote too, and CDATA
// content splits every "]]>".
QString xmltext(const QString& text);
QString xmlattribute(const QString& text);
QString cdatatext(const QString& text);

// Windows-1251 bytes with every character the code page cannot hold written as "&#N;".
QByteArray encode1251withreferences(const QString& text);
// The UTF-8 bytes with their mark.
QByteArray utf8withmark(const QString& text);

// The whole-number reading of a field; fallback when it is not one.
int wholenumber(const QString& text, int fallback);

} // namespace hv::exporting
