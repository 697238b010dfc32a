#pragma once
// File-system helpers shared by every subsystem: the program folder, folders with their parents,
// file sizes, the text of a workbench document, and a wait that keeps the windows responsive.

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

namespace hv {

// The program folder, with a trailing "/".
QString getexefolder();

// Creates the folder with its missing parents; gives up silently after 11 failed attempts.
void ensurefolder(const QString& folder);

// Size in bytes, or -1 when nothing stands at the path.
std::int64_t findfilesize(const QString& path);

// The one split of a path at its last separator, "/" or "\" alike (stored paths may use
// either). filenamepart: what follows it, the whole text when there is none; folderpart: up
// to and including it, the empty text when there is none.
QString filenamepart(const QString& path);
QString folderpart(const QString& path);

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

// Where the workbench keeps the current text of a changed document: program folder, "cache/",
// slot number, "_", the file-name part of the node's text.
QString cachecopypath(const WorkbenchNode& node);

// The document's text, every line followed by CR LF: a changed document's from its cache copy,
// any other from its file; a group, a missing or an unreadable file give the empty text.
QString loadnodetext(const WorkbenchNode& node);

// Waits ms milliseconds in 10 ms steps (ms / 10 rounded half to even), ending at the first step
// that finds stopflag set. betweensteps runs after every step: a caller on the GUI thread passes
// what keeps its windows alive (processing their events); the text layer pumps nothing itself.
void waitms(int ms, const std::atomic<bool>& stopflag,
            const std::function<void()>& betweensteps = {});

} // namespace hv
