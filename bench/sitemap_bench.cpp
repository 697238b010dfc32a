// The sitemap loader of the main window's generator panel on a sitemap of 1,000,000 "<loc>"
// addresses (HV_SITEMAP_BENCH_ENTRIES to change), about 58 MB served from the loopback server,
// with the main window shown offscreen. The row gives the load's whole time (from the click to
// the addresses in the main list), the process's peak resident size during it (the served
// sitemap itself, held by the server, counts in it), and the longest stretch in which the GUI
// thread did not return to its event loop.
//
// Target: the longest GUI stall <= 100 ms.

#include "app/main_window.h"
#include "app/main_window_linklist.h"
#include "app/session.h"
#include "busy_meter.h"
#include "peak_memory.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

namespace {

int sitemapentries()
{
    const int n = qEnvironmentVariableIntValue("HV_SITEMAP_BENCH_ENTRIES");
    return n > 0 ? n : 1000000;
}

QByteArray millionsitemap()
{
    QByteArray sitemap = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<urlset>\n";
    sitemap.reserve(qsizetype(sitemapentries()) * 60 + 64);
    for (int i = 0; i < sitemapentries(); ++i)
        sitemap +=
            "<url><loc>http://site.test/articles/" + QByteArray::number(i) + ".html</loc></url>\n";
    return sitemap + "</urlset>\n";
}

void BM_SitemapLoaderMillion(benchmark::State& state)
{
    hv::test::LoopbackServer server;
    server.route("/sitemap.xml", hv::test::Route::text(millionsitemap(), "text/xml"));
    for (auto _ : state) {
        QTemporaryDir dir;
        hv::app::Session session(dir.path() + u'/', std::make_shared<hv::platform::FakeMessages>());
        hv::app::TForm1 form(session);
        form.resize(1200, 800);
        form.show();
        session.store().settext(u"TForm1.Edit30", server.url(QStringLiteral("/sitemap.xml")));
        hv::app::LinkListCommands& tools = form.linklistcommands();
        QApplication::processEvents();

        hv::bench::resetpeakmemory();
        hv::bench::BusyMeter meter;
        QElapsedTimer clock;
        clock.start();
        tools.Button24Click();
        while (tools.busy()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::usleep(200);
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        // The meter counts a stall when it ticks after it: the load's last step (the addresses
        // going into the list and the views following) is measured by the ticks that follow.
        QElapsedTimer after;
        after.start();
        while (after.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.counters["entries_after"] =
            double(session.store().list(hv::project::keys::link_list)->count());
        state.counters["gui_busy_max_ms"] = meter.longestms();
        state.counters["peak_MB"] = hv::bench::peakmemorymb();
        form.close();
    }
}

} // namespace

BENCHMARK(BM_SitemapLoaderMillion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
