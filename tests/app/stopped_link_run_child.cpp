// A helper program for the tests of a stopped link run that goes on after the program was
// closed or killed: the program's Session and main window over HARVELLA_HOME, as main() builds
// them, on the tab "ссылки"; it starts the link run with F5 as a user does and stops it with the
// stop button or ends the program as stopped_link_run_child.h says. Any failure on the way ends
// it with a message and exit code 1.

#include "stopped_link_run_child.h"
#include "links/collected_links_window.h"
#include "main_window_child.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"

#include <QAction>
#include <QApplication>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace hv;

namespace {

void say(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// F5, and `then` once, in the pause after entry `entry` (the progress at that entry, the status
// panel saying so); true when `then` was done.
bool f5andafterentry(app::TForm1& form, int entry, const std::function<void()>& then)
{
    auto* progress = form.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    if (!progress) return false;
    bool done = false;
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (done || progress->value() != entry || form.statuspanel(1) != u" пауза") return;
        done = true;
        then();
    });
    watch.start();
    QTest::keyClick(&form, Qt::Key_F5);
    return done;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    test::MainWindowChild child("stopped_link_run_child");
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) return child.fail("no job named");
    if (!child.start()) return 1;
    app::TForm1& form = *child.form;
    project::SettingsList* list = child.session->store().list(project::keys::link_list);
    if (!child.clicktab(1)) return child.fail("the tab did not change");
    const QString job = args.first();
    const bool close = args.last() == u"close";

    if (job == u"stop") {
        auto* stop = form.findChild<QAction*>(QStringLiteral("ToolButton5"));
        if (!stop) return child.fail("no stop button");
        say("ready");
        if (!f5andafterentry(form, args.value(1).toInt(), [stop] { stop->trigger(); }))
            return child.fail("the run was not stopped");
        // The stopped run shows what it collected; the user closes that window.
        auto* collected = form.findChild<links::TForm85*>();
        if (!collected || !collected->isVisible()) return child.fail("no collected links shown");
        collected->close();
        say("stopped");
    } else if (job == u"closeduring") {
        say("ready");
        if (!f5andafterentry(form, args.value(1).toInt(), [&form] { form.close(); }))
            return child.fail("the program was not closed");
        if (form.isVisible()) return child.fail("the main window did not close");
        say("closed");
        return 0;
    } else if (job == u"run") {
        // The list as the user changes it before F5: pairs of "remove <entry>", "add <entry>".
        for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
            const QString& entry = args[i + 1];
            if (args[i] == u"add") {
                list->append(entry);
            } else {
                const qsizetype row = list->items().indexOf(entry);
                if (args[i] != u"remove" || row < 0 || !list->removeat(int(row)))
                    return child.fail("no such entry to remove");
            }
        }
        say("ready");
        // A link run goes on inside the key's handler, window events and all, until it ends.
        QTest::keyClick(&form, Qt::Key_F5);
        say("ended");
    } else {
        return child.fail("unknown job");
    }

    if (!close) return app.exec();
    form.close();
    if (form.isVisible()) return child.fail("the main window did not close");
    say("closed");
    return 0;
}
