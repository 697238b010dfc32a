// The boundary editor's markers on a 5 MB page: reading the page into the marker model, locating
// and colouring the start and end markers from their fields, and painting those colours over the
// code view, which is what the user waits for after a page load or a marker edit. The page has
// LF line ends, so the model builds its CR LF text, and the markers hold "{br}".

#include "setup/marker_model.h"
#include "widgets/code_edit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QColor>
#include <QList>
#include <QString>

namespace {

using hv::setup::ColourRange;
using hv::setup::MarkerColour;
using hv::setup::MarkerModel;
using hv::widgets::CodeEdit;

constexpr qsizetype kPageSize = 5 * 1024 * 1024;

// A page of ordinary markup lines, with the marked article at `at` (0..1) of its length.
QString page(double at)
{
    const QString line = QStringLiteral(
        "<div class=\"news\"><a href=\"/n/1\">Новости города</a> &amp; <span>12:00</span></div>\n");
    const QString article = QStringLiteral(
        "<div class=\"article\">\n<p>Сегодня администрация города сообщила о работах.</p>\n"
        "</div>\n");
    QString s;
    s.reserve(kPageSize + 256);
    const qsizetype mark = qsizetype(double(kPageSize) * at);
    while (s.size() < kPageSize) {
        if (s.size() >= mark && !s.contains(QStringLiteral("class=\"article\""))) s += article;
        s += line;
    }
    return s;
}

void setmarkers(MarkerModel& model)
{
    model.startmarker = QStringLiteral("<div class=\"article\">{br}");
    model.endmarker = QStringLiteral("{br}</div>");
    model.startnumber = QStringLiteral("0");
    model.endnumber = QStringLiteral("0");
}

// The boundary editor's colours of the four marker colours.
QColor colourof(MarkerColour colour)
{
    switch (colour) {
    case MarkerColour::gray:
        return QColor(0x80, 0x80, 0x80);
    case MarkerColour::red:
        return QColor(0xFF, 0x00, 0x00);
    case MarkerColour::fuchsia:
        return QColor(0xFF, 0x00, 0xFF);
    case MarkerColour::black:
        break;
    }
    return QColor(0x00, 0x00, 0x00);
}

QList<CodeEdit::ColouredRange> ranges(const MarkerModel& model)
{
    QList<CodeEdit::ColouredRange> out;
    for (const ColourRange& r : model.colouring())
        out.append({r.from, r.length, colourof(r.colour)});
    return out;
}

const char* where(int64_t at)
{
    return at == 0 ? "article at the start" : at == 50 ? "in the middle" : "near the end";
}

// Reading the page: its CR LF code text, its view text and the position maps.
void BM_MarkerSetCode(benchmark::State& state)
{
    const QString text = page(0.5);
    MarkerModel model;
    for (auto _ : state) {
        model.setcode(text);
        benchmark::DoNotOptimize(model.viewlength());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_MarkerSetCode)->Unit(benchmark::kMillisecond);

// Locating both markers from the fields and working out the colours (`drawafterskip`).
void BM_MarkerLocate(benchmark::State& state)
{
    MarkerModel model(page(double(state.range(0)) / 100));
    setmarkers(model);
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.drawafterskip());
        benchmark::DoNotOptimize(model.colouring().size());
    }
    if (model.gran_start_len == 0) state.SkipWithError("start marker not found");
    state.SetLabel(where(state.range(0)));
}
BENCHMARK(BM_MarkerLocate)->Arg(0)->Arg(50)->Arg(95)->Unit(benchmark::kMillisecond);

// Applying the colours to the code view that shows the page, and painting its screen.
void BM_MarkerColourCodeView(benchmark::State& state)
{
    MarkerModel model(page(double(state.range(0)) / 100));
    setmarkers(model);
    model.drawafterskip();
    const QList<CodeEdit::ColouredRange> colours = ranges(model);
    CodeEdit view;
    view.resize(1000, 700);
    view.sethtmlhighlighting(true);
    view.show();
    view.showpage(model.viewtext());
    QApplication::processEvents();
    for (auto _ : state) {
        view.clearcolours();
        view.colourranges(colours);
        view.repaint();
        QApplication::processEvents();
    }
    state.SetLabel(where(state.range(0)));
}
BENCHMARK(BM_MarkerColourCodeView)->Arg(0)->Arg(95)->Unit(benchmark::kMillisecond);

// The whole step after a page load: the model reads the page, the markers are located and
// coloured, and the code view shows the page with those colours.
void BM_MarkerPageLoadToColouredView(benchmark::State& state)
{
    const QString text = page(0.95);
    CodeEdit view;
    view.resize(1000, 700);
    view.sethtmlhighlighting(true);
    view.show();
    for (auto _ : state) {
        MarkerModel model(text);
        setmarkers(model);
        model.drawafterskip();
        view.showpage(model.viewtext());
        view.colourranges(ranges(model));
        view.setcaret(model.gran_start_pos);
        view.repaint();
        QApplication::processEvents();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_MarkerPageLoadToColouredView)->Unit(benchmark::kMillisecond);

} // namespace
