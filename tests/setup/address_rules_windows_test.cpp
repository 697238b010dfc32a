// The page-address window and the main-code rules window driven offscreen.

#include "setup/address_rules_windows.h"

#include "setup/boundary_editor_window.h"
#include "setup_fixture.h"
#include "support/loopback_server.h"
#include "widgets/maker_addresses.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace hv::test {

namespace {

class AddressWindowTest : public SetupTest {
protected:
    // The window holds on to the editor it opens, so the editor is declared first: it is then
    // built before the window and destroyed after it.
    setup::TForm5 editor{context};
    setup::TForm80 window{context, editor};
    void TearDown() override
    {
        // Closing happens here so that it is done even when a failed ASSERT leaves a test early
        // with a window still open.
        editor.reject();
        window.reject();
    }
};

} // namespace

TEST_F(AddressWindowTest, ShowCopiesTheCurrentLinkOnlyForTheSelfBuilder)
{
    host.links = {QStringLiteral("http://site.ru/a")};
    host.current = 0;
    struct Case {
        const char *builder, *typed, *expected;
    };
    const Case cases[] = {
        {"SELF", "http://", "http://site.ru/a"},
        {"http://other.ru/", "http://", "http://"},
        {"SELF", "http://typed.ru/", "http://typed.ru/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builder);
        store.settext(u"TForm46.Edit4", QString::fromUtf8(c.builder));
        store.settext(u"TForm80.Edit1", QString::fromUtf8(c.typed));
        window.openwindow();
        EXPECT_EQ(window.Edit1->text(), QString::fromUtf8(c.expected));
        // The copied address must reach the slot as well as the field, since other code reads it
        // from the store.
        EXPECT_EQ(store.text(u"TForm80.Edit1"), QString::fromUtf8(c.expected));
        window.reject();
    }
}

TEST_F(AddressWindowTest, OkRefusesTheBareSchemeAndEnterOpensTheEditorOnce)
{
    LoopbackServer server;
    server.route("/p", Route::text("<p>x</p>"));
    // These slots feed the editor when it opens: the markers and the number 2 set here are looked
    // for in its fields further down.
    store.settext(u"TForm46.Edit4", QStringLiteral("http://builder/"));
    store.settext(u"TForm46.Edit2", QStringLiteral("<p>"));
    store.settext(u"TForm46.Edit3", QStringLiteral("</p>"));
    store.settext(u"TForm46.SpinEdit1", QStringLiteral("2"));
    window.openwindow();
    // No address has been typed yet, so the button answers with a message and leaves the editor
    // closed.
    QTest::mouseClick(window.Button1, Qt::LeftButton);
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList({QStringLiteral("Сначала введите url-адрес страницы, для которой нужно "
                                          "задать границы парсинга")}));
    EXPECT_FALSE(editor.isVisible());

    // The leading spaces must be trimmed: the editor's title below holds the address without them.
    window.Edit1->setText(QStringLiteral("  ") + server.url(QStringLiteral("/p")));
    // The spy is attached before the key press so that the signal cannot be missed.
    QSignalSpy shown(&editor, &setup::TForm5::pageshown);
    QTest::keyClick(window.Edit1, Qt::Key_Return);
    // The second Enter follows at once, before the page is waited for. It must add neither an
    // opening nor a request, so both counts below stay at 1.
    QTest::keyClick(window.Edit1, Qt::Key_Return);
    EXPECT_EQ(window.editoropenings(), 1);
    EXPECT_EQ(state.boundaryslot, 777);
    ASSERT_TRUE(shown.wait(hv::test::kExpectMs));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(editor.windowTitle(),
              QStringLiteral("Задание границ парсинга - ") + server.url(QStringLiteral("/p")));
    EXPECT_EQ(editor.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("<p>"));
    EXPECT_EQ(editor.findChild<QLineEdit*>(QStringLiteral("Edit3"))->text(), QStringLiteral("2"));
    EXPECT_EQ(editor.findChild<QLineEdit*>(QStringLiteral("Edit7"))->text(),
              QStringLiteral("GETMORECONTENT"));
    // The editor's close closes the address window.
    editor.reject();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(SetupTest, RulesWindowBindsItsMemoAndInsertsAtTheCaret)
{
    setup::TForm84 rules(context);
    rules.openwindow();
    // The slot is written after the window is open, so the memo must follow the store live and not
    // only on opening.
    store.settext(u"TForm84.Memo1", QStringLiteral("a|b"));
    EXPECT_EQ(rules.Memo1->toPlainText(), QStringLiteral("a|b"));
    QTextCursor cursor = rules.Memo1->textCursor();
    cursor.setPosition(1);
    cursor.setPosition(2, QTextCursor::KeepAnchor); // "|" selected
    // textCursor() hands out a copy, so the selection takes effect only when it is set back. The
    // click then replaces the selected "|" and turns a|b into a{br}b.
    rules.Memo1->setTextCursor(cursor);
    QTest::mouseClick(rules.findChild<QLabel*>(QStringLiteral("Label8")), Qt::LeftButton);
    EXPECT_EQ(store.text(u"TForm84.Memo1"), QStringLiteral("a{br}b"));
    QTest::keyClick(rules.Memo1, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(rules.Memo1->textCursor().selectedText(), QStringLiteral("a{br}b"));

    // The help label shows only with its address, and opens it.
    auto* help = rules.findChild<QLabel*>(QStringLiteral("Label6"));
    // isVisibleTo asks about the label's own state within the window, and the expected value is
    // worked out from the address, so the check holds with an address set or without.
    EXPECT_EQ(help->isVisibleTo(&rules),
              !widgets::makeraddress(widgets::MakerAddress::HelpSkipMacro).isEmpty());
    widgets::setmakeraddress(widgets::MakerAddress::HelpSkipMacro, QStringLiteral("https://h/"));
    // The handler is called directly because the label may be hidden. It has to use the address
    // set a line earlier, after the window was opened.
    rules.Label6Click();
    EXPECT_EQ(messages.texts(QStringLiteral("shellopen")),
              QStringList({QStringLiteral("https://h/")}));
    // The addresses are shared by the whole process, so the changed one must not stay behind for
    // later tests.
    widgets::resetmakeraddresses();
}

} // namespace hv::test
