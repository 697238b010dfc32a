// searchreplace over page-sized texts with 50 rules of each kind; each should grow linearly with
// the text (the reported complexity is fitted over 128K..1M characters).

#include "text/rules/rule_engine.h"

#include <benchmark/benchmark.h>

namespace {

// Builds a page of generated HTML and a list of rules, then times hv::searchreplace on them, one
// row for each kind of rule. The two generators are tied together by the tag number k: page cycles
// it with i % kRules and rules writes its patterns with the same numbers, so the wording of one
// can't change without the other. Both strings are made before the timing loop, so their cost
// stays out of the result.
constexpr int kRules = 50;

// A page of about `size` characters, wrapped in 50 nested tags for the capture rules, with
// something for every rule of every kind in each line.
QString page(qsizetype size)
{
    QString head, tail;
    for (int k = 0; k < kRules; ++k) {
        head += QStringLiteral("<b%1>").arg(k);
        // Prepending closes the tags in reverse order, so <b0><b1> is matched by </b1></b0> and
        // the pairs nest.
        tail.prepend(QStringLiteral("</b%1>").arg(k));
    }
    QString body;
    body.reserve(size + 200);
    // The length is tested before a line is added, so the body overshoots by at most one line of
    // about 100 characters, which the spare 200 covers.
    for (int i = 0; body.size() < size; ++i) {
        const int k = i % kRules;
        body += QStringLiteral("<div id=\"d%1\"><span%2>пункт %1</span%2> w%2 Строка ТЕКСТ "
                               "<p class=\"k%2\">абзац %1</p></div>\r\n")
                    .arg(i)
                    .arg(k);
    }
    return head + body + tail;
}

QString rules(int kind)
{
    QString list;
    for (int k = 0; k < kRules; ++k) {
        switch (kind) {
        case 0:
            // The blank after the number keeps rule 1 from matching the start of "w12 ".
            list += QStringLiteral("W%1 |v%1 \r\n").arg(k);
            break;
        case 1:
            list += QStringLiteral("re:<p class=\"k%1\">([^<]*)</p>|<p>$1</p>\r\n").arg(k);
            break;
        case 2:
            list += QStringLiteral("<span%1>{skip}</span%1>|[{skip}]\r\n").arg(k);
            break;
        case 3:
            list += QStringLiteral("<b%1>{get}</b%1>|<b%1>{get}</b%1>\r\n").arg(k);
            break;
        default:
            // Returns at once, so this kind has two rules, not fifty; x* can also match the empty
            // string.
            return QStringLiteral("re:[0-9]|#\r\nre:x*|\r\n"); // a match at almost every character
        }
    }
    return list;
}

void run(benchmark::State& state, int kind)
{
    const QString text = page(state.range(0));
    const QString list = rules(kind);
    for (auto _ : state) benchmark::DoNotOptimize(hv::searchreplace(text, list, true));
    state.SetComplexityN(state.range(0));
    // A QString character takes two bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}

void BM_searchreplace_literal(benchmark::State& state)
{
    run(state, 0);
}
void BM_searchreplace_regex(benchmark::State& state)
{
    run(state, 1);
}
void BM_searchreplace_skip(benchmark::State& state)
{
    run(state, 2);
}
void BM_searchreplace_get(benchmark::State& state)
{
    run(state, 3);
}
void BM_searchreplace_dense_matches(benchmark::State& state)
{
    run(state, 4);
}

#define HV_RULE_BENCH(fn)                                                                          \
    BENCHMARK(fn)                                                                                  \
        ->RangeMultiplier(2)                                                                       \
        ->Range(1 << 17, 1 << 20)                                                                  \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Complexity(benchmark::oN)

HV_RULE_BENCH(BM_searchreplace_literal);
HV_RULE_BENCH(BM_searchreplace_regex);
HV_RULE_BENCH(BM_searchreplace_skip);
HV_RULE_BENCH(BM_searchreplace_get);
HV_RULE_BENCH(BM_searchreplace_dense_matches);

} // namespace
