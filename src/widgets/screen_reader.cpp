#include "widgets/screen_reader.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QTextDocumentFragment>

#include <algorithm>

namespace hv::widgets {

namespace {

// Set on a button whose name this code gave from its hint, so that a hint changed later renames
// it on the next showing while a name the form gave is left alone.
constexpr char kNamedByHint[] = "hv_named_by_hint";

// Qt's widgets describe a plain widget as a client area whatever it is, so a window made of one
// reaches the accessibility bus as a "filler". The walk up the class chain asks about "QWidget"
// only when no more specific class answered first (dialogs and main windows do).
QAccessibleInterface* windowinterface(const QString& classname, QObject* object)
{
    if (classname != QLatin1String("QWidget")) return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->isWindow()) return nullptr;
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Tool:
        return new QAccessibleWidget(widget, QAccessible::Window);
    case Qt::Dialog:
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    default:
        return nullptr;
    }
}

QString plainhint(const QString& hint)
{
    const QString text =
        Qt::mightBeRichText(hint) ? QTextDocumentFragment::fromHtml(hint).toPlainText() : hint;
    return text.simplified();
}

void namebuttons(QWidget& window)
{
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        const bool ours = button->property(kNamedByHint).toBool();
        if (!ours && !button->accessibleName().isEmpty()) continue;
        const QString hint = plainhint(button->toolTip());
        if (hascyrillic(button->text()) || !hascyrillic(hint)) {
            if (ours) {
                button->setAccessibleName(QString());
                button->setProperty(kNamedByHint, false);
            }
            continue;
        }
        if (button->accessibleName() != hint) button->setAccessibleName(hint);
        button->setProperty(kNamedByHint, true);
    }
}

void unstopscrollareas(QWidget& window)
{
    for (QScrollArea* area : window.findChildren<QScrollArea*>()) area->setFocusPolicy(Qt::NoFocus);
}

void prepare(QWidget& window)
{
    namebuttons(window);
    unstopscrollareas(window);
}

// Tab scrolls a control into view only when it moves within the scroll area; the focus may come
// from outside it too (Tab from the window's buttons, a mnemonic, the window's first focus).
void scrolltofocus(QWidget* now)
{
    if (!now || now->visibleRegion().boundingRect() == now->rect()) return;
    for (QWidget* p = now->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(now);
}

class WindowWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow()) prepare(*widget);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

bool hascyrillic(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.isLetter() && c.script() == QChar::Script_Cyrillic;
    });
}

void speakablewindows()
{
    static bool installed = false;
    if (installed || !qApp) return;
    installed = true;
    QAccessible::installFactory(&windowinterface);
    auto* watch = new WindowWatch(qApp);
    qApp->installEventFilter(watch);
    QObject::connect(qApp, &QApplication::focusChanged, watch,
                     [](QWidget*, QWidget* now) { scrolltofocus(now); });
}

} // namespace hv::widgets
