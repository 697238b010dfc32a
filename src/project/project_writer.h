#pragma once
// The project file writer: every stored setting as one tagged entry, in catalogue order.

#include <QString>

namespace hv::platform {
class Messages;
}

namespace hv::project {

class SettingsStore;

inline const QString projectheader = QStringLiteral("Harvella project file 2.07++ (parsing)");

// The first block: entries 1 to 273 (the scanner queue only while its switch is on), each
// followed by CR LF.
QString saveproj_part2(const SettingsStore& store);

// The whole file as text: header, first block, the empty line, the second block; CR LF after
// every line. The file holds it as UTF-8 behind a byte-order mark.
QString projecttext(const SettingsStore& store);

// Writes the project file through a temporary file renamed over the target, so that a failed
// save leaves an existing file as it was and creates nothing new. On failure shows the
// writer's message through messages and returns false. path is absolute or relative to the current
// folder.
bool saveproj(const SettingsStore& store, const QString& path, platform::Messages& messages);

} // namespace hv::project
