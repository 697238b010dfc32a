#pragma once
// What a setup window needs in a test: the store, request settings, rotations, the scripted
// message service, the shared setup state and a recording main-window host.

#include "net/request_settings.h"
#include "net/rotation.h"
#include "project/settings_store.h"
#include "setup/setup_context.h"
#include "setup/setup_host.h"
#include "setup/setup_state.h"
#include "support/fake_messages.h"

#include <gtest/gtest.h>

namespace hv::test {

class FakeSetupHost : public setup::SetupHost {
public:
    QStringList links;
    int current = -1;
    int page = 0;
    int updateselectedcalls = 0;
    int resizetabscalls = 0;
    int generatorheight = -1;
    QStringList shown; // "TForm39", "TForm63", "TForm67" in call order

    QStringList linkentries() const override { return links; }
    int currentlink() const override { return current; }
    void setcurrentlink(int index) override { current = index; }
    void updateselected() override { ++updateselectedcalls; }
    int mainpage() const override { return page; }
    void setmainpage(int p) override { page = p; }
    void resizetabs() override { ++resizetabscalls; }
    void setlinkgeneratorheight(int height) override { generatorheight = height; }
    void showhtmtotxtsettings() override { shown << QStringLiteral("TForm39"); }
    void showtranslatorsettings() override { shown << QStringLiteral("TForm63"); }
    void showkeywordfilter() override { shown << QStringLiteral("TForm67"); }
};

class SetupTest : public ::testing::Test {
protected:
    project::SettingsStore store;
    RequestSettings requests;
    UserAgentRotation useragents;
    platform::FakeMessages messages;
    setup::SetupState state;
    FakeSetupHost host;
    setup::SetupContext context{store, requests, useragents, messages, state, host};
};

} // namespace hv::test
