// A helper program for the tests that kill the program during a run: the program's Session and
// main window over HARVELLA_HOME, as main() builds them, with the link list and settings of the
// auto-project there; it starts a content run (on the tab "контент") or a link run (on the tab
// "ссылки") with F5 as a user does, tells on standard output what happens (run_kill_child.h) and
// goes on running until it is killed. Any failure on the way ends it with a message and exit
// code 1.

#include "run_kill_child.h"
#include "links/scanner_window.h"
#include "main_window_child.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "support/fake_disk.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include <unistd.h>

using namespace hv;
namespace runkill = hv::test::runkill;

namespace {

void say(const QByteArray& line)
{
    std::fputs(QByteArray(line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// Set while the next hidden file the main thread makes is to hold the program there.
std::atomic<bool> holdhidden{false};

void madehidden(const char* path)
{
    say(QByteArray("hidden ") + path);
    if (holdhidden.load() && QThread::currentThread() == qApp->thread()) {
        say("holding");
        for (;;) ::pause();
    }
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
    // The program folder on a FAT disk, as a USB stick is mounted.
    std::optional<test::FakeDisk> fat;
    if (args.contains(QStringLiteral("fat"))) {
        test::DiskKind kind = test::fatdisk();
        kind.madehidden = &madehidden;
        fat.emplace(qEnvironmentVariable("HARVELLA_HOME"), kind);
    }
    if (!child.start()) return 1;
    app::Session& session = *child.session;

    if (args.first() == u"backup") {
        auto* scanner = child.form->findChild<links::TForm48*>();
        auto* button =
            scanner ? scanner->findChild<QPushButton*>(QStringLiteral("Button12")) : nullptr;
        if (!button) return child.fail("no backup button");
        say("ready");
        holdhidden = true;
        button->click();
        return child.fail("the backup was not held");
    }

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
