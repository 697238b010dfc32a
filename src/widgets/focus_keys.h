#pragma once
// The keyboard's way out of a control where Tab is content (a code editor, a web page): Ctrl+Tab
// moves the focus on, Ctrl+Shift+Tab back, as in the text views of the desktop.

#include <QKeyEvent>

namespace hv::widgets {

enum class FocusMove { none, next, previous };

inline FocusMove focusmovekey(const QKeyEvent& event)
{
    if (!(event.modifiers() & Qt::ControlModifier)) return FocusMove::none;
    if (event.key() == Qt::Key_Backtab) return FocusMove::previous;
    if (event.key() != Qt::Key_Tab) return FocusMove::none;
    return (event.modifiers() & Qt::ShiftModifier) ? FocusMove::previous : FocusMove::next;
}

} // namespace hv::widgets
