#pragma once
// Where a workbench document's current text lives and how it is read: a changed document's text
// waits in its cache copy under the program folder, every other document's is its file.

#include <QString>

namespace hv::documents {

// A node of the workbench's document tree, as plain data (the tree keeps the state in a node's
// image index, the slot in its state index and the path in its text).
struct WorkbenchNode {
    enum State { Group = 0, Document = 1, ChangedDocument = 2, SavedDocument = 3 };
    // The node's state (one of State).
    int state = Group;
    // The document's slot number.
    int slot = 0;
    // The full path of the document file; a group's name.
    QString path;
};

// The cache copy of a changed document: programfolder (with its trailing "/"), "cache/", the
// slot number, "_", the file-name part of the node's text (after its last "/" or "\").
QString cachecopypath(const WorkbenchNode& node, const QString& programfolder);

// The document's text, every line followed by CR LF: a changed document's from its cache copy,
// any other from its file; a group, a missing or an unreadable file give the empty text. The
// file is read as outside text: by its mark, else as Windows-1251, and a NUL as U+FFFD, so that
// nothing after it is lost.
QString loadnodetext(const WorkbenchNode& node, const QString& programfolder);

// As loadnodetext; ok tells whether the file could be read (a group reads as true).
QString loadnodetext(const WorkbenchNode& node, const QString& programfolder, bool* ok);

} // namespace hv::documents
