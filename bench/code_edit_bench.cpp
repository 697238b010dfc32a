// The code view showing a large page, as the boundary editor and the preview do: a 5 MB page of
// ordinary lines, and the same markup as one line (a minified page), with the HTML highlighter on.

#include "widgets/code_edit.h"

#include <QApplication>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Widgets need an application object; the benchmarks run offscreen.
void ensureapplication()
{
    static int argc = 1;
    static char name[] = "hv_bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(argc, argv);
}

QString page(bool oneline)
{
    const QString line =
        QStringLiteral("<div class=\"x\">текст &amp; <a href=\"/p\">ссылка</a></div>");
    QString s;
    while (s.size() < 5 * 1024 * 1024) {
        s += line;
        if (!oneline) s += QStringLiteral("\r\n");
    }
    return s;
}

// Showing the page and painting its first screen.
void BM_CodeEditShowPage(benchmark::State& state)
{
    ensureapplication();
    const QString text = page(state.range(0) != 0);
    hv::widgets::CodeEdit edit;
    edit.resize(1000, 700);
    edit.sethtmlhighlighting(true);
    edit.show();
    for (auto _ : state) {
        edit.showpage(text);
        edit.repaint();
        QCoreApplication::processEvents();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
    state.SetLabel(state.range(0) ? "one line" : "lines");
}
BENCHMARK(BM_CodeEditShowPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
