#pragma once
// The program folder: where the program keeps its settings, lists and default output.

#include <QString>

namespace hv::platform {

// With a trailing "/". HARVELLA_HOME wins; else the executable's folder when writable; else
// the per-user application data folder. Computed once; created when missing.
QString programfolder();

// The rule of programfolder over its three candidates (an empty one is skipped), without
// creating anything: `home` (HARVELLA_HOME), else `exefolder` when it is a writable folder, else
// `datafolder`. With a trailing "/".
QString chooseprogramfolder(const QString& home, const QString& exefolder,
                            const QString& datafolder);

// Makes the program folder the current folder, as settings and list files are opened by bare
// names relative to it. Returns false when it cannot be entered.
bool enterprogramfolder();

// Maps a stored Windows default path that starts with "c:\" into the program folder
// ("c:\content\" -> program folder + "content/"); any other path is returned with "\" turned
// into "/".
QString mapwindowspath(const QString& path);

} // namespace hv::platform
