#pragma once
// The rubric list "cats.hvc": rubric names kept by the user, from which "авторубрики" adds
// groups at the end of the workbench tree's top level.

#include "documents/workbench_project.h"
#include "text/macros/macro_random.h"

#include <QString>
#include <QStringList>

namespace hv::workbench {

inline const QString catsfile = QStringLiteral("cats.hvc");

// "количество добавляемых рубрик": the field as a whole number, 5 when it is not one.
int rubriccount(const QString& field);

// The file's text, whole ("" when it cannot be read; ok tells which).
QString readrubrictext(const QString& programfolder, bool* ok = nullptr);
// Writes the editor's text as the file (its lines with CR LF); false when it failed.
bool writerubrictext(const QString& programfolder, const QString& text);

// The rubric names: the file's lines without the empty ones, kept exactly as written.
QStringList rubricnames(const QString& programfolder);

// min(count, names) names: from the top in order, or each drawn at random from the remaining
// ones, so no name is taken twice.
QStringList chooserubrics(QStringList names, int count, bool random,
                          RandomSource& source = programrandom());

// "авторубрики": the chosen names as new groups (slot 0) at the end of the top level; the
// highlight is cleared. The new groups' ids.
QList<int> addrubrics(documents::WorkbenchProject& project, const QString& programfolder,
                      const QString& countfield, bool random,
                      RandomSource& source = programrandom());

} // namespace hv::workbench
