// A WXR 1.1 export and a static site of 10,000 documents of about 20 KB (Windows-1251 Russian
// text with markup) in 100 groups: the time of the whole run and the process's peak resident
// memory.
//
// Targets (8-core machine, SSD): the WXR export under 10 s with peak memory well below the
// documents' own size (the texts are read one by one; only a part file's items are held); the
// site under 20 s, holding the whole site in memory before its first write as it must.

#include "export/site_generator.h"
#include "export/wordpress_writers.h"
#include "peak_memory.h"
#include "text/core/codec1251.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using namespace hv;
using namespace hv::exporting;
using hv::bench::peakmemorymb;
using hv::bench::resetpeakmemory;

struct Corpus {
    QTemporaryDir dir;
    ExportDocuments docs;
};

Corpus& corpus()
{
    static Corpus c = [] {
        Corpus made;
        const QString paragraph = QString::fromUtf16(
            u"<p>Съешь же ещё этих мягких французских булок, да выпей чаю & отдохни. "
            u"<b>Важно</b>: текст для проверки экспорта.</p>\r\n");
        QString text;
        while (text.size() < 20000) text += paragraph;
        const QByteArray bytes = encode1251(text);
        int index = 0;
        for (int g = 0; g < 100; ++g) {
            ExportNode group;
            group.index = index++;
            group.id = group.index + 1;
            group.group = true;
            group.text = QStringLiteral("Группа %1").arg(g);
            const int groupindex = group.index;
            made.docs.nodes.push_back(group);
            for (int d = 0; d < 100; ++d) {
                ExportNode doc;
                doc.index = index++;
                doc.id = doc.index + 1;
                doc.level = 1;
                doc.parentindex = groupindex;
                doc.text = made.dir.filePath(QStringLiteral("doc_%1.htm").arg(doc.index));
                doc.textfile = doc.text;
                doc.attributes.tags = QStringLiteral("новости, тест, экспорт");
                doc.attributes.title = QStringLiteral("Документ %1").arg(doc.index);
                QFile f(doc.text);
                if (f.open(QIODevice::WriteOnly)) f.write(bytes);
                made.docs.nodes.push_back(doc);
                ++made.docs.doc_count;
            }
        }
        return made;
    }();
    return c;
}

void BM_Wxr11Export10000(benchmark::State& state)
{
    Corpus& c = corpus();
    WordPressOptions options;
    options.output = c.dir.filePath(QStringLiteral("out/import.xml"));
    double peak = 0;
    qint64 written = 0;
    for (auto _ : state) {
        QDir(c.dir.filePath(QStringLiteral("out"))).removeRecursively();
        resetpeakmemory();
        const ExportOutcome outcome = writewxr11(c.docs, options);
        peak = peakmemorymb();
        if (outcome.failed) state.SkipWithError("the export failed");
        written = 0;
        for (const QFileInfo& info :
             QDir(c.dir.filePath(QStringLiteral("out"))).entryInfoList(QDir::Files))
            written += info.size();
    }
    state.counters["peak_mb"] = peak;
    state.counters["written_mb"] = double(written) / (1024 * 1024);
}
BENCHMARK(BM_Wxr11Export10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Site10000(benchmark::State& state)
{
    Corpus& c = corpus();
    SiteOptions options;
    options.folder = c.dir.filePath(QStringLiteral("site"));
    options.templatetext = QStringLiteral(
        "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<HV_META!>\r\n</head>\r\n<body>\r\n"
        "<div><HV_MENU!></div>\r\n<div><HV_CONTENT!></div>\r\n<HV_CUSTOM!>\r\n</body>\r\n"
        "</html>\r\n");
    double peak = 0;
    int written = 0;
    for (auto _ : state) {
        QDir(options.folder).removeRecursively();
        resetpeakmemory();
        std::atomic<bool> stop{false};
        const SiteResult result = generatesite(c.docs, options, stop);
        peak = peakmemorymb();
        if (!result.failedfile.isEmpty()) state.SkipWithError("a page could not be written");
        written = result.written;
    }
    state.counters["peak_mb"] = peak;
    state.counters["pages"] = written;
}
BENCHMARK(BM_Site10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
