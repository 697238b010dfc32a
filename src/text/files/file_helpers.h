#pragma once
// File-system helpers shared by every subsystem: the program folder, folders with their parents,
// file sizes, path parts, and a wait that keeps the windows responsive.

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

// Waits ms milliseconds in 10 ms steps (ms / 10 rounded half to even), ending at the first step
// that finds stopflag set. betweensteps runs after every step: a caller on the GUI thread passes
// what keeps its windows alive (processing their events); the text layer pumps nothing itself.
void waitms(int ms, const std::atomic<bool>& stopflag,
            const std::function<void()>& betweensteps = {});

} // namespace hv
