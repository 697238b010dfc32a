// The page stages of the link run on a large listing page: "&amp;", the cut, the anchors, their
// resolution and the run's filter chain. The page holds as many anchors with a target as "<a "
// without one; the full page is 2 MB with 50,000 of each, and the smaller ones show that the
// time grows with the page alone.

#include "links/link_pages.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

QString listingpage(int anchors)
{
    QString page = QStringLiteral("<html><body><div id=\"list\">\n");
    page.reserve(qsizetype(anchors) * 42 + 64);
    for (int n = 0; n < anchors; ++n)
        page += QStringLiteral("<a id=c>.</a><a href=\"/n/%1?b=1\">x</a>\n").arg(n);
    return page + QStringLiteral("</div></body></html>");
}

void BM_LinkPageStages(benchmark::State& state)
{
    const QString page = listingpage(int(state.range(0)));
    hv::links::LinkPageSettings settings;
    settings.cut = true;
    settings.startmarker = QStringLiteral("<div id=\"list\">");
    settings.endmarker = QStringLiteral("</div>");
    settings.filters.onlythissite = true;
    settings.filters.exclude = true;
    settings.filters.exclusions = QStringLiteral("*login*\r\n*.jpg");
    settings.filters.removeparams = true;
    settings.filters.paramnames = QStringLiteral("b");
    qsizetype found = 0;
    for (auto _ : state) {
        const QStringList links = hv::links::pagelinks(
            page, QStringLiteral("http://www.a.test/index.html"), true, settings);
        found = links.size();
        benchmark::DoNotOptimize(links);
    }
    state.counters["links"] = double(found);
    state.counters["MB"] = double(page.size()) / (1024.0 * 1024.0);
    state.SetBytesProcessed(state.iterations() * page.size() * qsizetype(sizeof(QChar)));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LinkPageStages)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
