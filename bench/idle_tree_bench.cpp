// The program at rest beside a busy disk: the process's CPU while another process makes and
// removes folders in /tmp (as a desktop's browsers, editors and build tools do), with one window
// that holds a folder tree open, and again after that window was closed. The program is the
// one the window tests make (a Session over a program folder in /tmp, its main window shown),
// each window opened as a user opens it, so the tree watches "/", "/tmp" and the way down to the
// program folder. Every row runs HV_IDLE_SECONDS (60 by default) and prints "cpu_percent", the
// process's user and system time over the wall time, in per cent of one core; "changes_per_s"
// is what the churning process reached. Targets: at most 2 % at 50 changes a second with the
// window open, 10 % at 500, and under 0.5 % with the window closed.

#include "app/every_window.h"
#include "widgets/folder_tree.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <ctime>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TreeWindow {
    const char* window;
    const char* tree;
    // The tree drops down from this button.
    const char* showby = nullptr;
};

const TreeWindow treewindows[] = {
    {"TForm10", "ShellTreeView1"}, // "Указать директорию"
    {"TForm71", "stw"},            // "Добавление файлов с диска"
    {"TForm18", "ShellTreeView1"}, // "Добавление файлов"
    {"TForm17", "stwx"},           // "Массовая обработка файлов"
    {"TForm22", "ShellTreeView1"}, // "Добавление изображений в проект"
    {"TForm30", "ShellTreeView1"}, // "Копирование изображений проекта в новую папку"
    {"TForm31", "STW1"},                      // "Генерация html сайта"
    {"TForm47", "ShellTreeView1", "Button2"}, // "Массовая загрузка файлов"
};

int seconds()
{
    const int s = qEnvironmentVariableIntValue("HV_IDLE_SECONDS");
    return s > 0 ? s : 60;
}

double cpuseconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// Another process that makes a folder in /tmp and removes it again, `rate` changes a second,
// paced against the clock, until it is stopped; it counts its changes in shared memory.
class Churn {
public:
    explicit Churn(int rate)
    {
        count_ = static_cast<long*>(
            mmap(nullptr, sizeof(long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        *count_ = 0;
        char path[64];
        snprintf(path, sizeof path, "/tmp/hv-idle-churn-%d", int(getpid()));
        pid_ = fork();
        if (pid_ != 0) return;
        // The child only makes system calls.
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        const long step = 1000000000L / rate;
        for (long n = 0;; ++n) {
            if (n % 2 == 0)
                mkdir(path, 0700);
            else
                rmdir(path);
            *count_ = n + 1;
            next.tv_nsec += step;
            while (next.tv_nsec >= 1000000000L) {
                next.tv_nsec -= 1000000000L;
                ++next.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
    }
    ~Churn()
    {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        char path[64];
        snprintf(path, sizeof path, "/tmp/hv-idle-churn-%d", int(getpid()));
        rmdir(path);
        munmap(count_, sizeof(long));
    }
    long changes() const { return *count_; }

private:
    pid_t pid_ = -1;
    long* count_ = nullptr;
};

// Opens the window as a user does and shows its tree at the program folder; null when it
// cannot.
hv::widgets::FolderTree* opentree(const TreeWindow& c, hv::app::TForm1& form, QWidget& preview)
{
    for (const hv::test::WindowCase& w : hv::test::everywindow(form, [] {})) {
        if (QByteArray(w.window) != c.window) continue;
        w.open();
        QApplication::processEvents();
        QWidget* window = hv::test::findwindow(c.window, form, preview);
        if (!window || !window->isVisible()) return nullptr;
        auto* tree = window->findChild<hv::widgets::FolderTree*>(QString::fromLatin1(c.tree));
        if (!tree) return nullptr;
        hv::test::showpage(tree);
        if (c.showby && !tree->isVisible())
            window->findChild<QAbstractButton*>(QString::fromLatin1(c.showby))->click();
        if (!QTest::qWaitFor([&] { return tree->isVisible(); })) return nullptr;
        // The program folder (in /tmp) chosen, as a user goes there with Alt+End.
        tree->choosefolder(form.session().programfolder());
        return tree;
    }
    return nullptr;
}

// Lets the program run its event loop for `s` seconds beside the churn; the process's CPU in
// per cent of one core.
double restfor(int s, int rate, benchmark::State& state)
{
    Churn churn(rate);
    QElapsedTimer clock;
    clock.start();
    const double cpu = cpuseconds();
    QEventLoop loop;
    QTimer::singleShot(s * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    state.counters["changes_per_s"] = double(churn.changes()) / wall;
    return (cpuseconds() - cpu) / wall * 100.0;
}

// Arguments: the window (its row in the table), the changes a second, and whether the window
// stays open (1) or is closed again before the program rests (0).
void BM_IdleBesideChurn(benchmark::State& state)
{
    const TreeWindow& c = treewindows[state.range(0)];
    const int rate = int(state.range(1));
    const bool open = state.range(2) != 0;
    state.SetLabel(std::string(c.window) + (open ? " open" : " closed"));
    for (auto _ : state) {
        hv::test::ProgramUnderTest program;
        program.makeprogram();
        hv::widgets::FolderTree* tree = opentree(c, *program.form, *program.preview);
        if (!tree) {
            state.SkipWithError("the window did not open");
            break;
        }
        // What the opening set off (a listing, a search) has ended.
        QTest::qWait(2000);
        if (!open) {
            QWidget* window = tree->window();
            window->close();
            if (!QTest::qWaitFor([&] { return !window->isVisible(); })) {
                state.SkipWithError("the window did not close");
                break;
            }
        }
        state.counters["cpu_percent"] = restfor(seconds(), rate, state);
        program.closeprogram();
    }
}

// Every window with a tree opened and closed again, the program resting.
void BM_IdleBesideChurnEveryTreeWindowClosed(benchmark::State& state)
{
    const int rate = int(state.range(0));
    for (auto _ : state) {
        hv::test::ProgramUnderTest program;
        program.makeprogram();
        for (const TreeWindow& c : treewindows) {
            hv::widgets::FolderTree* tree = opentree(c, *program.form, *program.preview);
            if (!tree) {
                state.SkipWithError((std::string(c.window) + " did not open").c_str());
                return;
            }
            QTest::qWait(500);
            QWidget* window = tree->window();
            window->close();
            if (!QTest::qWaitFor([&] { return !window->isVisible(); })) {
                state.SkipWithError((std::string(c.window) + " did not close").c_str());
                return;
            }
        }
        state.counters["cpu_percent"] = restfor(seconds(), rate, state);
        program.closeprogram();
    }
}

void treewindowargs(benchmark::internal::Benchmark* b)
{
    for (int w = 0; w < int(std::size(treewindows)); ++w) {
        b->Args({w, 50, 1});
        b->Args({w, 500, 1});
        b->Args({w, 50, 0});
        b->Args({w, 500, 0});
    }
}

} // namespace

BENCHMARK(BM_IdleBesideChurn)->Apply(treewindowargs)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleBesideChurnEveryTreeWindowClosed)
    ->Arg(50)
    ->Arg(500)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    // Offscreen unless a display is asked for.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
