/*
 * Turns the user's rubric file into groups of the project's tree. addrubrics runs the whole chain:
 * it reads the names, picks as many as the count field asks for and adds one group for each. A
 * file that cannot be read gives no names and so no groups.
 */
#include "workbench/rubric_list.h"

#include "text/core/text_core.h"
#include "text/files/text_files.h"

namespace hv::workbench {

int rubriccount(const QString& field)
{
    bool ok = false;
    const int n = field.toInt(&ok, 10);
    // "7" gives 7, while "abc" or an empty field gives 5. A negative number is passed on, and
    // chooserubrics then picks nothing.
    return ok ? n : 5;
}

QString readrubrictext(const QString& programfolder, bool* ok)
{
    return readsidefile(programfolder + catsfile, ok);
}

bool writerubrictext(const QString& programfolder, const QString& text)
{
    return writesidelines(programfolder + catsfile,
                          text.isEmpty() ? QStringList() : splitlines(text));
}

QStringList rubricnames(const QString& programfolder)
{
    bool ok = false;
    const QString text = readrubrictext(programfolder, &ok);
    QStringList names;
    if (!ok) return names;
    for (const QString& line : splitlines(text))
        if (!line.isEmpty()) names << line;
    return names;
}

QStringList chooserubrics(QStringList names, int count, bool random, RandomSource& source)
{
    QStringList chosen;
    const int n = std::min<qsizetype>(count, names.size());
    for (int i = 0; i < n; ++i) {
        // The bound is the size of what is left, because takeAt shortens the list at each step. In
        // order, index 0 is therefore the next name: A, B, C with a count of 2 gives A, B.
        const qsizetype at = random ? source.below(names.size()) : 0;
        chosen << names.takeAt(at);
    }
    return chosen;
}

QList<int> addrubrics(documents::WorkbenchProject& project, const QString& programfolder,
                      const QString& countfield, bool random, RandomSource& source)
{
    QList<int> ids;
    for (const QString& name :
         chooserubrics(rubricnames(programfolder), rubriccount(countfield), random, source))
        ids << project.addgroup(name);
    if (project.highlight_on()) project.resetpodsvetka();
    return ids;
}

} // namespace hv::workbench
