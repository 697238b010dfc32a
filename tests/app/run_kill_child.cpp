// A helper program for the tests that kill the program during a run: the program's Session and
// main window over HARVELLA_HOME, as main() builds them, with the link list and settings of the
// auto-project there; it starts a content run (on the tab "контент") or a link run (on the tab
// "ссылки") with F5 as a user does, tells on standard output what happens (run_kill_child.h) and
// goes on running until it is killed. Any failure on the way ends it with a message and exit
// code 1.

#include "run_kill_child.h"
#include "app/main_window.h"
#include "app/session.h"
#include "platform/program_folder.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "support/fake_messages.h"

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace hv;
namespace runkill = hv::test::runkill;

namespace {

int fail(const char* why)
{
    std::fprintf(stderr, "run_kill_child: %s\n", why);
    return 1;
}

void say(const QByteArray& line)
{
    std::fputs(QByteArray(line + '\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("HARVELLA_HOME")) return fail("HARVELLA_HOME is not set");
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return fail("no run named");
    const bool content = args.first() == u"content";

    platform::enterprogramfolder();
    app::Session session(platform::programfolder(), std::make_shared<platform::FakeMessages>());
    app::TForm1 form(session);
    form.resize(1200, 900);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return fail("the main window did not show");

    project::SettingsList* list = session.store().list(project::keys::link_list);
    const QStringList addresses = list->items();
    if (addresses.isEmpty()) return fail("the auto-project holds no addresses");

    std::vector<bool> left(std::size_t(addresses.size()), false);
    QObject::connect(list, &project::SettingsList::listchanged, [&] {
        const QStringList now = list->items();
        for (qsizetype i = 0; i < addresses.size(); ++i) {
            if (left[std::size_t(i)] || now.contains(addresses[i])) continue;
            left[std::size_t(i)] = true;
            say("left " + QByteArray::number(i + 1));
        }
    });
    int writes = 0;
    QObject::connect(&session.autoproject(), &project::AutoProject::written,
                     [&] { say("written " + QByteArray::number(++writes)); });
    QObject::connect(&session, &app::Session::runfinished, [] { say("ended"); });

    auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    if (!tabs) return fail("the tabs are missing");
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(content ? 0 : 1).center());
    if (tabs->currentIndex() != (content ? 0 : 1)) return fail("the tab did not change");

    say("ready");
    // A link run goes on inside the key's handler, window events and all, until it ends.
    QTest::keyClick(&form, Qt::Key_F5);
    if (!content) say("ended");
    return app.exec();
}
