#pragma once
// Clicks as the system delivers them: each press and release goes into the application's
// window through the window system's queue, stamped with the time the user made it, so that the
// application itself tells a double click by those times, makes the context menu of a right
// press, and drops what reaches a disabled widget. QTest's clicks on a widget skip all of that
// (QTest::mouseDClick sends the double-click event alone, and a right click makes no menu).

#include <QApplication>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace hv::test {

// The point of `widget` in its window's coordinates, where the window system reports it.
inline QPoint inwindow(QWidget* widget, QPoint at)
{
    QWindow* window = widget->window()->windowHandle();
    return window->mapFromGlobal(widget->mapToGlobal(at));
}

// A press and a release of `button`; the next click of a test is no double click with it.
// Between the two the application runs what the press set off, and `between` runs (what else
// happens meanwhile).
inline void systemclick(QWidget* widget, Qt::MouseButton button, QPoint at,
                        const std::function<void()>& between = {})
{
    QWindow* window = widget->window()->windowHandle();
    const QPoint pos = inwindow(widget, at);
    QTest::mousePress(window, button, {}, pos);
    if (between) {
        QApplication::processEvents();
        between();
    }
    QTest::mouseRelease(window, button, {}, pos, 10);
}

// A double click as a user makes it: press, release, the second press `gap` ms after the
// first release, release. Between the two clicks the application runs what the first click
// set off (a window listing the folder just chosen, rows coming in), and `between` runs (what
// else happens meanwhile); the second click does not wait for the widget to take input again,
// as a user's does not. The times stay the user's however long the program takes: the system
// stamps its events when they are made, not when the program reads them.
inline void doubleclick(QWidget* widget, QPoint at, const std::function<void()>& between = {},
                        int gap = 120)
{
    QWindow* window = widget->window()->windowHandle();
    const QPoint pos = inwindow(widget, at);
    QTest::mousePress(window, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(window, Qt::LeftButton, {}, pos, 10);
    // QTest moves its clock on past the double-click interval after a release (so that two
    // clicks of a test are not read as a double click): the user's second press comes `gap` ms
    // after the release.
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    QApplication::processEvents();
    if (between) between();
    QTest::mousePress(window, Qt::LeftButton, {}, pos, gap);
    QTest::mouseRelease(window, Qt::LeftButton, {}, pos, 10);
}

} // namespace hv::test
