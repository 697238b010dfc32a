// A folder tree opening a large folder: the longest time the window's event loop stood still
// while the tree opened a folder of 200,000 files and 3 subfolders (/0) and one of 20,000
// subfolders (/1), from the right arrow key on the folder to its rows laid out and shown. The
// tree is the windows' own (the whole file system), shown offscreen, with the folder's parent
// chosen first. "stall_ms" is the widest gap of a 1 ms timer in the GUI thread (see
// busy_meter.h); "open_ms" the time from the key to the rows shown. Goal: a stall under 100 ms
// for both. The folders are made once in a temporary folder (HV_STALL_BENCH_DIR keeps them in a
// folder of your choice, made there when missing).
//
// A window listing a large folder's files: " Добавление файлов с диска" (TForm71), opened as a
// user opens it, chooses the folder of 200,000 files in its tree; "stall_ms" as above, from the
// choice to the 200,000 lines in its list and shown, "list_ms" the time that took.

#include "app/every_window.h"
#include "busy_meter.h"
#include "widgets/folder_model.h"
#include "widgets/folder_tree.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct BigFolder {
    const char* name;
    int files;
    int folders;
};

const BigFolder bigfolders[] = {
    {"files200k", 200000, 3},
    {"folders20k", 0, 20000},
};

// The folder that holds the big ones.
QString benchfolder()
{
    static std::unique_ptr<QTemporaryDir> temporary;
    const QString chosen = qEnvironmentVariable("HV_STALL_BENCH_DIR");
    if (!chosen.isEmpty()) {
        QDir().mkpath(chosen);
        return QDir::cleanPath(chosen);
    }
    if (!temporary) temporary = std::make_unique<QTemporaryDir>();
    return QDir::cleanPath(temporary->path());
}

// Made once; a folder that holds its entries already is kept.
QString makebig(const BigFolder& b)
{
    const QString path = benchfolder() + u'/' + QString::fromLatin1(b.name);
    const QString done = path + QStringLiteral(".made");
    if (QFile::exists(done)) return path;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    const QByteArray base = QFile::encodeName(path);
    for (int i = 0; i < b.files; ++i) {
        const QByteArray file = base + "/page" + QByteArray::number(i) + ".htm";
        const int fd = ::open(file.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
    for (int i = 0; i < b.folders; ++i)
        QDir(path).mkdir(QStringLiteral("folder%1").arg(i, 5, 10, QLatin1Char('0')));
    QFile(done).open(QIODevice::WriteOnly);
    return path;
}

// Does `act` and waits until `done`: the longest stall of the window's loop meanwhile and a
// moment after ("stall_ms"), and the time until done (the counter `timed`). False, the
// benchmark skipped with `missing`, when it is not done within a minute.
bool measurestall(benchmark::State& state, const std::function<void()>& act,
                  const std::function<bool()>& done, const char* timed, const char* missing)
{
    hv::bench::BusyMeter meter;
    QElapsedTimer clock;
    clock.start();
    act();
    if (!QTest::qWaitFor(done, 60000)) {
        state.SkipWithError(missing);
        return false;
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    // The loop runs on a moment, so that a stall in the last step counts too.
    QTest::qWait(300);
    state.counters["stall_ms"] = meter.longestms();
    state.counters[timed] = ms;
    return true;
}

void BM_FolderTreeOpenStall(benchmark::State& state)
{
    const BigFolder& b = bigfolders[state.range(0)];
    state.SetLabel(b.name);
    const QString big = makebig(b);
    const int expected = b.folders;
    for (auto _ : state) {
        hv::widgets::FolderTree tree;
        tree.resize(300, 500);
        tree.show();
        if (!QTest::qWaitForWindowExposed(&tree)) {
            state.SkipWithError("the tree did not show");
            return;
        }
        tree.activateWindow();
        tree.setFocus();
        // The big folder current, its parent read and open, everything read settled.
        tree.selectfolder(big);
        if (!QTest::qWaitFor([&] { return tree.visualRect(tree.folderindex(big)).isValid(); })) {
            state.SkipWithError("the folder's row did not come");
            return;
        }
        QTest::qWait(300);

        const auto open = [&] {
            const QModelIndex folder = tree.folderindex(big);
            const int rows = tree.model()->rowCount(folder);
            return tree.isExpanded(folder) && rows == expected &&
                   tree.visualRect(tree.model()->index(0, 0, folder)).isValid();
        };
        if (!measurestall(
                state, [&] { QTest::keyClick(&tree, Qt::Key_Right); }, open, "open_ms",
                "the folder's rows did not come"))
            return;
    }
}

void BM_DiskFilesListingStall(benchmark::State& state)
{
    const BigFolder& b = bigfolders[0];
    state.SetLabel(std::string("TForm71 ") + b.name);
    const QString big = makebig(b);
    for (auto _ : state) {
        hv::test::ProgramUnderTest program;
        program.makeprogram();
        for (const hv::test::WindowCase& w : hv::test::everywindow(*program.form, [] {}))
            if (QByteArray(w.window) == "TForm71") w.open();
        QWidget* window = hv::test::findwindow("TForm71", *program.form, *program.preview);
        auto* tree =
            window ? window->findChild<hv::widgets::FolderTree*>(QStringLiteral("stw")) : nullptr;
        auto* list =
            window ? window->findChild<QAbstractItemView*>(QStringLiteral("ListBox1")) : nullptr;
        if (!tree || !list || !QTest::qWaitForWindowExposed(window)) {
            state.SkipWithError("the window did not open");
            return;
        }
        // The folder's parent chosen and listed, the big folder's row shown, everything read
        // settled.
        tree->choosefolder(QFileInfo(big).path());
        if (!QTest::qWaitFor([&] { return tree->visualRect(tree->folderindex(big)).isValid(); })) {
            state.SkipWithError("the folder's row did not come");
            return;
        }
        QTest::qWait(500);

        const auto listed = [&] {
            const QModelIndex first = list->model()->index(0, 0);
            return list->model()->rowCount() == b.files &&
                   first.data().toString() == big + QStringLiteral("/page0.htm") &&
                   list->visualRect(first).isValid();
        };
        if (!measurestall(
                state, [&] { tree->choosefolder(big); }, listed, "list_ms",
                "the files did not come"))
            return;
        window->close();
        program.closeprogram();
    }
}

} // namespace

BENCHMARK(BM_FolderTreeOpenStall)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiskFilesListingStall)->Iterations(1)->Unit(benchmark::kMillisecond);
