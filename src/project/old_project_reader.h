#pragma once
// The reader of project files of the generation before Harvella II, which kept each repeating
// boundary's output as a before text and an after text instead of one "[VALUE]" template.

#include <QString>

namespace hv::project {

class ProjectServices;
class SettingsStore;

// TForm1.LOADPROJ_old: as LOADPROJ, except that the link list is filled at once, the HTTP
// library choice, the custom header and the cycle limits are not read (they stay at the
// reset's values), and each repeating boundary's template becomes before text + "[VALUE]" +
// after text. Returns false when the file could not be read or an entry failed.
bool LOADPROJ_old(SettingsStore& store, ProjectServices& services, const QString& path);

// The entries of that generation's after texts, which the catalogue does not hold.
bool isaftertexttag(QLatin1StringView tag);

// TForm1.LOADPROJ_part2_old: the second stage of that reader, focus included.
void LOADPROJ_part2_old(SettingsStore& store, ProjectServices& services, const QString& text);

} // namespace hv::project
