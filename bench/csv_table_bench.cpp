// The CSV editor's table at 50,000 rows of 20 columns: load, save, the undo snapshot taken and
// put back, duplicates and row cleaning.

#include "export/csv_operations.h"
#include "export/csv_table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times whole-table work on one generated table, so that the figures of loading, saving, undo,
// duplicates and row cleaning can be compared. The lines are built once and shared, and each
// benchmark fills its own table from them. Loading and saving go through a file in a temporary
// folder that goes away with the benchmark. The two operations that run in steps are driven to
// their end inside the timing.
constexpr int bench_rows = 50000;
constexpr int bench_columns = 20;

// Every third row repeats an earlier key, every fifth holds the cleaning word.
QStringList benchlines()
{
    QStringList lines;
    lines.reserve(bench_rows);
    for (int r = 0; r < bench_rows; ++r) {
        QStringList cells;
        // Row 6 gets key 2, the same as row 2, while row 7 keeps its own key 7.
        cells.append(QStringLiteral("ключ %1").arg(r % 3 == 0 ? r / 3 : r));
        for (int c = 1; c < bench_columns; ++c)
            cells.append(r % 5 == 0 && c == 2 ? QStringLiteral("удалить строку %1").arg(r)
                                              : QStringLiteral("ячейка %1 %2").arg(r).arg(c));
        // No cell holds a semicolon, so a plain join gives exactly 20 cells.
        lines.append(cells.join(u';'));
    }
    return lines;
}

hv::exporting::CsvTable benchtable()
{
    // Built on the first call only, which every benchmark makes outside its timed part.
    static const QStringList lines = benchlines();
    hv::exporting::CsvTable table;
    table.filllines(lines);
    return table;
}

void BM_csv_load(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.csv"));
    hv::exporting::savecsvfile(path, benchtable());
    for (auto _ : state) {
        // A fresh table each time, so its destruction is timed along with the load.
        hv::exporting::CsvTable table;
        benchmark::DoNotOptimize(hv::exporting::loadcsvfile(path, table).ok);
    }
}
BENCHMARK(BM_csv_load)->Unit(benchmark::kMillisecond);

void BM_csv_save(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.csv"));
    const hv::exporting::CsvTable table = benchtable();
    for (auto _ : state) benchmark::DoNotOptimize(hv::exporting::savecsvfile(path, table));
}
BENCHMARK(BM_csv_save)->Unit(benchmark::kMillisecond);

void BM_csv_undo(benchmark::State& state)
{
    hv::exporting::CsvTable table = benchtable();
    for (auto _ : state) {
        const QStringList snapshot = table.tolines();
        table.filllines(snapshot);
    }
}
BENCHMARK(BM_csv_undo)->Unit(benchmark::kMillisecond);

void BM_csv_duplicates(benchmark::State& state)
{
    for (auto _ : state) {
        // The table is rebuilt untimed, so that no iteration starts from one already worked
        // through.
        state.PauseTiming();
        hv::exporting::CsvTable table = benchtable();
        state.ResumeTiming();
        hv::exporting::CsvDuplicates duplicates(table, int(state.range(0)));
        hv::exporting::runtoend(duplicates);
    }
}
BENCHMARK(BM_csv_duplicates)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_csv_rowcleaning(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        hv::exporting::CsvTable table = benchtable();
        state.ResumeTiming();
        // The word stands in the third cell of rows 0, 5, 10 and so on, 10,000 in all.
        hv::exporting::CsvRowCleaning cleaning(table, 3, 1, hv::exporting::RowCleaning::contains,
                                               QStringLiteral("удалить"));
        hv::exporting::runtoend(cleaning);
    }
}
BENCHMARK(BM_csv_rowcleaning)->Unit(benchmark::kMillisecond);

} // namespace
