// Text routines on a page-sized input: trimtext runs on every downloaded page and every cut.

#include "text/core/codec1251.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"

#include <benchmark/benchmark.h>

namespace {

// Times three text routines on generated lines of Cyrillic text whose leading and trailing blanks
// give trimming something to remove. The inputs are built before each timing loop, so only the
// routine itself is measured, along with the short literals in the replacement row.
QString page(int lines)
{
    QString s;
    for (int i = 0; i < lines; ++i)
        s += QStringLiteral("  \t<p>Строка номер %1 с текстом страницы</p>  \r\n").arg(i);
    return s;
}

void BM_trimtext(benchmark::State& state)
{
    const QString text = page(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(hv::trimtext(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_trimtext)->Arg(100)->Arg(5000);

void BM_replaceall(benchmark::State& state)
{
    const QString text = page(5000);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            hv::replaceall(text, QStringLiteral("<p>"), QStringLiteral("<div>")));
}
BENCHMARK(BM_replaceall);

void BM_decode1251(benchmark::State& state)
{
    // Encoded once up front; the bytes counted below are therefore those of the one-byte encoding,
    // not of the decoded QString.
    const QByteArray bytes = hv::encode1251(page(5000));
    for (auto _ : state) benchmark::DoNotOptimize(hv::decode1251(bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_decode1251);

} // namespace
