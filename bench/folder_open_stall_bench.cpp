// A folder tree opening a large folder: the longest time the window's event loop stood still
// while the tree opened a folder of 200,000 files and 3 subfolders (/0) and one of 20,000
// subfolders (/1), from the right arrow key on the folder to its rows laid out and shown. The
// tree is the windows' own (the whole file system), shown offscreen, with the folder's parent
// chosen first. "stall_ms" is the widest gap of a 1 ms timer in the GUI thread (see
// busy_meter.h); "open_ms" the time from the key to the rows shown. Goal: a stall under 100 ms
// for both. The folders are made once in a temporary folder (HV_STALL_BENCH_DIR keeps them in a
// folder of your choice, made there when missing).

#include "busy_meter.h"
#include "widgets/folder_model.h"
#include "widgets/folder_tree.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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

        hv::bench::BusyMeter meter;
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(&tree, Qt::Key_Right);
        const auto open = [&] {
            const QModelIndex folder = tree.folderindex(big);
            const int rows = tree.model()->rowCount(folder);
            return tree.isExpanded(folder) && rows == expected &&
                   tree.visualRect(tree.model()->index(0, 0, folder)).isValid();
        };
        if (!QTest::qWaitFor(open, 60000)) {
            state.SkipWithError("the folder's rows did not come");
            return;
        }
        const double openms = double(clock.nsecsElapsed()) / 1e6;
        // The loop runs on a moment, so that a stall in the last step counts too.
        QTest::qWait(300);
        state.counters["stall_ms"] = meter.longestms();
        state.counters["open_ms"] = openms;
    }
}

} // namespace

BENCHMARK(BM_FolderTreeOpenStall)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
