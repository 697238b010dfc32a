#pragma once
// What a window starts ends with the window: closing it (Esc, its own close button, the window
// manager, or the program's close-down, which hides every window it owns) stops the work as the
// window's stop button does. Minimising the window is no close.

#include <QObject>

#include <functional>

class QEvent;
class QWidget;

namespace hv::widgets {

// `stop` is called each time the window is hidden by the program or the user, not when the
// window system hides it (minimising), nor once the window's class (it has Q_OBJECT) is being
// destroyed. It runs in the GUI thread and must not wait.
void stopwhenclosed(QWidget& window, std::function<void()> stop);

// The program's close-down: every visible window of the program but `keep` (and `alsokeep`)
// is hidden, so that each stops what it started; a modal box among them leaves its nested loop.
void hideotherwindows(const QWidget& keep, const QWidget* alsokeep = nullptr);

// What stopwhenclosed leaves on the window, as its child: one for each stop, which says when
// its stop has run.
class CloseWatch : public QObject {
    Q_OBJECT
public:
    CloseWatch(QWidget& window, std::function<void()> stop);

signals:
    void stopped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    const QMetaObject* type_;
    std::function<void()> stop_;
};

} // namespace hv::widgets
