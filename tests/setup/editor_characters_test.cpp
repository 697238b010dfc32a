// The output template editors give back every character the user had: a template read from a
// project file, typed into, put back and saved with the project again keeps its no-break spaces,
// line and paragraph separators; only the typed letter is new.

#include "project/project_reader.h"
#include "project/project_services.h"
#include "project/project_writer.h"
#include "project/settings_keys.h"
#include "project/settings_store.h"
#include "setup/repeating_boundaries_window.h"
#include "setup/template_editor.h"
#include "setup/template_editor_host.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "ui_repeating_boundaries_window.h"
#include "ui_template_editor.h"
#include "widgets/code_edit.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace hv;
using hv::test::u;

namespace {

// Stands in for the program around the template editors: the state queries answer no and the
// requests do nothing, so a window can be opened and typed into on its own.
struct QuietHost : setup::TemplateEditorHost {
    bool runactive() const override { return false; }
    bool haslinks() const override { return false; }
    bool haslinkselected() const override { return false; }
    void templatepreview() override {}
    void openmacrowindow(const QString&) override {}
    void openboundaryeditor(int) override {}
};

// An editor of a window over a store: shown with the slot's text, and the way its text goes
// back into the slot.
struct Editor {
    const char* name;
    // The settings slot that the test fills before `open` and reads after `putback`; it has to be
    // the slot that `open` brings up in the editor.
    QString key;
    std::function<std::unique_ptr<QWidget>(project::SettingsStore&, platform::Messages&)> open;
    // Casts to the window class that the same entry's `open` created, so the functions of
    // different entries can't be mixed. The pointer is borrowed from the window.
    std::function<widgets::CodeEdit*(QWidget&)> edit;
    // The user's step after which the store must hold the edited text: closing the window, moving
    // to another cycle item or clicking a button, depending on the entry.
    std::function<void(QWidget&)> putback;
};

// Handed to the windows by address; at namespace scope it outlives each window the test creates.
QuietHost host;

const Editor editors[] = {
    {"template", QStringLiteral("TForm46.SynEdit1"),
     [](project::SettingsStore& store, platform::Messages& messages) -> std::unique_ptr<QWidget> {
         return std::make_unique<setup::TForm46>(store, messages, &host);
     },
     [](QWidget& w) { return static_cast<setup::TForm46&>(w).ui->SynEdit1; },
     [](QWidget& w) { w.close(); }},
    {"cycle template", setup::cycletemplatekey(2),
     [](project::SettingsStore& store, platform::Messages& messages) -> std::unique_ptr<QWidget> {
         auto window = std::make_unique<setup::TForm46>(store, messages, &host);
         // Item 2 matches `cycletemplatekey(2)` above; `putback` then moves to item 3, and leaving
         // item 2 is what must store its text.
         window->cycleitem(2);
         return window;
     },
     [](QWidget& w) { return static_cast<setup::TForm46&>(w).ui->SynEdit2; },
     [](QWidget& w) { static_cast<setup::TForm46&>(w).cycleitem(3); }},
    {"repeating boundaries' template", project::cyclekeys(4).templ.view().toString(),
     [](project::SettingsStore& store, platform::Messages& messages) -> std::unique_ptr<QWidget> {
         auto window =
             std::make_unique<setup::TForm50>(store, messages, setup::RepeatingBoundaryHooks{});
         window->show();
         window->opentemplate(4);
         return window;
     },
     [](QWidget& w) { return static_cast<setup::TForm50&>(w).form()->SynEdit1; },
     [](QWidget& w) {
         QTest::mouseClick(static_cast<setup::TForm50&>(w).form()->Button8, Qt::LeftButton);
     }},
};

TEST(TemplateEditorCharacters, ATemplateTypedIntoKeepsEveryCharacterThroughTheProjectFile)
{
    // Qt's plain text getters turn U+00A0 into a space and U+2028 and U+2029 into line feeds, so
    // an editor that simply read its text back would fail on these samples.
    const QString texts[] = {
        u(u"<p>Цена\u00A0100\u00A0руб.</p>\r\n<HV_GRAN_1!>"),
        u(u"<p>первая\u2028вторая</p>\r\n\u2029<p>третья</p>"),
    };
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("p.hvp"));
    platform::FakeMessages messages;
    project::ProjectServices services;
    services.usermessages = &messages;
    for (const Editor& e : editors) {
        for (const QString& text : texts) {
            SCOPED_TRACE(std::string(e.name) + ": " + text.toStdString());
            {
                // This store lives only inside the block, so what the next one holds under the key
                // must have come through the file.
                project::SettingsStore store;
                store.settext(e.key, text);
                ASSERT_TRUE(project::saveproj(store, path, messages));
            }
            project::SettingsStore store;
            ASSERT_TRUE(project::LOADPROJ(store, services, path));
            // What the project file gives back (a lines slot ends with a line break).
            const QString loaded = store.text(e.key);
            // Only the beginning is compared, because loading may add a line break at the end;
            // later checks use `loaded` as the base.
            ASSERT_TRUE(loaded.startsWith(text));

            std::unique_ptr<QWidget> window = e.open(store, messages);
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            widgets::CodeEdit* edit = e.edit(*window);
            edit->setFocus();
            // Typing at the very start makes the expected text simply `x` followed by `loaded`,
            // for example `x<p>` where the slot began with `<p>`.
            edit->moveCursor(QTextCursor::Start);
            QTest::keyClicks(edit, QStringLiteral("x"));
            e.putback(*window);
            EXPECT_EQ(store.text(e.key), u'x' + loaded);

            ASSERT_TRUE(project::saveproj(store, path, messages));
            project::SettingsStore again;
            ASSERT_TRUE(project::LOADPROJ(again, services, path));
            // The second round trip must neither lose a character nor add another line break to
            // the one already in `loaded`.
            EXPECT_EQ(again.text(e.key), u'x' + loaded);
        }
    }
}

} // namespace
