// A helper program for the tests of a content run cut short by a close or a stop: the program's
// Session and main window over HARVELLA_HOME, as main() builds them, on the tab "контент"; it
// starts the run as cut_short_run_child.h says and, when the test tells it, closes the program
// or stops the run as a user does. Any failure on the way ends it with a message and exit
// code 1.

#include "cut_short_run_child.h"
#include "app/scheduler_window.h"
#include "child_prompt.h"
#include "main_window_child.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <unistd.h>

using namespace hv;

namespace {

void say(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    test::MainWindowChild child("cut_short_run_child");
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return child.fail("no job named");
    if (!child.start()) return 1;
    app::TForm1& form = *child.form;
    const QString job = args.first();
    auto* exit = form.findChild<QAction*>(QStringLiteral("N2"));
    auto* stop = form.findChild<QAction*>(QStringLiteral("ToolButton5"));
    if (!exit || !stop) return child.fail("no exit command or stop button");
    if (!child.clicktab(0)) return child.fail("the tab did not change");

    // "Файл → выход", as the menu calls it: from the event loop.
    const auto close = [&] {
        QMetaObject::invokeMethod(
            exit,
            [&] {
                exit->trigger();
                if (!form.isVisible()) QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    };
    // With a stop, the program is closed once the stopped run has ended.
    bool stopped = false;
    QObject::connect(child.session.get(), &app::Session::runfinished, [&] {
        say("ended");
        if (stopped) close();
    });
    test::ChildPrompt prompt("act", [&] {
        if (job == u"close") {
            close();
        } else {
            stopped = true;
            stop->trigger();
        }
    });

    if (job == u"scheduler") {
        auto* scheduler = form.findChild<app::TForm74*>();
        auto* messages = dynamic_cast<platform::FakeMessages*>(&child.session->messages());
        if (!scheduler || !messages || args.size() < 2) return child.fail("no scheduler job");
        auto* add = scheduler->findChild<QPushButton*>(QStringLiteral("Button1"));
        auto* start = scheduler->findChild<QPushButton*>(QStringLiteral("Button2"));
        if (!add || !start) return child.fail("no scheduler buttons");
        messages->answerfiles({args[1]});
        add->click();
        say("ready");
        start->click();
    } else if (job == u"close" || job == u"stop") {
        say("ready");
        QTest::keyClick(&form, Qt::Key_F5);
    } else {
        return child.fail("unknown job");
    }
    app.exec();
    if (form.isVisible()) return child.fail("the main window did not close");
    say("closed");
    return 0;
}
