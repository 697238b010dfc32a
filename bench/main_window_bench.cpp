// The main window following a content run: 100,000 local-file entries (HV_GUI_BENCH_ENTRIES to
// change) with 50 threads, once with the engine alone and once with the main window and the run
// report window shown (offscreen). Each row gives the run's total time and the longest stretch
// in which the GUI thread was busy without returning to its event loop, which is what a user
// sees as the window freezing.

#include "app/main_window.h"
#include "app/report_window.h"
#include "app/session.h"
#include "busy_meter.h"
#include "engine/content_engine.h"
#include "platform/allocator.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <memory>

namespace {

int entries()
{
    const int n = qEnvironmentVariableIntValue("HV_GUI_BENCH_ENTRIES");
    return n > 0 ? n : 100000;
}

// One program folder with a page of news-like markup and the link list of local entries.
struct Site {
    QTemporaryDir dir;
    QStringList links;
    Site()
    {
        QFile page(dir.filePath(QStringLiteral("page.htm")));
        page.open(QIODevice::WriteOnly);
        QByteArray body = "<html><head><title>Новости</title></head><body>";
        for (int i = 0; i < 40; ++i)
            body += "<p>Сегодня администрация города сообщила, что работы будут завершены.</p>";
        page.write(body + "</body></html>");
        page.close();
        const QString path = page.fileName();
        links.reserve(entries());
        for (int i = 0; i < entries(); ++i) links << path;
    }
};

void prepare(hv::app::Session& session, const Site& site, const QString& out)
{
    hv::project::SettingsStore& store = session.store();
    QDir(out).removeRecursively();
    store.settext(u"TForm1.Edit7", out);
    store.settext(u"TForm1.Edit35", QStringLiteral("50"));
    store.settext(u"TForm1.Edit12", QStringLiteral("images"));
    store.setflag(u"TForm1.CheckBox1", false);
    store.list(u"TForm1.ListBox1")->setitems(site.links);
}

void waitforend(hv::app::Session& session)
{
    QEventLoop loop;
    QObject::connect(&session, &hv::app::Session::runfinished, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_EngineAlone(benchmark::State& state)
{
    Site site;
    for (auto _ : state) {
        hv::app::Session session(site.dir.path() + u'/',
                                 std::make_shared<hv::platform::FakeMessages>());
        prepare(session, site, site.dir.path() + QStringLiteral("/out"));
        hv::bench::BusyMeter meter;
        QElapsedTimer clock;
        clock.start();
        session.engine().websnew();
        waitforend(session);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.counters["items"] = double(session.engine().report().lines().size());
        state.counters["gui_busy_max_ms"] = meter.longestms();
    }
}

void BM_MainWindowFollowingTheRun(benchmark::State& state)
{
    Site site;
    for (auto _ : state) {
        hv::app::Session session(site.dir.path() + u'/',
                                 std::make_shared<hv::platform::FakeMessages>());
        hv::app::TForm1 form(session);
        form.resize(1200, 800);
        form.show();
        prepare(session, site, site.dir.path() + QStringLiteral("/out"));
        form.showreport();
        QApplication::processEvents();
        hv::bench::BusyMeter meter;
        QElapsedTimer clock;
        clock.start();
        form.ToolButton2Click();
        waitforend(session);
        // The last lines reach the report window a moment after the end.
        form.report().flush();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.counters["items"] = double(form.report().model().rowCount());
        state.counters["gui_busy_max_ms"] = meter.longestms();
        form.close();
    }
}

} // namespace

BENCHMARK(BM_EngineAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MainWindowFollowingTheRun)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv)
{
    hv::platform::tuneallocator();
    // Offscreen unless a display is asked for.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
