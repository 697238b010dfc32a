// A helper program for the test that kills the program: the program's Session and main window
// over HARVELLA_HOME, as main() builds them, in which boundary 1's markers are typed and the
// "сохранять заголовок" box is ticked as a user does. Once the auto-project on disk holds them
// it prints a line and goes on running its event loop until it is killed. Any failure on the way
// ends it with a message and exit code 1.

#include "changed_settings_child.h"
#include "main_window_child.h"
#include "project/project_reader.h"
#include "project/settings_catalogue.h"
#include "support/key_typing.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace hv;
namespace changed = hv::test::changedsettings;

namespace {

// Replaces a field's text: into it, select all, type key by key.
void typeinto(QLineEdit* edit, const QString& text)
{
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    test::typetext(edit, text);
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
    test::MainWindowChild child("changed_settings_child");
    if (!child.start()) return 1;
    app::TForm1& form = *child.form;

    auto* start = form.findChild<QLineEdit*>(QStringLiteral("Edit5"));
    auto* end = form.findChild<QLineEdit*>(QStringLiteral("Edit6"));
    auto* title = form.findChild<QCheckBox*>(QStringLiteral("CheckBox12"));
    if (!start || !end || !title) return child.fail("a control is missing");
    if (!child.clicktab(2)) return child.fail("the tab did not change");
    typeinto(start, changed::startmarker());
    typeinto(end, changed::endmarker());
    if (!child.clicktab(0)) return child.fail("the tab did not change");
    QTest::mouseClick(title, Qt::LeftButton);
    if (start->text() != changed::startmarker() || end->text() != changed::endmarker() ||
        !title->isChecked())
        return child.fail("the controls do not hold what was typed");

    const QString path = child.session->programfolder() + QStringLiteral("new_options.ini");
    const bool written = test::waituntil([&] {
        const QString text = project::projecttextfrombytes(test::readfile(path));
        return storedvalue(text, "TForm1.Edit5") == changed::startmarker() &&
               storedvalue(text, "TForm1.Edit6") == changed::endmarker() &&
               storedvalue(text, "TForm1.CheckBox12") == QStringLiteral("1");
    });
    if (!written) return child.fail("the auto-project does not hold the changes");
    std::printf("%s\n", changed::writtenline);
    std::fflush(stdout);
    return app.exec();
}
