// The helper program of the tests that quit the program during a window's work (see
// window_work_child.h).

#include "window_work_child.h"

#include "app/main_window.h"
#include "app/preview_wiring.h"
#include "app/session.h"
#include "child_prompt.h"
#include "main_window_child.h"
#include "platform/termination.h"
#include "setup/preview_window.h"

#include <QAction>
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <unistd.h>

using namespace hv;
namespace windowwork = hv::test::windowwork;

namespace hv::test::windowwork {

namespace {

std::map<std::string, std::function<bool(Context&)>>& operations()
{
    static std::map<std::string, std::function<bool(Context&)>> table;
    return table;
}

void say(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int registeroperations(std::initializer_list<Operation> list)
{
    for (const Operation& o : list) operations()[o.name] = o.start;
    return int(list.size());
}

bool fail(const char* why)
{
    std::fprintf(stderr, "window_work_child: %s\n", why);
    return false;
}

} // namespace hv::test::windowwork

// Arguments: the operation, the way to quit ("menu", "close", or "signal" when the test sends
// SIGTERM), the server's address.
int main(int argc, char** argv)
{
    // As main() does: a signal that comes from here on closes the main window.
    platform::catchinterruptions();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    test::MainWindowChild child("window_work_child");
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) return child.fail("usage: operation way server");
    const auto found = windowwork::operations().find(args[0].toStdString());
    if (found == windowwork::operations().end()) return child.fail("no such operation");
    const QString way = args[1];
    if (!child.start()) return 1;
    const auto form42 = app::makepreviewwindow(*child.session, *child.form);
    app::TForm1& form = *child.form;
    platform::oninterruption([&form] { form.close(); });

    windowwork::Context context{*child.session, form, child.session->programfolder(), args[2]};
    if (!found->second(context)) return 1;
    windowwork::say("started");

    test::ChildPrompt prompt("quit", [&] {
        windowwork::say("quitting");
        if (way == u"menu") {
            auto* exit = form.findChild<QAction*>(QStringLiteral("N2"));
            if (!exit) {
                child.fail("no menu item N2");
                std::exit(1);
            }
            exit->trigger();
        } else if (way == u"close") {
            form.close();
        }
    });
    return app.exec();
}
