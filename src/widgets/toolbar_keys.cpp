/*
 * Gives rows of tool buttons and whole windows their keyboard handling through Qt event filters. A
 * ToolbarKeys object watches one bar and each button it finds there, keeping a single button open
 * to Tab and the others without focus. Changes to the bar or its buttons lead to sync, which picks
 * that stop afresh, while key presses on a button move the stop, open a menu or click. DesktopKeys
 * is independent of the bars: it sits on the application and answers F10 and Shift+F10. Both
 * filters belong to a QObject parent, the bar or the owner, and go with it.
 */
#include "widgets/toolbar_keys.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

namespace hv::widgets {

namespace {

// Dynamic property that marks a bar which already has its filter, so that calling keyboardtoolbar
// twice adds only one.
const char* const toolbarmark = "hv_keyboard_toolbar";

// Qt flags keys of the numeric pad with KeypadModifier. Unless it is masked out, the pad's Enter
// would never compare equal to NoModifier and would not press a button.
Qt::KeyboardModifiers plain(const QKeyEvent& key)
{
    return key.modifiers() & ~Qt::KeypadModifier;
}

class ToolbarKeys : public QObject {
public:
    explicit ToolbarKeys(QWidget& bar) : QObject(&bar), bar_(bar)
    {
        bar.setProperty(toolbarmark, true);
        bar.installEventFilter(this);
        sync();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &bar_) {
            switch (event->type()) {
            case QEvent::ChildAdded:
            case QEvent::ChildRemoved:
            case QEvent::ActionAdded:
            case QEvent::ActionRemoved:
                // The buttons of a new action are made after the event: look once they are.
                QMetaObject::invokeMethod(this, &ToolbarKeys::sync, Qt::QueuedConnection);
                break;
            default:
                break;
            }
            return false;
        }
        // From here on the event belongs to a button. A stop that is hidden or disabled hands over
        // to another button at once through sync; returning false lets the button handle the event
        // as usual.
        auto* button = qobject_cast<QToolButton*>(watched);
        if (!button) return false;
        switch (event->type()) {
        case QEvent::EnabledChange:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            sync();
            return false;
        case QEvent::FocusIn:
            // A button reached by the mouse or by a command becomes the bar's stop as well.
            if (usable(button) && button != stop_) setstop(button);
            return false;
        case QEvent::KeyPress:
            return keypress(*button, *static_cast<QKeyEvent*>(event));
        default:
            return false;
        }
    }

private:
    // The bar's buttons in the order they stand.
    QList<QToolButton*> buttons() const
    {
        QList<QToolButton*> found;
        const auto add = [&found, this](QWidget* w) {
            auto* b = qobject_cast<QToolButton*>(w);
            if (b && b->parentWidget() == &bar_ && !found.contains(b)) found << b;
        };
        if (auto* toolbar = qobject_cast<QToolBar*>(&bar_)) {
            for (QAction* a : toolbar->actions()) add(toolbar->widgetForAction(a));
        } else if (QLayout* layout = bar_.layout()) {
            for (int i = 0; i < layout->count(); ++i) add(layout->itemAt(i)->widget());
        }
        // Picks up direct child buttons that the actions or the layout did not give, after the
        // ordered ones; add drops those already found. The name left out is that of QToolBar's own
        // overflow button.
        for (QToolButton* b : bar_.findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            if (b->objectName() != QLatin1String("qt_toolbar_ext_button")) add(b);
        return found;
    }

    // isVisibleTo asks whether the button would show if the bar did. isVisible would be false for
    // every button before the window is first shown, and the constructor's sync would find no
    // stop.
    bool usable(const QToolButton* b) const { return b->isVisibleTo(&bar_) && b->isEnabled(); }

    // A null stop gives every button NoFocus, which takes the bar out of the Tab order until sync
    // finds a usable button.
    void setstop(QToolButton* stop)
    {
        stop_ = stop;
        for (QToolButton* b : buttons()) b->setFocusPolicy(b == stop ? Qt::TabFocus : Qt::NoFocus);
    }

    // Keeps the present stop while it is still on the bar and usable, else takes the first usable
    // button. Entries of watched_ turn null when their button is deleted, so a new button at the
    // same address is not taken for one already filtered.
    void sync()
    {
        const QList<QToolButton*> all = buttons();
        for (QToolButton* b : all) {
            if (watched_.contains(b)) continue;
            b->installEventFilter(this);
            watched_ << b;
        }
        QToolButton* stop = stop_ && all.contains(stop_) && usable(stop_) ? stop_.data() : nullptr;
        for (QToolButton* b : all)
            if (!stop && usable(b)) stop = b;
        setstop(stop);
    }

    // The usable button `step` places from `from` (wrapping round), or the first or last one.
    QToolButton* neighbour(QToolButton* from, int step) const
    {
        QList<QToolButton*> all = buttons();
        all.removeIf([this](QToolButton* b) { return !usable(b); });
        if (all.isEmpty()) return nullptr;
        // Steps of -2 and 2 are the codes for Home and End, not distances.
        if (step == -2) return all.first();
        if (step == 2) return all.last();
        const qsizetype at = all.indexOf(from);
        if (at < 0) return all.first();
        // Adding the size keeps the remainder from going negative: with 4 buttons, Left from 0
        // gives (0 - 1 + 4) % 4 = 3, and Right from 3 gives (3 + 1 + 4) % 4 = 0.
        return all[(at + step + all.size()) % all.size()];
    }

    // True means the key is used up and the button never sees it. Left, Right, Home and End are
    // used up even when no neighbour exists, so QAbstractButton's own arrow handling stays out of
    // the way.
    bool keypress(QToolButton& button, const QKeyEvent& key)
    {
        const Qt::KeyboardModifiers mods = plain(key);
        int step = 0;
        if (mods == Qt::NoModifier) {
            if (key.key() == Qt::Key_Left) step = -1;
            if (key.key() == Qt::Key_Right) step = 1;
            if (key.key() == Qt::Key_Home) step = -2;
            if (key.key() == Qt::Key_End) step = 2;
        }
        if (step != 0) {
            if (QToolButton* next = neighbour(&button, step)) {
                // The stop moves before the focus, so the FocusIn that follows finds the button
                // already in stop_ and changes nothing.
                setstop(next);
                next->setFocus(Qt::TabFocusReason);
            }
            return true;
        }
        QMenu* menu = toolbuttonmenu(button);
        const bool menukey =
            (key.key() == Qt::Key_Down && (mods == Qt::NoModifier || mods == Qt::AltModifier)) ||
            (key.key() == Qt::Key_F4 && mods == Qt::NoModifier);
        if (menukey) {
            // Down is used up even without a menu, whereas an F4 that opened nothing goes on to
            // whoever else wants it.
            return opentoolbuttonmenu(button) || key.key() == Qt::Key_Down;
        }
        const bool press =
            mods == Qt::NoModifier && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter ||
                                       key.key() == Qt::Key_Space);
        if (!press) return false;
        if (!button.isEnabled()) return true;
        // A button that is only its menu opens it; any other runs its command.
        if (menu && button.popupMode() == QToolButton::InstantPopup)
            opentoolbuttonmenu(button);
        else
            button.click();
        return true;
    }

    QWidget& bar_;
    // Null while no button is usable, and by itself once the button is deleted.
    QPointer<QToolButton> stop_;
    QList<QPointer<QToolButton>> watched_;
};

// The context menu of `w` from the keyboard, at its current item where it has one.
bool opencontextmenu(QWidget& w)
{
    if (w.contextMenuPolicy() == Qt::NoContextMenu ||
        w.contextMenuPolicy() == Qt::PreventContextMenu)
        return false;
    QPoint at = w.rect().center();
    QWidget* origin = &w;
    // An item's visualRect is in viewport coordinates, so the global point is mapped from the
    // viewport. Without a visible current item the menu goes to the viewport's top left corner.
    if (auto* view = qobject_cast<QAbstractItemView*>(&w)) {
        origin = view->viewport();
        const QRect item = view->visualRect(view->currentIndex());
        at = item.isValid() ? item.center() : QPoint(0, 0);
    }
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, origin->mapToGlobal(at),
                            Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
    // An event nobody accepted makes the filter return false, and the key travels on.
    return event.isAccepted();
}

// The first menu of the window's menu bar opened, as the desktops' F10 does.
bool openmenubar(QWidget& w)
{
    QWidget* window = w.window();
    auto* bar = window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar || !bar->isVisible() || !bar->isEnabled()) return false;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled()) continue;
        bar->setActiveAction(a);
        return true;
    }
    return false;
}

class DesktopKeys : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        const auto& key = *static_cast<QKeyEvent*>(event);
        // Repeats of a held F10 are passed over, so holding it opens the menu once.
        if (key.key() != Qt::Key_F10 || key.isAutoRepeat()) return false;
        // An application filter also sees events sent to objects that are no widgets, such as the
        // window handles keys pass through first; the cast leaves those out.
        auto* w = qobject_cast<QWidget*>(watched);
        // A menu that is open takes its keys itself.
        if (!w || QApplication::activePopupWidget() || !w->isActiveWindow()) return false;
        if (plain(key) == Qt::NoModifier) return openmenubar(*w);
        if (plain(key) == Qt::ShiftModifier) return opencontextmenu(*w);
        return false;
    }
};

} // namespace

QMenu* toolbuttonmenu(const QToolButton& button)
{
    if (button.menu()) return button.menu();
    return button.defaultAction() ? button.defaultAction()->menu() : nullptr;
}

bool opentoolbuttonmenu(QToolButton& button)
{
    QMenu* menu = toolbuttonmenu(button);
    if (!menu || !button.isEnabled()) return false;
    menu->popup(button.mapToGlobal(QPoint(0, button.height())));
    // A menu without any usable item still counts as opened.
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled()) continue;
        menu->setActiveAction(a);
        break;
    }
    return true;
}

void keyboardtoolbar(QWidget& bar)
{
    // The filter makes itself a child of the bar, so the pointer need not be kept.
    if (!iskeyboardtoolbar(&bar)) new ToolbarKeys(bar);
}

bool iskeyboardtoolbar(const QWidget* bar)
{
    return bar && bar->property(toolbarmark).toBool();
}

void installdesktopkeys(QObject& owner)
{
    qApp->installEventFilter(new DesktopKeys(&owner));
}

} // namespace hv::widgets
