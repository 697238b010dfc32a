// The site scanner: a crawl of a generated site of 20,000 pages (HV_SCAN_BENCH_PAGES to change
// it) with 50 workers from the loopback server, in pages per second and the process's peak
// resident size; and the found list's model taking 1,000,000 links in the batches a scan
// hands it, past the 870,000 at which it turns into its notice line.

#include "links/scan_engine.h"
#include "links/scan_site.h"
#include "links/scanner_window.h"
#include "net/request_settings.h"
#include "net/rotation.h"
#include "support/loopback_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>

namespace {

// The process's peak resident size so far, in megabytes.
double peakresidentmb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

int benchpages()
{
    const int n = qEnvironmentVariableIntValue("HV_SCAN_BENCH_PAGES");
    return n > 0 ? n : 20000;
}

void BM_ScanCrawl(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "hv_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    const int pages = benchpages();
    hv::test::LoopbackServer server;
    hv::test::routetreesite(server, pages);
    QTemporaryDir home;
    hv::RequestSettings requests;
    requests.set_http_timeout_ms(30000);
    hv::UserAgentRotation useragents;
    hv::ProxyRotation proxies;
    const double before = peakresidentmb();
    qint64 loaded = 0, found = 0;
    double seconds = 0;
    for (auto _ : state) {
        hv::links::ScanEngine engine(hv::RequestServices{&requests, &useragents, &proxies});
        engine.setbackupfolder(home.path() + u'/');
        QElapsedTimer clock;
        clock.start();
        engine.start(server.url(QStringLiteral("/p0.html")), int(state.range(0)), {});
        // The window's part: taking the list changes as they are announced.
        QObject::connect(&engine, &hv::links::ScanEngine::listschanged, &engine,
                         [&engine] { (void)engine.takeviewchanges(); });
        while (engine.running() || engine.threadcount() > 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        seconds = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        loaded = engine.loadedcount();
        found = engine.foundcount();
    }
    state.counters["pages"] = double(loaded);
    state.counters["found"] = double(found);
    state.counters["pages_per_s"] = double(loaded) / seconds;
    state.counters["peak_MB"] = peakresidentmb();
    state.counters["peak_MB_before"] = before;
}
BENCHMARK(BM_ScanCrawl)->Arg(50)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScanFoundModel(benchmark::State& state)
{
    const int total = 1000000, batch = int(state.range(0));
    QStringList links;
    links.reserve(total);
    for (int i = 0; i < total; ++i)
        links << QStringLiteral("http://site.test/section/page") + QString::number(i) +
                     QStringLiteral(".html");
    for (auto _ : state) {
        hv::links::ScanFoundModel model;
        for (int at = 0; at < total; at += batch) {
            hv::links::ScanViewChanges changes;
            changes.foundappended = links.mid(at, batch);
            model.apply(changes, at + batch);
        }
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["links"] = total;
    state.counters["peak_MB"] = peakresidentmb();
}
BENCHMARK(BM_ScanFoundModel)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
