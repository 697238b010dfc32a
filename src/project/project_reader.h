#pragma once
// The project file reader: the entries of a project file put back into the settings store, on
// top of a full reset, so a file restores exactly the settings it names.

#include <QString>

#include <optional>

namespace hv::project {

class ProjectServices;
class SettingsStore;

// TForm1.LOADPROJ. path is absolute or relative to the current folder ("new_options.ini").
// A file that cannot be read shows "Не удалось открыть файл проекта!", changes nothing and
// returns false. Otherwise the settings are reset and the entries applied; a failure while
// they are applied shows the same message, keeps what was applied and returns false; the
// closing steps (user-agent rotation, proxy time-out) run in both cases. Main thread only.
bool LOADPROJ(SettingsStore& store, ProjectServices& services, const QString& path);

// TForm1.LOADPROJ_part2: the second stage, applied to the whole project text.
void LOADPROJ_part2(SettingsStore& store, const QString& text);

// The value of one entry as every lookup of the readers finds it: the text between the end of
// the first opening tag and the first closing tag of the whole text (empty when the closing
// tag is missing or comes first); nullopt when the opening tag does not occur.
std::optional<QString> projectentry(const QString& text, QLatin1StringView tag);

// The project text of a file's bytes: decoded by its byte-order mark, else as Windows-1251,
// with every line break made CR LF and a CR LF after the last line.
QString projecttextfrombytes(const QByteArray& bytes);

// Both generations share the first stage and the closing steps; the previous one differs in
// how it fills the link list, its second stage and where it gives the focus.
enum class ProjectGeneration { current, previous };
bool loadprojectfile(SettingsStore& store, ProjectServices& services, const QString& path,
                     ProjectGeneration generation);

// Applies one entry's value to its slot by the rules of its kind; a tag the catalogue does not
// know changes nothing. Used by both generations' second stages.
void applyprojectentry(SettingsStore& store, QLatin1StringView tag, const QString& value);

// Looks tag up in text and applies it when present.
void readprojectentry(SettingsStore& store, const QString& text, QLatin1StringView tag);

} // namespace hv::project
