// The bulk window's run over generated workbench projects of 1,000 and 10,000 documents of about
// 20 KB (Windows-1251 Russian text, pictures and headings) in 100 groups on two levels.
//
// Targets (8-core machine, SSD): each frame run ("добавить префикс", "вырезать", the title)
// <= 1.3 x the plain bulk pass (read, prefix every picture source, write the cache copy, mark),
// with the event loop never kept waiting longer than one document (max_gap_ms); a
// case-insensitive replace of 20 rules <= 1.5 x that pass; cutbetweenbounds on 2 MB holding
// 20,000 start bounds and no end bound <= 50 ms; per document, a run at 10,000 documents takes
// at most 1.25 x as long as at 1,000 (compare the per_doc counters).

#include "documents/workbench_project.h"
#include "platform/messages.h"
#include "project/settings_store.h"
#include "text/core/codec1251.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"
#include "workbench/bulk_frame.h"
#include "workbench/bulk_operations.h"
#include "workbench/operations.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

using namespace hv;
using namespace hv::workbench;

void ensureapplication()
{
    static int argc = 1;
    static char name[] = "hv_bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance()) return;
    new QCoreApplication(argc, argv);
}

class SilentMessages : public platform::Messages {
public:
    void showmessage(const QString&) override {}
    void showerror(const QString&) override {}
    bool askyesno(const QString&, const QString&) override { return true; }
    platform::Answer askyesnocancel(const QString&, const QString&) override
    {
        return platform::Answer::Yes;
    }
    std::optional<QString> asktext(const QString&, const QString& v) override { return v; }
    QString getopenfilename(const QString&, const QString&, const QString&) override { return {}; }
    QStringList getopenfilenames(const QString&, const QString&, const QString&) override
    {
        return {};
    }
    QString getsavefilename(const QString&, const QString&, const QString&) override { return {}; }
    QString getexistingfolder(const QString&, const QString&) override { return {}; }
    void beep() override {}
    bool shellopen(const QString&, platform::OpenPurpose) override { return true; }
    bool showinfolder(const QString&, platform::OpenPurpose) override { return true; }
};

class QuietView : public BulkView {
public:
    void showprogress(const QString&) override {}
    void showstepprogress(const QString&) override {}
    void setrunning(bool) override {}
    void showtextlength(int) override {}
    void showselectedfield(documents::AttributeField, const QString&) override {}
};

// About 20 KB of Russian text with headings and pictures.
QString documenttext(int n)
{
    static const QStringList words{
        QStringLiteral("статья"),  QStringLiteral("текст"),  QStringLiteral("новости"),
        QStringLiteral("город"),   QStringLiteral("работа"), QStringLiteral("время"),
        QStringLiteral("человек"), QStringLiteral("дело"),   QStringLiteral("жизнь"),
        QStringLiteral("день"),    QStringLiteral("рука"),   QStringLiteral("место")};
    QString s = QStringLiteral("<h1>Заголовок номер %1</h1>\r\n").arg(n);
    uint32_t x = 2166136261u ^ uint32_t(n);
    int line = 0;
    while (s.size() < 20000) {
        QString p = QStringLiteral("<p>");
        for (int w = 0; w < 14; ++w) {
            x = x * 1664525u + 1013904223u;
            p += words[qsizetype((x >> 8) % uint32_t(words.size()))] + u' ';
        }
        p += QStringLiteral("конец.</p>\r\n");
        s += p;
        if (++line % 12 == 0)
            s += QStringLiteral("<img src=\"pics/a%1.jpg\" alt=\"картинка\">\r\n").arg(line);
        if (line % 30 == 0) s += QStringLiteral("<h2>Раздел</h2>\r\n");
        if (line == 20) s += QStringLiteral("<div class=\"ad\">реклама</div>\r\n");
    }
    return s;
}

struct Fixture {
    QTemporaryDir program;
    QTemporaryDir docs;
    std::unique_ptr<documents::WorkbenchProject> project;
    project::SettingsStore store;
    SilentMessages messages;
    QuietView view;
    std::unique_ptr<BulkFrame> frame;
    std::unique_ptr<BulkOperations> operations;
    QList<int> documents;

    explicit Fixture(int count)
    {
        ensureapplication();
        project = std::make_unique<documents::WorkbenchProject>(program.path() + u'/');
        QList<int> groups;
        for (int g = 0; g < 10; ++g) {
            const int top = project->addgroup(QStringLiteral("Группа %1").arg(g));
            for (int s = 0; s < 9; ++s)
                groups << project->insertsubgroup(top, QStringLiteral("Подгруппа %1").arg(s));
            groups << top;
        }
        for (int i = 0; i < count; ++i) {
            const QString path = docs.path() + QStringLiteral("/doc%1.htm").arg(i);
            QFile f(path);
            if (f.open(QIODevice::WriteOnly)) f.write(encode1251(documenttext(i)));
            documents << project->adddocument(groups[i % groups.size()], path);
        }
        frame = std::make_unique<BulkFrame>(*project, messages, view, BulkWorkbench{});
        operations = std::make_unique<BulkOperations>(
            BulkEnvironment{store, *project, messages, *frame, program.path() + u'/', {}, {}});
        // Every measured run replaces existing cache copies (as every run after the first does),
        // and starts with nothing of the setup still waiting to be written.
        QDir().mkpath(program.path() + QStringLiteral("/cache"));
        for (int id : documents) QFile::copy(project->text(id), project->cachefilename(id));
        ::sync();
        store.settext(project::toolkeys::cut_start_bound, QStringLiteral("<div class=\"ad\">"));
        store.settext(project::toolkeys::cut_end_bound, QStringLiteral("</div>"));
    }

    // Between measured runs: the documents unchanged again, and the last run's writes on disk
    // so that the next run does not wait for them.
    void resetstates()
    {
        for (int id : documents) project->setstate(id, documents::UnchangedState);
        ::sync();
    }

    // Runs the operation through the frame; the longest wait of the event loop, in ms.
    double run(BulkOperation op)
    {
        bool done = false;
        auto c = QObject::connect(frame.get(), &BulkFrame::finished, [&] { done = true; });
        QElapsedTimer gap;
        double maxgap = 0;
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            maxgap = std::max(maxgap, double(gap.nsecsElapsed()) / 1e6);
            gap.restart();
        });
        gap.start();
        ticker.start();
        frame->run(documents, std::move(op));
        while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents);
        QObject::disconnect(c);
        return maxgap;
    }
};

Fixture& fixture(int count)
{
    static std::map<int, std::unique_ptr<Fixture>> made;
    auto& f = made[count];
    if (!f) f = std::make_unique<Fixture>(count);
    return *f;
}

void report(benchmark::State& state, int count, double maxgap)
{
    // Seconds per document.
    state.counters["per_doc"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["max_gap_ms"] = maxgap;
}

// The plain pass the frame is measured against: read, prefix, write the cache copy, mark.
// Report with the CPU time per document (cpu column / documents): the wall time on a shared
// machine follows the other work on it.
void BM_BulkPass(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    f.resetstates();
    for (auto _ : state) {
        // As the frame and "сохранить все" write: one run of replacements.
        ReplacingRun writes;
        for (int id : f.documents) {
            const QString text = f.project->documenttext(id);
            const QString result = prefiximgsrcs(text, QStringLiteral("http://example.com/"));
            writesidefile(f.project->cachefilename(id), result, &writes);
            f.project->setstate(id, documents::ChangedState);
        }
        state.PauseTiming();
        f.resetstates();
        state.ResumeTiming();
    }
    report(state, int(state.range(0)), 0);
}

void frame(benchmark::State& state, const char* button)
{
    Fixture& f = fixture(int(state.range(0)));
    f.resetstates();
    double maxgap = 0;
    for (auto _ : state) {
        maxgap = std::max(maxgap, f.run(*f.operations->operation(QString::fromLatin1(button))));
        state.PauseTiming();
        f.resetstates();
        state.ResumeTiming();
    }
    report(state, int(state.range(0)), maxgap);
}

void BM_FramePrefix(benchmark::State& state)
{
    frame(state, "Button1");
}
void BM_FrameCut(benchmark::State& state)
{
    frame(state, "Button4");
}
void BM_FrameTitle(benchmark::State& state)
{
    frame(state, "Button6");
}

const char* const replacerules[20] = {"статья",   "текст",   "новости",   "город",  "работа",
                                      "время",    "человек", "дело",      "жизнь",  "день",
                                      "рука",     "место",   "конец",     "раздел", "реклама",
                                      "картинка", "номер",   "заголовок", "группа", "слово"};

// The 20 rules one after another over one document, as the replace row runs them.
QString replace20(const QString& text)
{
    QString out = text;
    for (const char* r : replacerules)
        out = replaceallci(out, QString::fromUtf8(r), QStringLiteral("ЗАМЕНА"));
    return out;
}

void BM_FrameReplace20(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    f.resetstates();
    double maxgap = 0;
    for (auto _ : state) {
        BulkOperation op;
        op.transform = [](const QString& text, const BulkDocument&, BulkRunContext&) {
            return replace20(text);
        };
        maxgap = std::max(maxgap, f.run(op));
        state.PauseTiming();
        f.resetstates();
        state.ResumeTiming();
    }
    report(state, int(state.range(0)), maxgap);
}

#define HV_BULK_BENCH(name)                                                                        \
    BENCHMARK(name)                                                                                \
        ->Arg(1000)                                                                                \
        ->Arg(10000)                                                                               \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Iterations(2)                                                                            \
        ->UseRealTime()
HV_BULK_BENCH(BM_BulkPass);
HV_BULK_BENCH(BM_FramePrefix);
HV_BULK_BENCH(BM_FrameCut);
HV_BULK_BENCH(BM_FrameTitle);
HV_BULK_BENCH(BM_FrameReplace20);

// The replace row's own work without the frame, the disk and the fixture: the 20 rules over
// 1,000 of the fixture's documents held in memory (per_doc against the row's per_doc shows what
// the replacing itself costs of it).
void BM_Replace20Alone(benchmark::State& state)
{
    static const QStringList texts = [] {
        QStringList t;
        for (int i = 0; i < 1000; ++i) t << documenttext(i);
        return t;
    }();
    for (auto _ : state)
        for (const QString& text : texts) benchmark::DoNotOptimize(replace20(text));
    state.counters["per_doc"] =
        benchmark::Counter(double(texts.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_Replace20Alone)->Unit(benchmark::kMillisecond);

// 2 MB holding 20,000 start bounds and no end bound.
void BM_CutBetweenBoundsNoEnd(benchmark::State& state)
{
    QString text;
    const QString start = QStringLiteral("<div class=\"ad\">");
    const QString filler = QStringLiteral("текст без конца, ") + QString(70, u'ж');
    for (int i = 0; i < 20000; ++i) text += start + filler;
    while (text.size() < 2 * 1024 * 1024) text += filler;
    for (auto _ : state)
        benchmark::DoNotOptimize(cutbetweenbounds(text, start, QStringLiteral("</div>"), true));
}
BENCHMARK(BM_CutBetweenBoundsNoEnd)->Unit(benchmark::kMillisecond);

// The line operations of the bulk window on one document of 200,000 lines (every other one
// holding the pattern, the others blank): the whole transformation's time. The line scans
// (deletelinescontaining, the blank lines, the lengths) serve the window every 30,001 lines,
// about a seventh of it; the cuts and the leading and trailing blank lines hold it throughout.
void BM_LineOperationOn200kLines(benchmark::State& state)
{
    static const QString text = [] {
        QString t;
        for (int i = 0; i < 200000; ++i)
            t += (i % 2 ? QStringLiteral("строка %1 лишняя").arg(i) : QStringLiteral("   ")) +
                 QStringLiteral("\r\n");
        return t;
    }();
    const std::function<QString()> operations[] = {
        [] {
            int deleted = 0;
            return deletelinescontaining(text, QStringLiteral("ЛИШНЯЯ"), &deleted);
        },
        [] { return deleteleadingblanklines(text); },
        [] { return deletetrailingblanklines(text); },
        [] { return deleteblanklinesbysteps(text); },
        [] { return deletelinesbylengthbysteps(text, 5, 0); },
        [] { return cutfromstart(text, QStringLiteral("строка 199999"), false); },
        [] { return cuttoend(text, QStringLiteral("строка 1 "), false); },
    };
    static const char* const names[] = {"deletelinescontaining",
                                        "deleteleadingblanklines",
                                        "deletetrailingblanklines",
                                        "deleteblanklinesbysteps",
                                        "deletelinesbylengthbysteps",
                                        "cutfromstart",
                                        "cuttoend"};
    state.SetLabel(names[state.range(0)]);
    for (auto _ : state) benchmark::DoNotOptimize(operations[state.range(0)]());
}
BENCHMARK(BM_LineOperationOn200kLines)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

} // namespace
