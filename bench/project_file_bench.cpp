// The auto-project of a program whose main list holds 1,000,000 addresses
// (HV_PROJECT_BENCH_ENTRIES to change), as it is written while the program runs: the snapshot the
// GUI thread takes after a change, the file written from it on the writing thread, and, for
// comparison, the whole text built at once and converted, as the file was written before. The
// last row is what a change of the list costs the GUI thread while a write still holds a
// snapshot of it: the list's first change after a snapshot copies the list.
//
// Target: the snapshot ≤ 1 ms (it is taken on the GUI thread after every quiet change and at
// every run's start).

#include "project/project_writer.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "project/settings_store.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

namespace {

int projectentries()
{
    const int n = qEnvironmentVariableIntValue("HV_PROJECT_BENCH_ENTRIES");
    return n > 0 ? n : 1000000;
}

// A store whose main list holds the addresses, made once for every row.
hv::project::SettingsStore& bigstore()
{
    static hv::project::SettingsStore* store = [] {
        auto* s = new hv::project::SettingsStore;
        QStringList links;
        links.reserve(projectentries());
        for (int i = 0; i < projectentries(); ++i)
            links << QStringLiteral("http://site.test/articles/%1.html").arg(i);
        s->list(hv::project::keys::link_list)->setitems(links);
        return s;
    }();
    return *store;
}

void BM_ProjectSnapshotMillion(benchmark::State& state)
{
    hv::project::SettingsStore& store = bigstore();
    for (auto _ : state) {
        const hv::project::ProjectSnapshot snapshot(store);
        benchmark::DoNotOptimize(&snapshot);
    }
}

void BM_ProjectFileWriteMillion(benchmark::State& state)
{
    const hv::project::ProjectSnapshot snapshot(bigstore());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new_options.ini"));
    for (auto _ : state)
        if (!hv::project::writeprojectfile(snapshot, path)) state.SkipWithError("write failed");
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
}

void BM_ProjectTextWholeMillion(benchmark::State& state)
{
    hv::project::SettingsStore& store = bigstore();
    for (auto _ : state) {
        const QByteArray bytes = hv::project::projecttext(store).toUtf8();
        benchmark::DoNotOptimize(bytes.constData());
    }
}

void BM_ListChangeUnderSnapshotMillion(benchmark::State& state)
{
    hv::project::SettingsStore& store = bigstore();
    hv::project::SettingsList* list = store.list(hv::project::keys::link_list);
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<hv::project::ProjectSnapshot> snapshot(std::in_place, store);
        state.ResumeTiming();
        list->append(QStringLiteral("http://site.test/one-more.html"));
        state.PauseTiming();
        snapshot.reset();
        list->removeat(list->count() - 1);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_ProjectSnapshotMillion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProjectFileWriteMillion)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProjectTextWholeMillion)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListChangeUnderSnapshotMillion)->Unit(benchmark::kMillisecond)->Iterations(5);
