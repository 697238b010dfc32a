// Template macros over page-sized texts: each should grow linearly with the text (the reported
// complexity is fitted over 128K..1M characters), however many uses the text holds.

#include "text/macros/macro_expansion.h"
#include "text/macros/macro_random.h"
#include "text/macros/macro_short_text.h"
#include "text/macros/macro_text_blocks.h"
#include "text/macros/macro_values.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// About `size` characters of `unit` repeated.
QString repeated(const QString& unit, qsizetype size)
{
    QString text;
    // The loop stops at the first length that reaches `size`, so the overshoot is less than one
    // `unit`; reserving for it keeps the text from reallocating as it grows.
    text.reserve(size + unit.size());
    while (text.size() < size) text += unit;
    return text;
}

// Builds the text once, outside the timed loop, and hands the same constant text to `expand` in
// each iteration, so `expand` must return its result rather than change its argument.
template <class Expand> void run(benchmark::State& state, const QString& unit, Expand expand)
{
    const QString text = repeated(unit, state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(expand(text));
    state.SetComplexityN(state.range(0));
    // A QString holds UTF-16, two bytes per unit, hence the factor 2.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}

void BM_macro_many_uses(benchmark::State& state)
{
    run(state, QStringLiteral("текст [REGUPALL]abc[/REGUPALL] "), hv::expandregupallmacro);
}

void BM_macro_unclosed_uses(benchmark::State& state)
{
    // The text never holds "[/IFNIL]". With a unit of 23 characters, the smallest size already has
    // about 5,700 openings, so a search to the end of the text from each one would show as
    // quadratic growth.
    run(state, QStringLiteral("текст [IFNIL]abc[ELSE] "), hv::expandifnilmacro);
}

void BM_macro_short_far_end(benchmark::State& state)
{
    const hv::RunOptions o;
    // The body has no "!", so the `end` character first occurs after the whole body, right before
    // the closing tag.
    const QString text = QStringLiteral("<SHORT len=\"10\" end=\"!\" //>") +
                         repeated(QStringLiteral("<p>слово word.</p> "), state.range(0)) +
                         QStringLiteral("!</SHORT>");
    for (auto _ : state) benchmark::DoNotOptimize(hv::expandshortmacro(text, o));
    state.SetComplexityN(state.range(0));
}

void BM_macro_random_alternatives(benchmark::State& state)
{
    hv::RandomSource random(1);
    run(state, QStringLiteral("{один|два|{три|четыре}} {br} "),
        [&](const QString& t) { return hv::expandrandomalternatives(t, random); });
}

// One group nested as deep as the text is long, each level's first alternative holding the
// choice of the level below.
void BM_macro_random_deep_groups(benchmark::State& state)
{
    hv::RandomSource random(1);
    // A level takes six characters, "{ab" and "|c}", so 131072 gives 26214 levels and 157284
    // characters. The ratio to range(0) stays constant, which leaves the fitted order of growth
    // unchanged.
    const qsizetype levels = state.range(0) / 5;
    // Two levels would read "{ab{ab|c}|c}".
    const QString text =
        QStringLiteral("{ab").repeated(levels) + QStringLiteral("|c}").repeated(levels);
    for (auto _ : state) benchmark::DoNotOptimize(hv::expandrandomalternatives(text, random));
    state.SetComplexityN(state.range(0));
}

void BM_macro_texttodigits(benchmark::State& state)
{
    run(state, QStringLiteral("Текст abc 123 "), hv::texttodigits);
}

void BM_macro_exturls(benchmark::State& state)
{
    const QString page =
        repeated(QStringLiteral("<a href=\"http://other.ru/x\">x</a><!-- c --><a name=y>y</a> "),
                 state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(hv::expandexturlsmacro(page, QStringLiteral("[EXTURLS]"),
                                                        QStringLiteral("http://s.ru/")));
    state.SetComplexityN(state.range(0));
}

void BM_macro_template_stage(benchmark::State& state)
{
    hv::RunOptions o;
    o.opt_use_template = true;
    o.opt_random_text = true;
    // The context gets its own constant copy of the options, so they must be set before this line.
    hv::RunContext run(std::make_shared<const hv::RunOptions>(o));
    hv::RandomSource random(1);
    hv::TemplateExpansion expansion(run);
    // `expansion` keeps a pointer to `random`, which therefore has to be declared first and
    // outlive it.
    expansion.random = &random;
    const QString text =
        repeated(QStringLiteral("[COUNT] {a|b} [ONELINE:,]x\r\ny[/ONELINE] [IFNIL][ELSE]z[/IFNIL] "
                                "[REPLACE(a|b)]a[/REPLACE] [DEL_NIL_STRINGS]q[/DEL_NIL_STRINGS] "),
                 state.range(0));
    for (auto _ : state) {
        // `expand` rewrites the document in place, so each iteration starts from a new one;
        // reusing it would time text whose macros are already expanded.
        hv::TemplateDocument doc;
        doc.text = text;
        expansion.expand(doc);
        benchmark::DoNotOptimize(doc.text);
    }
    state.SetComplexityN(state.range(0));
}

// Doubling from 1 << 17 to 1 << 20 gives four sizes: 131072, 262144, 524288 and 1048576. `oN`
// forces a linear fit, so faster growth appears as a larger RMS, not as another reported order.
#define HV_MACRO_BENCH(fn)                                                                         \
    BENCHMARK(fn)                                                                                  \
        ->RangeMultiplier(2)                                                                       \
        ->Range(1 << 17, 1 << 20)                                                                  \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Complexity(benchmark::oN)

HV_MACRO_BENCH(BM_macro_many_uses);
HV_MACRO_BENCH(BM_macro_unclosed_uses);
HV_MACRO_BENCH(BM_macro_short_far_end);
HV_MACRO_BENCH(BM_macro_random_alternatives);
HV_MACRO_BENCH(BM_macro_random_deep_groups);
HV_MACRO_BENCH(BM_macro_texttodigits);
HV_MACRO_BENCH(BM_macro_exturls);
HV_MACRO_BENCH(BM_macro_template_stage);

} // namespace
