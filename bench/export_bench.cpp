// The exports of 10,000 and 30,000 documents of about 20 KB (Windows-1251 Russian text with
// markup) in 100 groups: the time of the whole run and the process's peak resident memory.
//
// Targets (8-core machine, SSD): the WXR export of 10,000 under 10 s with peak memory well below
// the documents' own size (the texts are read one by one; only a part file's items are held);
// the site of 10,000 with a peak of at most 150 MB, growing by at most 60 MB to 30,000 (what the
// run keeps of each document, never its text), its time no worse than the 7 s the site took
// when it was built whole in memory. The peak rows of the other exports (one WordPress file,
// Zebrum Lite, Satellite-X, Zerber, the template export) show by their growth from 10,000 to
// 30,000 documents whether a writer holds the texts.

#include "export/line_tagged_writers.h"
#include "export/site_generator.h"
#include "export/template_export.h"
#include "export/wordpress_writers.h"
#include "peak_memory.h"
#include "text/core/codec1251.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#include <malloc.h>

namespace {

using namespace hv;
using namespace hv::exporting;
using hv::bench::peakmemorymb;
using hv::bench::resetpeakmemory;

// The peak counts from here: the memory earlier rows freed goes back to the system first, so
// that no row's peak holds what another row left in the heap.
void settle()
{
    malloc_trim(0);
    resetpeakmemory();
}

// The documents' files, made once and shared by every corpus: file i is document i.
QTemporaryDir& corpusfolder()
{
    static QTemporaryDir dir;
    return dir;
}

struct Corpus {
    int count = 0;
    ExportDocuments docs;
};

// `count` documents in 100 groups, the first files shared with a smaller corpus. Only one
// corpus lives at a time, so a run's peak holds no other run's tree.
Corpus& corpus(int count)
{
    static std::unique_ptr<Corpus> c;
    if (c && c->count == count) return *c;
    c.reset();
    c = std::make_unique<Corpus>();
    c->count = count;
    const QString paragraph = QString::fromUtf16(
        u"<p>Съешь же ещё этих мягких французских булок, да выпей чаю & отдохни. "
        u"<b>Важно</b>: текст для проверки экспорта.</p>\r\n");
    QString text;
    while (text.size() < 20000) text += paragraph;
    const QByteArray bytes = encode1251(text);
    const int groups = 100;
    const int pergroup = count / groups;
    int index = 0;
    for (int g = 0; g < groups; ++g) {
        ExportNode group;
        group.index = index++;
        group.id = group.index + 1;
        group.group = true;
        group.text = QStringLiteral("Группа %1").arg(g);
        const int groupindex = group.index;
        c->docs.nodes.push_back(group);
        for (int d = 0; d < pergroup; ++d) {
            const int number = g * pergroup + d;
            ExportNode doc;
            doc.index = index++;
            doc.id = doc.index + 1;
            doc.level = 1;
            doc.parentindex = groupindex;
            doc.text = corpusfolder().filePath(QStringLiteral("doc_%1.htm").arg(number));
            doc.textfile = doc.text;
            doc.attributes.tags = QStringLiteral("новости, тест, экспорт");
            doc.attributes.title = QStringLiteral("Документ %1").arg(number);
            if (!QFileInfo::exists(doc.text)) {
                QFile f(doc.text);
                if (f.open(QIODevice::WriteOnly)) f.write(bytes);
            }
            c->docs.nodes.push_back(doc);
            ++c->docs.doc_count;
        }
    }
    return *c;
}

void BM_Wxr11Export10000(benchmark::State& state)
{
    Corpus& c = corpus(10000);
    WordPressOptions options;
    options.output = corpusfolder().filePath(QStringLiteral("out/import.xml"));
    double peak = 0;
    qint64 written = 0;
    for (auto _ : state) {
        QDir(corpusfolder().filePath(QStringLiteral("out"))).removeRecursively();
        settle();
        const ExportOutcome outcome = writewxr11(c.docs, options);
        peak = peakmemorymb();
        if (outcome.failed) state.SkipWithError("the export failed");
        written = 0;
        for (const QFileInfo& info :
             QDir(corpusfolder().filePath(QStringLiteral("out"))).entryInfoList(QDir::Files))
            written += info.size();
    }
    state.counters["peak_mb"] = peak;
    state.counters["written_mb"] = double(written) / (1024 * 1024);
}
BENCHMARK(BM_Wxr11Export10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The site of `documents` documents; each run writes into a folder of its own, removed first.
void runsite(benchmark::State& state, int documents)
{
    Corpus& c = corpus(documents);
    SiteOptions options;
    options.folder = corpusfolder().filePath(QStringLiteral("site%1").arg(documents));
    options.templatetext = QStringLiteral(
        "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<HV_META!>\r\n</head>\r\n<body>\r\n"
        "<div><HV_MENU!></div>\r\n<div><HV_CONTENT!></div>\r\n<HV_CUSTOM!>\r\n</body>\r\n"
        "</html>\r\n");
    double base = 0;
    double peak = 0;
    int written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(options.folder).removeRecursively();
        state.ResumeTiming();
        settle();
        base = peakmemorymb();
        std::atomic<bool> stop{false};
        const SiteResult result = generatesite(c.docs, options, stop);
        peak = peakmemorymb();
        if (!result.failedfile.isEmpty()) state.SkipWithError("a page could not be written");
        written = result.written;
    }
    state.counters["base_mb"] = base;
    state.counters["peak_mb"] = peak;
    state.counters["pages"] = written;
}

void BM_Site10000(benchmark::State& state)
{
    runsite(state, 10000);
}
BENCHMARK(BM_Site10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Site30000(benchmark::State& state)
{
    runsite(state, 30000);
}
BENCHMARK(BM_Site30000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The other whole-project exports over the same documents: how the peak grows with the count
// says whether a writer holds the documents' texts. The WordPress rows take a part limit above
// the whole export (2,000,000 KB), so that it is one file, as a user who asks for one file gets
// it. Every row gives base_mb too: what the process held as the run began, the documents' tree
// among it.
enum ExportKind { wxr11, wxr10, zebrum, satellite, zerber, templateone, templateeach };

void BM_ExportPeak(benchmark::State& state)
{
    const auto kind = ExportKind(state.range(0));
    Corpus& c = corpus(int(state.range(1)));
    const QString out = corpusfolder().filePath(QStringLiteral("exports"));
    const QString file = out + QStringLiteral("/import.xml");
    double base = 0;
    double peak = 0;
    qint64 written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        state.ResumeTiming();
        settle();
        base = peakmemorymb();
        ExportOutcome outcome;
        switch (kind) {
        case wxr11:
        case wxr10: {
            WordPressOptions o;
            o.output = file;
            o.partkb = 2000000;
            outcome = kind == wxr11 ? writewxr11(c.docs, o) : writewxr10(c.docs, o);
            break;
        }
        case zebrum: {
            ZebrumOptions o;
            o.output = file;
            outcome = writezebrumlite(c.docs, o);
            break;
        }
        case satellite: {
            SatelliteOptions o;
            o.folder = out;
            outcome = writesatellitex(c.docs, o);
            break;
        }
        case zerber: {
            ZerberOptions o;
            o.folder = out;
            outcome = writezerber(c.docs, o);
            break;
        }
        case templateone:
        case templateeach: {
            TemplateOptions o;
            o.head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<items>\r\n");
            o.body = QStringLiteral("<item><title><HV_TITLE!></title><cat><HV_CATNAME!></cat>"
                                    "<n><HV_NUMBER!></n><text><HV_CONTENT!></text></item>");
            o.tail = QStringLiteral("</items>\r\n");
            o.output = file;
            o.onefile = kind == templateone;
            outcome = writetemplateexport(c.docs, o);
            break;
        }
        }
        peak = peakmemorymb();
        if (outcome.failed) state.SkipWithError("the export failed");
        written = 0;
        for (const QFileInfo& info : QDir(out).entryInfoList(QDir::Files)) written += info.size();
    }
    state.counters["base_mb"] = base;
    state.counters["peak_mb"] = peak;
    state.counters["written_mb"] = double(written) / (1024 * 1024);
}
BENCHMARK(BM_ExportPeak)
    ->ArgsProduct({{wxr11, wxr10, zebrum, satellite, zerber, templateone, templateeach},
                   {10000, 30000}})
    ->ArgNames({"kind", "documents"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
