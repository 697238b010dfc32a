// The running program's main window at a later start's request on its program folder's socket:
// it comes out of the tray or out of being minimised, and over the window that had the focus;
// a modal window that waits stays over it.

#include "app/program_instance.h"
#include "main_window_fixture.h"
#include "platform/program_folder_lock.h"
#include "support/wait_until.h"

#include <QDialog>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <chrono>
#include <functional>
#include <future>

using namespace hv;

class ProgramFolderWindow : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        test::MainWindowFixture::SetUp();
        ASSERT_EQ(lock.take(), platform::ProgramFolderLock::State::held);
        server = std::make_unique<platform::ProgramFolderServer>(home.path());
        ASSERT_TRUE(server->listening());
        app::showonrequest(*server, *form);
    }

    // A later start's request, made from another thread while this one serves the window.
    bool laterstart()
    {
        std::future<bool> answer = std::async(std::launch::async, [folder = home.path()] {
            return platform::askrunningprogramtoshow(folder, test::kExpectMs);
        });
        test::waituntil(
            [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        return answer.get();
    }
    // The main window shows, and `active` has the keys.
    bool waitinfront(QWidget& active)
    {
        return test::waituntil([&] {
            return form->isVisible() && !form->isMinimized() &&
                   QGuiApplication::focusWindow() == active.windowHandle();
        });
    }

    platform::ProgramFolderLock lock{home.path()};
    std::unique_ptr<platform::ProgramFolderServer> server;
};

TEST_F(ProgramFolderWindow, ComesToTheFrontFromWhereverItWas)
{
    QWidget other;
    other.setWindowTitle(QStringLiteral("another window"));
    struct Case {
        const char* where;
        std::function<void()> put;
    };
    const Case cases[] = {
        {"minimised", [&] { form->showMinimized(); }},
        {"hidden in the tray", [&] { form->hide(); }},
        {"behind another window",
         [&] {
             other.show();
             other.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        c.put();
        EXPECT_TRUE(laterstart());
        EXPECT_TRUE(waitinfront(*form));
        other.hide();
    }
}

TEST_F(ProgramFolderWindow, AWaitingModalWindowStaysOverIt)
{
    QDialog dialog(form.get());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    form->showMinimized();
    EXPECT_TRUE(laterstart());
    EXPECT_TRUE(waitinfront(dialog));
    EXPECT_TRUE(dialog.isVisible());
    dialog.reject();
}
