#include "widgets/window_work.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace hv::widgets {

CloseWatch::CloseWatch(QWidget& window, std::function<void()> stop)
    : QObject(&window), window_(window), type_(window.metaObject()), stop_(std::move(stop))
{
    window.installEventFilter(this);
}

bool CloseWatch::eventFilter(QObject* watched, QEvent* event)
{
    // A spontaneous hide comes from the window system: the window was minimised.
    if (watched != &window_ || event->type() != QEvent::Hide || event->spontaneous()) return false;
    // A window destroyed while shown is hidden by its base classes' destructors, when what the
    // stop reaches is gone: the window's class is then no longer the one that asked.
    if (window_.metaObject()->inherits(type_)) {
        const QPointer<CloseWatch> self(this);
        stop_();
        if (self) emit stopped();
    }
    return false;
}

void stopwhenclosed(QWidget& window, std::function<void()> stop)
{
    new CloseWatch(window, std::move(stop));
}

void hideotherwindows(const QWidget& keep, const QWidget* alsokeep)
{
    // A window's stop may make or remove windows: the list is taken first and held weakly.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &keep && w != alsokeep) windows.append(w);
    for (const QPointer<QWidget>& w : windows)
        if (w && w->isVisible()) w->hide();
}

} // namespace hv::widgets

#include "moc_window_work.cpp"
