// A first start on an empty program folder: every window opens as a user opens it without a
// message about a file of the program's own that is not there yet (the program makes those
// files itself, when a window closes or the program does).

#include "app/every_window.h"
#include "app/main_window.h"
#include "app/preview_wiring.h"
#include "app/session.h"
#include "engine/result_codes.h"
#include "setup/preview_window.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <memory>

using namespace hv;

namespace {

TEST(FirstOpen, NoWindowComplainsOfAProgramFileNotMadeYet)
{
    test::TempDir home;
    auto fake = std::make_shared<platform::FakeMessages>();
    auto session = std::make_unique<app::Session>(home.path(), fake);
    auto form = std::make_unique<app::TForm1>(*session);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    std::unique_ptr<setup::TForm42> preview = app::makepreviewwindow(*session, *form);
    const auto cases = test::everywindow(*form, [&] {
        preview->finishpreview(engine::code::notloaded, QString(), {}, false,
                               QStringLiteral(".htm"));
    });
    for (const test::WindowCase& c : cases) {
        SCOPED_TRACE(c.window);
        fake->clear();
        c.open();
        QApplication::processEvents();
        QWidget* w = test::findwindow(c.window, *form, *preview);
        ASSERT_TRUE(w && w->isVisible()) << c.window << " did not open";
        // What a window reads when it is shown is read by now.
        QTest::qWait(1);
        QStringList said;
        for (const auto& call : fake->calls())
            if (call.kind == u"message" || call.kind == u"error" || call.kind == u"question")
                said << call.text;
        // Nothing at all: a message about a missing file of the program's own would name the
        // program folder, and no window greets a first start with any other.
        EXPECT_TRUE(said.isEmpty()) << c.window << ": " << said.join(u" | ").toStdString();
        if (w != form.get()) w->close();
        QApplication::processEvents();
    }
    preview.reset();
    form->close();
    form.reset();
    session.reset();
}

} // namespace
