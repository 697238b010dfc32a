#pragma once
// What the helper programs that tests kill share: the program's Session and main window over
// HARVELLA_HOME, built as main() builds them and shown offscreen, and a failure told on standard
// error before the program ends with exit code 1.

#include "app/main_window.h"
#include "app/session.h"
#include "platform/program_folder.h"
#include "support/fake_messages.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <memory>
#include <utility>

namespace hv::test {

class MainWindowChild {
public:
    // `program` names the helper in its failure messages.
    explicit MainWindowChild(const char* program) : program_(program) {}

    // Enters the program folder and shows the main window, the Session's messages going to
    // `messages` (the scripted fake when none is given); false (after saying why) when
    // HARVELLA_HOME is unset or the window does not show.
    bool start(std::shared_ptr<platform::Messages> messages = nullptr)
    {
        if (qEnvironmentVariableIsEmpty("HARVELLA_HOME")) return !fail("HARVELLA_HOME is not set");
        platform::enterprogramfolder();
        if (!messages) messages = std::make_shared<platform::FakeMessages>();
        session = std::make_unique<app::Session>(platform::programfolder(), std::move(messages));
        form = std::make_unique<app::TForm1>(*session);
        form->resize(1200, 900);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get())) return !fail("the main window did not show");
        return true;
    }

    // Says why on standard error; the exit code to end with.
    int fail(const char* why) const
    {
        std::fprintf(stderr, "%s: %s\n", program_, why);
        return 1;
    }

    // Clicks the main window's tab `page` as a user does; false when it did not become current.
    bool clicktab(int page)
    {
        auto* tabs = form->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        if (!tabs) return false;
        QTabBar* bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        return tabs->currentIndex() == page;
    }

    std::unique_ptr<app::Session> session;
    std::unique_ptr<app::TForm1> form;

private:
    const char* program_;
};

} // namespace hv::test
