#include "support/test_support.h"
#include "widgets/code_edit.h"
#include "widgets/code_edit_adapter.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using hv::widgets::CodeEdit;
using hv::widgets::CodeEditAdapter;

TEST(CodeEditAdapter, CountsLineBreaksAsTwoAndSettingIsNoEdit)
{
    CodeEdit edit;
    CodeEditAdapter adapter(edit);
    QSignalSpy edited(&adapter, &CodeEditAdapter::edited);
    adapter.settext(QStringLiteral("ab\r\ncd\nef"));
    EXPECT_EQ(adapter.text(), QStringLiteral("ab\r\ncd\r\nef"));
    EXPECT_EQ(adapter.textlength(), int(adapter.text().size()));
    EXPECT_EQ(edited.count(), 0);

    const struct {
        int start;
        int length;
        int controlstart;
        int controllength;
        int readstart;
        int readlength;
    } cases[] = {
        {4, 2, 3, 2, 4, 2},   // "cd"
        {0, 10, 0, 8, 0, 10}, // all of it
        {3, 0, 2, 0, 2, 0},   // between CR and LF: the end of the line
        {1, 2, 1, 1, 1, 1},   // ends between CR and LF
        {1, 3, 1, 2, 1, 3},   // ends after the line break
        {9, 50, 7, 1, 9, 1},  // past the end: clipped
    };
    for (const auto& c : cases) {
        adapter.setselection(c.start, c.length);
        EXPECT_EQ(edit.selectionstart(), c.controlstart) << c.start;
        EXPECT_EQ(edit.selectionlength(), c.controllength) << c.start;
        EXPECT_EQ(adapter.selectionstart(), c.readstart) << c.start;
        EXPECT_EQ(adapter.selectionlength(), c.readlength) << c.start;
    }

    adapter.setselection(4, 2);
    adapter.replaceselection(QStringLiteral("x\r\ny"));
    EXPECT_EQ(adapter.text(), QStringLiteral("ab\r\nx\r\ny\r\nef"));
    EXPECT_EQ(adapter.selectionstart(), 8);
    EXPECT_EQ(edited.count(), 1);
    edit.undo();
    EXPECT_EQ(adapter.text(), QStringLiteral("ab\r\ncd\r\nef"));
    EXPECT_EQ(edited.count(), 2);
    adapter.settext(QString());
    EXPECT_EQ(edited.count(), 2);
    EXPECT_EQ(adapter.textlength(), 0);
}

TEST(CodeEditAdapter, KeepsSeparatorsAndCountsAParagraphSeparatorAsOneCharacter)
{
    // The control shows the paragraph separator as a line break; the text has it as one
    // character, so offsets behind it are one less than behind a CR LF.
    CodeEdit edit;
    CodeEditAdapter adapter(edit);
    const QString text = QString::fromUtf16(u"Цена\u00A0100\r\nab\u2029cd\u2028e");
    adapter.settext(text);
    EXPECT_EQ(adapter.text(), text);
    EXPECT_EQ(adapter.textlength(), int(text.size()));

    const struct {
        int start;
        int length;
        int controlstart;
        int controllength;
        int readstart;
        int readlength;
    } cases[] = {
        {13, 2, 12, 2, 13, 2}, // "cd", behind the paragraph separator
        {10, 3, 9, 3, 10, 3},  // "ab" and the separator
        {12, 0, 11, 0, 12, 0}, // right before the separator
        {9, 0, 8, 0, 8, 0},    // between CR and LF: the end of the line
        {16, 9, 15, 1, 16, 1}, // the last letter, behind the line separator; clipped
    };
    for (const auto& c : cases) {
        adapter.setselection(c.start, c.length);
        EXPECT_EQ(edit.selectionstart(), c.controlstart) << c.start;
        EXPECT_EQ(edit.selectionlength(), c.controllength) << c.start;
        EXPECT_EQ(adapter.selectionstart(), c.readstart) << c.start;
        EXPECT_EQ(adapter.selectionlength(), c.readlength) << c.start;
    }

    adapter.setselection(13, 2);
    adapter.replaceselection(QStringLiteral("x\r\ny"));
    EXPECT_EQ(adapter.text(), QString::fromUtf16(u"Цена\u00A0100\r\nab\u2029x\r\ny\u2028e"));
    EXPECT_EQ(adapter.textlength(), int(adapter.text().size()));
    EXPECT_EQ(adapter.selectionstart(), 17);
}

TEST(CodeEditAdapter, FirstVisibleLineFromOne)
{
    CodeEdit edit;
    edit.resize(400, 200);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    CodeEditAdapter adapter(edit);
    QStringList lines;
    for (int i = 1; i <= 200; ++i) lines << QStringLiteral("line %1").arg(i);
    adapter.settext(lines.join(QStringLiteral("\r\n")));
    EXPECT_EQ(adapter.firstvisibleline(), 1);
    QSignalSpy scrolled(&adapter, &CodeEditAdapter::scrolled);
    adapter.setfirstvisibleline(50);
    EXPECT_EQ(adapter.firstvisibleline(), 50);
    ASSERT_FALSE(scrolled.isEmpty());
    EXPECT_EQ(scrolled.last().at(0).toInt(), 50);
    adapter.setfirstvisibleline(0);
    EXPECT_EQ(adapter.firstvisibleline(), 1);
}

} // namespace
