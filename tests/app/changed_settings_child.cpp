// A helper program for the test that kills the program: the program's Session and main window
// over HARVELLA_HOME, as main() builds them, in which boundary 1's markers are typed and the
// "сохранять заголовок" box is ticked as a user does. Once the auto-project on disk holds them
// it prints a line and goes on running its event loop until it is killed. Any failure on the way
// ends it with a message and exit code 1.

#include "changed_settings_child.h"
#include "app/main_window.h"
#include "app/session.h"
#include "platform/program_folder.h"
#include "project/project_reader.h"
#include "project/settings_catalogue.h"
#include "support/fake_messages.h"
#include "support/key_typing.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace hv;
namespace changed = hv::test::changedsettings;

namespace {

int fail(const char* why)
{
    std::fprintf(stderr, "changed_settings_child: %s\n", why);
    return 1;
}

// Replaces a field's text: into it, select all, type key by key.
void typeinto(QLineEdit* edit, const QString& text)
{
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    test::typetext(edit, text);
}

void clicktab(QTabWidget* tabs, int page)
{
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
}

// The value the project text holds for a control, found through its tag.
std::optional<QString> storedvalue(const QString& text, const char* slot)
{
    for (const project::CatalogueEntry& e : project::catalogue())
        if (qstrcmp(e.slot, slot) == 0 && e.kind != project::Kind::caption)
            return project::projectentry(text, QLatin1StringView(e.tag));
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("HARVELLA_HOME")) return fail("HARVELLA_HOME is not set");
    platform::enterprogramfolder();
    app::Session session(platform::programfolder(), std::make_shared<platform::FakeMessages>());
    app::TForm1 form(session);
    form.resize(1200, 900);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return fail("the main window did not show");

    auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    auto* start = form.findChild<QLineEdit*>(QStringLiteral("Edit5"));
    auto* end = form.findChild<QLineEdit*>(QStringLiteral("Edit6"));
    auto* title = form.findChild<QCheckBox*>(QStringLiteral("CheckBox12"));
    if (!tabs || !start || !end || !title) return fail("a control is missing");
    clicktab(tabs, 2);
    typeinto(start, changed::startmarker());
    typeinto(end, changed::endmarker());
    clicktab(tabs, 0);
    QTest::mouseClick(title, Qt::LeftButton);
    if (start->text() != changed::startmarker() || end->text() != changed::endmarker() ||
        !title->isChecked())
        return fail("the controls do not hold what was typed");

    const QString path = session.programfolder() + QStringLiteral("new_options.ini");
    const bool written = test::waituntil([&] {
        const QString text = project::projecttextfrombytes(test::readfile(path));
        return storedvalue(text, "TForm1.Edit5") == changed::startmarker() &&
               storedvalue(text, "TForm1.Edit6") == changed::endmarker() &&
               storedvalue(text, "TForm1.CheckBox12") == QStringLiteral("1");
    });
    if (!written) return fail("the auto-project does not hold the changes");
    std::printf("%s\n", changed::writtenline);
    std::fflush(stdout);
    return app.exec();
}
