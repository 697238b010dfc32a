#pragma once
// The project file reader: the entries of a project file put back into the settings store, on
// top of a full reset, so a file restores exactly the settings it names.

#include <QString>

#include <optional>

namespace hv::project {

class ProjectServices;
class SettingsStore;

// TForm1.LOADPROJ. path is absolute or relative to the current folder ("new_options.ini").
// The whole file is read and judged first: a file that cannot be read, is empty, does not
// begin with a project header or holds no entry is refused with "Не удалось открыть файл
// проекта!", the reason and the file's path, changes nothing and returns false. Otherwise the
// settings are reset and the entries applied; a failure while they are applied shows the same
// message, keeps what was applied and returns false; the closing steps (user-agent rotation,
// proxy time-out) run in both cases. A value of the wrong kind for its control (text where a
// flag or a number belongs) is skipped; those entries, and an entry the file ends in, are
// named in one message after the load. Main thread only.
bool LOADPROJ(SettingsStore& store, ProjectServices& services, const QString& path);

// TForm1.LOADPROJ_part2: the second stage, applied to the whole project text.
void LOADPROJ_part2(SettingsStore& store, const QString& text);

// The value of one entry as every lookup of the readers finds it: the text between the end of
// the first opening tag and the first closing tag of the whole text (empty when the closing
// tag is missing or comes first); nullopt when the opening tag does not occur.
std::optional<QString> projectentry(const QString& text, QLatin1StringView tag);

// The project text of a file's bytes: decoded by its byte-order mark, else as Windows-1251,
// with every line break made CR LF and a CR LF after the last line. A NUL is kept as it is.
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
