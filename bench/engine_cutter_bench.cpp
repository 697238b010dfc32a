// The boundary cutter and the repeating boundaries on a large page whose start marker repeats
// without an end marker: the time should grow with the page, not with its square.

#include "engine/boundary_cutter.h"
#include "engine/cycle_boundaries.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <memory>

namespace {

// About 2 MB at 10,000 starts.
QString manystarts(int starts)
{
    const QString filler(200, QLatin1Char('x'));
    QString page;
    page.reserve(starts * (filler.size() + 5));
    for (int k = 0; k < starts; ++k) page += QStringLiteral("<li>") + filler;
    return page;
}

void BM_CutterManyStartsNoEnd(benchmark::State& state)
{
    const int starts = int(state.range(0));
    const QString page = manystarts(starts);
    for (auto _ : state) {
        for (int occurrence : {0, starts - 1}) {
            benchmark::DoNotOptimize(hv::engine::cutgran(page, QStringLiteral("<li>"),
                                                         QStringLiteral("</ul>"), occurrence, 0));
        }
    }
    state.SetComplexityN(starts);
}
BENCHMARK(BM_CutterManyStartsNoEnd)->RangeMultiplier(2)->Range(1250, 10000)->Complexity();

void BM_RepeatingManyStartsNoEnd(benchmark::State& state)
{
    using namespace hv::engine;
    const int starts = int(state.range(0));
    const QString page = manystarts(starts);
    auto options = std::make_shared<RunSnapshot>();
    hv::RunContext run(options);
    const CycleEnvironment env{*options, run, 0};
    CycleOptions cycle;
    cycle.opt_cycle_on = true;
    cycle.opt_cycle_start = QStringLiteral("<li>");
    cycle.opt_cycle_end = QStringLiteral("</ul>");
    for (auto _ : state) benchmark::DoNotOptimize(parsecyclegran(env, page, cycle));
    state.SetComplexityN(starts);
}
BENCHMARK(BM_RepeatingManyStartsNoEnd)->RangeMultiplier(2)->Range(1250, 10000)->Complexity();

} // namespace
