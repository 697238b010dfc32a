#pragma once
// Helpers of the CSV editor's tests: small tables from lines, and the saved file read back by
// Python's csv module, an outside reader of the dialect (";", no quoting).

#include "export/csv_table.h"
#include "support/test_support.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

namespace hv::test {

// A table of `rows` rows filled from «a;b» lines.
inline exporting::CsvTable csvtable(const QStringList& lines, int rows = exporting::csv_start_rows)
{
    exporting::CsvTable table(rows);
    table.filllines(lines);
    return table;
}

// Every row of the table with its trailing empty cells dropped.
inline QList<QStringList> tablerows(const exporting::CsvTable& table)
{
    QList<QStringList> rows;
    for (int r = 1; r <= table.rowcount(); ++r) {
        QStringList cells = table.rowcells(r);
        while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
        rows.append(cells);
    }
    return rows;
}

// The rows of a saved file as Python's csv module reads them (UTF-8 with its mark, else
// Windows-1251); fails the test when Python cannot read it.
inline QList<QStringList> pythonrows(const QString& path)
{
    static const char script[] = R"(
import csv, json, sys
path = sys.argv[1]
with open(path, 'rb') as f:
    head = f.read(3)
enc = 'utf-8-sig' if head == b'\xef\xbb\xbf' else 'cp1251'
with open(path, newline='', encoding=enc) as f:
    rows = [row for row in csv.reader(f, delimiter=';', quoting=csv.QUOTE_NONE)]
# The dialect ends a row at its last filled cell.
for row in rows:
    while row and row[-1] == '':
        row.pop()
sys.stdout.write(json.dumps(rows, ensure_ascii=True))
)";
    // The system's interpreter when there is one: version-manager shims take a second to start.
    const QString interpreter = QFile::exists(QStringLiteral("/usr/bin/python3"))
                                    ? QStringLiteral("/usr/bin/python3")
                                    : QStringLiteral("python3");
    QProcess python;
    python.start(interpreter, {QStringLiteral("-c"), QString::fromLatin1(script), path});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray()) cells.append(cell.toString());
        rows.append(cells);
    }
    return rows;
}

// The saved file read back by Python gives exactly the table's rows.
inline void expectpythonreadsback(const QString& path, const exporting::CsvTable& table)
{
    const QList<QStringList> expected = tablerows(table);
    QList<QStringList> saved;
    // What the file format does to a cell: ";" and line breaks cannot stay.
    for (QStringList cells : expected) {
        for (QString& c : cells) c = exporting::savedcell(c);
        saved.append(cells);
    }
    EXPECT_EQ(pythonrows(path), saved) << path.toStdString();
}

} // namespace hv::test
