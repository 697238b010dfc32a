#pragma once
// A double click as a user makes it and a widget receives it: press, release, a pause, the
// second press (which arrives as the double-click event), release. QTest::mouseDClick sends the
// double-click event alone, so a widget that reacts to the first click (a window listing the
// folder just chosen) never gets the chance to move the rows before the second.

#include "support/wait_until.h"

#include <QPoint>
#include <QTest>
#include <QWidget>

namespace hv::test {

// `gap`: the pause between the two clicks, within the double-click interval; events run during
// it as they do for a user. A widget the first click disabled (a window busy with what it
// started) takes the second click once it takes input again, as a user waits for it.
inline void doubleclick(QWidget* widget, QPoint at, int gap = 120)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    // The release moved the time stamp on past the double-click interval (so that two clicks of
    // a test do not read as a double click): the second press follows the first by `gap`.
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    QTest::qWait(gap);
    waituntil([widget] { return widget->isEnabled(); });
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at, gap);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

} // namespace hv::test
