#pragma once
// A Session over a temporary program folder with the scripted message service, and its main
// window shown offscreen: what the main window's tests start from.

#include "app/main_window.h"
#include "app/session.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace hv::test {

class MainWindowFixture : public ::testing::Test {
protected:
    TempDir home;
    std::shared_ptr<platform::FakeMessages> fake = std::make_shared<platform::FakeMessages>();
    std::unique_ptr<app::Session> session;
    std::unique_ptr<app::TForm1> form;

    void SetUp() override
    {
        session = std::make_unique<app::Session>(home.path(), fake);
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
};

} // namespace hv::test
