// The code editor: positions with one per line break, the selection with CR, single undo steps
// for its insertions, colouring that leaves the document alone, and the HTML colours.

#include "support/test_support.h"
#include "widgets/code_edit.h"
#include "widgets/html_highlighter.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <functional>

using hv::widgets::CodeEdit;
using hv::widgets::HtmlHighlighter;

namespace {

// Counts the pixels that have exactly this colour, leaving alpha out. Blended pixels at smoothed
// letter edges do not count, so the tests draw large letters and ask for a minimum, not an exact
// number.
int countcolour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) ++n;
    return n;
}

} // namespace

TEST(CodeEdit, LineBreaksCountOnceAndSelectAsCr)
{
    struct Case {
        const char* text;
        // Counted in characters of the decoded text, with CR LF as one: "ab", "cd" and "ef" plus
        // two breaks make 8.
        int length;
        const char* all; // the whole text selected
        int start, count;
        const char* part;
    } cases[] = {
        {"ab\r\ncd\nef", 8, "ab\rcd\ref", 3, 2, "cd"},
        {"ab\r\ncd\nef", 8, "ab\rcd\ref", 1, 3, "b\rc"},
        {"a\rb", 3, "a\rb", 1, 1, "\r"},
        {"x\r\n\r\ny", 4, "x\r\ry", 2, 2, "\ry"},
        {"\xd0\xbf\xd1\x80\xd0\xb8\r\n\xd0\xb2", 5, "\xd0\xbf\xd1\x80\xd0\xb8\r\xd0\xb2", 2, 2,
         "\xd0\xb8\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CodeEdit edit;
        edit.setPlainText(QString::fromUtf8(c.text));
        EXPECT_EQ(edit.textlength(), c.length);
        // The caret walks through length + 1 positions from the start to the end.
        edit.moveCursor(QTextCursor::Start);
        int steps = 0;
        // The limit of 100 keeps a caret that has stopped moving from hanging the test.
        while (edit.textCursor().position() < edit.textlength() && steps < 100) {
            QTest::keyClick(&edit, Qt::Key_Right);
            ++steps;
        }
        // One key press for each position shows that the caret never stops inside a CR LF pair.
        EXPECT_EQ(steps, c.length);
        // A count far past the end must be cut to the text, as the length check below confirms.
        edit.setselection(0, 1000);
        EXPECT_EQ(edit.selectedtext(), QString::fromUtf8(c.all));
        EXPECT_EQ(edit.selectionstart(), 0);
        EXPECT_EQ(edit.selectionlength(), c.length);
        edit.setselection(c.start, c.count);
        EXPECT_EQ(edit.selectedtext(), QString::fromUtf8(c.part));
    }
}

TEST(CodeEdit, WrapAndReplaceAreOneUndoStepEach)
{
    CodeEdit edit;
    edit.show();
    edit.setPlainText(QStringLiteral("hello world\nline"));
    edit.moveCursor(QTextCursor::End);
    // The typed letter is an undo step of its own. It shows later that undoing the wrap does not
    // take earlier typing with it.
    QTest::keyClicks(&edit, QStringLiteral("X"));
    ASSERT_EQ(edit.toPlainText(), QStringLiteral("hello world\nlineX"));

    // A selection over a line break keeps its line break inside the wrap.
    edit.setselection(6, 10);
    edit.wrapselection(QStringLiteral("<b>"), QStringLiteral("</b>"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("hello <b>world\nline</b>X"));
    // 6 before the selection + 3 for "<b>" + 10 selected + 4 for "</b>" = 23, right behind the
    // closing tag.
    EXPECT_EQ(edit.textCursor().position(), 23);
    EXPECT_FALSE(edit.textCursor().hasSelection());
    // The first undo must remove both tags at once, and the second one the typed "X".
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("hello world\nlineX"));
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("hello world\nline"));

    edit.setselection(0, 5);
    edit.replaceselection(QStringLiteral("<HV_GRAN_1!>\r\nx"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("<HV_GRAN_1!>\nx world\nline"));
    // The marker has 12 characters, the CR LF counts as one and "x" is one more: 14.
    EXPECT_EQ(edit.textCursor().position(), 14);
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("hello world\nline"));
}

TEST(CodeEdit, WrapPutsTheCaretWhereAsked)
{
    struct Case {
        const char *open, *close;
        // Counted back from the end of the whole wrap and held at its start. For the image row the
        // wrap ends at 1 + 10 + 4 + 2 = 17, and 2 back from there is 15.
        int caretfromend;
        int caret;
    } cases[] = {
        {"<b>", "</b>", 0, 12},                   // "a<b>word</b>" end
        {"<img src=\"", "\">", 2, 15},            // right after the selection
        {"<a href=\"\">", "</a>", 4 + 4 + 2, 10}, // between the address quotes
        {"<p>", "</p>", 1000, 1},                 // never before the wrap's start
    };
    for (const Case& c : cases) {
        CodeEdit edit;
        edit.setPlainText(QStringLiteral("aword"));
        edit.setselection(1, 4);
        edit.wrapselection(QString::fromUtf8(c.open), QString::fromUtf8(c.close), c.caretfromend);
        EXPECT_EQ(edit.textCursor().position(), c.caret) << c.open;
    }
}

TEST(CodeEdit, TabKeyPutsSpacesToTheNextStop)
{
    CodeEdit edit;
    edit.settabwidth(4);
    edit.setPlainText(QStringLiteral("a"));
    edit.moveCursor(QTextCursor::End);
    // The caret is in column 1, so three spaces reach the stop at 4. The next Tab starts on a stop
    // and adds a full four.
    QTest::keyClick(&edit, Qt::Key_Tab);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("a   "));
    QTest::keyClick(&edit, Qt::Key_Tab);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("a       "));
    EXPECT_FALSE(edit.toPlainText().contains(QLatin1Char('\t')));
}

// Where Tab is content, Ctrl+Tab and Ctrl+Shift+Tab leave the editor; an editor that holds a
// list (Tab changes the focus) passes Tab on and puts no spaces in.
TEST(CodeEdit, CtrlTabLeavesAndAListEditorPassesTabOn)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The three inner widgets get the window as parent through the layout and are deleted with it,
    // so they need no cleanup here.
    auto* before = new QLineEdit;
    auto* edit = new CodeEdit;
    auto* after = new QLineEdit;
    // The order of adding matters: the moves below expect the focus to run from before to edit to
    // after.
    for (QWidget* w :
         {static_cast<QWidget*>(before), static_cast<QWidget*>(edit), static_cast<QWidget*>(after)})
        layout->addWidget(w);
    window.show();
    window.activateWindow();
    // QApplication::focusWidget() answers for the active window, so the focus checks mean nothing
    // until this one is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Ctrl+Shift+Tab is tried both as Key_Backtab and as Key_Tab with Shift, and each form has to
    // go back.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget* reached;
    } moves[] = {
        {Qt::Key_Tab, Qt::ControlModifier, after},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, before},
        {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, before},
    };
    for (const auto& m : moves) {
        edit->setFocus();
        QApplication::processEvents();
        QTest::keyClick(edit, m.key, m.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), m.reached) << int(m.key) << ' ' << int(m.modifiers);
        EXPECT_TRUE(edit->toPlainText().isEmpty());
    }
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), edit) << "Tab is content";
    EXPECT_FALSE(edit->toPlainText().isEmpty());

    // Removes the spaces that Tab has just put in; the last check needs an empty editor.
    edit->clear();
    edit->setTabChangesFocus(true);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    // The focus is on the widget after the editor now, so it has to come back before the other
    // direction is tried.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
    EXPECT_TRUE(edit->toPlainText().isEmpty());
}

TEST(CodeEdit, ColouringLeavesTheDocumentAloneAndShows)
{
    CodeEdit edit;
    edit.resize(400, 120);
    QFont big = edit.font();
    // Large letters have strokes wide enough to hold pixels of the pure colour, which is what
    // countcolour needs.
    big.setPixelSize(28);
    edit.setFont(big);
    edit.setPlainText(QStringLiteral("WWWWWW\nWWWWWW"));
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    const QString before = edit.toPlainText();
    // Taken after the text is set, because setting it changes the document as well. Only the
    // effect of the colouring is compared.
    const int revision = edit.document()->revision();
    const bool undo = edit.document()->isUndoAvailable();

    // The fuchsia range starts at 7, the first letter of the second line: the first line takes 0
    // to 5 and its break is 6.
    const QRgb red = qRgb(255, 0, 0), fuchsia = qRgb(255, 0, 255);
    EXPECT_EQ(countcolour(edit.grab().toImage(), red), 0);
    // The whole text grey, then red and fuchsia over it: the later range wins.
    edit.colourranges(
        {{0, edit.textlength(), QColor(Qt::gray)}, {0, 3, QColor(red)}, {7, 3, QColor(fuchsia)}});
    const QImage coloured = edit.grab().toImage();
    EXPECT_GT(countcolour(coloured, red), 20);
    EXPECT_GT(countcolour(coloured, fuchsia), 20);
    EXPECT_EQ(edit.toPlainText(), before);
    // An unchanged revision shows that the colours did not go in as document edits, which would
    // also reach the undo history.
    EXPECT_EQ(edit.document()->revision(), revision);
    EXPECT_EQ(edit.document()->isUndoAvailable(), undo);
    EXPECT_FALSE(edit.document()->isModified());

    edit.clearcolours();
    // Back to the zero measured before the colouring, so no range outlives the clearing.
    EXPECT_EQ(countcolour(edit.grab().toImage(), red), 0);
    EXPECT_EQ(edit.toPlainText(), before);
}

TEST(CodeEdit, RangesThatTouchEachShowTheirColour)
{
    CodeEdit edit;
    edit.resize(500, 80);
    QFont big = edit.font();
    big.setPixelSize(28);
    edit.setFont(big);
    edit.setPlainText(QStringLiteral("WWWWWWWWWWWW"));
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    // Four ranges, each starting where the one before ends, as the boundary editor colours
    // start, content, end and the rest.
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 0, 255), qRgb(0, 128, 0)};
    QList<CodeEdit::ColouredRange> ranges;
    // The ranges start at 0, 3, 6 and 9 and cover the 12 letters without a gap or an overlap.
    for (int i = 0; i < 4; ++i) ranges.append({i * 3, 3, QColor(colours[i])});
    edit.colourranges(ranges);
    const QImage coloured = edit.grab().toImage();
    // Each colour is counted by itself, so a range swallowed by its neighbour is named in the
    // failure.
    for (const QRgb colour : colours)
        EXPECT_GT(countcolour(coloured, colour), 20) << QColor(colour).name().toStdString();
}

TEST(CodeEdit, SelectionStaysVisibleWithoutFocus)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new CodeEdit;
    auto* other = new QLineEdit;
    layout->addWidget(edit);
    layout->addWidget(other);
    edit->setPlainText(QStringLiteral("WWWWWWWWWW\nWWWWWWWWWW"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    // 15 positions are the ten letters of the first line, its break and four letters of the
    // second.
    edit->setselection(0, 15);
    other->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(edit->hasFocus());
    // Taken from the Active group on purpose: the selection has to keep this colour after the
    // focus has gone, not fade to the inactive one.
    const QRgb highlight = edit->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    EXPECT_GT(countcolour(edit->grab().toImage(), highlight), 100);
}

TEST(CodeEdit, LargePageShowsReadOnlyWithoutHistory)
{
    CodeEdit edit;
    edit.sethtmlhighlighting(true);
    // Filled to at least 5 * 1024 * 1024 characters, with Russian text and CR LF breaks in every
    // line.
    QString page;
    const QString line =
        QStringLiteral("<div class=\"x\">текст &amp; <a href=\"/p\">ссылка</a></div>\r\n");
    while (page.size() < 5 * 1024 * 1024) page += line;
    edit.showpage(page);
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_FALSE(edit.document()->isUndoAvailable());
    // Each CR LF is two characters in the string but one position in the editor, so one is taken
    // off for each pair.
    EXPECT_EQ(edit.textlength(), page.size() - page.count(QLatin1String("\r\n")));
    EXPECT_EQ(edit.textCursor().position(), 0);
    // A small page afterwards is highlighted again.
    edit.showpage(QStringLiteral("<b>x</b>"));
    QTextBlock block = edit.document()->firstBlock();
    // The highlighter's colours are in the formats of the block's layout, so an empty list would
    // mean that it did not run for this page.
    EXPECT_FALSE(block.layout()->formats().isEmpty());
}

// Read-only, whether set directly or through showpage, the view keeps a caret that the keyboard
// moves and selects with; the text stays as it was.
TEST(CodeEdit, ReadOnlyViewMovesAndSelectsWithTheKeyboard)
{
    const QString text = QStringLiteral("<p>first line</p>\n<div class=x>second line</div>\nend");
    // Both ways to a read-only view go through the same steps, so neither may lose the caret.
    const struct {
        const char* name;
        std::function<void(CodeEdit&)> readonly;
    } ways[] = {
        {"setReadOnly",
         [&](CodeEdit& e) {
             e.setPlainText(text);
             e.setReadOnly(true);
         }},
        {"showpage", [&](CodeEdit& e) { e.showpage(text); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        CodeEdit edit;
        way.readonly(edit);
        edit.resize(900, 300); // no line wraps
        edit.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
        edit.setFocus();
        ASSERT_TRUE(edit.isReadOnly());
        // A read-only view may let only the mouse select; the key steps below depend on this flag.
        EXPECT_TRUE(edit.textInteractionFlags() & Qt::TextSelectableByKeyboard);
        EXPECT_TRUE(edit.textInteractionFlags() & Qt::TextSelectableByMouse);

        // The steps build on each other: each starts from the caret and selection the one before
        // has left. The first line has 17 characters and a break, so the second starts at 18, ends
        // 30 further on at 48, and the text ends at 52.
        const struct {
            QKeyCombination key;
            int caret;
            const char* selected;
        } steps[] = {
            {Qt::CTRL | Qt::Key_Home, 0, ""},
            {QKeyCombination(Qt::Key_Down), 18, ""},
            {QKeyCombination(Qt::Key_End), 48, ""},
            {QKeyCombination(Qt::Key_Home), 18, ""},
            {Qt::SHIFT | Qt::Key_End, 48, "<div class=x>second line</div>"},
            {Qt::SHIFT | Qt::Key_Left, 47, "<div class=x>second line</div"},
            {QKeyCombination(Qt::Key_End), 48, ""},
            {Qt::CTRL | Qt::Key_End, 52, ""},
            {Qt::SHIFT | Qt::CTRL | Qt::Key_Home, 0,
             "<p>first line</p>\r<div class=x>second line</div>\rend"},
        };
        for (const auto& step : steps) {
            QTest::keyClick(&edit, step.key.key(), step.key.keyboardModifiers());
            EXPECT_EQ(edit.textCursor().position(), step.caret) << step.selected;
            // Line breaks in a selection read as CR, as in the last step, although the text was
            // set with "\n".
            EXPECT_EQ(edit.selectedtext(), QString::fromLatin1(step.selected));
        }
        // Typing changes nothing.
        QTest::keyClicks(&edit, QStringLiteral("xyz"));
        // The last step has left the whole text selected, so an edit that got through would wipe
        // it out and could not be missed.
        QTest::keyClick(&edit, Qt::Key_Delete);
        EXPECT_EQ(edit.toPlainText(), text);
    }
}

TEST(HtmlHighlighter, ColoursEachKindAcrossLines)
{
    CodeEdit edit;
    edit.sethtmlhighlighting(true);
    const HtmlHighlighter highlighter(nullptr); // for its colours
    const QTextDocument& doc = *edit.document();
    using K = HtmlHighlighter::Kind;
    edit.setPlainText(QStringLiteral("<a href=\"x\">&amp; text <!-- one\n"
                                     "two --> <HV_GRAN_1!> [VALUE] [HTMTOTXT:abc] plain\n"
                                     "<img alt=\"long\n"
                                     "value\" src=x>"));
    struct Case {
        int line;
        const char* piece; // found in that line
        // Picks the character that is tested: offset 1 in "<a" is the letter, not the bracket.
        int offset;        // into the piece
        K kind;
    } cases[] = {
        {0, "<a", 1, K::Tag},        {0, "href", 0, K::Attribute},
        {0, "\"x\"", 1, K::Value},   {0, "&amp;", 2, K::Entity},
        {0, "<!--", 0, K::Comment},  {0, "one", 0, K::Comment},
        {1, "two", 0, K::Comment},   {1, "<HV_GRAN_1!>", 4, K::Macro},
        {1, "[VALUE]", 3, K::Macro}, {1, "[HTMTOTXT:abc]", 10, K::Macro},
        {2, "alt", 0, K::Attribute}, {3, "value", 0, K::Value},
        {3, "src", 0, K::Attribute},
    };
    for (const Case& c : cases) {
        const QTextBlock block = doc.findBlockByNumber(c.line);
        const int pos = int(block.text().indexOf(QString::fromUtf8(c.piece))) + c.offset;
        // A piece that is not in its line gives -1 + offset, which is less than offset, so a wrong
        // row stops here.
        ASSERT_GE(pos, c.offset) << c.piece;
        // Stays an invalid colour when no range covers the position, and then equals none of the
        // highlighter's colours. Where ranges overlap, the last one is taken.
        QColor found;
        for (const QTextLayout::FormatRange& r : block.layout()->formats())
            if (pos >= r.start && pos < r.start + r.length) found = r.format.foreground().color();
        EXPECT_EQ(found, highlighter.format(c.kind).foreground().color()) << c.piece;
    }
    // Plain text after the comment stays plain.
    const QTextBlock line1 = doc.findBlockByNumber(1);
    const int plain = int(line1.text().indexOf(QLatin1String("plain")));
    // No range at all may cover the word; a range in the default colour would fail too.
    for (const QTextLayout::FormatRange& r : line1.layout()->formats())
        EXPECT_FALSE(plain >= r.start && plain < r.start + r.length);
}
