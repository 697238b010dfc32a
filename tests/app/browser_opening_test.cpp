// The built-in browser opened from the main window on a fresh start, with an empty link list:
// a blank page, its caption and no load error, in both of its modes.

#include "app/main_window.h"
#include "app/session.h"
#include "setup/browser_window.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "ui_browser_window.h"
#include "widgets/page_view.h"

#include <QStatusBar>
#include <QTest>

namespace {

using hv::test::waituntil;

struct Opener {
    const char* command;
    void (hv::app::TForm1::*open)();
};

// One main window per test (and so per process): the browser engine's pages are made once.
class BrowserFromTheMainWindow : public ::testing::TestWithParam<Opener> {};

TEST_P(BrowserFromTheMainWindow, AnEmptyLinkListOpensABlankPageWithoutAnError)
{
    hv::test::TempDir home;
    hv::app::Session session(home.path(), std::make_shared<hv::platform::FakeMessages>());
    hv::app::TForm1 form(session);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(form.linklistentries().isEmpty());
    hv::setup::TForm4& browser = form.browser();
    QStringList states;
    QObject::connect(browser.ui->StatusBar2, &QStatusBar::messageChanged,
                     [&](const QString& m) { states << m; });
    (form.*GetParam().open)();
    ASSERT_TRUE(waituntil([&] { return browser.activeview() != nullptr; }));
    ASSERT_TRUE(waituntil([&] { return browser.ui->StatusBar2->currentMessage() == u"готово"; }));
    EXPECT_EQ(browser.activeview()->url(), QUrl(QStringLiteral("about:blank")));
    EXPECT_FALSE(states.contains(QStringLiteral("ошибка загрузки страницы")));
    EXPECT_EQ(browser.ui->PageControl1->tabText(1), QStringLiteral("about:blank"));
    browser.close();
    form.close();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, BrowserFromTheMainWindow,
    ::testing::Values(Opener{"semiautomatic", &hv::app::TForm1::ToolButton20Click},
                      Opener{"linkcollection", &hv::app::TForm1::N49Click}),
    [](const ::testing::TestParamInfo<Opener>& info) { return std::string(info.param.command); });

} // namespace
