// The boundary cutter on a large page whose start marker repeats without an end marker: the
// time should grow with the page, not with its square.

#include "engine/boundary_cutter.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

void BM_CutterManyStartsNoEnd(benchmark::State& state)
{
    const int starts = int(state.range(0));
    // About 2 MB at 10,000 starts.
    const QString filler(200, QLatin1Char('x'));
    QString page;
    page.reserve(starts * (filler.size() + 5));
    for (int k = 0; k < starts; ++k) page += QStringLiteral("<li>") + filler;
    for (auto _ : state) {
        for (int occurrence : {0, starts - 1}) {
            benchmark::DoNotOptimize(hv::engine::cutgran(page, QStringLiteral("<li>"),
                                                         QStringLiteral("</ul>"), occurrence, 0));
        }
    }
    state.SetComplexityN(starts);
}
BENCHMARK(BM_CutterManyStartsNoEnd)->RangeMultiplier(2)->Range(1250, 10000)->Complexity();

} // namespace
