#pragma once
// The ways a window is closed while its work goes on: Esc, its own close (the title bar's button,
// the window manager), and the program's close-down, which hides every window of the program.

#include "widgets/window_work.h"

#include <QTest>
#include <QWidget>

namespace hv::test {

enum class CloseWay { esc, button, program };

inline constexpr CloseWay closeways[] = {CloseWay::esc, CloseWay::button, CloseWay::program};

inline const char* closewayname(CloseWay way)
{
    switch (way) {
    case CloseWay::esc:
        return "Esc";
    case CloseWay::button:
        return "its close button";
    case CloseWay::program:
        break;
    }
    return "the program's close-down";
}

inline void closewindow(QWidget& window, CloseWay way)
{
    switch (way) {
    case CloseWay::esc:
        QTest::keyClick(&window, Qt::Key_Escape);
        return;
    case CloseWay::button:
        window.close();
        return;
    case CloseWay::program:
        break;
    }
    // The main window is the one the close-down keeps.
    QWidget mainwindow;
    widgets::hideotherwindows(mainwindow);
}

} // namespace hv::test
