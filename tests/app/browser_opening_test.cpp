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

#include <functional>

namespace {

using hv::test::waituntil;

TEST(BrowserFromTheMainWindow, AnEmptyLinkListOpensABlankPageWithoutAnError)
{
    const struct {
        const char* command;
        std::function<void(hv::app::TForm1&)> open;
    } commands[] = {
        {"полуавтоматический парсинг", [](hv::app::TForm1& f) { f.ToolButton20Click(); }},
        {"через браузер (F6)", [](hv::app::TForm1& f) { f.N49Click(); }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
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
        c.open(form);
        ASSERT_TRUE(waituntil([&] { return browser.activeview() != nullptr; }));
        ASSERT_TRUE(
            waituntil([&] { return browser.ui->StatusBar2->currentMessage() == u"готово"; }));
        EXPECT_EQ(browser.activeview()->url(), QUrl(QStringLiteral("about:blank")));
        EXPECT_FALSE(states.contains(QStringLiteral("ошибка загрузки страницы")));
        EXPECT_EQ(browser.ui->PageControl1->tabText(1), QStringLiteral("about:blank"));
        browser.close();
        form.close();
    }
}

} // namespace
