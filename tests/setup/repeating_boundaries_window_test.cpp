// The repeating-boundary settings window driven as a user drives it, offscreen.

#include "project/settings_keys.h"
#include "project/settings_store.h"
#include "setup/boundary_slots.h"
#include "setup/repeating_boundaries_window.h"
#include "support/fake_messages.h"
#include "ui_repeating_boundaries_window.h"
#include "widgets/code_edit.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using hv::platform::FakeMessages;
using hv::project::SettingsStore;
using hv::setup::CycleEditorRequest;
using hv::setup::RepeatingBoundaryHooks;
using hv::setup::TForm50;
namespace keys = hv::project::keys;

namespace {

// Each test builds its own Fixture, which puts a real window over a fresh settings store, then
// either changes the store and reads the widgets or drives the widgets and reads the store back.
// The hooks capture this and record what the window asks of its surroundings, so a Fixture has to
// stay where it was built. The window is the last member and is therefore destroyed first, while
// the store, messages and counters are still alive.
struct Fixture {
    SettingsStore store;
    FakeMessages messages;
    int currentlink = 0;
    std::optional<CycleEditorRequest> opened;
    int reloads = 0;
    std::unique_ptr<TForm50> window;

    Fixture()
    {
        RepeatingBoundaryHooks hooks;
        // Reads the member when called, so a test can change currentlink after the window has been
        // built.
        hooks.currentlink = [this] { return currentlink; };
        hooks.openeditor = [this](const CycleEditorRequest& r) { opened = r; };
        hooks.loadopenedcyclegranwindow = [this] { ++reloads; };
        window = std::make_unique<TForm50>(store, messages, hooks);
        // The tests on closing compare isVisible() before and after a key, which needs a window
        // that was shown.
        window->show();
    }
    Ui::TForm50* ui() { return window->form(); }
    void setcycle(int k, bool on, const QString& start, const QString& end)
    {
        const auto& c = hv::project::cyclekeys(k);
        store.setflag(c.enable, on);
        store.settext(c.start, start);
        store.settext(c.end, end);
    }
};

} // namespace

TEST(RepeatingBoundaryWindow, ControlsShowAndWriteTheirSlots)
{
    Fixture f;
    // The store changes after the window exists, so the checks below hold only if the controls
    // follow the store live. The stored CRLF reads back as a single \n because toPlainText() joins
    // the document's blocks that way.
    f.store.settext(hv::project::cyclekeys(3).templ, QStringLiteral("<b>[VALUE]</b>\r\nx"));
    f.store.setnumber(hv::project::cyclekeys(5).max_count, 77);
    EXPECT_EQ(f.ui()->RichEdit1->toPlainText(), QStringLiteral("<b>[VALUE]</b>\nx"));
    EXPECT_EQ(f.ui()->SpinEdit5->value(), 77);
    EXPECT_EQ(f.ui()->SpinEdit5->maximum(), 10000);
    // The test has not written this separator, so this is the text the window starts with.
    EXPECT_EQ(f.ui()->Edit5->text(), QStringLiteral("#13"));
    // No save step follows: changing the text alone must reach the store and the tooltip.
    f.ui()->Edit6->setText(QStringLiteral("<hr>"));
    EXPECT_EQ(f.store.text(keys::cycle_all_separator), QStringLiteral("<hr>"));
    EXPECT_EQ(f.ui()->Edit6->toolTip(), QStringLiteral("<hr>"));
}

TEST(RepeatingBoundaryWindow, EnterInSeparatorWritesLineBreakCodeAndKeepsWindowOpen)
{
    Fixture f;
    f.ui()->Edit5->setText(QStringLiteral("a"));
    f.ui()->Edit5->setFocus();
    // setText() leaves the caret at the end, so the four characters #13 land after "a". The key
    // must be used up by the field, or the window could react to Enter as well.
    QTest::keyClick(f.ui()->Edit5, Qt::Key_Return);
    EXPECT_EQ(f.store.text(keys::cycle_separator), QStringLiteral("a#13"));
    EXPECT_TRUE(f.window->isVisible());
}

TEST(RepeatingBoundaryWindow, F2InsertsValueInTemplateFieldsAndEditor)
{
    Fixture f;
    // Emptied first so that the [VALUE] found afterwards can only come from F2; boundary 4 in a
    // later test holds [VALUE] without being set.
    f.store.settext(hv::project::cyclekeys(2).templ, QString());
    QTest::keyClick(f.ui()->Edit3, Qt::Key_F2);
    EXPECT_EQ(f.store.text(hv::project::cyclekeys(2).templ), QStringLiteral("[VALUE]"));

    f.store.settext(hv::project::cyclekeys(1).templ, QStringLiteral("ab"));
    f.window->opentemplate(1);
    // The arguments are start and length: "a" is selected, and F2 replaces it rather than
    // inserting beside it, which leaves [VALUE]b.
    f.ui()->SynEdit1->setselection(0, 1);
    QTest::keyClick(f.ui()->SynEdit1, Qt::Key_F2);
    EXPECT_EQ(f.ui()->SynEdit1->toPlainText(), QStringLiteral("[VALUE]b"));
}

TEST(RepeatingBoundaryWindow, BeforeImgReplaceItemsPutCaretAfterOpeningBracket)
{
    Fixture f;
    f.store.settext(hv::project::cyclekeys(1).templ, QStringLiteral("xyz"));
    f.window->opentemplate(1);
    auto* edit = f.ui()->SynEdit1;
    const QString opening = QStringLiteral("[BEFORE_IMG_REPLACE(");
    // With "y" of "xyz" selected, the first item drops its placeholder words and wraps the
    // selection, giving (|)]y[/. The second already has a body, so it replaces "y" as a whole.
    const struct {
        const char* item;
        QString text;
    } cases[] = {
        {"[BEFORE_IMG_REPLACE(что заменить|на что заменить)]...[/BEFORE_IMG_REPLACE]",
         QStringLiteral("x[BEFORE_IMG_REPLACE(|)]y[/BEFORE_IMG_REPLACE]z")},
        {"[BEFORE_IMG_REPLACE({get}|{get})][VALUE][/BEFORE_IMG_REPLACE]",
         QStringLiteral("x[BEFORE_IMG_REPLACE({get}|{get})][VALUE][/BEFORE_IMG_REPLACE]z")},
    };
    for (const auto& c : cases) {
        // Reset on each pass, since the previous item has changed the text and the selection.
        edit->setPlainText(QStringLiteral("xyz"));
        edit->setselection(1, 1);
        // Queued before the menu is requested, because the open menu runs its own event loop and
        // the emit below does not return until it ends. The callback therefore runs inside that
        // loop.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A failed ASSERT here leaves just the lambda; the test goes on and the text check
            // below then fails too.
            ASSERT_NE(menu, nullptr);
            // If no action carries the wanted text nothing is triggered, the editor keeps "xyz"
            // and the comparison fails.
            for (QAction* a : menu->actions())
                if (a->text() == QString::fromUtf8(c.item)) a->trigger();
            menu->close();
        });
        emit edit->customContextMenuRequested(QPoint(2, 2));
        EXPECT_EQ(edit->toPlainText(), c.text) << c.item;
        EXPECT_EQ(edit->selectionlength(), 0);
        // One character for "x" plus the 20 of the opening gives 21: just before the bar in the
        // first case and before {get} in the second.
        EXPECT_EQ(edit->textCursor().position(), 1 + opening.size()) << c.item;
    }
}

TEST(RepeatingBoundaryWindow, EditorPanelListsAndInsertButtons)
{
    Fixture f;
    // The caption is stored under the boundary's enable key and must be set before the panel opens
    // here. Both lists show it at index 2, one less than the boundary's number.
    f.store.setcaption(QString::fromLatin1(hv::setup::ordinaryslot(3).enable),
                       QStringLiteral("цена"));
    f.window->opentemplate(4);
    EXPECT_TRUE(f.window->editorshown());
    EXPECT_EQ(f.ui()->label10->title(),
              QStringLiteral(" Задать обычные границы парсинга внутри повторяющихся границ 4"));
    // An ASSERT, because the indexes used below mean nothing if the list has another length.
    ASSERT_EQ(f.ui()->ComboBox1->count(), 20);
    EXPECT_EQ(f.ui()->ComboBox1->itemText(2), QStringLiteral("цена"));
    EXPECT_EQ(f.ui()->ComboBox2->itemText(2), QStringLiteral("цена"));
    EXPECT_EQ(f.ui()->SynEdit1->toPlainText(), QStringLiteral("[VALUE]"));
    EXPECT_TRUE(f.ui()->SynEdit1->htmlhighlighting());

    // Selecting everything makes the first insertion replace [VALUE]. Index 10 then gives boundary
    // 11 as [GRAN11], and index 4 of the other list gives boundary 5 as <HV_GRAN_5!>, placed right
    // behind it.
    f.ui()->SynEdit1->selectAll();
    f.ui()->ComboBox1->setCurrentIndex(10);
    QTest::mouseClick(f.ui()->Button10, Qt::LeftButton);
    f.ui()->ComboBox2->setCurrentIndex(4);
    QTest::mouseClick(f.ui()->Button16, Qt::LeftButton);
    EXPECT_EQ(f.ui()->SynEdit1->toPlainText(), QStringLiteral("[GRAN11]<HV_GRAN_5!>"));
    // The template changes only when the panel's text is written back.
    EXPECT_EQ(f.store.text(hv::project::cyclekeys(4).templ), QStringLiteral("[VALUE]"));
    // This button both hides the panel and commits its text, so the store is compared again
    // afterwards.
    QTest::mouseClick(f.ui()->Button8, Qt::LeftButton);
    EXPECT_FALSE(f.window->editorshown());
    EXPECT_EQ(f.store.text(hv::project::cyclekeys(4).templ),
              QStringLiteral("[GRAN11]<HV_GRAN_5!>"));
}

TEST(RepeatingBoundaryWindow, SetRefusesWithItsMessagesAndOpensNothing)
{
    // The cases follow the order of the checks. The first has no links and no current link either,
    // yet expects the message about links, so that check must come first. An enabled boundary with
    // an empty end marker is refused just like one that is off.
    const struct {
        const char* name;
        QStringList links;
        int current;
        bool on;
        QString end;
        QString message;
    } cases[] = {
        {"no links",
         {},
         -1,
         true,
         "</ul>",
         QStringLiteral("В главном окне программы нет ссылок. Добавьте хотя бы одну.")},
        {"no current link",
         {"http://a/"},
         -1,
         true,
         "</ul>",
         QStringLiteral("пожалуйста выделите нужный url из списка")},
        {"boundary off",
         {"http://a/"},
         0,
         false,
         "</ul>",
         QStringLiteral("Сначала задате повторяющуюся границу 3!")},
        {"end empty",
         {"http://a/"},
         0,
         true,
         "",
         QStringLiteral("Сначала задате повторяющуюся границу 3!")},
    };
    for (const auto& c : cases) {
        // A new fixture per case, so that the message list holds this case's single message and
        // opened starts empty.
        Fixture f;
        f.store.list(keys::link_list)->setitems(c.links);
        // The links come from the store but the current index comes from the hook, so both have to
        // be set up.
        f.currentlink = c.current;
        f.setcycle(3, c.on, QStringLiteral("<ul>"), c.end);
        f.window->opentemplate(3);
        QTest::mouseClick(f.ui()->Button9, Qt::LeftButton);
        EXPECT_EQ(f.messages.texts(QStringLiteral("message")), QStringList{c.message}) << c.name;
        EXPECT_FALSE(f.opened.has_value()) << c.name;
    }
}

TEST(RepeatingBoundaryWindow, SetOpensTheEditorOnTheChosenBoundary)
{
    Fixture f;
    // One link is enough: currentlink starts at 0 and so already points at it.
    f.store.list(keys::link_list)->setitems({QStringLiteral("http://a/")});
    f.setcycle(2, true, QStringLiteral("<li>"), QStringLiteral("</li>"));
    const auto& nine = hv::setup::ordinaryslot(9);
    f.store.settext(QString::fromLatin1(nine.start), QStringLiteral("<b>"));
    f.store.settext(QString::fromLatin1(nine.end), QStringLiteral("</b>"));
    f.window->opentemplate(2);
    // Index 8 selects ordinary boundary 9, whose markers were stored above.
    f.ui()->ComboBox1->setCurrentIndex(8);
    QTest::mouseClick(f.ui()->Button9, Qt::LeftButton);
    ASSERT_TRUE(f.opened.has_value());
    // The request carries two pairs of markers, those of repeating boundary 2 and those of
    // ordinary boundary 9. Its slot number differs from the boundary's number: 9 arrives as 11.
    EXPECT_EQ(f.opened->boundaryslot, 11);
    EXPECT_EQ(f.opened->cycle_number, 2);
    EXPECT_EQ(f.opened->cycle_start, QStringLiteral("<li>"));
    EXPECT_EQ(f.opened->cycle_end, QStringLiteral("</li>"));
    EXPECT_EQ(f.opened->start, QStringLiteral("<b>"));
    EXPECT_EQ(f.opened->end, QStringLiteral("</b>"));
    EXPECT_TRUE(f.messages.texts(QStringLiteral("message")).isEmpty());
}

TEST(RepeatingBoundaryWindow, GatheredTagsGoInAtTheCaretSelected)
{
    Fixture f;
    f.store.settext(hv::project::cyclekeys(1).templ, QStringLiteral("ab"));
    f.window->opentemplate(1);
    f.ui()->SynEdit1->setcaret(1);
    // The caret stands between "a" and "b" with nothing selected, so no text is lost, and the
    // inserted run stays selected afterwards.
    f.window->insertgatheredtags(QStringLiteral("[GRAN2][GRAN11]"));
    EXPECT_EQ(f.ui()->SynEdit1->toPlainText(), QStringLiteral("a[GRAN2][GRAN11]b"));
    EXPECT_EQ(f.ui()->SynEdit1->selectedtext(), QStringLiteral("[GRAN2][GRAN11]"));
}

TEST(RepeatingBoundaryWindow, EscFinishesEditingThenCloses)
{
    Fixture f;
    f.window->opentemplate(5);
    f.ui()->SynEdit1->setPlainText(QStringLiteral("<p>[VALUE]</p>\n"));
    // The first Escape goes to the editor: it writes the text back, turning \n into the store's
    // CRLF, and hides the panel without closing the window or reloading.
    QTest::keyClick(f.ui()->SynEdit1, Qt::Key_Escape);
    EXPECT_FALSE(f.window->editorshown());
    EXPECT_TRUE(f.window->isVisible());
    EXPECT_EQ(f.store.text(hv::project::cyclekeys(5).templ), QStringLiteral("<p>[VALUE]</p>\r\n"));
    EXPECT_EQ(f.reloads, 0);
    // With the panel gone, Escape closes the window, and that is when the reload hook fires, once.
    QTest::keyClick(f.window.get(), Qt::Key_Escape);
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_EQ(f.reloads, 1);
}

TEST(RepeatingBoundaryWindow, ClosingWithPanelShownKeepsTheText)
{
    Fixture f;
    f.window->opentemplate(2);
    f.ui()->SynEdit1->setPlainText(QStringLiteral("kept"));
    // Closing directly skips the Escape step, so the window itself must write the panel's text
    // back, still with a single reload.
    f.window->close();
    EXPECT_FALSE(f.window->editorshown());
    EXPECT_EQ(f.store.text(hv::project::cyclekeys(2).templ), QStringLiteral("kept"));
    EXPECT_EQ(f.reloads, 1);
}
