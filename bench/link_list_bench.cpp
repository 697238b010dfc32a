// The link-list tools of the main window on large inputs, offscreen: the three long list
// commands ("удалить дубли", "удалить пробелы…", the filter command) on 200,000 entries
// (HV_LIST_BENCH_ENTRIES to change) and the sitemap loader on a sitemap of 50,000 "<loc>"
// values served from the loopback server. Each row gives the command's time and the longest
// stretch in which the GUI thread did not return to its event loop.

#include "app/main_window.h"
#include "app/main_window_linklist.h"
#include "app/session.h"
#include "busy_meter.h"
#include "net/http_client.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace {

int entries()
{
    const int n = qEnvironmentVariableIntValue("HV_LIST_BENCH_ENTRIES");
    return n > 0 ? n : 200000;
}

// Entries with blanks around them, every third one a repeat in another letter case, a
// parameter on every fifth, "www." to remove.
QStringList biglist()
{
    QStringList list;
    list.reserve(entries());
    for (int i = 0; i < entries(); ++i) {
        QString entry =
            QStringLiteral(" http://www.site%1.test/page/%2.html ").arg(i % 997).arg(i / 3);
        if (i % 3 == 1) entry = entry.toUpper();
        if (i % 5 == 0) entry += QStringLiteral("[PARAM]:key") + QString::number(i);
        list << entry;
    }
    return list;
}

void waitidle(hv::app::LinkListCommands& tools)
{
    while (tools.busy()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

// A main window over a program folder of its own, shown offscreen.
struct Window {
    QTemporaryDir dir;
    hv::app::Session session{dir.path() + u'/', std::make_shared<hv::platform::FakeMessages>()};
    hv::app::TForm1 form{session};
    Window()
    {
        form.resize(1200, 800);
        form.show();
    }
    ~Window() { form.close(); }
    hv::project::SettingsStore& store() { return session.store(); }
};

// Runs the command, waits for its end and reports its time and the GUI thread's longest stall.
void measure(benchmark::State& state, Window& w, const std::function<void()>& command)
{
    QApplication::processEvents();
    hv::bench::BusyMeter meter;
    QElapsedTimer clock;
    clock.start();
    command();
    waitidle(w.form.linklistcommands());
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    state.counters["entries_after"] = double(w.store().list(hv::project::keys::link_list)->count());
    state.counters["gui_busy_max_ms"] = meter.longestms();
}

// range(0): 0 "удалить дубли", 1 "удалить пробелы…", 2 "применить фильтры к списку ссылок".
void BM_LinkListCommand(benchmark::State& state)
{
    static const char* items[] = {"N22", "N96", "N48"};
    const QStringList list = biglist();
    for (auto _ : state) {
        Window w;
        w.store().setflag(u"TForm9.CheckBox9", true); // "удалять www."
        w.store().list(hv::project::keys::link_list)->setitems(list);
        QAction* item = w.form.findChild<QMenu*>(QStringLiteral("PopupMenu2"))
                            ->findChild<QAction*>(QString::fromLatin1(items[state.range(0)]));
        measure(state, w, [item] { item->trigger(); });
    }
}

void BM_SitemapLoader(benchmark::State& state)
{
    QByteArray sitemap = "<?xml version=\"1.0\"?>\n<urlset>\n";
    for (int i = 0; i < 50000; ++i)
        sitemap += "  <url>\n    <loc>\n      http://site.test/articles/" + QByteArray::number(i) +
                   ".html?a=1&amp;b=2\n    </loc>\n    <lastmod>2024-01-01</lastmod>\n  </url>\n";
    sitemap += "</urlset>\n";
    hv::test::LoopbackServer server;
    server.route("/sitemap.xml", hv::test::Route::text(sitemap, "text/xml"));
    for (auto _ : state) {
        Window w;
        w.store().settext(u"TForm1.Edit30", server.url(QStringLiteral("/sitemap.xml")));
        measure(state, w, [&w] { w.form.linklistcommands().Button24Click(); });
    }
}

} // namespace

BENCHMARK(BM_LinkListCommand)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_SitemapLoader)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
