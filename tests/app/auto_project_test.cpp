// The auto-project kept through a crash, through the program's own windows: settings changed in
// the main window are on disk a moment later, so a program killed with SIGKILL starts again with
// them; a link run's start writes it; and the close still writes it last.

#include "app/session.h"
#include "changed_settings_child.h"
#include "links/link_run.h"
#include "main_window_fixture.h"
#include "project/project_reader.h"
#include "project/project_writer.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTabBar>
#include <QTabWidget>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

using namespace hv;
using hv::test::waituntil;
namespace changed = hv::test::changedsettings;

namespace {

class CountingLinkRun : public links::LinkRun {
public:
    int runs = 0;
    void links() override { ++runs; }
    void linkspreview() override {}
    void stop() override {}
    qint64 link_run_position() const override { return 0; }
    qint64 link_run_total() const override { return 0; }
};

class AutoProjectWindow : public test::MainWindowFixture {
protected:
    // Outlives the window, which stops it when it closes.
    CountingLinkRun linkrun;
    QString path() const { return home.file(QStringLiteral("new_options.ini")); }
    // Each background write, and the file as it stood when it was told of.
    std::vector<QByteArray> seen;
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        QObject::connect(&session->autoproject(), &project::AutoProject::written, [this](bool ok) {
            EXPECT_TRUE(ok);
            seen.push_back(test::readfile(path()));
        });
    }
    bool waitwrites(std::size_t n)
    {
        return waituntil([&] { return seen.size() >= n; });
    }
    void clicktab(int page)
    {
        QTabBar* bar = form->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    }
    QByteArray now() { return QByteArray("\xEF\xBB\xBF") + project::projecttext(store()).toUtf8(); }
};

} // namespace

// The user sets up boundary 1 and ticks "сохранять заголовок" in the program (a helper program
// that is the program's Session and main window), waits a moment, and the program is killed.
// The next start has both.
TEST(AutoProject, SettingsChangedInTheWindowSurviveAKill)
{
    test::TempDir home;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HARVELLA_HOME"), home.path());
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(HV_CHANGED_SETTINGS_CHILD), QStringList());
    ASSERT_TRUE(child.waitForStarted(hv::test::kExpectMs));
    QByteArray out;
    QDeadlineTimer deadline(hv::test::kExpectMs);
    while (!out.contains(changed::writtenline) && child.state() == QProcess::Running &&
           !deadline.hasExpired()) {
        child.waitForReadyRead(100);
        out += child.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains(changed::writtenline))
        << out.toStdString() << child.readAllStandardError().toStdString();
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(hv::test::kExpectMs));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // Started again over the same folder.
    auto fake = std::make_shared<platform::FakeMessages>();
    app::Session session(home.path(), fake);
    app::TForm1 form(session);
    form.resize(1200, 900);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("Edit5"))->text(), changed::startmarker());
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("Edit6"))->text(), changed::endmarker());
    EXPECT_TRUE(form.findChild<QCheckBox*>(QStringLiteral("CheckBox12"))->isChecked());
    EXPECT_EQ(session.store().text(u"TForm1.Edit5"), changed::startmarker());
    EXPECT_TRUE(session.store().flag(u"TForm1.CheckBox12"));
    EXPECT_TRUE(fake->calls().empty());
    form.close();
}

// A link run takes nothing from the settings, so only its start writes the auto-project.
TEST_F(AutoProjectWindow, ALinkRunsStartWritesIt)
{
    form->setlinkrun(&linkrun);
    store().list(u"TForm1.ListBox1")->setitems({QStringLiteral("http://site.test/list")});
    clicktab(1);
    ASSERT_TRUE(waitwrites(1));
    EXPECT_TRUE(seen[0] == now());

    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_EQ(linkrun.runs, 1);
    ASSERT_TRUE(waitwrites(2));
    EXPECT_TRUE(seen[1] == now());
}

// A background write still under way when the window closes ends before the close writes its
// own, so the file holds the settings as they were at the close, whole; nothing writes after.
// The write under way holds a long list; the close's, after the list was emptied, is short. The
// background write is held as it begins until the close has asked the auto-project to stop, so
// it is under way at the close however fast the machine writes.
TEST_F(AutoProjectWindow, TheCloseWritesLast)
{
    QStringList links;
    for (int i = 0; i < 300000; ++i) links << QStringLiteral("http://site.test/%1.html").arg(i);
    store().list(u"TForm1.ListBox1")->setitems(links);
    std::atomic<bool> writing{false};
    std::atomic<bool> heldtillclose{false};
    project::AutoProject& autoproject = session->autoproject();
    autoproject.setwritestart([&] {
        writing = true;
        QDeadlineTimer bound(60000);
        while (!autoproject.stopping() && !bound.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        heldtillclose = autoproject.stopping();
    });
    autoproject.savenow();
    ASSERT_TRUE(waituntil([&] { return writing.load(); }));
    store().list(u"TForm1.ListBox1")->clear();
    auto* threads = form->findChild<QLineEdit*>(QStringLiteral("Edit35"));
    threads->setFocus();
    QTest::keyClick(threads, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(threads, QStringLiteral("3"));
    const QByteArray atclose = now();
    form->close();
    EXPECT_TRUE(heldtillclose) << "the background write was not under way at the close";
    form.reset();
    session.reset();
    EXPECT_TRUE(test::readfile(path()) == atclose);
    EXPECT_EQ(QDir(home.path())
                  .entryList({QStringLiteral("new_options.ini*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("new_options.ini")});
    EXPECT_TRUE(fake->calls().empty());
}
