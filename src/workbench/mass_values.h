#pragma once
// "mass_values.txt": the settings of the workbench's tool windows (bulk processing, export,
// project pictures) between program runs, one tagged entry per control in a fixed order. The
// workbench window reads it at every showing and writes it at every close.

#include "project/settings_store.h"

#include <QString>

namespace hv::workbench {

inline const QString massvaluesfile = QStringLiteral("mass_values.txt");

// The file's text: every entry "<tag>value</tag>" in table order, CR LF after each (a memo's
// lines stay inside its entry). A radio group with no chosen button writes no entry.
QString massvaluestext(const project::SettingsStore& store);

// Applies a file's text: for every entry of the table, the value between the first opening tag
// and the first closing tag anywhere in the text (empty when the closing tag is missing or comes
// first; the slot kept when the opening tag is missing). A flag is on only for "1", a radio
// position that names no button changes nothing, a number that is not one reads 0.
void applymassvalues(project::SettingsStore& store, const QString& text);

// The file in the program folder (with its trailing "/"). Writing goes through the side-file
// writer (Windows-1251, or UTF-8 with its mark when a character needs it; a failed write keeps
// the old file) and reports nothing; reading a missing or unreadable file changes nothing.
bool savemassvalues(const project::SettingsStore& store, const QString& programfolder);
void loadmassvalues(project::SettingsStore& store, const QString& programfolder);

} // namespace hv::workbench
