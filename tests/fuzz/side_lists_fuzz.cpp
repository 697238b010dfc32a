// The readers of the program's own lists (link lists, "cats.hvc", "bad_keywords.hvc", any list
// written line by line) and the rubric line taken out of a document: no line after a NUL or a
// byte that looks like a mark is lost, and what a writer writes its reader gives back.

#include "fuzz_support.h"
#include "links/link_list_tools.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"
#include "workbench/bulk_operations.h"
#include "workbench/file_adding.h"
#include "workbench/rubric_list.h"

using namespace hv;

namespace {

QStringList writablelines(QStringList lines)
{
    for (QString& line : lines) line = fuzz::writable(line);
    return lines;
}

// The lines of a text as the side readers see them: a NUL is a character.
QStringList sidelines(QString text)
{
    return splitlines(text.replace(QChar(0), QChar(0xFFFD)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString& folder = fuzz::folder();
    // Any text, as the bytes make it in UTF-16, is written and read back unchanged.
    const QString anytext =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    fuzz::check(decodebybom(encodesidetext(anytext)) == fuzz::writable(anytext),
                "a side text reads back otherwise");

    const QString list = fuzz::putfile(QStringLiteral("links.txt"), data, size);
    const QString text = readtextfile(list);
    const std::optional<QStringList> links = links::readlinklistfile(list);
    fuzz::check(links.has_value(), "an existing list is refused");
    QStringList expected = sidelines(text);
    expected.removeAll(QString());
    fuzz::check(*links == expected, "a link list loses a line");
    const QString saved = folder + QStringLiteral("saved.txt");
    fuzz::check(links::savelinklistfile(saved, *links), "a link list cannot be saved");
    fuzz::check(links::readlinklistfile(saved) == writablelines(*links),
                "a saved link list reads back otherwise");

    fuzz::putfile(workbench::catsfile, data, size);
    const QString rubrics = workbench::readrubrictext(folder);
    fuzz::check(sidelines(text) == splitlines(rubrics), "cats.hvc loses a line");
    fuzz::check(workbench::writerubrictext(folder, rubrics), "cats.hvc cannot be written");
    fuzz::check(splitlines(workbench::readrubrictext(folder)) == writablelines(splitlines(rubrics)),
                "cats.hvc reads back otherwise");
    workbench::rubricnames(folder);

    fuzz::putfile(workbench::badkeywordsfile, data, size);
    fuzz::check(workbench::readbadkeywords(folder) == sidelines(text),
                "bad_keywords.hvc loses a line");

    // "удалять строку из файла": the rubric line goes, every other line stays.
    const QString document = fuzz::putfile(QStringLiteral("doc.htm"), data, size);
    const QStringList before = sidelines(text);
    workbench::getrubrik(document, QStringLiteral("1"), true);
    if (before.isEmpty()) {
        QFile file(document);
        fuzz::check(file.open(QIODevice::ReadOnly) &&
                        file.readAll() ==
                            QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                    "a document without a rubric line was written");
    } else {
        fuzz::check(sidelines(readtextfile(document)) == writablelines(before.mid(1)),
                    "taking the rubric line out costs another line");
    }
    return 0;
}
