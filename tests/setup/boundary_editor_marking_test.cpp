// The boundary editor's marking and saving, driven offscreen on loopback pages: markers set from
// the code view and coloured, located again from the fields, the boundary list, the write-back
// into the store and on into a project file, the shortcuts and the pop-up menus; and the block
// view of cycle mode.

#include "project/project_reader.h"
#include "project/project_writer.h"
#include "project/settings_catalogue.h"
#include "setup/boundary_editor_window.h"
#include "setup/boundary_slots.h"
#include "setup_fixture.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "ui_boundary_editor_window.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <functional>

namespace hv::test {

namespace {

// The expected foreground colours of the code view: gray outside the markers, red on the start
// marker, black on the text between them, fuchsia on the end marker. With no markers set the whole
// code is black.
const QColor gray(0x80, 0x80, 0x80), red(0xFF, 0, 0), fuchsia(0xFF, 0, 0xFF), black(0, 0, 0);

// One coloured stretch of the code, from `from` up to but not including `to`, in characters of the
// plain text. The defaulted comparison is what lets whole lists be compared and contains() look
// for a single stretch.
struct Colour {
    int from, to;
    QColor colour;
    bool operator==(const Colour&) const = default;
};

// GoogleTest finds this printer through the argument's namespace, so a failed comparison shows
// readable ranges: {0, 3, red} prints as "0..3 #ff0000".
void PrintTo(const Colour& c, std::ostream* os)
{
    *os << c.from << ".." << c.to << ' ' << c.colour.name().toStdString();
}

// Every value of the store but the lists, by key: what a write-back changed.
QMap<QString, QString> snapshot(const project::SettingsStore& store)
{
    // Values of different kinds are turned into text so that two snapshots can be compared key by
    // key. The map keeps its keys sorted, and changedkeys passes that order on to its result.
    QMap<QString, QString> values;
    for (const QString& key : store.keys()) {
        switch (store.kind(key)) {
        // Lists are left out, so a command that changed only a list would go unnoticed by
        // changedkeys.
        case project::Kind::list:
            break;
        case project::Kind::flag:
            // The caption is joined to the state, so a renamed box counts as changed even when its
            // check mark stays. A checked box captioned "цена" becomes "1|цена", one without a
            // caption just "1".
            values[key] = QString::number(store.flag(key)) +
                          (store.hascaption(key) ? u'|' + store.caption(key) : QString());
            break;
        case project::Kind::number:
            values[key] = QString::number(store.number(key));
            break;
        // A group of radio buttons is stored as one choice under the group's key. A single button
        // therefore has no entry here, and the expected keys below are first mapped from button to
        // group.
        case project::Kind::code:
        case project::Kind::pair:
        case project::Kind::page:
            values[key] = QString::number(store.choice(key));
            break;
        default:
            values[key] = store.text(key);
            break;
        }
    }
    return values;
}

QStringList changedkeys(const QMap<QString, QString>& before, const QMap<QString, QString>& after)
{
    QStringList changed;
    // Only the keys of `after` are walked, so a key that has disappeared is not reported. A key
    // missing from `before` reads as an empty string, and so counts as changed only if its new
    // value is not empty.
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value()) changed << it.key();
    return changed;
}

// Public, so that the cases of a table can drive it.
class MarkingTest : public SetupTest {
public:
    // The order of these members matters: `ui` is a reference into the editor and must be declared
    // after it, and the server, declared first, outlives the editor that loads pages from it.
    LoopbackServer server;
    setup::TForm5 editor{context};
    Ui::TForm5& ui = *editor.ui;

    void SetUp() override
    {
        // Three equal start tags and three equal end tags make a marker's text ambiguous, so a
        // test must also get the number right. The start tags stand at 7, 30 and 53, the end tags
        // at 23, 46 and 71, and the text is 85 characters long.
        server.route("/divs", Route::text("<html>\n<div class=x>one</div>\n<div class=x>two</div>\n"
                                          "<div class=x>three</div>\n</html>"));
        // Three list items of the same shape: with the markers "<li>" and "</li>" they are the
        // three blocks of cycle mode, and the first one holds "<b>one</b> <i>first</i>".
        server.route("/list",
                     Route::text("<ul><li><b>one</b> <i>first</i></li><li><b>two</b> "
                                 "<i>second</i></li><li><b>three</b> <i>third</i></li></ul>"));
        // The order is the `link` argument of open(): 0 is the page of divs, 1 the page with the
        // list.
        host.links = {server.url(QStringLiteral("/divs")), server.url(QStringLiteral("/list"))};
        host.current = 0;
    }
    // Closes the editor also when a failed assertion has left the test before its own closing.
    void TearDown() override { editor.reject(); }

    // Opens the editor for a slot code and waits for its page. The code is not always the
    // boundary's number: 13 stands for boundary 11, 26 for repeating boundary 4, 777 for the
    // further-content markers. The slot and the link are set first because opening works from
    // them. False means that the page or the window's activation did not come in time.
    bool open(int code, int link = 0)
    {
        state.boundaryslot = code;
        host.current = link;
        QSignalSpy shown(&editor, &setup::TForm5::pageshown);
        editor.openeditor();
        if (!shown.wait(hv::test::kExpectMs)) return false;
        // The tests send keys and ask for hasFocus(), which is true only in the active window, so
        // a shown page alone is not enough.
        editor.activateWindow();
        return QTest::qWaitForWindowActive(&editor);
    }
    // Runs an action that loads a page and waits for the page to be shown. QSignalSpy::wait counts
    // only signals that arrive while it runs, so the action has to start the load and return; the
    // signal must then come from the event loop.
    bool waitpage(const std::function<void()>& action)
    {
        QSignalSpy shown(&editor, &setup::TForm5::pageshown);
        action();
        return shown.wait(hv::test::kExpectMs);
    }
    // The view's text with "\n" between lines. Indexes into it serve as caret and marker
    // positions, so the tests compute expected places from it instead of writing them down.
    QString code() const { return ui.RichEdit1->toPlainText(); }
    // Selects the occurrence `n` (from 0) of `text` in the code view.
    void select(const QString& text, int n = 0)
    {
        // Starting from -1 makes the first search begin at 0, and each further one begins a
        // character past the last hit. For the start tag of "/divs" and n = 1 the hits are 7, then
        // 30. `n` must be below the number of occurrences.
        qsizetype at = -1;
        for (int k = 0; k <= n; ++k) at = code().indexOf(text, at + 1);
        // In a helper this assertion ends only the helper; the test that called it is marked
        // failed but goes on.
        ASSERT_GE(at, 0) << text.toStdString();
        ui.RichEdit1->setselection(int(at), int(text.size()));
    }
    // Reads the colouring back in the order in which the view holds it, so comparing the full list
    // also checks that the stretches come in order and without extras.
    QList<Colour> colours() const
    {
        QList<Colour> out;
        for (const QTextEdit::ExtraSelection& s : ui.RichEdit1->extraSelections())
            out.append({s.cursor.selectionStart(), s.cursor.selectionEnd(),
                        s.format.foreground().color()});
        return out;
    }
    QAction* menuitem(const char* menu, const QString& text) const
    {
        auto* m = editor.findChild<QMenu*>(QString::fromLatin1(menu));
        EXPECT_TRUE(m) << menu;
        // An unknown menu gives an empty list, so the search falls through to the failure below
        // and returns null. Texts are compared whole, to the letter.
        for (QAction* a : m ? m->actions() : QList<QAction*>{})
            if (a->text() == text) return a;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    void key(QWidget* at, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(at, k, mods);
    }
    // Replaces a field's text by key events instead of setText(). QLineEdit sends textEdited only
    // for a user's editing, so this is the way to exercise what the editor does while someone
    // types.
    void retype(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        // One key per character, Cyrillic ones included.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
};

} // namespace

// Each way of giving the commands starts from a freshly opened editor, and all three must fill the
// same fields and colour the same stretches.
TEST_F(MarkingTest, SetStartAndEndFillTheFieldsAndColourTheCode)
{
    // The same two commands through their buttons, their keys and the code view's menu.
    const std::function<void(MarkingTest&, bool)> triggers[] = {
        [](MarkingTest& t, bool start) {
            // The trigger takes the selection as it is at that moment, so the start has to be set
            // before the end is selected.
            QTest::mouseClick(start ? t.ui.Button1 : t.ui.Button2, Qt::LeftButton);
        },
        [](MarkingTest& t, bool start) { t.key(t.ui.RichEdit1, start ? Qt::Key_F1 : Qt::Key_F2); },
        [](MarkingTest& t, bool start) {
            t.menuitem("codeviewmenu", start ? QStringLiteral("задать начало парсинга")
                                             : QStringLiteral("задать конец парсига"))
                ->trigger();
        },
    };
    for (const auto& trigger : triggers) {
        ASSERT_TRUE(open(1));
        // Emptied first, so that the texts checked below can only come from the two commands.
        ui.Edit1->clear();
        ui.Edit2->clear();
        // The third of three equal tags, and an end that also occurs once in between.
        select(QStringLiteral("<div class=x>"), 1);
        // The tag at 30 is selected, and one equal tag stands before it, hence the number "1". The
        // end tag selected next stands at 71; after the start marker, which ends at 43, the one at
        // 46 comes first, so its number is "1" as well. Counted from the top of the page it would
        // be "2".
        trigger(*this, true);
        select(QStringLiteral("</div>"), 2);
        trigger(*this, false);
        EXPECT_EQ(ui.Edit1->text(), QStringLiteral("<div class=x>"));
        EXPECT_EQ(ui.Edit3->text(), QStringLiteral("1"));
        EXPECT_EQ(ui.Edit2->text(), QStringLiteral("</div>"));
        EXPECT_EQ(ui.Edit5->text(), QStringLiteral("1"));
        EXPECT_EQ(ui.Edit1->toolTip(), ui.Edit1->text());

        // The expected stretches in numbers: gray 0 to 30, red 30 to 43, black 43 to 71, fuchsia
        // 71 to 77, gray 77 to 85. The searches use longer texts than the markers because those
        // occur several times.
        const int start = int(code().indexOf(QStringLiteral("<div class=x>two")));
        const int end = int(code().indexOf(QStringLiteral("</div>\n</html>")));
        const int length = int(code().size());
        EXPECT_EQ(colours(), (QList<Colour>{{0, start, gray},
                                            {start, start + 13, red},
                                            {start + 13, end, black},
                                            {end, end + 6, fuchsia},
                                            {end + 6, length, gray}}));
        // The name prompt: the default name gives way to the number in parentheses.
        EXPECT_EQ(ui.Edit7->text(), QStringLiteral("(1) "));
        // "(1) " has four characters, so a caret at 4 stands behind the space, ready for the name
        // to be typed.
        EXPECT_TRUE(ui.Edit7->hasFocus());
        EXPECT_EQ(ui.Edit7->cursorPosition(), 4);
        editor.reject();
    }
    // Checked after the loop, so it covers all three ways: a successful command shows no message.
    EXPECT_TRUE(messages.texts(QStringLiteral("message")).isEmpty());
}

// The read-only code view takes the keyboard: Home and Shift+End select a line exactly, and
// that selection is what "задать начало парсинга" takes.
TEST_F(MarkingTest, TheKeyboardSelectsALineInTheCodeViewForTheStart)
{
    ASSERT_TRUE(open(1));
    ui.Edit1->clear();
    widgets::CodeEdit* view = ui.RichEdit1;
    // Whether a read-only Qt text view moves its caret by keys depends on its text interaction
    // flags, so the read-only state is made certain before the keys are tried.
    ASSERT_TRUE(view->isReadOnly());
    view->setFocus();
    // From the caret at 43 Home goes to 30, and Shift+End selects up to 52. The line break is not
    // part of the selection, so no "{br}" gets into the field.
    view->setcaret(int(code().indexOf(QStringLiteral("two"))));
    key(view, Qt::Key_Home);
    key(view, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(view->selectedtext(), QStringLiteral("<div class=x>two</div>"));
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    EXPECT_EQ(ui.Edit1->text(), QStringLiteral("<div class=x>two</div>"));
    // The whole line occurs once in the page, unlike its tag alone, so its number is 0.
    EXPECT_EQ(ui.Edit3->text(), QStringLiteral("0"));
}

TEST_F(MarkingTest, FieldsLocateTheMarkersAgainAndShowThem)
{
    ASSERT_TRUE(open(1));
    // Nothing selected: set start refuses.
    ui.RichEdit1->setcaret(0);
    // A bare caret gives the command nothing to take, and the refusal is expected as a message.
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{QStringLiteral("сначала выделите нужный кусок кода")});

    // Typing the markers locates them as the user types; the start comes into view.
    retype(ui.Edit1, QStringLiteral("<div class=x>"));
    // Number 2 means two equal tags are passed over, so the start moves to the third, at 53. The
    // end is then looked for behind the start marker, and the first "</div>" there is the one at
    // 71. The end field is typed last because the caret is expected to follow the field just
    // edited.
    retype(ui.Edit3, QStringLiteral("2"));
    retype(ui.Edit2, QStringLiteral("</div>"));
    const int start = int(code().indexOf(QStringLiteral("<div class=x>three")));
    const int end = int(code().indexOf(QStringLiteral("</div>\n</html>")));
    EXPECT_EQ(editor.markers().gran_start_pos, start);
    EXPECT_EQ(editor.markers().gran_end_pos, end);
    EXPECT_TRUE(colours().contains(Colour{start, start + 13, red}));
    // The end field brings the end into view: the caret stands at the end marker.
    EXPECT_EQ(ui.RichEdit1->textCursor().position(), end);

    // An emptied number field gets "0" when it is left, and the first tag is found.
    ui.Edit3->setFocus();
    // clear() is no typing, so the field stays empty until the focus leaves it. Moving the focus
    // on is what puts in the "0" and locates the start again, now at 7.
    ui.Edit3->clear();
    ui.Edit1->setFocus();
    EXPECT_EQ(ui.Edit3->text(), QStringLiteral("0"));
    const int first = int(code().indexOf(QStringLiteral("<div class=x>one")));
    EXPECT_EQ(editor.markers().gran_start_pos, first);

    // Show end and show start move the caret; Ctrl+F1 and Ctrl+F2 do the same.
    key(ui.RichEdit1, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(ui.RichEdit1->textCursor().position(), editor.markers().gran_end_pos);
    // Start is asked for after end, so the caret has to travel back for this check to pass.
    QTest::mouseClick(ui.Image4, Qt::LeftButton);
    EXPECT_EQ(ui.RichEdit1->textCursor().position(), first);

    // "{skip}" replaces the field's selection inside the marker, and the marker is found
    // through its concrete text.
    ui.Edit1->setSelection(5, 5); // "class"
    QTest::mouseClick(ui.Image2, Qt::LeftButton);
    EXPECT_EQ(ui.Edit1->text(), QStringLiteral("<div {skip}=x>"));
    EXPECT_EQ(editor.markers().gran_start_pos, first);
    // The length is that of the text found in the code, not of the field: "<div {skip}=x>" has 14
    // characters, but it covers "<div class=x>", which has 13.
    EXPECT_EQ(editor.markers().gran_start_len, 13);
    // A second press points at the "{skip}" there is.
    QTest::mouseClick(ui.Image2, Qt::LeftButton);
    // The marker does not get a second "{skip}"; the existing one is selected instead.
    EXPECT_EQ(ui.Edit1->selectedText(), QStringLiteral("{skip}"));
    // Not inside the marker: refused with its message.
    ui.Edit2->setSelection(0, 2);
    // The selection "</" begins at the marker's first character, so a "{skip}" there would leave
    // no concrete text in front of it. The field must come out of the refusal unchanged.
    QTest::mouseClick(ui.Image3, Qt::LeftButton);
    EXPECT_EQ(messages.texts(QStringLiteral("message")).last(),
              QStringLiteral("Макрос {skip} может применяться только \"внутри\" конца парсинга! "
                             "Выделите нужную часть и попытайтесь снова."));
    EXPECT_EQ(ui.Edit2->text(), QStringLiteral("</div>"));
}

TEST_F(MarkingTest, ResetAsksFirstAndMenusOfTheFields)
{
    ASSERT_TRUE(open(1));
    ui.Edit1->setText(QStringLiteral("<html>"));
    ui.Edit2->setText(QStringLiteral("</html>"));
    // setText() sends no textEdited signal, so the redraw that follows an edit is asked for
    // directly.
    editor.drawafterskip();
    // The answer must be prepared before the click, since the question is put while the click is
    // handled. "No" has to leave the fields as they are, and only then is "yes" tried on the same
    // contents.
    messages.answerno();
    QTest::mouseClick(ui.Button5, Qt::LeftButton);
    EXPECT_EQ(messages.texts(QStringLiteral("question")),
              QStringList{QStringLiteral("Вы уверены?")});
    EXPECT_EQ(ui.Edit1->text(), QStringLiteral("<html>"));
    messages.answeryes();
    QTest::mouseClick(ui.Button5, Qt::LeftButton);
    EXPECT_TRUE(ui.Edit1->text().isEmpty());
    EXPECT_TRUE(ui.Edit2->text().isEmpty());
    EXPECT_EQ(ui.Edit3->text(), QStringLiteral("0"));
    EXPECT_EQ(ui.Edit4->text(), QStringLiteral("0"));
    EXPECT_EQ(colours(), (QList<Colour>{{0, int(code().size()), black}}));

    // "копировать" of the code view only with a selection.
    auto* codemenu = editor.findChild<QMenu*>(QStringLiteral("codeviewmenu"));
    QAction* copy = menuitem("codeviewmenu", QStringLiteral("копировать"));
    ui.RichEdit1->setcaret(3);
    // popup() returns at once, unlike exec(), so the item's state can be read while the menu is
    // open. The state is checked only after showing, once without and once with a selection.
    codemenu->popup(QPoint(0, 0));
    EXPECT_FALSE(copy->isEnabled());
    codemenu->close();
    select(QStringLiteral("two"));
    codemenu->popup(QPoint(0, 0));
    EXPECT_TRUE(copy->isEnabled());
    // Puts "two" on the clipboard, from where the paste into the end field takes it below.
    copy->trigger();
    codemenu->close();

    // Paste into the end field locates the end and brings it into view; cut empties it.
    ui.Edit1->setText(QStringLiteral("<div class=x>"));
    ui.Edit2->setFocus();
    menuitem("endmarkermenu", QStringLiteral("вставить"))->trigger();
    EXPECT_EQ(ui.Edit2->text(), QStringLiteral("two"));
    EXPECT_EQ(ui.Edit2->toolTip(), QStringLiteral("two"));
    const int two = int(code().indexOf(QStringLiteral("two")));
    EXPECT_EQ(editor.markers().gran_end_pos, two);
    EXPECT_EQ(ui.RichEdit1->textCursor().position(), two);
    menuitem("endmarkermenu", QStringLiteral("выделить все"))->trigger();
    // Cutting needs the selection made just before. An empty end field means no end marker, which
    // shows as length 0.
    menuitem("endmarkermenu", QStringLiteral("вырезать"))->trigger();
    EXPECT_TRUE(ui.Edit2->text().isEmpty());
    EXPECT_EQ(editor.markers().gran_end_len, 0);

    // "htm to txt": its function's settings window.
    menuitem("htmtotxtmenu", QStringLiteral("настроить функцию"))->trigger();
    EXPECT_EQ(host.shown, QStringList{QStringLiteral("TForm39")});
}

// Each case gives a command in the editor and checks it twice: directly in the store, where
// exactly the listed keys may have changed, and in a new store filled from the saved project file.
// An empty `changed` skips the first check.
TEST_F(MarkingTest, WriteBackReachesTheStoreAndTheProjectFile)
{
    struct Case {
        const char* name;
        int code;
        int mainpage;
        std::function<void(MarkingTest&)> act;
        QMap<QString, QString> written; // key -> value in the saved and read project
        QStringList changed;            // every store key the command changed
    };
    // fillfields() takes each number before its text; this wrapper lets the cases name the text
    // first.
    const auto fields = [](MarkingTest& t, const char* start, const char* startno, const char* end,
                           const char* endno) {
        t.editor.fillfields(QString::fromUtf8(startno), QString::fromUtf8(start),
                            QString::fromUtf8(endno), QString::fromUtf8(end));
    };
    const auto done = [](MarkingTest& t) { QTest::mouseClick(t.ui.Button3, Qt::LeftButton); };
    // Choosing an encoding loads the page anew, so the case goes on only when it is shown and
    // fills in the markers after that.
    const auto box = [](MarkingTest& t, QAbstractButton* b) {
        ASSERT_TRUE(t.waitpage([&] { QTest::mouseClick(b, Qt::LeftButton); }));
    };
    const QString on = QStringLiteral("1");
    const Case cases[] = {
        {"code 3 save, empty start",
         3,
         0,
         [&](MarkingTest& t) {
             // Saving accepts an empty start, where "done" refuses it. The box of boundary 3 is
             // expected to go off, while the end is stored all the same.
             fields(t, "", "0", "</p>", "0");
             QTest::mouseClick(t.ui.Button11, Qt::LeftButton);
         },
         {{"TForm1.CheckBox3", "0|границы парсинга 3"}, {"TForm1.Edit40", "</p>"}},
         {"TForm1.CheckBox3", "TForm1.Edit40"}},
        {"code 9 done",
         9,
         1,
         [&](MarkingTest& t) {
             fields(t, "<a>", "1", "</a>", "2");
             done(t);
         },
         {{"TForm1.CheckBox9", on},
          {"TForm1.Edit8", "<a>"},
          {"TForm1.Edit16", "1"},
          {"TForm1.Edit9", "</a>"},
          {"TForm1.Edit17", "2"}},
         {"TForm1.CheckBox9", "TForm1.Edit8", "TForm1.Edit9", "TForm1.Edit16", "TForm1.Edit17"}},
        {"code 24 done",
         24,
         0,
         [&](MarkingTest& t) {
             // The numbers 7 are given on purpose: a repeating boundary has none, and `changed`
             // lists no key for them, so storing them anywhere would fail the case.
             fields(t, "<li>", "7", "</li>", "7");
             t.ui.CheckBox3->setChecked(true);
             done(t);
         },
         {{"TForm1.Edit33", "<li>"},
          {"TForm1.Edit34", "</li>"},
          {"TForm1.CheckBox24", on},
          {"TForm1.CheckBox8", on},
          {"TForm1.RadioButton1", on}},
         {"TForm1.CheckBox8", "TForm1.CheckBox24", "TForm1.Edit33", "TForm1.Edit34",
          "TForm1.RadioButton1"}},
        {"code 777 done",
         777,
         0,
         [&](MarkingTest& t) {
             // The further-content markers belong to TForm46, so no key of TForm1 may change.
             fields(t, "<div>", "1", "</div>", "3");
             done(t);
         },
         {{"TForm46.Edit2", "<div>"},
          {"TForm46.SpinEdit1", "1"},
          {"TForm46.Edit3", "</div>"},
          {"TForm46.SpinEdit2", "3"}},
         {"TForm46.Edit2", "TForm46.Edit3", "TForm46.SpinEdit1", "TForm46.SpinEdit2"}},
        {"koi on the content tab",
         1,
         0,
         [&](MarkingTest& t) {
             box(t, t.ui.RadioButton3);
             fields(t, "<div class=x>", "0", "</div>", "0");
             done(t);
         },
         {{"TForm1.RadioButton3", on}, {"TForm1.CheckBox11", "1|границы парсинга 1"}},
         {}},
        {"utf-8 on the links tab",
         1,
         1,
         [&](MarkingTest& t) {
             // The slot code is 1 as in the case before, but with main page 1 the encoding goes to
             // the links tab's own button, RadioButton10.
             box(t, t.ui.RadioButton2);
             fields(t, "<div class=x>", "0", "</div>", "0");
             done(t);
         },
         {{"TForm1.RadioButton10", on}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project::SettingsStore fresh;
        // The store is shared by the cases, so what an earlier one may have changed is set back
        // here. CheckBox3 is switched on so that the first case can be seen switching it off.
        store.checkbutton(u"TForm1.RadioButton7");
        store.checkbutton(u"TForm1.RadioButton9");
        store.setflag(u"TForm1.CheckBox3", true);
        store.settext(u"TForm80.Edit1", server.url(QStringLiteral("/divs")));
        host.page = c.mainpage;
        ASSERT_TRUE(open(c.code));
        // Taken after opening, so that only what the command itself writes counts as a change.
        const auto before = snapshot(store);
        c.act(*this);
        if (!c.changed.isEmpty()) {
            QStringList changed;
            // Buttons are replaced by their group's key and the list is sorted, because that is
            // how changedkeys reports them. RadioButton1, for instance, is looked for under its
            // group.
            for (const QString& k : c.changed)
                changed << (store.isbutton(k) ? store.groupof(k) : k);
            changed.sort();
            EXPECT_EQ(changedkeys(before, snapshot(store)), changed);
        }

        TempDir dir;
        const QString file = dir.file(QStringLiteral("p.hvp"));
        ASSERT_TRUE(project::saveproj(store, file, messages));
        const QString text = project::projecttextfrombytes(dir.read(QStringLiteral("p.hvp")));
        // The file's text is read entry by entry into the untouched store, so a value can be right
        // there only if it was both written to the file and read back.
        for (const project::CatalogueEntry& entry : project::catalogue())
            project::readprojectentry(fresh, text, QLatin1StringView(entry.tag));
        const auto saved = snapshot(fresh);
        for (auto it = c.written.begin(); it != c.written.end(); ++it) {
            const QString key = it.key();
            // The snapshot knows only the group of a radio button, so a button is asked directly.
            // For other keys a caption is cut off unless the case expects one: "1|границы парсинга
            // 1" is compared as "1" where the case says just "1".
            QString value =
                fresh.isbutton(key) ? QString::number(fresh.buttonchecked(key)) : saved.value(key);
            // An enable box is checked whatever its caption, unless the case names it.
            if (!it.value().contains(u'|')) value = value.section(u'|', 0, 0);
            EXPECT_EQ(value, it.value()) << key.toStdString();
        }
        editor.reject();
    }
}

TEST_F(MarkingTest, DoneWithoutAStartRefusesAndStaysOpen)
{
    ASSERT_TRUE(open(3));
    // Switched on beforehand, so that the refusal can be told from a save with an empty start,
    // which would switch it off.
    store.setflag(u"TForm1.CheckBox3", true);
    editor.fillfields(QStringLiteral("0"), QString(), QStringLiteral("0"), QStringLiteral("</p>"));
    QTest::mouseClick(ui.Button3, Qt::LeftButton);
    EXPECT_EQ(
        messages.texts(QStringLiteral("message")),
        QStringList{QStringLiteral("Действие отменено! Должно быть задано начало парсинга!")});
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(store.flag(u"TForm1.CheckBox3"));
    EXPECT_TRUE(store.text(u"TForm1.Edit40").isEmpty());
    // Esc closes without writing anything back.
    editor.fillfields(QStringLiteral("0"), QStringLiteral("<p>"), QStringLiteral("0"),
                      QStringLiteral("</p>"));
    // The fields now hold a start that "done" would accept, so an empty Edit38 shows that Esc
    // itself discards them.
    key(ui.RichEdit1, Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(store.text(u"TForm1.Edit38").isEmpty());
}

TEST_F(MarkingTest, AMarkerOverTwoLinesIsFoundAgainAfterAReload)
{
    ASSERT_TRUE(open(1));
    select(QStringLiteral("</div>\n<div class=x>two"));
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    // The one-line field shows the line break as "{br}". The field's text is therefore 26
    // characters long, while the marker in the code covers 23, from 23 to 46.
    EXPECT_EQ(ui.Edit1->text(), QStringLiteral("</div>{br}<div class=x>two"));
    const int at = editor.markers().gran_start_pos;
    EXPECT_EQ(at, int(code().indexOf(QStringLiteral("</div>\n<div class=x>two"))));
    // The links list's Enter reloads the page; the marker is located in it again.
    ASSERT_TRUE(waitpage([&] {
        // Enter on the first link loads the same page again. The selection in the old text is of
        // no use then, so the marker has to be found from the field, with "{br}" read as a line
        // break.
        ui.ListBox1->setCurrentRow(0);
        QTest::keyClick(ui.ListBox1, Qt::Key_Return);
    }));
    EXPECT_EQ(editor.markers().gran_start_pos, at);
    EXPECT_EQ(editor.markers().gran_start_len, 23);
    EXPECT_TRUE(colours().contains(Colour{at, at + 23, red}));
}

TEST_F(MarkingTest, SavingShortcutsDoNothingOutsideTheBoundaryList)
{
    // These codes have no entry in the boundary list, so saving, moving to the next and opening
    // the list have nothing to work on.
    for (const int code : {9, 10, 777}) {
        SCOPED_TRACE(code);
        store.settext(u"TForm80.Edit1", server.url(QStringLiteral("/divs")));
        ASSERT_TRUE(open(code));
        EXPECT_FALSE(ui.Button11->isVisibleTo(&editor));
        EXPECT_FALSE(ui.Button12->isVisibleTo(&editor));
        editor.fillfields(QStringLiteral("0"), QStringLiteral("<div class=x>"), QStringLiteral("0"),
                          QStringLiteral("</div>"));
        // Valid markers are in the fields by now, so a shortcut that did save would show up as a
        // changed key.
        const auto before = snapshot(store);
        const int item = ui.ComboBox1->currentIndex();
        for (const auto& [k, mods] :
             {std::pair{Qt::Key_S, Qt::ControlModifier}, std::pair{Qt::Key_F3, Qt::NoModifier},
              std::pair{Qt::Key_Q, Qt::ControlModifier}})
            key(ui.RichEdit1, k, mods);
        EXPECT_TRUE(changedkeys(before, snapshot(store)).isEmpty());
        EXPECT_EQ(ui.ComboBox1->currentIndex(), item);
        EXPECT_FALSE(ui.ComboBox1->view()->isVisible());
        EXPECT_TRUE(messages.texts(QStringLiteral("message")).isEmpty());
        EXPECT_EQ(state.boundaryslot, code);
        editor.reject();
    }
    // For an ordinary boundary the same keys save and switch.
    ASSERT_TRUE(open(1));
    editor.fillfields(QStringLiteral("0"), QStringLiteral("<div class=x>"), QStringLiteral("0"),
                      QStringLiteral("</div>"));
    key(ui.RichEdit1, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(store.text(u"TForm1.Edit5"), QStringLiteral("<div class=x>"));
    key(ui.RichEdit1, Qt::Key_F3);
    EXPECT_EQ(state.boundaryslot, 2);
    key(ui.RichEdit1, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(ui.ComboBox1->view()->isVisible());
    // The open list would otherwise stay up and keep taking the input.
    ui.ComboBox1->hidePopup();
}

TEST_F(MarkingTest, BoundaryListSavesTheBoundaryLeftAndLoadsTheChosenOne)
{
    store.settext(u"TForm1.Edit54", QStringLiteral("<b>")); // boundary 4
    store.settext(u"TForm1.Edit53", QStringLiteral("1"));
    store.setflag(u"TForm1.CheckBox32", true);
    store.settext(u"TForm1.Edit115", QStringLiteral("</ul>")); // repeating boundary 4
    ASSERT_TRUE(open(3));

    // Renaming shows in the list at once and in the main window on "задать".
    retype(ui.Edit7, QStringLiteral("цена"));
    // The new name is at first only in the editor's list, and the selected row must survive the
    // change. The caption in the store keeps its old text until the save.
    EXPECT_EQ(ui.ComboBox1->itemText(2), QStringLiteral("цена"));
    EXPECT_EQ(ui.ComboBox1->currentIndex(), 2);
    EXPECT_EQ(store.caption(u"TForm1.CheckBox3"), QStringLiteral("границы парсинга 3"));
    QTest::mouseClick(ui.Button11, Qt::LeftButton);
    EXPECT_EQ(store.caption(u"TForm1.CheckBox3"), QStringLiteral("цена"));

    // "задать и перейти к следующей": boundary 3 saved, boundary 4's fields shown.
    editor.fillfields(QStringLiteral("0"), QStringLiteral("<html>"), QStringLiteral("0"),
                      QString());
    // Boundary 3 must be saved before the fields are filled for boundary 4, or its markers would
    // be lost. The values set at the start of the test are what boundary 4 then shows.
    QTest::mouseClick(ui.Button12, Qt::LeftButton);
    EXPECT_EQ(store.text(u"TForm1.Edit38"), QStringLiteral("<html>"));
    EXPECT_TRUE(store.flag(u"TForm1.CheckBox3"));
    EXPECT_EQ(state.boundaryslot, 4);
    EXPECT_EQ(ui.Edit1->text(), QStringLiteral("<b>"));
    EXPECT_EQ(ui.Edit3->text(), QStringLiteral("1"));
    EXPECT_TRUE(ui.CheckBox3->isChecked());
    EXPECT_EQ(ui.Edit7->text(), QStringLiteral("границы парсинга 4"));

    // A repeating boundary: numbers "0", a fixed name, no "htm to txt".
    ui.ComboBox1->setCurrentIndex(23);
    // Setting the index by program does not send QComboBox's activated signal, so the handler of a
    // user's choice is called by hand. Rows 0 to 19 are ordinary boundaries and repeating ones
    // begin at row 20, so row 23 is repeating boundary 4, slot code 26.
    editor.ComboBox1Select(23);
    EXPECT_EQ(state.boundaryslot, 26);
    EXPECT_EQ(ui.Edit2->text(), QStringLiteral("</ul>"));
    EXPECT_EQ(ui.Edit3->text(), QStringLiteral("0"));
    EXPECT_EQ(ui.Edit7->text(), QStringLiteral("повторяющиеся границы 4"));
    EXPECT_TRUE(ui.Edit7->isReadOnly());
    EXPECT_FALSE(ui.CheckBox4->isVisibleTo(&editor));

    // The last one cannot go on to a next.
    QTest::mouseClick(ui.Button12, Qt::LeftButton);
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Вы сейчас задаете последнюю границу парсинга, переход к "
                                         "следующей не может быть осуществлен!")});
    EXPECT_EQ(state.boundaryslot, 26);
}

TEST_F(MarkingTest, OptionsButtonOpensTheBoundarysOptions)
{
    std::vector<int> pages;
    int repeating = 0;
    // The callbacks record the request instead of opening an options window. Pages count from 0,
    // so boundary 11 asks for page 10.
    editor.onboundaryoptions = [&](int page) { pages.push_back(page); };
    editor.onrepeatingoptions = [&] { ++repeating; };
    ASSERT_TRUE(open(13)); // boundary 11
    ui.CheckBox4->setChecked(true);
    ui.Edit7->setText(QStringLiteral("цена"));
    // The shortcut also stores the name and the "htm to txt" box, so the options start from what
    // the editor shows.
    key(ui.RichEdit1, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(pages, std::vector<int>{10});
    EXPECT_EQ(store.caption(u"TForm1.CheckBox44"), QStringLiteral("цена"));
    EXPECT_TRUE(store.flag(QString::fromLatin1(setup::ordinaryslot(11).htmtotxt)));
    // A change made in the options shows in the editor when they are closed.
    store.setflag(QString::fromLatin1(setup::ordinaryslot(11).htmtotxt), false);
    // The editor does not follow the store by itself here; this call brings the box up to date.
    editor.updatehtmtoxtonform5();
    EXPECT_FALSE(ui.CheckBox4->isChecked());

    ui.ComboBox1->setCurrentIndex(20);
    editor.ComboBox1Select(20);
    QTest::mouseClick(ui.Image1, Qt::LeftButton);
    EXPECT_EQ(repeating, 1);
    // A repeating boundary uses the other callback, so the recorded pages stay as they were.
    EXPECT_EQ(pages.size(), 1u);
    editor.reject();

    // The further-content markers: the page of the boundary edited last; the hidden "htm to
    // txt" box is written into no boundary.
    store.settext(u"TForm80.Edit1", server.url(QStringLiteral("/divs")));
    ASSERT_TRUE(open(777));
    ui.CheckBox4->setChecked(true);
    key(ui.RichEdit1, Qt::Key_O, Qt::ControlModifier);
    // Page 10 comes a second time although a repeating boundary was visited in between: only
    // ordinary boundaries count as the one edited last.
    EXPECT_EQ(pages, (std::vector<int>{10, 10}));
    EXPECT_FALSE(store.flag(QString::fromLatin1(setup::ordinaryslot(11).htmtotxt)));
}

// Cycle mode with the editor's state set as the repeating-boundary window sets it.
class CycleTest : public MarkingTest {
protected:
    // The state and the store get the same markers for repeating boundary 1, and all of it before
    // opening, since the editor decides on the block view then. Link 1 is the page with three
    // "<li>" items.
    bool opencycle(int code)
    {
        state.cycle_mode_flag = true;
        state.cycle_number = 1;
        state.cycle_start = QStringLiteral("<li>");
        state.cycle_end = QStringLiteral("</li>");
        store.setflag(u"TForm1.CheckBox18", true);
        store.settext(u"TForm1.Edit31", state.cycle_start);
        store.settext(u"TForm1.Edit32", state.cycle_end);
        return open(code, 1);
    }
};

TEST_F(CycleTest, BlocksByNumberWithAndWithoutMarkers)
{
    ASSERT_TRUE(opencycle(2));
    EXPECT_TRUE(ui.Panel7->isVisible());
    EXPECT_EQ(ui.Label8->text(), QStringLiteral("повторяющиеся границы 1"));
    EXPECT_EQ(ui.Label9->text(), QStringLiteral("начало: <li>"));
    EXPECT_EQ(ui.Label10->text(), QStringLiteral("конец: </li>"));
    EXPECT_EQ(ui.Label11->text(), QStringLiteral("всего циклов: 3"));
    EXPECT_EQ(code(), QStringLiteral("<b>one</b> <i>first</i>"));

    // A number past the last block puts a notice in place of the code, and the count stays 3.
    ui.SpinEdit1->setValue(5);
    EXPECT_EQ(code(),
              QStringLiteral("На данной странице всего 3 цикл(а,ов) повторяющихся границ 1, "
                             "а вы задали 5-й."));
    EXPECT_EQ(ui.Label11->text(), QStringLiteral("всего циклов: 3"));

    // The markers are located in the block: boundary 2 in block 2.
    editor.fillfields(QStringLiteral("0"), QStringLiteral("<b>"), QStringLiteral("0"),
                      QStringLiteral("</b>"));
    // Going to another block locates the markers again in its text. Block 2 is "<b>two</b>
    // <i>second</i>": the start marker covers 0 to 3, and "two" is the black stretch from 3 to 6.
    ui.SpinEdit1->setValue(2);
    EXPECT_EQ(editor.markers().gran_start_pos, 0);
    EXPECT_TRUE(colours().contains(Colour{3, 6, black}));

    // "с границами" of the repeating boundary: each block starts and ends with its markers.
    store.setflag(u"TForm1.CheckBox20", true);
    for (const auto& [n, block] : {std::pair{1, u"<li><b>one</b> <i>first</i></li>"},
                                   std::pair{3, u"<li><b>three</b> <i>third</i></li>"}}) {
        // Both numbers differ from the value before them, which is needed: a spin box sends no
        // signal when it is set to the value it has, and the block would not be drawn again.
        ui.SpinEdit1->setValue(n);
        EXPECT_EQ(code(), QString::fromUtf16(block));
    }
}

TEST_F(CycleTest, TheRepeatingBoundaryIsMarkedOnTheWholePageAndItsNewMarkersMoveTheBlocks)
{
    ASSERT_TRUE(opencycle(2));
    ui.SpinEdit1->setValue(2);
    ui.ComboBox1->setCurrentIndex(20);
    // The repeating boundary cannot be marked inside one of its own blocks, so the whole page is
    // shown and the block panel hidden. The pending flag notes that the block view is to come
    // back.
    editor.ComboBox1Select(20);
    EXPECT_TRUE(state.cycle_view_pending);
    EXPECT_FALSE(ui.Panel7->isVisible());
    EXPECT_TRUE(code().startsWith(QStringLiteral("<ul><li>")));
    EXPECT_EQ(ui.Edit1->text(), QStringLiteral("<li>"));

    // New markers for the repeating boundary, saved: the blocks follow them.
    editor.fillfields(QStringLiteral("0"), QStringLiteral("<i>"), QStringLiteral("0"),
                      QStringLiteral("</i>"));
    QTest::mouseClick(ui.Button11, Qt::LeftButton);
    EXPECT_EQ(store.text(u"TForm1.Edit31"), QStringLiteral("<i>"));
    // The blocks are cut by the markers in the state, so the save has to update them there as well
    // as in the store.
    EXPECT_EQ(state.cycle_start, QStringLiteral("<i>"));

    ui.ComboBox1->setCurrentIndex(1);
    // Back to boundary 2: the block number is still 2, but the blocks now lie between "<i>" and
    // "</i>", so the code is "second".
    editor.ComboBox1Select(1);
    EXPECT_FALSE(state.cycle_view_pending);
    EXPECT_TRUE(ui.Panel7->isVisible());
    EXPECT_EQ(ui.Label9->text(), QStringLiteral("начало: <i>"));
    EXPECT_EQ(ui.Label11->text(), QStringLiteral("всего циклов: 3"));
    EXPECT_EQ(code(), QStringLiteral("second"));
    // The repeating boundary's own save gathers no tag.
    EXPECT_TRUE(state.cycle_gran_tags.isEmpty());
}

TEST_F(CycleTest, SavedBoundariesGatherTheirTagsOnce)
{
    QString templatetext = QStringLiteral("[GRAN5] [VALUE]");
    // A tag already in this text is not gathered. Both callbacks are set before opening, and the
    // second one copies the gathered tags at the moment cycle mode closes.
    editor.cycletemplatetext = [&] { return templatetext; };
    QString inserted;
    editor.oncycleclose = [&] { inserted = state.cycle_gran_tags; };
    ASSERT_TRUE(opencycle(2));
    editor.fillfields(QStringLiteral("0"), QStringLiteral("<b>"), QStringLiteral("0"),
                      QStringLiteral("</b>"));
    QTest::mouseClick(ui.Button11, Qt::LeftButton); // "[GRAN2]"
    QTest::mouseClick(ui.Button11, Qt::LeftButton); // not twice
    ui.ComboBox1->setCurrentIndex(4);
    editor.ComboBox1Select(4); // saves boundary 2 again: still one "[GRAN2]"
    editor.fillfields(QStringLiteral("0"), QStringLiteral("<i>"), QStringLiteral("0"),
                      QStringLiteral("</i>"));
    ui.ComboBox1->setCurrentIndex(10);
    editor.ComboBox1Select(10); // saves boundary 5: its tag is in the template already
    editor.fillfields(QStringLiteral("0"), QStringLiteral("<i>"), QStringLiteral("0"),
                      QStringLiteral("</i>"));
    QTest::mouseClick(ui.Button3, Qt::LeftButton); // boundary 11
    // Boundary 2 is saved three times and gives one tag, 5 gives none because the template has it,
    // and 11 adds the last one. The tag carries the boundary's number, 11, not its slot code, 13.
    EXPECT_EQ(inserted, QStringLiteral("[GRAN2][GRAN11]"));
    EXPECT_FALSE(state.cycle_mode_flag);
    EXPECT_FALSE(ui.Panel7->isVisibleTo(&editor));
}

} // namespace hv::test
