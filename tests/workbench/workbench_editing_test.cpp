// The workbench window as an editing surface: its settings files, the search bar, the highlight
// window, the whole-text commands, the tag toolbar with its undo, and the tags, title and
// description fields with the tag suggestion list.

#include "project/htm_to_txt_options.h"
#include "project/settings_keys.h"
#include "support/wait_until.h"
#include "text/core/codec1251.h"
#include "text/html/html_to_text.h"
#include "text/tools/synonymizer.h"
#include "ui_highlight_window.h"
#include "ui_link_tag_options.h"
#include "ui_picture_tag_options.h"
#include "widgets/thumbnail_list.h"
#include "workbench/highlight_window.h"
#include "workbench/picture_window.h"
#include "workbench/tag_options_windows.h"
#include "workbench_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QtEndian>

namespace {

using namespace hv;
using documents::ChangedState;
using documents::SavedState;
using documents::UnchangedState;
using hv::test::typeinto;
using hv::test::WorkbenchFixture;

// Gives each test a short way to open a document, press a key and read what the window said. The
// helpers share the fixture's project, window and message recorder. open() leaves the focus in the
// editor, and key() sends to whatever has the focus, so a test presses keys after open() or after
// moving the focus itself. State lasts from one open() to the next within a test, so a second
// document needs a name of its own.
class WorkbenchEditing : public WorkbenchFixture {
protected:
    // Opens a document holding the text (UTF-8, with its mark) and puts the caret at an offset.
    int open(const QByteArray& text, int caret = 0, const QString& name = QStringLiteral("a.htm"))
    {
        // The UTF-8 mark goes in front of the bytes so that the Cyrillic of the literals is read
        // as UTF-8. It is no part of the editor's text, so caret offsets count characters from the
        // first letter: in "мой дом." the second word starts at 4.
        const int id = add(name, QByteArray("\xEF\xBB\xBF") + text);
        click(id);
        // The caret is placed after the click, because selecting the document is what loads its
        // text into the editor. The focus comes last so that the next key() reaches the editor and
        // not the tree.
        window->editor().setselection(caret, 0);
        ui().SynEdit1->setFocus();
        return id;
    }
    // Sends the key to the widget that has the focus, as a real key press would go, and to the
    // window itself when nothing has it. The result of a shortcut therefore depends on the focus
    // set before the call.
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window.get(), Qt::Key(k), modifiers);
    }
    // The recorded texts of one kind, "message" or "question", in a list that grows until
    // messages.clear(). A comparison with a one-entry list thus also shows that nothing of that
    // kind was said earlier.
    QStringList said(const char* kind) { return messages.texts(QString::fromLatin1(kind)); }
};

// ---- Window settings ----

TEST_F(WorkbenchEditing, ClosingWritesTheSettingsAndShowingRestoresThem)
{
    const int a = open("alpha\r\n", 0);
    // Typed at offset 0, this makes "xalpha" and leaves an unsaved edit, which has to survive the
    // close and the second showing below.
    QTest::keyClicks(ui().SynEdit1, QStringLiteral("x"));
    window->resize(1000, 600);
    // The two sizes must add up to the splitter's present total. QSplitter shares out any
    // difference between its children, and the tree would then not be exactly 250 wide.
    const int total = ui().Splitter1->sizes().value(0) + ui().Splitter1->sizes().value(1);
    ui().Splitter1->setSizes({250, total - 250});
    window->last_folder_openfiles = QStringLiteral("/data/открыть");
    // Two folders that the settings file cannot hold: this one has characters outside
    // windows-1251, and the next is 300 bytes long where a one-byte length reaches 255. Both are
    // expected in the file as "none".
    window->last_folder_addfiles = QStringLiteral("/data/日本");
    window->last_folder_addimages = QString(300, QLatin1Char('p'));
    window->session().setlast_folder_newfile(QStringLiteral("/data/new"));
    // The position is read before the close, as the file is expected to hold the place the window
    // had while it was shown.
    const QPoint at = window->pos();
    window->close();
    ASSERT_FALSE(window->isVisible());

    const QByteArray one = program.read(QStringLiteral("options12_1.ini"));
    // Six little-endian 32-bit integers, 6 * 4 = 24 bytes: the maximized flag, top, left, width,
    // height and the width of the tree. Top comes before left, so y is compared first.
    ASSERT_EQ(one.size(), 24);
    const auto value = [&](int i) { return qFromLittleEndian<qint32>(one.constData() + i * 4); };
    EXPECT_EQ(value(0), 0);
    EXPECT_EQ(value(1), at.y());
    EXPECT_EQ(value(2), at.x());
    EXPECT_EQ(value(3), 1000);
    EXPECT_EQ(value(4), 600);
    EXPECT_EQ(value(5), 250);
    const QByteArray two = program.read(QStringLiteral("options12_2.ini"));
    // Four records of 256 bytes, each a length byte followed by the text in windows-1251. The
    // records start at 0, 256, 512 and 768; "/data/new" has 9 characters, hence the leading \x09.
    ASSERT_EQ(two.size(), 1024);
    EXPECT_EQ(two.mid(0, 10), QByteArray("\x09/data/new"));
    const QByteArray open1251 = encode1251(QStringLiteral("/data/открыть"));
    // In windows-1251 a Cyrillic letter takes one byte, so "/data/открыть" is 6 + 7 = 13 bytes and
    // 14 are compared with the length byte. In UTF-8 the length would be 20.
    EXPECT_EQ(two.mid(256, 1 + open1251.size()), char(open1251.size()) + open1251);
    EXPECT_EQ(two.mid(512, 5), QByteArray("\x04none"));
    EXPECT_EQ(two.mid(768, 5), QByteArray("\x04none"));

    // Shown again: the size and the tree come back, and the folders; the tree, the open
    // document and its unsaved edit stay.
    window->last_folder_openfiles = QStringLiteral("changed");
    // The size, like the folder above, is moved away from its saved value, so that finding the old
    // one after show() proves that it was read back from the file.
    window->resize(850, 450);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The window system may apply a size some time after show(), so the size and the tree's width,
    // which depends on it, are waited for and not compared at once.
    EXPECT_TRUE(hv::test::waituntil([&] { return window->size() == QSize(1000, 600); }));
    EXPECT_FALSE(window->isMaximized());
    EXPECT_TRUE(hv::test::waituntil([&] { return ui().tw1->width() == 250; })) << ui().tw1->width();
    EXPECT_EQ(window->last_folder_openfiles, QStringLiteral("/data/открыть"));
    // The folder in memory was still "/data/日本" when the window closed. Showing the window
    // replaces it with what the file could hold.
    EXPECT_EQ(window->last_folder_addfiles, QStringLiteral("none"));
    EXPECT_EQ(window->session().last_folder_newfile(), QStringLiteral("/data/new"));
    EXPECT_EQ(window->selectednode(), a);
    EXPECT_EQ(editortext(), QStringLiteral("xalpha\r\n"));
    EXPECT_EQ(project.state(a), ChangedState);
}

// The first file decides whether the second is read at all. Without it the window opens maximized
// and the folders stay "none", whatever the second file holds.
TEST_F(WorkbenchEditing, MaximizedStateIsRestoredAndAbsentFilesLeaveTheDefaults)
{
    // Only the second file: it is not read.
    program.write(QStringLiteral("options12_2.ini"), QByteArray(1024, '\x03'));
    // Closing writes both settings files, so the second is filled again and the first removed
    // after this call. Done earlier, the close would undo both.
    window->close();
    program.write(QStringLiteral("options12_2.ini"), QByteArray(1024, '\x03'));
    QFile::remove(program.file(QStringLiteral("options12_1.ini")));
    window->openwindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(window->isMaximized());
    // Had the file been read, its bytes would give a text of length 3 made of three \x03
    // characters. "none" shows that it was left alone.
    EXPECT_EQ(window->last_folder_openfiles, QStringLiteral("none"));
    EXPECT_EQ(window->session().last_folder_newfile(), QStringLiteral("none"));
    window->close();
    const QByteArray one = program.read(QStringLiteral("options12_1.ini"));
    ASSERT_EQ(one.size(), 24);
    // The flag at offset 0 is 1 for a maximized window, against the 0 that the test above finds
    // for a normal one.
    EXPECT_EQ(qFromLittleEndian<qint32>(one.constData()), 1);

    // A maximized window shown normal is maximized again.
    window->showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(hv::test::waituntil([&] { return window->isMaximized(); }));
}

// ---- Layout ----

TEST_F(WorkbenchEditing, StripHidesTheTreeAndThePanelFollowsItsFormulas)
{
    EXPECT_EQ(ui().SpeedButton1->text(), QStringLiteral("<"));
    // Taken while the tree is shown, to check that hiding and showing it gives back the same width
    // and not a default one.
    const int tree = ui().tw1->width();
    QTest::mouseClick(ui().SpeedButton1, Qt::LeftButton);
    EXPECT_FALSE(ui().tw1->isVisible());
    EXPECT_EQ(ui().SpeedButton1->text(), QStringLiteral(">"));
    QTest::mouseClick(ui().SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(ui().tw1->isVisible());
    EXPECT_EQ(ui().SpeedButton1->text(), QStringLiteral("<"));
    EXPECT_EQ(ui().tw1->width(), tree);
    // Lets the layout work queued by showing the tree again finish, so that the panel and its
    // fields are measured in their final places.
    QCoreApplication::processEvents();

    const int w = ui().Panel3->width();
    // nearbyint rounds a half to the even neighbour in the default mode, which integer division or
    // std::round would not match for every odd width. For w = 501, 250.5 gives h = 250: Edit2 is
    // 235 wide, Edit1 starts at 257 and is 236 wide, ending 8 short of the panel's edge. For w =
    // 503, 251.5 gives 252.
    const int h = int(std::nearbyint(w / 2.0));
    EXPECT_EQ(ui().RichEdit3->width(), w - 14);
    EXPECT_EQ(ui().Edit2->width(), h - 15);
    EXPECT_EQ(ui().Edit1->x(), h + 7);
    EXPECT_EQ(ui().Label2->x(), h + 7);
    EXPECT_EQ(ui().Edit1->width(), w - h - 15);
    EXPECT_EQ(window->minimumSize(), QSize(822, 394));
}

// ---- Search ----

TEST_F(WorkbenchEditing, SearchBarFindsAndReportsAsTheUserWorksIt)
{
    open("мой дом. Дом\r\n");
    // Ctrl+F shows the bar with the focus in its field.
    key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(ui().Panel4->isVisible());
    ASSERT_TRUE(ui().Edit3->hasFocus());
    // Typed: an absent word says nothing.
    typeinto(ui().Edit3, QStringLiteral("кошка"));
    // Searching while the user types stays silent even when the word is absent. The two buttons
    // below do speak: one with a message, the other with a question about going on from the start.
    EXPECT_TRUE(messages.calls().empty());
    EXPECT_EQ(ui().Edit3->toolTip(), QStringLiteral("кошка"));
    QTest::mouseClick(ui().Button1, Qt::LeftButton);
    EXPECT_EQ(said("message"), QStringList{QStringLiteral("Ничего не найдено!")});
    QTest::mouseClick(ui().Button2, Qt::LeftButton);
    EXPECT_EQ(said("question"),
              QStringList{QStringLiteral(
                  "Ничего не найдено. Хотите продолжить поиск с начала документа?")});

    // Offsets of the first and second match in "мой дом. Дом", with -1 for none. Ignoring case,
    // "ДОМ" is found at 4 and then at 9; with case it matches neither word.
    const struct {
        bool casesensitive;
        int first, second;
    } rows[] = {{false, 4, 9}, {true, -1, -1}};
    for (const auto& r : rows) {
        messages.clear();
        ui().CheckBox1->setChecked(r.casesensitive);
        // The field is emptied first because QLineEdit reports a change only when its text
        // differs. The second row sets the same "ДОМ" again, and without this no search would
        // start.
        ui().Edit3->clear();
        // The caret goes back to the start before the text is set, since setting it starts the
        // search at once. Left at the match of the row before, the search would begin further on.
        window->editor().setselection(0, 0);
        ui().Edit3->setText(QStringLiteral("ДОМ"));
        EXPECT_EQ(window->editor().selectionlength(), r.first < 0 ? 0 : 3);
        if (r.first >= 0) {
            EXPECT_EQ(window->editor().selectionstart(), r.first);
        }
        // Ctrl+F with text in the field: the next one.
        key(Qt::Key_F, Qt::ControlModifier);
        if (r.second >= 0) {
            EXPECT_EQ(window->editor().selectionstart(), r.second);
            EXPECT_TRUE(ui().SynEdit1->hasFocus());
            // A match found by Ctrl+F moves the focus to the editor, so it is put back in the
            // field to start the next row from the same state.
            ui().Edit3->setFocus();
        }
    }
    // Enter in the field searches and its character goes nowhere.
    ui().CheckBox1->setChecked(false);
    ui().Edit3->setText(QStringLiteral("мой"));
    ui().Edit3->setFocus();
    key(Qt::Key_Return);
    EXPECT_EQ(ui().Edit3->text(), QStringLiteral("мой"));
    EXPECT_EQ(window->editor().selectionstart(), 0);
    QTest::mouseClick(ui().Button3, Qt::LeftButton);
    EXPECT_FALSE(ui().Panel4->isVisible());
    // The toolbar button shows and hides it.
    QTest::mouseClick(ui().ToolButton36, Qt::LeftButton);
    EXPECT_TRUE(ui().Panel4->isVisible());
    QTest::mouseClick(ui().ToolButton36, Qt::LeftButton);
    EXPECT_FALSE(ui().Panel4->isVisible());
}

// ---- Highlight ----

TEST_F(WorkbenchEditing, HighlightWindowMarksDocumentsWithText)
{
    const int a = add(QStringLiteral("a.htm"), "alpha");
    const int empty = add(QStringLiteral("e.htm"), "");
    ui().N8->trigger();
    workbench::TForm38& h = window->highlightwindow();
    ASSERT_TRUE(h.isVisible());
    EXPECT_EQ(h.windowTitle(), QStringLiteral("Подсветка элементов дерева"));
    EXPECT_EQ(h.ui->Edit1->text(), QStringLiteral("40000"));
    // With the limit at 0, the five characters of "alpha" lie above it and mark their document.
    // The empty document lies exactly at the limit and stays unmarked, as does the group.
    h.ui->Edit1->setText(QStringLiteral("0"));
    QTest::mouseClick(h.ui->Button1, Qt::LeftButton);
    // The pass goes on after the click returns, and the window hides itself at its end. The marks
    // are therefore looked at after this wait, when they are complete.
    ASSERT_TRUE(hv::test::waituntil([&] { return !h.isVisible(); }));
    EXPECT_TRUE(project.highlight_on());
    EXPECT_TRUE(project.longmark(a));
    EXPECT_FALSE(project.longmark(empty));
    EXPECT_FALSE(project.longmark(group()));
    EXPECT_TRUE(h.ui->Button1->isEnabled());
    EXPECT_FALSE(h.ui->Button2->isEnabled());
    // The colour is asked of the model through the document's index, as the tree view asks for it,
    // so this checks that the mark reaches the display and not just the project.
    EXPECT_EQ(window->treemodel()
                  .data(window->treemodel().indexof(a), Qt::ForegroundRole)
                  .value<QColor>(),
              QColor(0, 255, 0));
    // A deletion clears it.
    click(empty);
    QTest::keyClick(ui().tw1, Qt::Key_Delete);
    EXPECT_FALSE(project.highlight_on());
    EXPECT_FALSE(project.longmark(a));

    // Esc closes the window.
    ui().N8->trigger();
    ASSERT_TRUE(h.isVisible());
    QTest::keyClick(&h, Qt::Key_Escape);
    EXPECT_FALSE(h.isVisible());
}

// ---- Whole-text commands ----

TEST_F(WorkbenchEditing, WholeTextCommandsRecordUndoAndMarkTheDocument)
{
    const int a = open("<p>Дом стоит.</p>\r\nвторая\r\n");
    // The base the Session has now, not the one of the window's making.
    auto base = std::make_shared<SynonymBase>();
    // One line holds a word and its replacement, both in lower case. The text has "Дом" with a
    // capital, and the replacement takes it over: "Здание".
    base->loadtext(QStringLiteral("дом,здание\r\n"));
    host.base = base;
    ui().synonymize->trigger();
    EXPECT_EQ(editortext(), QStringLiteral("<p>Здание стоит.</p>\r\nвторая\r\n"));
    EXPECT_EQ(said("message"), QStringList{QStringLiteral("Готово!")});
    EXPECT_EQ(project.state(a), ChangedState);
    EXPECT_TRUE(ui().undo->isEnabled());

    // The line breaks of the selection, then of the whole text.
    window->editor().setselection(0, 22);
    ui().N26->trigger();
    EXPECT_EQ(editortext(), QStringLiteral("<p>Здание стоит.</p> вторая\r\n"));
    window->editor().setselection(0, 0);
    ui().N26->trigger();
    EXPECT_EQ(editortext(), QStringLiteral("<p>Здание стоит.</p> вторая "));
    // 20 for the first line, 1 for its space, 6 for "вторая" and 1 for the last space make 28. The
    // label has followed the command without a key being pressed in the editor.
    EXPECT_EQ(ui().Label3->text(), QStringLiteral("символов: 28"));

    // HTML to text with the options the store holds now.
    store.setflag(project::keys::keep_listed_tags, true);
    store.settext(project::keys::kept_tags, QStringLiteral("p"));
    ui().html1->trigger();
    // The expected text comes from the same conversion with the same store, so this checks that
    // the command passes the current options on. The look for "<p>" below makes sure that the kept
    // tag really had an effect.
    EXPECT_EQ(editortext(), htmltotext(QStringLiteral("<p>Здание стоит.</p> вторая "),
                                       project::htmtotxtoptions(store)));
    EXPECT_TRUE(editortext().contains(QStringLiteral("<p>")));
    EXPECT_EQ(ui().Label3->text(), QStringLiteral("символов: %1").arg(editortext().size()));
    ui().N32->trigger();
    EXPECT_EQ(host.shown, QStringList{QStringLiteral("TForm39")});

    // Automatic paragraphs.
    window->editor().settext(QStringLiteral("один\r\n<h1>два</h1>\r\n"));
    ui().N17->trigger();
    // The plain line is wrapped in a paragraph, while the line that is already a heading is left
    // as it was.
    EXPECT_EQ(editortext(), QStringLiteral("<p>один</p>\r\n<h1>два</h1>\r\n"));
    EXPECT_TRUE(ui().ToolButton11->isEnabled());
}

TEST_F(WorkbenchEditing, EditorMenuEnablesByTheSelectionAndClearingIsNoEdit)
{
    const int a = open("alpha\r\n");
    const int b = add(QStringLiteral("b.htm"), "beta");
    // The enabling is worked out when the menu is about to show. Emitting the signal runs that
    // step without opening a popup on the screen.
    emit window->editormenu().aboutToShow();
    EXPECT_FALSE(ui().N20->isEnabled());
    EXPECT_FALSE(ui().N21->isEnabled());
    EXPECT_FALSE(ui().N23->isEnabled());
    // This entry stays enabled without a selection, unlike the three above.
    EXPECT_TRUE(ui().N22->isEnabled());
    window->editor().setselection(0, 2);
    emit window->editormenu().aboutToShow();
    EXPECT_TRUE(ui().N20->isEnabled());
    EXPECT_TRUE(ui().N23->isEnabled());
    ui().N23->trigger();
    EXPECT_EQ(editortext(), QStringLiteral("pha\r\n"));
    EXPECT_EQ(project.state(a), ChangedState);

    // "очистить поле" on an unchanged document: the next switch keeps its file's text.
    ui().N25->trigger();
    click(b);
    const int c = open("gamma", 0, QStringLiteral("c.htm"));
    ui().N25->trigger();
    EXPECT_EQ(editortext(), QString());
    // The field is empty but the document does not count as changed, so leaving it writes no empty
    // text over the document. Coming back reads the file again, and the editor ends its last line
    // with \r\n.
    EXPECT_EQ(project.state(c), UnchangedState);
    click(b);
    click(c);
    EXPECT_EQ(editortext(), QStringLiteral("gamma\r\n"));
}

// ---- Tag actions ----

TEST_F(WorkbenchEditing, TagKeysWrapTheWordAtTheCaret)
{
    // The caret counts characters. At 5 in "мой дом." it is inside the word, at 7 just behind it,
    // which already gives the empty pair. Digits, "_" and "-" belong to a word, while "ё" does
    // not: in "ёлка" the word starts at "л".
    const struct {
        const char* text;
        int caret;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char16_t* result;
    } rows[] = {
        {"мой дом.", 5, Qt::Key_F3, Qt::NoModifier, u"мой <b>дом</b>."},
        {"мой дом.", 7, Qt::Key_F3, Qt::NoModifier, u"мой дом<b></b>."},
        {"a foo_bar-2 b", 5, Qt::Key_F4, Qt::NoModifier, u"a <i>foo_bar-2</i> b"},
        {"ёлка", 2, Qt::Key_F5, Qt::NoModifier, u"ё<u>лка</u>"},
        {"дом", 1, Qt::Key_F1, Qt::ShiftModifier, u"<h1>дом</h1>"},
        {"дом", 1, Qt::Key_F4, Qt::ShiftModifier, u"<h4>дом</h4>"},
        {"дом", 1, Qt::Key_F6, Qt::NoModifier, u"д<p></p>ом"},
        {"дом", 1, Qt::Key_F1, Qt::ControlModifier, u"д<!--more-->ом"},
        {"дом", 1, Qt::Key_F2, Qt::ControlModifier, u"д<!--nextpage-->ом"},
        {"дом", 1, Qt::Key_F2, Qt::NoModifier, u"<font size=\"1\">дом</font>"},
        {"дом", 1, Qt::Key_F1, Qt::NoModifier, u"<font color=\"Cream\">дом</font>"},
    };
    int n = 0;
    for (const auto& r : rows) {
        ui().ColorBox1->setCurrentText(QStringLiteral("Cream"));
        // A new name for every row gives a fresh document, so no row starts from the text the one
        // before it left.
        open(QByteArray(r.text), r.caret, QStringLiteral("t%1.htm").arg(n++));
        key(r.key, r.modifiers);
        // The files have no line break at their end, but the editor's text closes the last line
        // with one, so it is added to each expected result.
        QString expected = QString::fromUtf16(r.result) + QStringLiteral("\r\n");
        // For the plain F1 row the result in the table is replaced: the colour is chosen by its
        // name in the box but written into the tag as a hex value.
        if (r.key == Qt::Key_F1 && r.modifiers == Qt::NoModifier)
            expected = QStringLiteral("<font color=\"#fffbf0\">дом</font>\r\n");
        EXPECT_EQ(editortext(), expected) << r.text;
        EXPECT_EQ(project.state(window->selectednode()), ChangedState) << r.text;
    }
    // The caret stands after the inserted text.
    open("мой дом.", 5, QStringLiteral("c.htm"));
    key(Qt::Key_F3);
    // "мой " is 4 characters, "<b>" 3, "дом" 3 and "</b>" 4, which makes 14. The character typed
    // next therefore lands outside the tag.
    EXPECT_EQ(window->editor().selectionstart(), 14);
    QTest::keyClicks(ui().SynEdit1, QStringLiteral("!"));
    EXPECT_EQ(editortext(), QStringLiteral("мой <b>дом</b>!.\r\n"));
    // The table button.
    QTest::mouseClick(ui().ToolButton40, Qt::LeftButton);
    EXPECT_TRUE(editortext().contains(QStringLiteral("<table><tr><td><p></p></td></tr></table>")));
}

TEST_F(WorkbenchEditing, LinkAndPictureTagsFollowTheirOptionWindows)
{
    open("мой сайт", 6);
    key(Qt::Key_F7);
    EXPECT_EQ(editortext(), QStringLiteral("мой <a href=\"\">сайт</a>\r\n"));
    // The four characters of "мой " and the nine of <a href=" put the caret at 13, between the
    // quotes, so the address can be typed straight away.
    EXPECT_EQ(window->editor().selectionstart(), 13);
    QTest::keyClicks(ui().SynEdit1, QStringLiteral("u"));
    EXPECT_EQ(editortext(), QStringLiteral("мой <a href=\"u\">сайт</a>\r\n"));

    workbench::TForm23& link = window->linkoptions();
    EXPECT_EQ(link.windowTitle(), QStringLiteral(" Параметры тега ссылки"));
    EXPECT_TRUE(link.ui->RadioButton1->isChecked());
    EXPECT_EQ(link.ui->Edit1->text(), QStringLiteral("http://"));
    // The options are read from the window's controls when the tag is inserted. The window need
    // not be shown or confirmed for them to count.
    link.ui->CheckBox1->setChecked(true);
    link.ui->CheckBox2->setChecked(true);
    link.ui->RadioButton2->setChecked(true);
    link.ui->CheckBox3->setChecked(true);
    open("сайт", 0, QStringLiteral("b.htm"));
    window->editor().setselection(0, 4);
    key(Qt::Key_F7);
    EXPECT_EQ(editortext(), QStringLiteral("<noindex><a href=\"http://\" rel=\"nofollow\" "
                                           "target=\"_blank\">сайт</a></noindex>\r\n"));
    EXPECT_EQ(window->editor().selectionstart(), 9 + 9 + 7);

    // Pictures in turn.
    project.setpicturelist({QStringLiteral("/pics/a.jpg"), QStringLiteral("/pics/b.jpg")});
    workbench::TForm21& picture = window->pictureoptions();
    EXPECT_EQ(picture.windowTitle(), QStringLiteral(" Параметры вставки тега картинки"));
    EXPECT_TRUE(picture.ui->CheckBox5->isChecked());
    EXPECT_EQ(picture.ui->Edit5->text(), QStringLiteral("300"));
    open("", 0, QStringLiteral("c.htm"));
    QStringList tags;
    // Three insertions over two pictures show the cycle returning to the start: a, b, a. In this
    // mode the source is the file name without its folder.
    for (int i = 0; i < 3; ++i) {
        key(Qt::Key_F8);
        // The caret stands right after the source.
        EXPECT_EQ(window->editor().selectionstart(), 15);
        tags << editortext();
        // Selecting the whole text makes the next F8 replace the tag. Otherwise the new one would
        // go inside the last, at the caret behind its source.
        window->editor().setselection(0, int(editortext().size()));
    }
    EXPECT_EQ(tags, (QStringList{QStringLiteral("<img src=\"a.jpg\" >"),
                                 QStringLiteral("<img src=\"b.jpg\" >"),
                                 QStringLiteral("<img src=\"a.jpg\" >")}));
    picture.ui->CheckBox3->setChecked(true);
    open("", 0, QStringLiteral("d.htm"));
    key(Qt::Key_F8);
    // The cycle goes on across documents: three insertions ended on a.jpg, so the fourth takes
    // b.jpg. The width is the 300 of the option window's field.
    EXPECT_EQ(editortext(), QStringLiteral("<img src=\"b.jpg\" width=\"300\"  >"));

    // Without cycling: the whole entry current in the project picture window, or the first.
    picture.ui->CheckBox3->setChecked(false);
    picture.ui->CheckBox5->setChecked(false);
    open("", 0, QStringLiteral("e.htm"));
    key(Qt::Key_F8);
    EXPECT_EQ(editortext(), QStringLiteral("<img src=\"/pics/a.jpg\" >"));
    widgets::ThumbnailList& thumbs = window->picturewindow().list();
    // Until here no picture was current and the first entry was used. Making row 1 current in the
    // list is enough to change the source, though the picture window is not open.
    thumbs.setCurrentIndex(thumbs.model()->index(1, 0));
    open("", 0, QStringLiteral("f.htm"));
    key(Qt::Key_F8);
    EXPECT_EQ(editortext(), QStringLiteral("<img src=\"/pics/b.jpg\" >"));

    // The drop-downs open the windows.
    ui().N19->trigger();
    EXPECT_TRUE(link.isVisible());
    QTest::keyClick(&link, Qt::Key_Escape);
    EXPECT_FALSE(link.isVisible());
    ui().N27->trigger();
    EXPECT_TRUE(picture.isVisible());
    QTest::mouseClick(picture.ui->Button1, Qt::LeftButton);
    EXPECT_FALSE(picture.isVisible());
}

// Undo keeps one step: the text from before the last command. Using it spends it, and so does
// going to another document.
TEST_F(WorkbenchEditing, UndoRestoresTheTextBeforeTheLastCommandOnce)
{
    const int a = open("мой дом", 5);
    EXPECT_FALSE(ui().undo->isEnabled());
    key(Qt::Key_F3);
    // The text between the two commands. Undo has to give back this one, not the "мой дом" the
    // document was opened with.
    const QString afterfirst = editortext();
    key(Qt::Key_F4);
    EXPECT_TRUE(ui().undo->isEnabled());
    QTest::mouseClick(ui().ToolButton12, Qt::LeftButton);
    EXPECT_EQ(editortext(), afterfirst);
    EXPECT_FALSE(ui().undo->isEnabled());

    // After "сохранить выделенный" the restored text is a change again.
    key(Qt::Key_F5);
    window->savefileclick();
    // Saving leaves the undo step in place. The text brought back differs from what was just
    // saved, so the document has to count as changed again.
    ASSERT_EQ(project.state(a), SavedState);
    QTest::mouseClick(ui().ToolButton12, Qt::LeftButton);
    EXPECT_EQ(editortext(), afterfirst);
    EXPECT_EQ(project.state(a), ChangedState);

    // Another document turns undo off.
    key(Qt::Key_F3);
    EXPECT_TRUE(ui().undo->isEnabled());
    // The step kept belongs to the document being left. Were it still on offer here, undo would
    // put that document's text into this one.
    open("b", 0, QStringLiteral("b.htm"));
    EXPECT_FALSE(ui().undo->isEnabled());
}

TEST_F(WorkbenchEditing, FontSizeBoxFallsBackWhenLeftWithAnotherText)
{
    open("дом", 1);
    ui().ComboBox1->setFocus();
    ui().ComboBox1->setEditText(QStringLiteral("12"));
    // Moving the focus away is what makes the box check its text. "12" is no entry of its list and
    // falls back to the first size, while "3 (12 пт)" below is an entry and stays.
    ui().SynEdit1->setFocus();
    EXPECT_EQ(ui().ComboBox1->currentText(), QStringLiteral("1 (8 пт)"));
    ui().ComboBox1->setFocus();
    ui().ComboBox1->setEditText(QStringLiteral("3 (12 пт)"));
    ui().SynEdit1->setFocus();
    EXPECT_EQ(ui().ComboBox1->currentText(), QStringLiteral("3 (12 пт)"));
    // The tag takes the number in front of the bracket, 3, and not the point size. The caret is
    // still at 1 inside the word, as moving the focus does not shift it.
    key(Qt::Key_F2);
    EXPECT_EQ(editortext(), QStringLiteral("<font size=\"3\">дом</font>\r\n"));
    const QStringList colours{
        QStringLiteral("Black"), QStringLiteral("Maroon"),      QStringLiteral("Green"),
        QStringLiteral("Olive"), QStringLiteral("Navy"),        QStringLiteral("Purple"),
        QStringLiteral("Teal"),  QStringLiteral("Gray"),        QStringLiteral("Silver"),
        QStringLiteral("Red"),   QStringLiteral("Lime"),        QStringLiteral("Yellow"),
        QStringLiteral("Blue"),  QStringLiteral("Fuchsia"),     QStringLiteral("Aqua"),
        QStringLiteral("White"), QStringLiteral("Money Green"), QStringLiteral("Sky Blue"),
        QStringLiteral("Cream"), QStringLiteral("Medium Gray")};
    QStringList shown;
    for (int i = 0; i < ui().ColorBox1->count(); ++i) shown << ui().ColorBox1->itemText(i);
    // Compared as a list, so the order of the entries counts as well as their names.
    EXPECT_EQ(shown, colours);
}

// ---- Tags, title and description ----

TEST_F(WorkbenchEditing, SuggestionListRanksTagsAndAddsThemToTheField)
{
    // The list is built from this text with the blanks trimmed, the empty entry dropped and the
    // capital lowered, which leaves three tags.
    project.settagstext(QStringLiteral("Кот, собака,,дом"));
    const int a = open("кот и кот, дом");
    const int other = add(QStringLiteral("o.htm"), "o");
    project.setattribute(project.slot(other), documents::TagsField, QStringLiteral("кот"));
    click(a);
    ui().Edit1->setText(QStringLiteral("кот , ,собака"));
    ui().SynEdit1->setFocus();
    key(Qt::Key_Q, Qt::ControlModifier);
    QListWidget& list = window->suggestionlist();
    ASSERT_TRUE(list.isVisible());
    ASSERT_EQ(list.count(), 3);
    // Occurrences are counted in the open text, uses over the tags of the documents: "кот" is in
    // both documents, "собака" in one. Occurrences decide the order, so "дом" with 1 and no use
    // stands before "собака" with 0 and one use.
    const struct {
        const char16_t* tag;
        int occurrences, uses;
    } rows[] = {{u"кот", 2, 2}, {u"дом", 1, 0}, {u"собака", 0, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(window->suggestiontag(i), QString::fromUtf16(rows[i].tag));
        EXPECT_EQ(window->tag_occurrences(i), rows[i].occurrences);
        EXPECT_EQ(window->tag_uses(i), rows[i].uses);
    }
    // 13 pixels for each row and 5 more: 44 for three rows, and 18 for the single row of the
    // placeholder test.
    EXPECT_EQ(list.height(), 3 * 13 + 5);
    EXPECT_EQ(list.width(), ui().Edit1->width());
    // The bottom edge is fixed 21 pixels below the top of Panel3, whatever the number of rows, so
    // a longer list grows upwards. Both points are converted to Panel2, as the widgets have
    // different parents.
    EXPECT_EQ(list.mapTo(ui().Panel2, QPoint(0, list.height())).y(),
              ui().Panel3->mapTo(ui().Panel2, QPoint(0, 0)).y() + 21);
    EXPECT_EQ(list.mapTo(ui().Panel2, QPoint(0, 0)).x(),
              ui().Edit1->mapTo(ui().Panel2, QPoint(0, 0)).x());

    // The events go to the viewport, where an item view receives its mouse input and whose
    // coordinates visualItemRect() uses. Sent to the list itself, they would miss the row.
    const auto doubleclick = [&](int row) {
        const QRect r = list.visualItemRect(list.item(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, r.center());
    };
    doubleclick(1);
    // Adding a tag also tidies the field: "кот , ,собака" loses its blanks and its empty entry
    // before "дом" is put at the end.
    EXPECT_EQ(ui().Edit1->text(), QStringLiteral("кот,собака,дом"));
    EXPECT_EQ(project.attributes(project.slot(a)).tags, QStringLiteral("кот,собака,дом"));
    EXPECT_EQ(window->tag_uses(1), 1);
    // The tag is already in the field, so a second double click changes neither the text nor the
    // count of uses.
    doubleclick(1);
    EXPECT_EQ(ui().Edit1->text(), QStringLiteral("кот,собака,дом"));
    EXPECT_EQ(window->tag_uses(1), 1);
    EXPECT_TRUE(list.isVisible());

    // Enter adds every selected entry, in list order.
    ui().Edit1->setText(QStringLiteral("дом"));
    list.setFocus();
    // Takes away the selection left by the double clicks, so that Enter works on just the two rows
    // chosen next. They are selected from the bottom up to show that the list's order decides, not
    // the order of selecting.
    list.clearSelection();
    list.item(2)->setSelected(true);
    list.item(0)->setSelected(true);
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(ui().Edit1->text(), QStringLiteral("дом,кот,собака"));
    // The counts are those taken when the list was filled plus one for each tag added; they are
    // not recounted from the fields. Setting the field to "дом" took "кот" out of it, yet its
    // count goes from 2 to 3, and that of "собака" from 1 to 2.
    EXPECT_EQ(window->tag_uses(0), 3);
    EXPECT_EQ(window->tag_uses(2), 2);

    // Ctrl+Q while shown hides it; a resize hides it too.
    key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(list.isVisible());
    key(Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(list.isVisible());
    window->resize(window->width() + 10, window->height());
    EXPECT_FALSE(list.isVisible());

    // On a group: the message.
    click(group());
    window->addtags();
    EXPECT_EQ(said("message"),
              QStringList{QStringLiteral(
                  "Работа с метками возможна только в режиме редактирования документов.")});
}

TEST_F(WorkbenchEditing, EmptyProjectTagsOfferThePlaceholder)
{
    open("text");
    int opened = 0;
    // A counter takes the place of the callback that opens the tags window, so the test sees each
    // request without a window appearing.
    window->showtagswindow = [&] { ++opened; };
    window->addtags();
    QListWidget& list = window->suggestionlist();
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(window->suggestiontag(0), QStringLiteral("добавить метки в проект..."));
    EXPECT_EQ(list.height(), 18);
    // A single click is enough for the placeholder, while a real tag is added by a double click or
    // by Enter.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.item(0)).center());
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(opened, 1);
    // From the keys, Enter does what the click does; the placeholder never becomes a tag.
    window->addtags();
    ASSERT_TRUE(list.isVisible());
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(ui().Edit1->text(), QString());
}

TEST_F(WorkbenchEditing, SelectedTextBecomesATag)
{
    project.settagstext(QStringLiteral("кот"));
    const int a = open("x  Новая Метка y");
    // 14 characters from offset 1: two blanks, the eleven of "Новая Метка" and one blank. The tag
    // comes out trimmed and in lower case, and goes both to the document's field and to the
    // project's list.
    window->editor().setselection(1, 14);
    key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(ui().Edit1->text(), QStringLiteral("новая метка"));
    EXPECT_EQ(project.tagstext(), QStringLiteral("кот,новая метка"));
    EXPECT_EQ(project.state(a), ChangedState);
    // Again: nothing doubles.
    key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(ui().Edit1->text(), QStringLiteral("новая метка"));
    EXPECT_EQ(project.tagstext(), QStringLiteral("кот,новая метка"));
    // From the title field.
    ui().Edit2->setText(QStringLiteral("Большой Дом"));
    ui().Edit2->setFocus();
    // "Большой " takes 8 characters, so 3 from there are "Дом". The selection is taken from the
    // field that has the focus, not from the editor, where the earlier one was made.
    ui().Edit2->setSelection(8, 3);
    key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(ui().Edit1->text(), QStringLiteral("новая метка,дом"));
    // With the focus in the tags field itself nothing happens.
    ui().Edit1->setFocus();
    // All of the field is selected so that there is something to take. If this field counted as a
    // source, "новая метка,дом" would be added as a tag.
    ui().Edit1->selectAll();
    key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(project.tagstext(), QStringLiteral("кот,новая метка,дом"));
    EXPECT_EQ(ui().Edit1->text(), QStringLiteral("новая метка,дом"));
}

TEST_F(WorkbenchEditing, FieldsWriteTheSlotAndMarkTheDocument)
{
    const int a = add(QStringLiteral("a.htm"), "alpha");
    const int b = add(QStringLiteral("b.htm"), "beta");
    project.setattribute(project.slot(a), documents::TitleField, QStringLiteral("старый"));
    // Each switch fills the fields from code, which changes their texts just as typing does. If
    // that filling counted as an edit, the state checked below would already be changed.
    click(a);
    click(b);
    click(a);
    // Selecting never changes the state.
    EXPECT_EQ(project.state(a), UnchangedState);
    EXPECT_EQ(ui().Edit2->text(), QStringLiteral("старый"));
    ui().Edit2->setFocus();
    QTest::keyClicks(ui().Edit2, QStringLiteral("!"));
    EXPECT_EQ(project.attributes(project.slot(a)).title, QStringLiteral("старый!"));
    EXPECT_EQ(ui().Edit2->toolTip(), QStringLiteral("старый!"));
    EXPECT_EQ(project.state(a), ChangedState);
    ui().Edit1->setText(QStringLiteral(" кот ,, дом"));
    // The slot gets the tidied list, while the field and its tooltip keep the text as typed.
    // Rewriting the field at each change would move the caret under the user's hands.
    EXPECT_EQ(project.attributes(project.slot(a)).tags, QStringLiteral("кот,дом"));
    EXPECT_EQ(ui().Edit1->toolTip(),
              QStringLiteral(" кот ,, дом\r\nctrl+Q - добавить метки\r\nctrl+W - добавление "
                             "выделенного текста статьи или заголовка в поле метки"));
    ui().RichEdit3->setPlainText(QStringLiteral("строка 1\nстрока 2"));
    // The field separates its lines with \n, and the slot holds them with \r\n.
    EXPECT_EQ(project.attributes(project.slot(a)).description,
              QStringLiteral("строка 1\r\nстрока 2"));
    // The next switch writes the cache copy.
    click(b);
    // The text was not touched; the edits of the fields alone mark the document as changed and so
    // cause the copy to be written. Its name is the slot number, "_" and the file's name, and its
    // text has the closing line break the editor adds.
    EXPECT_EQ(program.read(QStringLiteral("cache/%1_a.htm").arg(project.slot(a))),
              QByteArray("alpha\r\n"));

    // cleartags: every slot, no state change, the field emptied without its handler.
    click(a);
    // Written straight into the slot, which leaves the state of this document as it was. The last
    // check can then tell whether cleartags() marks a document it empties.
    project.setattribute(project.slot(b), documents::TagsField, QStringLiteral("x"));
    window->cleartags();
    EXPECT_EQ(ui().Edit1->text(), QString());
    EXPECT_EQ(project.attributes(project.slot(a)).tags, QString());
    EXPECT_EQ(project.attributes(project.slot(b)).tags, QString());
    EXPECT_EQ(project.state(b), UnchangedState);
}

} // namespace
