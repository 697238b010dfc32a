// Esc in every window, pressed as the system delivers it: to the focused control of the active
// window. The windows meant to close on it close, from each kind of control they hold, and stop
// what they started as their close button does; the others stay. Either way the key stays in the
// window it was pressed in: no shortcut of another window fires (the main window's Esc would show
// its content page), and no other window closes. Nor does a key another window has as its own
// reach that window.

#include "app/every_window.h"
#include "app/main_window.h"
#include "app/session.h"
#include "engine/result_codes.h"
#include "setup/preview_window.h"
#include "support/wait_until.h"
#include "widgets/window_work.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QStringList>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace hv;

namespace {

// Every window but the main one, where Esc is a command of its own.
std::vector<const char*> triedwindows()
{
    std::vector<const char*> names = test::testedwindownames();
    std::erase_if(names, [](const char* name) { return qstrcmp(name, "TForm1") == 0; });
    return names;
}

// The window a shortcut belongs to: the window of the widget it hangs on. A menu is a window of
// its own, and its items belong to the window the menu belongs to.
QWidget* ownerwindow(QObject* shortcut)
{
    for (QObject* o = shortcut; o; o = o->parent()) {
        auto* widget = qobject_cast<QWidget*>(o);
        if (!widget) continue;
        QWidget* window = widget->window();
        while (window->windowType() == Qt::Popup && window->parentWidget())
            window = window->parentWidget()->window();
        return window;
    }
    return nullptr;
}

QString nameof(const QObject* o)
{
    return o ? QString::fromLatin1(o->metaObject()->className()) + u' ' + o->objectName()
             : QStringLiteral("nothing");
}

// Every shortcut that fires (an action's, a QShortcut's) while it watches, outside `window`.
class OtherWindowsShortcuts : public QObject {
public:
    explicit OtherWindowsShortcuts(QWidget* window) : window_(window)
    {
        qApp->installEventFilter(this);
    }
    ~OtherWindowsShortcuts() override { qApp->removeEventFilter(this); }
    const QStringList& fired() const { return fired_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Shortcut) {
            QWidget* owner = ownerwindow(watched);
            if (owner != window_)
                fired_ << nameof(watched) + QStringLiteral(" of ") + nameof(owner);
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    QStringList fired_;
};

// The other windows of the program that show: popups (menus, tool tips) aside.
QList<QPointer<QWidget>> otherwindows(const QWidget* window)
{
    QList<QPointer<QWidget>> shown;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != window && top->isVisible() && top->windowType() != Qt::Popup &&
            top->windowType() != Qt::ToolTip)
            shown << top;
    return shown;
}

class WindowEsc : public ::testing::TestWithParam<const char*>, protected test::ProgramUnderTest {
protected:
    QTabWidget* pages = nullptr;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(makeprogram());
        // The main window shows its links page: its own Esc would show the content page.
        pages = form->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        ASSERT_TRUE(pages);
        pages->setCurrentIndex(1);
    }
    void TearDown() override { closeprogram(); }
};

} // namespace

// The window, opened by its opener, is active; each kind of control it holds (a text field, a
// list, a button, ...) in turn has the focus, and Esc goes to that control.
TEST_P(WindowEsc, EscClosesTheWindowItIsPressedInOrNone)
{
    const char* name = GetParam();
    const std::optional<test::WindowCase> c = test::windowcase(*this, name);
    ASSERT_TRUE(c) << name << " is not in the table of windows";

    QWidget* w = test::openactive(*this, *c);
    ASSERT_TRUE(w);
    QSet<QByteArray> kinds;
    QStringList tried;
    for (QWidget* control : test::keyboardcontrols(w))
        if (!kinds.contains(control->metaObject()->className())) {
            kinds.insert(control->metaObject()->className());
            tried << control->objectName();
        }
    if (tried.isEmpty()) tried << QString();

    for (const QString& controlname : tried) {
        SCOPED_TRACE(controlname.toStdString());
        if (!w->isVisible()) {
            ASSERT_TRUE(w = test::openactive(*this, *c));
        }
        QWidget* control = controlname.isEmpty() ? w : w->findChild<QWidget*>(controlname);
        ASSERT_TRUE(control);
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && focus->window() == w)
            << "the focus is on " << nameof(focus).toStdString();
        ASSERT_EQ(QApplication::activeWindow(), w);

        const int page = pages->currentIndex();
        const QList<QPointer<QWidget>> others = otherwindows(w);
        std::vector<std::unique_ptr<QSignalSpy>> stops;
        for (widgets::CloseWatch* watch :
             w->findChildren<widgets::CloseWatch*>(Qt::FindDirectChildrenOnly))
            stops.push_back(std::make_unique<QSignalSpy>(watch, &widgets::CloseWatch::stopped));

        // A key each other window has as its own, which nothing here takes, stays here too.
        const QKeyCombination probekey(Qt::CTRL | Qt::ALT | Qt::SHIFT, Qt::Key_F12);
        QList<QPointer<QAction>> probes;
        const auto dropprobes = qScopeGuard([&] {
            for (const QPointer<QAction>& probe : probes) delete probe;
        });
        for (QWidget* other : others) {
            auto* probe = new QAction(other);
            probe->setObjectName(QStringLiteral("probe"));
            probe->setShortcut(QKeySequence(probekey));
            other->addAction(probe);
            probes << probe;
        }
        {
            const OtherWindowsShortcuts shortcuts(w);
            QTest::keyClick(focus, probekey.key(), probekey.keyboardModifiers());
            QApplication::processEvents();
            EXPECT_TRUE(shortcuts.fired().isEmpty())
                << "a key pressed at " << nameof(focus).toStdString() << " fired "
                << shortcuts.fired().join(QStringLiteral(", ")).toStdString();
        }

        const OtherWindowsShortcuts shortcuts(w);
        QTest::keyClick(focus, Qt::Key_Escape);
        QApplication::processEvents();

        if (c->escape) {
            EXPECT_FALSE(w->isVisible()) << "Esc at " << nameof(focus).toStdString();
            for (const auto& stop : stops)
                EXPECT_EQ(stop->size(), 1) << "the window's close stopped nothing";
        } else {
            EXPECT_TRUE(w->isVisible()) << "Esc at " << nameof(focus).toStdString();
            for (const auto& stop : stops) EXPECT_EQ(stop->size(), 0);
        }
        EXPECT_TRUE(shortcuts.fired().isEmpty())
            << "Esc at " << nameof(focus).toStdString() << " fired "
            << shortcuts.fired().join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(pages->currentIndex(), page) << "the main window's Esc fired";
        for (const QPointer<QWidget>& other : others)
            EXPECT_TRUE(other && other->isVisible()) << nameof(other).toStdString() << " closed";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, WindowEsc, ::testing::ValuesIn(triedwindows()),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });
