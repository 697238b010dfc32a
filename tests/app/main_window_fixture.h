#pragma once
// A Session over a temporary program folder with the scripted message service, and its main
// window shown offscreen: what the main window's tests start from.

#include "app/main_window.h"
#include "app/session.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace hv::test {

class MainWindowFixture : public ::testing::Test {
protected:
    TempDir home;
    std::shared_ptr<platform::FakeMessages> fake = std::make_shared<platform::FakeMessages>();
    std::unique_ptr<app::Session> session;
    std::unique_ptr<app::TForm1> form;

    void SetUp() override { startwith(fake); }
    // The Session over `messages` instead of the scripted service, and its main window shown.
    void startwith(std::shared_ptr<platform::Messages> messages)
    {
        session = std::make_unique<app::Session>(home.path(), std::move(messages));
        form = std::make_unique<app::TForm1>(*session);
        form->resize(1200, 900);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override
    {
        if (form) form->close();
        form.reset();
        session.reset();
    }
    project::SettingsStore& store() { return session->store(); }
    // The main window's control of that name (a failure when it has none).
    template <typename T> T* child(const char* name)
    {
        T* c = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
};

// Starts the links tab's run with F5, as a user does, and presses the stop button in the pause
// after entry `entry` (the progress at that entry, the status panel saying so); returns when the
// run's key handler does, true when the stop was pressed.
inline bool f5andstopafterentry(app::TForm1& form, int entry)
{
    auto* progress = form.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    auto* stop = form.findChild<QAction*>(QStringLiteral("ToolButton5"));
    if (!progress || !stop) return false;
    bool pressed = false;
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (pressed || progress->value() != entry || form.statuspanel(1) != u" пауза") return;
        pressed = true;
        stop->trigger();
    });
    watch.start();
    QTest::keyClick(&form, Qt::Key_F5);
    return pressed;
}

} // namespace hv::test
