#pragma once
// Selects text in a code view as a user does with the mouse.

#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace hv::test {

// Selects from `from` to `to` in a text view: a click at the first place, a click with Shift at
// the second.
inline void dragselect(QPlainTextEdit* view, int from, int to)
{
    const auto at = [view](int pos) {
        QTextCursor c(view->document());
        c.setPosition(pos);
        return view->cursorRect(c).center();
    };
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at(from));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(to));
    ASSERT_EQ(view->textCursor().selectionStart(), from);
    ASSERT_EQ(view->textCursor().selectionEnd(), to);
}

} // namespace hv::test
