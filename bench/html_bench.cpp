// The HTML routines on pages of growing size: each benchmark reports its fitted complexity, which
// must stay O(N) also on hostile pages (stray brackets, unclosed script and style openings,
// tags at the scan limit, deep nesting).

#include "text/html/html_page_analysis.h"
#include "text/html/html_rewriting.h"
#include "text/html/html_tag_extraction.h"
#include "text/html/html_to_text.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <cstdint>

namespace {

// The values index the rows of `pieces` in page() and also go into the seed there, so a new kind
// needs its row at the same position.
enum Kind { Article, StrayBrackets, OpenBlocks, LongTags };

// A page of n characters made of one kind's pieces in a fixed pseudo-random order.
QString page(Kind kind, qsizetype n)
{
    // In the OpenBlocks row no piece starts with "t" or "e", so "</scrip" and "</styl" never grow
    // into a closing tag. In the LongTags row the first two pieces have no ">" of their own; the
    // "<img" piece is a whole tag of 1110 characters.
    static const QStringList pieces[] = {
        {"<div class=\"c\">", "</div>", "<p>Текст статьи, довольно длинный абзац. </p>",
         "<img src=\"i/a.jpg\">", "<a href=\"/x\">ссылка</a>", "&nbsp;&laquo;&amp;", "<br>\r\n",
         "<td>", "</td>", "<table>", "</table>", "<script>var a = 1;</script>", "<!-- c -->",
         "<style>p{}</style>", "<li>", "<h2>h</h2>", "\r\n"},
        {"<", "x", " ", "<<", "a < b ", ">"},
        {"\"<script", "<SCRIPT", "x", "<style", "</scrip", "</styl"},
        {"<" + QString(1186, u'a'), "<" + QString(1300, u'b'),
         "<img src=" + QString(1100, u'c') + ">"},
    };
    const QStringList& from = pieces[kind];
    QString s;
    // The loop stops at the first length of n or more, so the last piece, at most 1301 characters,
    // ends no further than n + 1300 and the string never reallocates.
    s.reserve(n + 1400);
    uint32_t x = 12345u + uint32_t(kind);
    while (s.size() < n) {
        // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same page in each
        // run, so timings stay comparable.
        x = x * 1664525u + 1013904223u;
        // The shift drops the low bits, which repeat quickly in such a generator: the lowest one
        // simply alternates, and with six pieces even and odd rows would take turns.
        s += from[qsizetype((x >> 8) % uint32_t(from.size()))];
    }
    return s;
}

// The page is built before the timed loop, so only `f` is measured.
template <class F> void run(benchmark::State& state, Kind kind, F&& f)
{
    const QString html = page(kind, state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(f(html));
    // N is the length asked for; the real page may be up to 1300 characters longer.
    state.SetComplexityN(state.range(0));
    // A QChar takes two bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * html.size() * 2);
}

// `expr` is pasted into a lambda and must call the page `html`. Each name and kind pair may occur
// once, since the two form the function's name. The sizes run 16384, 65536, 262144, 1048576.
#define HV_HTML_BENCH(name, kind, expr)                                                            \
    void BM_##name##_##kind(benchmark::State& state)                                               \
    {                                                                                              \
        run(state, kind, [](const QString& html) { return expr; });                                \
    }                                                                                              \
    BENCHMARK(BM_##name##_##kind)                                                                  \
        ->RangeMultiplier(4)                                                                       \
        ->Range(1 << 14, 1 << 20)                                                                  \
        ->Complexity(benchmark::oN)

HV_HTML_BENCH(htmltotext, Article,
              hv::htmltotext(html, QStringLiteral("img\r\na"), true, true, true, true));
HV_HTML_BENCH(htmltotext, StrayBrackets, hv::htmltotext(html, QString(), false, false, true, true));
HV_HTML_BENCH(htmltotext, LongTags, hv::htmltotext(html, QString(), false, false, false, false));
// With no closing tag on the page, a search to the end from each opening would show as quadratic
// time.
HV_HTML_BENCH(deletescriptblocks, OpenBlocks, hv::deletescriptblocks(html));
HV_HTML_BENCH(deletestyleblocks, OpenBlocks, hv::deletestyleblocks(html));
HV_HTML_BENCH(getpagetitle, Article, hv::getpagetitle(html));
// The attribute text is the one in the Article row's "<div" piece.
HV_HTML_BENCH(detectarticletext, Article,
              hv::detectarticletext(html, QStringLiteral(" class=\"c\""), false));
HV_HTML_BENCH(detectarticletext, StrayBrackets, hv::detectarticletext(html, QString(), false));
HV_HTML_BENCH(getimgsrcs, Article, hv::getimgsrcs(html));
HV_HTML_BENCH(getimgsrcs, LongTags, hv::getimgsrcs(html));
HV_HTML_BENCH(extracthrefs, Article, hv::extracthrefs(html));
HV_HTML_BENCH(deletetags, Article, hv::deletetags(html, QStringLiteral("div")));
HV_HTML_BENCH(linebreakstohtml, Article,
              hv::linebreakstohtml(html, QStringLiteral("<p>"), QStringLiteral(","), true, true));
HV_HTML_BENCH(collapsetagwhitespace, Article, hv::collapsetagwhitespace(html));
HV_HTML_BENCH(simplifyimgtags, Article, hv::simplifyimgtags(html));
HV_HTML_BENCH(remaphrefs, Article,
              hv::remaphrefs(html, QStringLiteral("/x|/y"), QStringLiteral("|")));
HV_HTML_BENCH(wrapparagraphs, Article, hv::wrapparagraphs(html));

} // namespace
