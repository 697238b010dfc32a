// An editor's text comes back with every character the user had: no-break spaces, line and
// paragraph separators through showing, typing, line breaks, deletions, undo and colouring, in
// each kind of editor the windows use.

#include "project/settings_store.h"
#include "support/test_support.h"
#include "widgets/code_edit.h"
#include "widgets/memo_text.h"
#include "widgets/settings_binder.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <memory>

namespace {

using hv::widgets::memotext;
using hv::widgets::setmemotext;

// One editor of each kind, shown and with the focus, reached through the two routines.
struct Editor {
    const char* kind;
    std::function<std::unique_ptr<QWidget>()> make;
};

struct Shown {
    std::unique_ptr<QWidget> widget;
    QPlainTextEdit* plain = nullptr;
    QTextEdit* rich = nullptr;

    explicit Shown(const Editor& e) : widget(e.make())
    {
        plain = qobject_cast<QPlainTextEdit*>(widget.get());
        rich = qobject_cast<QTextEdit*>(widget.get());
        widget->resize(400, 200);
        widget->show();
        widget->activateWindow();
        widget->setFocus();
    }
    void set(const QString& text) { plain ? setmemotext(plain, text) : setmemotext(rich, text); }
    QString text() const { return plain ? memotext(plain) : memotext(rich); }
    void caret(int position)
    {
        QTextCursor c = plain ? plain->textCursor() : rich->textCursor();
        c.setPosition(position);
        plain ? plain->setTextCursor(c) : rich->setTextCursor(c);
    }
    void undo() { plain ? plain->undo() : rich->undo(); }
};

const Editor editors[] = {
    {"memo", [] { return std::make_unique<QPlainTextEdit>(); }},
    {"rich memo", [] { return std::make_unique<QTextEdit>(); }},
    {"code editor",
     [] {
         auto edit = std::make_unique<hv::widgets::CodeEdit>();
         // Colouring re-formats blocks as the text changes; that is no change of the text.
         edit->sethtmlhighlighting(true);
         return edit;
     }},
};

QString s(const char16_t* text)
{
    return QString::fromUtf16(text);
}

TEST(MemoText, EveryCharacterComesBackAfterShowingAndTyping)
{
    const struct {
        const char* name;
        QString shown;
        QString back; // line breaks as "\n"
    } texts[] = {
        {"no-break spaces", s(u"Цена\u00A0100\u00A0руб."), s(u"Цена\u00A0100\u00A0руб.")},
        {"line separators", s(u"a\u2028b\u2028"), s(u"a\u2028b\u2028")},
        {"paragraph separators among line breaks", s(u"один\u2029два\r\nтри\rчетыре\nпять"),
         s(u"один\u2029два\nтри\nчетыре\nпять")},
        {"separators at both ends", s(u"\u2029\u00A0\u2029"), s(u"\u2029\u00A0\u2029")},
        {"frame marks", s(u"x\uFDD0y\uFDD1z"), s(u"x\uFDD0y\uFDD1z")},
        {"nothing", QString(), QString()},
    };
    for (const Editor& e : editors) {
        Shown editor(e);
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(e.kind) + ": " + t.name);
            editor.set(t.shown);
            EXPECT_EQ(editor.text(), t.back);
            editor.caret(0);
            QTest::keyClicks(editor.widget.get(), QStringLiteral("x"));
            EXPECT_EQ(editor.text(), u'x' + t.back);
            editor.caret(int(t.back.size()) + 1);
            QTest::keyClicks(editor.widget.get(), QStringLiteral("y"));
            EXPECT_EQ(editor.text(), u'x' + t.back + u'y');
        }
    }
}

TEST(MemoText, EditsAroundAParagraphSeparatorKeepItWhereItStays)
{
    const QString text = s(u"one\u2029two\u2029three");
    const struct {
        const char* name;
        int caret;
        std::function<void(QWidget*)> edit;
        QString back;
        bool kept = true; // the separator itself stays
    } cases[] = {
        {"a line break typed before it", 3, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); },
         s(u"one\n\u2029two\u2029three")},
        {"a line break typed after it", 4, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); },
         s(u"one\u2029\ntwo\u2029three")},
        {"a line break typed in the next line", 5,
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, s(u"one\u2029t\nwo\u2029three")},
        {"removed with Backspace, and a line break typed there", 4,
         [](QWidget* w) {
             QTest::keyClick(w, Qt::Key_Backspace);
             QTest::keyClick(w, Qt::Key_Return);
         },
         s(u"one\ntwo\u2029three"), false},
        {"removed with Delete", 3, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Delete); },
         s(u"onetwo\u2029three"), false},
        {"the text around it selected and typed over", 2,
         [](QWidget* w) {
             QTest::keyClick(w, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClick(w, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClick(w, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClicks(w, QStringLiteral("-"));
         },
         s(u"on-wo\u2029three"), false},
    };
    for (const Editor& e : editors) {
        Shown editor(e);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(e.kind) + ": " + c.name);
            editor.set(text);
            editor.caret(c.caret);
            c.edit(editor.widget.get());
            EXPECT_EQ(editor.text(), c.back);
            // Undone, an edit beside the separator leaves it as it was shown. (One that took
            // it away gives back a line break: the editor's undo knows no kept characters.)
            if (!c.kept) continue;
            editor.undo();
            EXPECT_EQ(editor.text(), text);
        }
        // Showing a text without them leaves no trace of the last one's.
        editor.set(QStringLiteral("a\nb\nc"));
        EXPECT_EQ(editor.text(), QStringLiteral("a\nb\nc"));
    }
}

TEST(MemoText, CodeEditorCommandsKeepTheSeparatorsTheyPutIn)
{
    // Replacing or wrapping the selection puts a text in as the commands made it: a paragraph
    // separator in it stays one.
    hv::widgets::CodeEdit edit;
    setmemotext(&edit, s(u"a\u2029b\nc"));
    edit.setselection(0, 3);
    edit.wrapselection(QStringLiteral("<b>"), QStringLiteral("</b>"));
    EXPECT_EQ(memotext(&edit), s(u"<b>a\u2029b</b>\nc"));
    edit.setselection(3, 0);
    edit.replaceselection(s(u"x\u2029\u00A0y\u2029"));
    EXPECT_EQ(memotext(&edit), s(u"<b>x\u2029\u00A0y\u2029a\u2029b</b>\nc"));
    edit.undo();
    EXPECT_EQ(memotext(&edit), s(u"<b>a\u2029b</b>\nc"));
}

TEST(MemoText, BoundMemosKeepParagraphSeparatorsOfTheStore)
{
    // The store's text shown in a bound memo goes back unchanged, also after an edit.
    const QString stored = s(u"a\u2029b\r\nc\u00A0d");
    hv::project::SettingsStore store;
    store.settext(u"TForm57.Memo1", stored);
    QWidget form;
    form.setObjectName(QStringLiteral("TForm57"));
    auto* memo = new QPlainTextEdit(&form);
    memo->setObjectName(QStringLiteral("Memo1"));
    new hv::widgets::SettingsBinder(store, &form);
    EXPECT_EQ(store.text(u"TForm57.Memo1"), stored);
    EXPECT_EQ(memo->document()->blockCount(), 3);
    form.show();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral("x"));
    EXPECT_EQ(store.text(u"TForm57.Memo1"), stored + u'x');

    // A command of a bound code editor puts its text in with the separators, and so the store
    // has them.
    store.settext(u"TForm46.SynEdit1", QString());
    QWidget form46;
    form46.setObjectName(QStringLiteral("TForm46"));
    auto* code = new hv::widgets::CodeEdit(&form46);
    code->setObjectName(QStringLiteral("SynEdit1"));
    new hv::widgets::SettingsBinder(store, &form46);
    code->replaceselection(s(u"a\u2029b"));
    EXPECT_EQ(store.text(u"TForm46.SynEdit1"), s(u"a\u2029b"));
}

} // namespace
