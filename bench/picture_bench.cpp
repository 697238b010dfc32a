// The workbench's picture windows on large lists: the project picture window scrolled over
// 10,000 pictures (what is read, where, how much memory the thumbnails take, how long a screen of
// rows takes to paint), adding a folder of 10,000 pictures, copying 1,000 and 10,000 pictures
// of 100 KB with the window responsive, the mass resize, and the picture editor resizing a
// 6000 x 4000 picture.

#include "busy_meter.h"
#include "documents/workbench_project.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "ui_mass_resize_window.h"
#include "ui_picture_editor_window.h"
#include "widgets/folder_tree.h"
#include "widgets/thumbnail_list.h"
#include "workbench/mass_resize_window.h"
#include "workbench/picture_copy_window.h"
#include "workbench/picture_editor_window.h"
#include "workbench/picture_folder_window.h"
#include "workbench/picture_window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include <functional>

#include <unistd.h>

namespace {

bool waitfor(const std::function<bool()>& condition, int ms = 120000)
{
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return condition();
}

QString benchfolder()
{
    static QTemporaryDir temp;
    return temp.path() + QLatin1Char('/');
}

// `count` JPEG pictures of about `bytes` each in the folder (made once).
QStringList pictures(const QString& name, int count, int bytes)
{
    const QString folder = benchfolder() + name + QLatin1Char('/');
    QDir().mkpath(folder);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    QByteArray jpeg;
    {
        QFile f(folder + QStringLiteral("model.jpg"));
        image.save(&f, "JPG", 87);
    }
    QFile model(folder + QStringLiteral("model.jpg"));
    model.open(QIODevice::ReadOnly);
    jpeg = model.readAll();
    model.close();
    QFile::remove(folder + QStringLiteral("model.jpg"));
    if (jpeg.size() < bytes) jpeg.append(QByteArray(bytes - jpeg.size(), '\0'));
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("p%1.jpg").arg(i);
        if (!QFile::exists(path)) {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly)) f.write(jpeg);
        }
        paths << path;
    }
    return paths;
}

// The project picture window over 10,000 pictures, scrolled from the top to the bottom.
void BM_PictureListScroll(benchmark::State& state)
{
    const QStringList files = pictures(QStringLiteral("scroll"), 200, 0);
    QStringList list;
    for (int i = 0; i < 10000; ++i) list << files[i % files.size()];
    for (auto _ : state) {
        hv::platform::FakeMessages messages;
        hv::project::SettingsStore store;
        hv::documents::WorkbenchProject project(benchfolder());
        project.setpicturelist(list);
        hv::workbench::TForm26 window(store, project, messages, benchfolder(), {});
        window.resize(1000, 800);
        window.openwindow();
        hv::widgets::ThumbnailList& view = window.list();
        // The first screen read completely before the scrolling starts.
        const int rows = view.viewport()->height() / 100 + 1;
        waitfor([&] {
            if (view.waiting()) return false;
            for (int r = 0; r < rows; ++r)
                if (view.store().record(r).width == -1) return false;
            return true;
        });
        const int before = view.store().readcount();
        QScrollBar* bar = view.verticalScrollBar();
        QElapsedTimer t;
        t.start();
        for (int v = 0; v <= bar->maximum(); v += 7) {
            bar->setValue(v);
            view.viewport()->repaint();
        }
        bar->setValue(bar->maximum());
        view.viewport()->repaint();
        const double scroll = double(t.nsecsElapsed()) / 1e9;
        const int whilescrolling = view.store().readcount() - before;
        waitfor([&] { return view.store().record(9999).width != -1; });
        const int after = view.store().readcount() - before - whilescrolling;
        // One screen of rows painted with every record read.
        QElapsedTimer p;
        p.start();
        view.viewport()->repaint();
        const double paint = double(p.nsecsElapsed()) / 1e6;
        state.SetIterationTime(scroll);
        state.counters["reads_while_scrolling"] = whilescrolling;
        state.counters["reads_after_stop"] = after;
        state.counters["gui_thread_reads"] = view.store().guithreadreads();
        state.counters["thumb_MB"] = double(view.store().thumbbytes()) / (1024.0 * 1024.0);
        state.counters["bound_MB"] = double(view.store().memorybound()) / (1024.0 * 1024.0);
        state.counters["paint_ms"] = paint;
        window.close();
    }
}

// Listing a folder of 10,000 pictures and adding them all.
void BM_PictureAddFolder(benchmark::State& state)
{
    const QStringList files = pictures(QStringLiteral("add"), 10000, 0);
    QString folder = QDir(benchfolder() + QStringLiteral("add")).path();
    for (auto _ : state) {
        hv::platform::FakeMessages messages;
        QString last = folder;
        hv::workbench::TForm22 window(messages, benchfolder(), &last);
        window.resize(1000, 700);
        hv::bench::BusyMeter busy;
        QElapsedTimer t;
        t.start();
        window.openwindow();
        waitfor([&] { return !window.Timer2.isActive() && !window.working(); });
        window.addingrun();
        waitfor([&] { return !window.working(); });
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        state.counters["added"] = window.workinglist().size();
        state.counters["longest_gui_ms"] = busy.longestms();
        window.close();
    }
}

// Copying every picture into an empty folder.
void BM_PictureCopy(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QStringList files = pictures(QStringLiteral("copy%1").arg(count), count, 100 * 1024);
    for (auto _ : state) {
        const QString target = benchfolder() + QStringLiteral("target%1").arg(count);
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        hv::platform::FakeMessages messages;
        hv::workbench::TForm30 window(messages, benchfolder(), {});
        window.setentries(files);
        window.resize(900, 600);
        window.openwindow();
        window.tree().selectfolder(target);
        window.Button4Click();
        // The pictures just written reach the disk first, so their write-back is not timed.
        ::sync();
        hv::bench::BusyMeter busy;
        QElapsedTimer t;
        t.start();
        window.Button1Click();
        waitfor([&] { return !window.copying(); });
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        state.counters["us_per_picture"] = s * 1e6 / count;
        state.counters["longest_gui_ms"] = busy.longestms();
        window.close();
    }
}

// The mass resize over JPEG pictures of 2000 x 1500 shrunk into 800 x 600 at quality 87, with
// the time from a stop request to the end of the run.
void BM_PictureMassResize(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString folder = benchfolder() + QStringLiteral("mass%1/").arg(count);
    QImage image(2000, 1500, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
    QByteArray jpeg;
    {
        QFile model(benchfolder() + QStringLiteral("model2000.jpg"));
        image.save(model.fileName(), "JPG", 87);
        model.open(QIODevice::ReadOnly);
        jpeg = model.readAll();
    }
    for (auto _ : state) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QStringList files;
        for (int i = 0; i < count; ++i) {
            QFile f(folder + QStringLiteral("p%1.jpg").arg(i));
            if (f.open(QIODevice::WriteOnly)) f.write(jpeg);
            files << f.fileName();
        }
        ::sync();
        hv::platform::FakeMessages messages;
        hv::workbench::TForm25 window(messages);
        window.setentries(files);
        window.ui->RadioButton1->setChecked(true);
        window.ui->Edit1->setText(QStringLiteral("800"));
        window.ui->Edit2->setText(QStringLiteral("600"));
        window.openwindow();
        hv::bench::BusyMeter busy;
        QElapsedTimer t;
        t.start();
        window.Button1Click();
        waitfor([&] { return !window.running(); }, 3600000);
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        state.counters["ms_per_picture"] = s * 1e3 / count;
        state.counters["longest_gui_ms"] = busy.longestms();
        // A second run stopped at once: how long the stop takes to act.
        QElapsedTimer stop;
        window.Button1Click();
        stop.start();
        window.Button3Click();
        waitfor([&] { return !window.running(); });
        state.counters["stop_ms"] = double(stop.nsecsElapsed()) / 1e6;
        window.close();
    }
}

// Counts the paints a widget has received.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Types the text into the field key by key, as a user does.
void typeinto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    for (const QChar c : text) {
        const int key = Qt::Key_0 + (c.unicode() - u'0');
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
        QCoreApplication::sendEvent(field, &release);
    }
}

// The picture editor with a 6000 x 4000 JPEG (or transparent PNG) loaded: the width typed with the
// proportions kept, "ресайз" pressed, and the time until the view has painted the resized picture.
// The GUI thread does the resize, so the longest stall is the time the window does not answer.
void BM_PictureEditorResize(benchmark::State& state)
{
    const int width = int(state.range(0));
    // A JPEG, or a PNG whose top quarter is transparent.
    const bool transparent = state.range(1) != 0;
    const QString path = benchfolder() + (transparent ? QStringLiteral("editor6000.png")
                                                      : QStringLiteral("editor6000.jpg"));
    if (!QFile::exists(path)) {
        QImage image(6000, 4000, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgba(x % 256, y % 256, ((x / 7) ^ (y / 5)) % 256,
                                transparent && y < 1000 ? x % 256 : 255);
        }
        image.save(path, transparent ? "PNG" : "JPG", 87);
    }
    for (auto _ : state) {
        hv::platform::FakeMessages messages;
        hv::workbench::TForm28 window(messages, benchfolder());
        window.setentries({path}, 0);
        QElapsedTimer load;
        load.start();
        window.openwindow();
        waitfor(
            [&] { return window.isVisible() && window.editor_source_picture().width() == 6000; });
        const double loadms = double(load.nsecsElapsed()) / 1e6;
        // The list's own reading of the picture is over before the resize starts.
        waitfor([&] { return window.list().store().record(0).width != -1; });
        waitfor([&] { return window.isActiveWindow(); }, 2000);
        typeinto(window.ui->Edit1, QString::number(width));
        const int height = window.ui->Edit2->text().toInt();
        QCoreApplication::processEvents();
        PaintCounter painted;
        window.ui->Image3->installEventFilter(&painted);
        hv::bench::BusyMeter busy;
        QElapsedTimer t;
        t.start();
        window.ui->ToolButton6->click();
        waitfor([&] {
            return painted.paints > 0 && window.ui->Image3->width() == width &&
                   window.ui->Image3->height() == height;
        });
        const double s = double(t.nsecsElapsed()) / 1e9;
        window.ui->Image3->removeEventFilter(&painted);
        state.SetIterationTime(s);
        state.counters["load_ms"] = loadms;
        state.counters["shown_w"] = window.editor_current_picture().width();
        state.counters["shown_h"] = window.editor_current_picture().height();
        state.counters["longest_gui_ms"] = busy.longestms();
        window.close();
    }
}

} // namespace

BENCHMARK(BM_PictureMassResize)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_PictureEditorResize)
    ->Args({3000, 0})
    ->Args({1500, 0})
    ->Args({3000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_PictureListScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PictureAddFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PictureCopy)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
