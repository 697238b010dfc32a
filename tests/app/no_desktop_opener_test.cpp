// The real main window on a desktop that opens nothing, with the program's own message service.
// The link run's "открыть файл по окончании" cannot open the output, and says so in a notice that
// waits for nobody, while what follows the run goes on without a press: the collected links of a
// stopped run, the content run of "автоматически запускать парсинг контента", the next job of
// the scheduler. A command whose whole purpose is to open a folder still says it in a message.

#include "app/main_window.h"
#include "app/scheduler_window.h"
#include "app/session.h"
#include "links/collected_links_window.h"
#include "main_window_fixture.h"
#include "project/project_writer.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "support/desktop_messages.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace hv;
using hv::test::LoopbackServer;
using hv::test::Route;
using hv::test::u;
using hv::test::waituntil;

namespace {

class NoDesktopMainWindow : public test::MainWindowFixture {
protected:
    LoopbackServer server;
    std::shared_ptr<test::NoDesktopMessages> messages = std::make_shared<test::NoDesktopMessages>();
    // Every message box that comes up is read and closed, so that a fault fails the test
    // instead of hanging it.
    std::unique_ptr<test::MessageBoxReader> boxes;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startwith(messages));
        child<QTabWidget>("PageControl1")->setCurrentIndex(1);
        store().settext(project::keys::link_output_path, outputpath());
        child<QCheckBox>("CheckBox7")->click(); // "открыть файл по окончании"
        boxes = std::make_unique<test::MessageBoxReader>();
    }
    void TearDown() override
    {
        boxes.reset();
        MainWindowFixture::TearDown();
    }
    project::SettingsList& list() { return *store().list(project::keys::link_list); }
    QString outputpath(const QString& name = QStringLiteral("links.txt")) const
    {
        return home.path() + QStringLiteral("out/") + name;
    }
    QString url(const QString& path) const { return server.url(path); }
    bool fetched(const QByteArray& target) const
    {
        for (const auto& r : server.requests())
            if (r.target == target) return true;
        return false;
    }
    static QString unopened(const QString& file)
    {
        return u(u"Не удалось открыть файл программой системы!\n\nФайл: ") +
               QDir::toNativeSeparators(file);
    }
};

} // namespace

// Stopped with entries left: the collected links come up at once, over no message, and the
// notice names the file they were written to.
TEST_F(NoDesktopMainWindow, AStoppedRunShowsTheCollectedLinksWithoutAPress)
{
    for (int i = 1; i <= 3; ++i)
        server.route(QByteArray("/") + QByteArray::number(i) + ".html",
                     Route::text("<a href=\"/l" + QByteArray::number(i) + ".html\">"));
    list().setitems({url(QStringLiteral("/1.html")), url(QStringLiteral("/2.html")),
                     url(QStringLiteral("/3.html"))});
    store().settext(project::keys::link_request_pause, QStringLiteral("300"));
    // Stop in the pause after the first entry.
    ASSERT_TRUE(test::f5andstopafterentry(*form, 1));
    auto* collected = form->findChild<links::TForm85*>();
    ASSERT_TRUE(collected);
    EXPECT_TRUE(collected->isVisible());
    EXPECT_EQ(collected->windowTitle(), u(u" Собранные ссылки (1)"));
    EXPECT_EQ(collected->text(), url(QStringLiteral("/l1.html")));
    EXPECT_EQ(boxes->texts, QStringList()) << "nothing waited for a press";
    EXPECT_EQ(test::opennoticetext(), unopened(outputpath()));
    EXPECT_EQ(list().count(), 2) << "the entries left stay";
    collected->close();
}

// Ended normally with "автоматически запускать парсинг контента": the content run starts on the
// collected links without a press, and the notice still names the output file.
TEST_F(NoDesktopMainWindow, TheContentRunStartsWithoutAPress)
{
    server.route("/list.html", Route::text("<a href=\"/article.html\">"));
    server.route("/article.html", Route::text("<html><body>text</body></html>"));
    store().settext(u"TForm1.Edit7", home.path() + QStringLiteral("content"));
    child<QCheckBox>("CheckBox23")->click();
    list().setitems({url(QStringLiteral("/list.html"))});
    // The link run works in the main thread: when the start returns, the run has ended and
    // whatever follows it has begun.
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_TRUE(session->engine().running()) << "the content run started";
    EXPECT_EQ(boxes->texts, QStringList()) << "nothing waited for a press";
    EXPECT_EQ(test::opennoticetext(), unopened(outputpath()));
    EXPECT_EQ(child<QTabWidget>("PageControl1")->currentIndex(), 0);
    ASSERT_TRUE(waituntil([&] { return fetched("/article.html"); }));
    ASSERT_TRUE(waituntil([&] { return session->canstartrun(); }));
    EXPECT_EQ(boxes->texts, QStringList());
}

// A pass of the scheduler over two link projects that each open their output: the second job
// follows the first without a press, and the notice names the last file written.
TEST_F(NoDesktopMainWindow, TheSchedulersNextJobFollowsWithoutAPress)
{
    server.route("/a.html", Route::text("<a href=\"/a1.html\">"));
    server.route("/b.html", Route::text("<a href=\"/b1.html\">"));
    QStringList jobs;
    for (const char* name : {"a", "b"}) {
        session->resetproject();
        const QString n = QString::fromLatin1(name);
        store().setchoice(u"TForm1.PageControl1", 1); // the links tab
        store().setflag(project::keys::link_open_output, true);
        store().settext(project::keys::link_output_path, outputpath(n + QStringLiteral(".txt")));
        list().setitems({url(QStringLiteral("/") + n + QStringLiteral(".html"))});
        jobs << home.path() + n + QStringLiteral(".hvp");
        ASSERT_TRUE(project::saveproj(store(), jobs.last(), *messages));
    }
    session->resetproject();
    app::TForm74& scheduler = form->scheduler();
    scheduler.state().addjobs(jobs);
    scheduler.performstart();
    ASSERT_TRUE(waituntil([&] {
        return scheduler.state().phase() == app::SchedulerState::Phase::idle &&
               session->canstartrun();
    }));
    EXPECT_EQ(home.read(QStringLiteral("out/a.txt")),
              url(QStringLiteral("/a1.html")).toUtf8() + "\r\n");
    EXPECT_EQ(home.read(QStringLiteral("out/b.txt")),
              url(QStringLiteral("/b1.html")).toUtf8() + "\r\n");
    EXPECT_EQ(boxes->texts, QStringList()) << "nothing waited for a press";
    EXPECT_EQ(test::opennoticetext(), unopened(outputpath(QStringLiteral("b.txt"))));
}

// "f" beside the save folder has no other purpose than opening it: the message says which folder
// it was, and no notice comes.
TEST_F(NoDesktopMainWindow, TheExplorerButtonStillSaysItInAMessage)
{
    const QString folder = home.path() + QStringLiteral("made/here");
    store().settext(u"TForm1.Edit7", folder);
    QTest::mouseClick(child<QPushButton>("Button17"), Qt::LeftButton);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(boxes->texts, QStringList{u(u"Не удалось открыть проводник системы!\n\nПапка: ") +
                                        QDir::toNativeSeparators(folder)});
    EXPECT_EQ(test::opennoticetext(), QString());
}
