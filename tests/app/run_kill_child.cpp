// A helper program for the tests that kill the program during a run: the program's Session and
// main window over HARVELLA_HOME, as main() builds them, with the link list and settings of the
// auto-project there; it starts a content run (on the tab "контент") or a link run (on the tab
// "ссылки") with F5 as a user does, tells on standard output what happens (run_kill_child.h) and
// goes on running until it is killed. Any failure on the way ends it with a message and exit
// code 1.

#include "run_kill_child.h"
#include "main_window_child.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace hv;
namespace runkill = hv::test::runkill;

namespace {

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
    test::MainWindowChild child("run_kill_child");
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return child.fail("no run named");
    const bool content = args.first() == u"content";
    if (!child.start()) return 1;
    app::Session& session = *child.session;

    project::SettingsList* list = session.store().list(project::keys::link_list);
    const QStringList addresses = list->items();
    if (addresses.isEmpty()) return child.fail("the auto-project holds no addresses");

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

    if (!child.clicktab(content ? 0 : 1)) return child.fail("the tab did not change");

    say("ready");
    // A link run goes on inside the key's handler, window events and all, until it ends.
    QTest::keyClick(child.form.get(), Qt::Key_F5);
    if (!content) say("ended");
    return app.exec();
}
