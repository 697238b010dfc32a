// The windows as a user on a 1366 × 768 screen meets them: each opened through its opener at its
// initial size fits the screen (the maximised ones report it), and a modal window blocks the
// other top-level windows of the program. This executable's offscreen screen is 1366 × 768.

#include "app/function_settings_windows.h"
#include "app/function_windows.h"
#include "app/main_window.h"
#include "app/preview_wiring.h"
#include "app/proxy_window.h"
#include "app/report_window.h"
#include "app/scheduler_window.h"
#include "app/session.h"
#include "app/small_windows.h"
#include "engine/result_codes.h"
#include "setup/address_rules_windows.h"
#include "setup/boundary_editor_window.h"
#include "setup/boundary_options_window.h"
#include "setup/browser_window.h"
#include "setup/preview_window.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <memory>

using namespace hv;

namespace {

constexpr int kMaxWidth = 1360;
constexpr int kMaxHeight = 740;

class WindowFit : public ::testing::Test {
protected:
    test::TempDir home;
    std::shared_ptr<platform::FakeMessages> fake = std::make_shared<platform::FakeMessages>();
    std::unique_ptr<app::Session> session;
    std::unique_ptr<app::TForm1> form;

    void SetUp() override
    {
        session = std::make_unique<app::Session>(home.path(), fake);
        form = std::make_unique<app::TForm1>(*session);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override
    {
        form->close();
        form.reset();
        session.reset();
    }
    // Triggers the main window's command or clicks its button of that name.
    void trigger(const char* name)
    {
        QObject* opener = form->findChild<QMenu*>(QStringLiteral("PopupMenu1"))
                              ->findChild<QAction*>(QString::fromLatin1(name));
        if (!opener) opener = form->findChild<QObject*>(QString::fromLatin1(name));
        ASSERT_TRUE(opener) << name;
        if (auto* a = qobject_cast<QAction*>(opener))
            a->trigger();
        else if (auto* b = qobject_cast<QAbstractButton*>(opener))
            b->click();
        else
            FAIL() << name << " is neither a command nor a button";
    }
};

} // namespace

TEST_F(WindowFit, TheScreenIsTheSmallDesktopOne)
{
    EXPECT_EQ(QApplication::primaryScreen()->geometry().size(), QSize(1366, 768));
}

// Every window of the main window's menus, toolbar and buttons, opened as the user opens it.
TEST_F(WindowFit, EveryWindowOpensWithinTheScreen)
{
    app::TForm1& f = *form;
    const auto preview = app::makepreviewwindow(*session, f);
    const struct {
        const char* window;
        std::function<void()> open;
        bool maximised = false;
    } cases[] = {
        {"TForm1", [] {}},
        // The function settings, link input and small windows.
        {"TForm49", [&] { trigger("Image2"); }},
        {"TForm24", [&] { trigger("Image3"); }},
        {"TForm51", [&] { trigger("Image4"); }},
        {"TForm39", [&] { trigger("Image5"); }},
        {"TForm56", [&] { trigger("Image7"); }},
        {"TForm61", [&] { trigger("Image9"); }},
        {"TForm10", [&] { trigger("Button15"); }},
        {"TForm6", [&] { trigger("N50"); }},
        {"TForm36", [&] { trigger("N83"); }},
        {"TForm3", [&] { trigger("N6"); }},
        {"TForm71", [&] { trigger("N65"); }},
        {"TForm63", [&] { app::FunctionWindows::openmodal(f.functionwindows().tform63()); }},
        {"TForm67", [&] { app::FunctionWindows::openmodal(f.functionwindows().tform67()); }},
        {"TForm92", [&] { app::FunctionWindows::openmodal(f.functionwindows().tform92()); }},
        {"TForm65", [&] { app::FunctionWindows::openmodal(f.functionwindows().tform65()); }},
        {"TForm72", [&] { f.functionwindows().tform72().show(); }},
        // The macro and request settings windows.
        {"TForm60", [&] { trigger("N20"); }},
        {"TForm62", [&] { trigger("N21"); }},
        {"TForm69", [&] { trigger("N22"); }},
        {"TForm68", [&] { trigger("N23"); }},
        {"TForm76", [&] { trigger("N24"); }},
        {"TForm87", [&] { trigger("N25"); }},
        {"TForm81", [&] { trigger("N26"); }},
        {"TForm40", [&] { trigger("Button28"); }},
        {"TForm82", [&] { trigger("N34"); }},
        {"TForm83", [&] { trigger("Button57"); }},
        // The windows the main window makes with itself or on first use.
        {"TForm70", [&] { f.report().show(); }},
        {"TForm74", [&] { f.scheduler().show(); }},
        {"TForm54", [&] { f.proxywindow().show(); }},
        {"TForm43", [&] { trigger("N40"); }},
        {"TForm50", [&] { trigger("ToolButton30"); }},
        {"TForm9", [&] { f.ToolButton31Click(); }},
        {"TForm57", [&] { f.boundaryoptions().openwindow(); }},
        {"TForm84", [&] { f.maincoderules().openwindow(); }},
        {"TForm80", [&] { f.pageaddress().openwindow(); }},
        // The windows the Parts open maximised.
        {"TForm34", [&] { f.Button21Click(); }, true},
        {"TForm46", [&] { f.Image6Click(); }, true},
        {"TForm4", [&] { f.N49Click(); }, true},
        {"TForm5", [&] { f.boundaryeditor().openeditor(); }, true},
        {"TForm42",
         [&] {
             preview->finishpreview(engine::code::notloaded, QString(), {}, false,
                                    QStringLiteral(".htm"));
         },
         true},
    };
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    // For a look at the windows: with HV_SCREENSHOTS set, each is saved there as it opened.
    const QString shots = qEnvironmentVariable("HV_SCREENSHOTS");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        c.open();
        QApplication::processEvents();
        QWidget* w = qstrcmp(c.window, "TForm1") == 0 ? static_cast<QWidget*>(form.get())
                     : qstrcmp(c.window, "TForm42") == 0
                         ? static_cast<QWidget*>(preview.get())
                         : form->findChild<QWidget*>(QString::fromLatin1(c.window));
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->isVisible());
        EXPECT_EQ(w->isMaximized(), c.maximised);
        if (!c.maximised) {
            EXPECT_LE(w->width(), kMaxWidth) << w->height();
            EXPECT_LE(w->height(), kMaxHeight) << w->width();
        }
        EXPECT_LE(w->frameGeometry().width(), screen.width());
        EXPECT_LE(w->frameGeometry().height(), screen.height());
        // Settings laid out in a scroll area scroll down on a small screen, never sideways.
        for (const QScrollArea* area : w->findChildren<QScrollArea*>())
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible())
                << area->objectName().toStdString();
        if (!shots.isEmpty())
            w->grab().save(shots + QLatin1Char('/') + QLatin1String(c.window) +
                           QStringLiteral(".png"));
        if (w != form.get()) w->close();
        QApplication::processEvents();
    }
}

// A modal window holds every other window of the program: a click on the main window or on
// another top-level window reaches nothing until it is closed.
TEST_F(WindowFit, AModalWindowBlocksTheOtherTopLevelWindows)
{
    QWidget other;
    auto* button = new QPushButton(QStringLiteral("другое окно"), &other);
    button->resize(200, 40);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // Through the window, as the window system delivers a click: that is where modality holds.
    const auto click = [&] {
        QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {},
                          button->mapTo(&other, button->rect().center()));
    };
    click();
    ASSERT_EQ(clicks, 1);

    QDialog& modal = form->functionwindows().tform39();
    app::FunctionWindows::openmodal(modal);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
    EXPECT_EQ(modal.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), &modal);
    click();
    EXPECT_EQ(clicks, 1);

    modal.close();
    click();
    EXPECT_EQ(clicks, 2);
}
