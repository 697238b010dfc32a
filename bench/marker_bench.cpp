// The boundary editor's markers on a 5 MB page: locating them from the fields (as after every
// key in a marker field) and colouring the code view with the located ranges.

#include "setup/marker_model.h"
#include "widgets/code_edit.h"

#include <QApplication>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void ensureapplication()
{
    static int argc = 1;
    static char name[] = "hv_bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(argc, argv);
}

// Lines of markup, one numbered block per line, 5 MB in all.
QString page()
{
    QString s;
    for (int i = 0; s.size() < 5 * 1024 * 1024; ++i)
        s += QStringLiteral("<div class=\"x\"><a href=\"/p%1\">ссылка %1</a></div>\r\n").arg(i);
    return s;
}

// A start marker far down the page (its 60000th occurrence) and the end right behind it.
hv::setup::MarkerModel markedpage(const QString& text)
{
    hv::setup::MarkerModel model(text);
    model.startmarker = QStringLiteral("<div class=\"x\">");
    model.startnumber = QStringLiteral("60000");
    model.endmarker = QStringLiteral("</div>{br}");
    model.endnumber = QStringLiteral("0");
    return model;
}

void BM_MarkerLocate(benchmark::State& state)
{
    const QString text = page();
    hv::setup::MarkerModel model = markedpage(text);
    for (auto _ : state) benchmark::DoNotOptimize(model.drawafterskip());
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_MarkerLocate)->Unit(benchmark::kMillisecond);

// Locating, then colouring the code view and painting it at the start marker.
void BM_MarkerLocateAndColour(benchmark::State& state)
{
    ensureapplication();
    const QString text = page();
    hv::setup::MarkerModel model = markedpage(text);
    hv::widgets::CodeEdit edit;
    edit.resize(1000, 700);
    edit.show();
    edit.showpage(text);
    const QColor colours[] = {Qt::gray, Qt::red, QColor(0xFF, 0, 0xFF), Qt::black};
    for (auto _ : state) {
        const QList<int> caret = model.drawafterskip();
        QList<hv::widgets::CodeEdit::ColouredRange> ranges;
        for (const hv::setup::ColourRange& r : model.colouring())
            ranges.append({r.from, r.length, colours[int(r.colour)]});
        edit.colourranges(ranges);
        for (const int at : caret) edit.setcaret(at);
        edit.repaint();
        QCoreApplication::processEvents();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_MarkerLocateAndColour)->Unit(benchmark::kMillisecond);

} // namespace
