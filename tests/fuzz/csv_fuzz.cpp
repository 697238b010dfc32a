// The CSV editor's reader: any file loads (or is refused) without harm, keeps every row, and the
// table saved and loaded again is the table that was saved.

#include "export/csv_table.h"
#include "fuzz_support.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"

using namespace hv;
using namespace hv::exporting;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString in = fuzz::putfile(QStringLiteral("in.csv"), data, size);
    CsvTable table;
    const CsvLoad load = loadcsvfile(in, table);
    fuzz::check(load.ok, "an existing file is refused");
    // Every line of the file has its row: a NUL ends nothing.
    const qsizetype lines = splitlines(readtextfile(in).replace(QChar(0), QChar(0xFFFD))).size();
    fuzz::check(table.rowcount() >= lines, "a line of the file has no row");

    const QString out = fuzz::folder() + QStringLiteral("out.csv");
    fuzz::check(savecsvfile(out, table), "the table cannot be saved");
    CsvTable back;
    fuzz::check(loadcsvfile(out, back).ok, "the saved table cannot be loaded");
    QStringList saved = table.tolines();
    for (QString& line : saved) line = fuzz::writable(line);
    fuzz::check(back.tolines() == saved, "the saved table reads back otherwise");
    return 0;
}
