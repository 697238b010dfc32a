// A program at rest uses no processor. With the main window shown and nothing running, after a
// run has ended, and with each window of the program open and again once it is closed, no timer
// of the program's objects runs but those the table below names, each only while its purpose
// holds; and once the program is at rest no timer event and no queued call reaches any of its
// objects while the event loop turns.
//
// Held by counts, not by time: the event loop is turned until a marker posted behind everything
// queued comes back, a number of times over, and the events reaching the program's objects are
// counted meanwhile. The program's objects are its windows with everything they hold (Qt's own
// parts of its controls too: a view's delayed layout, an animation), the Session and what it
// owns; a timer is seen through its owner, so every timer of the program has one.

#include "app/every_window.h"
#include "app/main_window.h"
#include "app/main_window_linklist.h"
#include "app/report_window.h"
#include "app/scheduler_window.h"
#include "app/session.h"
#include "engine/result_codes.h"
#include "links/scanner_window.h"
#include "platform/folder_watch.h"
#include "project/auto_project.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "setup/preview_window.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "widgets/page_view.h"
#include "widgets/thumbnail_list.h"

#include "ui_preview_window.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QWebEnginePage>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace hv;

namespace {

// A timer as the table names it: "owner class.timer name" for a timer object, the class of the
// object for a timer Qt keeps inside one of its own objects (a control's text cursor).
QString timername(QObject* o)
{
    if (qobject_cast<QTimer*>(o)) {
        const char* owner = o->parent() ? o->parent()->metaObject()->className() : "(no owner)";
        return QString::fromLatin1(owner) + u'.' + o->objectName();
    }
    return QString::fromLatin1(o->metaObject()->className());
}

// The window the object belongs to (a drop-down's list belongs to the window of the drop-down),
// for the messages.
QString windowof(QObject* o)
{
    for (; o; o = o->parent())
        if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow() && !o->objectName().isEmpty())
            return o->objectName();
    return QStringLiteral("no window");
}

QWidget* ownerwidget(QObject* timer)
{
    return qobject_cast<QWidget*>(timer->parent());
}

// The text cursor of a text field blinks while the field has the focus in the active window
// (the focus may stand on the spin box or drop-down around the field).
bool cursorshows(QObject* control)
{
    QWidget* field = ownerwidget(control);
    QWidget* focus = QApplication::focusWidget();
    return field && focus && field->isActiveWindow() &&
           (focus == field || focus->isAncestorOf(field));
}

struct Purpose {
    const char* timer;
    const char* reason;
    // Whether the reason holds now, asked with the timer.
    std::function<bool(QObject* timer)> holds;
};

// Every timer that may run while the program waits for its user, with what it is for. Any other
// runs only while work goes on, and the program at rest has none.
const std::vector<Purpose>& purposes()
{
    const auto shown = [](QObject* t) { return ownerwidget(t) && ownerwidget(t)->isVisible(); };
    const auto mainwindow = [](QObject* t) { return static_cast<app::TForm1*>(t->parent()); };
    const auto scheduler = [](QObject* t) { return static_cast<app::TForm74*>(t->parent()); };
    const auto scanning = [](QObject* t) {
        return !static_cast<links::TForm48*>(t->parent())->startbutton()->isEnabled();
    };
    static const std::vector<Purpose> table{
        {"QWidgetLineControl", "the text cursor of the focused field", cursorshows},
        {"QPlainTextEditControl", "the text cursor of the focused text", cursorshows},
        {"QTextEditControl", "the text cursor of the focused text", cursorshows},
        {"QQuickWidget", "a web page drawing itself, while it shows",
         [](QObject* view) { return static_cast<QWidget*>(view)->isVisible(); }},
        {"hv::app::TForm1.Timer9", "the run's progress, while a run goes on",
         [mainwindow](QObject* t) { return mainwindow(t)->runactive(); }},
        {"hv::app::TForm1.Timer3", "the start button's return after a pause, until the run ends",
         [mainwindow](QObject* t) { return mainwindow(t)->runactive(); }},
        {"hv::app::TForm1.Timer4", "the scheduler button's blink, while the scheduler is busy",
         [mainwindow](QObject* t) { return mainwindow(t)->scheduler().state().busy(); }},
        {"hv::app::TForm74.Timer1", "the scheduler's clock, while its window shows", shown},
        {"hv::app::TForm74.Timer2", "the scheduled start, while it waits for its time",
         [scheduler](QObject* t) { return scheduler(t)->state().timer2on(); }},
        {"hv::app::TForm74.Timer3", "the countdown to the scheduler's next pass",
         [scheduler](QObject* t) { return scheduler(t)->state().timer3on(); }},
        {"hv::links::TForm48.Timer1", "the scanner's countdown after a pause", scanning},
        {"hv::links::TForm48.Timer2", "the scanner's speed, while it scans", scanning},
        {"hv::app::TForm72.Timer1", "the ban notice's countdown, while it shows", shown},
        {"hv::setup::TForm42.Timer1",
         "the preview's link under the pointer, while its status bar shows one",
         [shown](QObject* t) {
             return shown(t) && !static_cast<setup::TForm42*>(t->parent())
                                     ->ui->StatusBar1->currentMessage()
                                     .isEmpty();
         }},
        {"hv::setup::TForm5.Timer2", "the boundary editor's first load, once it shows", shown},
        {"hv::workbench::TForm22.Timer2", "the first search, once the window shows", shown},
        {"hv::workbench::TForm28.Timer2", "the blink of the focused margin's line", shown},
        {"hv::workbench::TForm28.Timer3", "the handles' return to the target size", shown},
        {"hv::widgets::ThumbnailList.Timer1", "the thumbnails' wait, while a shown list moved",
         [](QObject* t) {
             auto* list = static_cast<widgets::ThumbnailList*>(t->parent());
             return list->isVisible() && list->waiting();
         }},
        {"hv::project::AutoProject.quiet", "the auto-project's write, while a change waits",
         [](QObject* t) { return static_cast<project::AutoProject*>(t->parent())->pending(); }},
        {"hv::project::AutoProject.longest", "the auto-project's write, while a change waits",
         [](QObject* t) { return static_cast<project::AutoProject*>(t->parent())->pending(); }},
        {"hv::app::TForm70.flushtimer", "the run report's news, until the window shows them",
         [](QObject* t) { return static_cast<app::TForm70*>(t->parent())->flushdue(); }},
        {"hv::platform::FolderWatch.rest", "a folder tree's rest after the disk changed",
         [](QObject* t) { return static_cast<platform::FolderWatch*>(t->parent())->count() > 0; }},
    };
    return table;
}

// The longest interval of a timer of Qt's own that is let fire once (see needlesstimers).
constexpr int kQtOneOffMs = 1000;

// The browser engine stops drawing a page once its view is hidden, but the frames it drew just
// before still land in the view, which draws each once: one or two on a loaded machine of one
// core. A hidden view that draws more than this goes on drawing.
constexpr int kHiddenViewLastDraws = 4;

// A web view whose window is closed, drawing what came from the engine before it was hidden.
bool hiddenwebview(QObject* o)
{
    return timername(o) == QLatin1String("QQuickWidget") && !static_cast<QWidget*>(o)->isVisible();
}

// Whether the timer's purpose, as the table names it, holds now.
bool purposeful(QObject* timer)
{
    const QString name = timername(timer);
    const auto row = std::find_if(purposes().begin(), purposes().end(), [&name](const Purpose& p) {
        return name == QLatin1String(p.timer);
    });
    return row != purposes().end() && row->holds(timer);
}

// Whether an object the event loop serves is a widget. The browser engine's own objects get
// timer events and queued calls too, and come from code built without type information, which the
// sanitizer's check of calls through an object reads: that one check is off for this call.
__attribute__((no_sanitize("vptr"))) bool iswidget(QObject* receiver)
{
    return receiver->isWidgetType();
}

// Counts the timer events, queued calls and update requests that reach the program's objects
// (and any widget), but those `allowed` lets pass.
class EventCount : public QObject {
public:
    using Allowed = std::function<bool(QObject* receiver, QEvent::Type type)>;
    explicit EventCount(const QSet<QObject*>& objects, Allowed allowed = {})
        : objects_(objects), allowed_(std::move(allowed))
    {
        qApp->installEventFilter(this);
    }
    ~EventCount() override { qApp->removeEventFilter(this); }
    std::map<std::string, int> counts;
    QHash<QObject*, int> timerevents;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Timer || type == QEvent::MetaCall || type == QEvent::UpdateRequest) &&
            (objects_.contains(receiver) || iswidget(receiver)) &&
            !(allowed_ && allowed_(receiver, type))) {
            if (type == QEvent::Timer) ++timerevents[receiver];
            const char* kind = type == QEvent::Timer      ? "timer event"
                               : type == QEvent::MetaCall ? "queued call"
                                                          : "update request";
            const QString where = timername(receiver) + QStringLiteral(" in ") + windowof(receiver);
            ++counts[where.toStdString() + ": " + kind];
        }
        return false;
    }

private:
    const QSet<QObject*>& objects_;
    const Allowed allowed_;
};

// Comes back when the event loop has taken everything queued before it.
class Marker : public QObject {
public:
    static constexpr QEvent::Type type = QEvent::Type(QEvent::User + 1);
    int back = 0;
    bool event(QEvent* event) override
    {
        if (event->type() != type) return QObject::event(event);
        ++back;
        return true;
    }
};

// Turns the event loop `turns` times, each until a marker posted behind everything queued comes
// back.
void turnloop(int turns)
{
    Marker marker;
    for (int i = 1; i <= turns; ++i) {
        QCoreApplication::postEvent(&marker, new QEvent(Marker::type));
        while (marker.back < i) QCoreApplication::processEvents();
    }
}

class AtRest : public test::ProgramUnderTest {
protected:
    // The program's objects: its windows with all they hold and their window system windows,
    // the Session and what it owns.
    QSet<QObject*> programobjects()
    {
        QSet<QObject*> found;
        const auto add = [&found](QObject* root) {
            found.insert(root);
            for (QObject* o : root->findChildren<QObject*>()) found.insert(o);
        };
        for (QWidget* top : QApplication::topLevelWidgets()) {
            add(top);
            for (QWidget* w : top->findChildren<QWidget*>())
                if (w->windowHandle()) found.insert(w->windowHandle());
            if (top->windowHandle()) found.insert(top->windowHandle());
        }
        add(session.get());
        add(&session->autoproject());
        if (form) add(&form->linklistcommands());
        return found;
    }

    // Every timer of the program's objects that runs now and whose purpose does not hold, one
    // line each. Qt keeps timers of its own inside controls (a drop-down's size after its items
    // changed, a view's delayed layout): one of those that fires once and stops is no work at
    // rest, so each is let fire and must have stopped then.
    QStringList needlesstimers()
    {
        QStringList needless;
        std::vector<QPointer<QObject>> oneoffs;
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        const auto describe = [](QObject* o, int interval) {
            return QStringLiteral("%1 (%2 ms) in %3")
                .arg(timername(o))
                .arg(interval)
                .arg(windowof(o));
        };
        for (QObject* o : programobjects()) {
            const auto timers = dispatcher->registeredTimers(o);
            if (timers.isEmpty() || purposeful(o)) continue;
            const QString name = timername(o);
            const auto row =
                std::find_if(purposes().begin(), purposes().end(),
                             [&name](const Purpose& p) { return name == QLatin1String(p.timer); });
            if (!qobject_cast<QTimer*>(o) && timers.first().interval <= kQtOneOffMs) {
                oneoffs.emplace_back(o);
                continue;
            }
            QString line = describe(o, timers.first().interval);
            if (row != purposes().end())
                line +=
                    QStringLiteral(", for %1, which is over").arg(QString::fromUtf8(row->reason));
            needless << line;
        }
        if (!oneoffs.empty()) {
            QSet<QObject*> watched;
            for (const QPointer<QObject>& o : oneoffs) watched.insert(o.data());
            EventCount fired(watched);
            const auto firedonce = [&] {
                return std::all_of(oneoffs.begin(), oneoffs.end(), [&](const QPointer<QObject>& o) {
                    return !o || fired.timerevents.value(o.data()) > 0;
                });
            };
            EXPECT_TRUE(test::waituntil(firedonce)) << "a timer of Qt's own never fires";
            for (const QPointer<QObject>& o : oneoffs) {
                if (!o || !hiddenwebview(o.data())) continue;
                EXPECT_TRUE(test::waituntil([&] {
                    return !o || dispatcher->registeredTimers(o.data()).isEmpty() ||
                           fired.timerevents.value(o.data()) > kHiddenViewLastDraws;
                })) << "a hidden web view neither draws nor stops";
                if (o) lastdraws_[o.data()] += fired.timerevents.value(o.data());
            }
            for (const QPointer<QObject>& o : oneoffs) {
                if (!o) continue;
                const auto timers = dispatcher->registeredTimers(o.data());
                if (!timers.isEmpty())
                    needless << describe(o.data(), timers.first().interval) +
                                    QStringLiteral(", again after it fired");
            }
        }
        needless.sort();
        return needless;
    }

    // What a timer of one shot was started for ends by itself (the report shows its news, the
    // auto-project is written): it is let end.
    void letoneshotsend()
    {
        const auto oneshotruns = [this] {
            const QSet<QObject*> objects = programobjects();
            return std::any_of(objects.begin(), objects.end(), [](QObject* o) {
                auto* timer = qobject_cast<QTimer*>(o);
                return timer && timer->isActive() && timer->isSingleShot();
            });
        };
        EXPECT_TRUE(test::waituntil([&] { return !oneshotruns(); })) << "a one-shot timer runs on";
    }

    // The program's objects hear nothing while the loop turns, once what was queued has run:
    // nothing but a timer whose purpose holds, and the auto-project's writer saying that a
    // write it took before is done.
    void expectsilence()
    {
        turnloop(20);
        const QSet<QObject*> objects = programobjects();
        QObject* autoproject = &session->autoproject();
        EventCount count(objects, [this, autoproject](QObject* receiver, QEvent::Type type) {
            if (type == QEvent::Timer && hiddenwebview(receiver) &&
                lastdraws_[receiver] < kHiddenViewLastDraws) {
                ++lastdraws_[receiver];
                return true;
            }
            return (type == QEvent::Timer && purposeful(receiver)) ||
                   (type == QEvent::MetaCall && receiver == autoproject);
        });
        turnloop(200);
        for (const auto& [what, times] : count.counts)
            ADD_FAILURE() << what << " x" << times << " in 200 turns of the event loop at rest";
    }

    // A window that closes stops or blanks its web pages, and the engine tells a page that the
    // load this started has ended by queued calls, later on a busy machine: the close is let end
    // there, once every load the window's pages started has finished.
    void closeandletpagesend(QWidget* window)
    {
        std::vector<std::pair<std::unique_ptr<QSignalSpy>, std::unique_ptr<QSignalSpy>>> loads;
        for (widgets::PageView* view : window->findChildren<widgets::PageView*>())
            loads.emplace_back(
                std::make_unique<QSignalSpy>(view->page(), &QWebEnginePage::loadStarted),
                std::make_unique<QSignalSpy>(view->page(), &QWebEnginePage::loadFinished));
        window->close();
        // The engine starts a load on the turn after it was asked to.
        turnloop(20);
        EXPECT_TRUE(test::waituntil([&loads] {
            return std::all_of(loads.begin(), loads.end(), [](const auto& load) {
                return load.first->count() <= load.second->count();
            });
        })) << "a page of the closed window never ends its load";
    }

    // The draws each hidden web view was let make of the frames it got before it was hidden.
    QHash<QObject*, int> lastdraws_;

    void expectatrest()
    {
        turnloop(20);
        EXPECT_EQ(needlesstimers(), QStringList());
        letoneshotsend();
        expectsilence();
    }
};

#ifndef HV_BROWSER_WINDOWS

class ProgramAtRest : public ::testing::Test, protected AtRest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(makeprogram()); }
    void TearDown() override { closeprogram(); }
};

TEST_F(ProgramAtRest, TheMainWindowWaitingForItsUserRunsNothing)
{
    expectatrest();
}

// The pause's timer gives the start button back 33 seconds later when the run's workers take
// that long; a run that has ended has given it back already, and the program rests.
TEST_F(ProgramAtRest, ARunThatWasPausedLeavesNothingRunningOnceItHasEnded)
{
    QStringList pages;
    for (int i = 1; i <= 3; ++i)
        pages << home.write(QStringLiteral("page%1.htm").arg(i),
                            QByteArrayLiteral("<html><title>t</title><p>text</p></html>"));
    session->store().settext(u"TForm1.Edit7", home.path() + QStringLiteral("out"));
    session->store().list(u"TForm1.ListBox1")->setitems(pages);
    QSignalSpy ended(session.get(), &app::Session::runfinished);
    form->findChild<QAction*>(QStringLiteral("ToolButton2"))->trigger();
    ASSERT_TRUE(form->runactive());
    EXPECT_TRUE(form->Timer9.isActive());
    form->findChild<QAction*>(QStringLiteral("ToolButton5"))->trigger();
    EXPECT_TRUE(form->Timer3.isActive());
    ASSERT_TRUE(!ended.isEmpty() || ended.wait(test::kExpectMs));
    ASSERT_TRUE(test::waituntil([this] { return session->canstartrun(); }));
    EXPECT_FALSE(form->runactive());
    expectatrest();
}

#endif

// The windows, each open while the program waits for its user and once it is closed.
class WindowAtRest : public ::testing::TestWithParam<const char*>, protected AtRest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(makeprogram()); }
    void TearDown() override { closeprogram(); }
};

TEST_P(WindowAtRest, OpenItRunsOnlyWhatItIsForAndClosedNothing)
{
    const char* name = GetParam();
    const std::optional<test::WindowCase> c = test::windowcase(*this, name);
    ASSERT_TRUE(c) << name << " is not in the table of windows";
    c->open();
    QWidget* window = test::findwindow(name, *form, *preview);
    ASSERT_TRUE(window && window->isVisible()) << name << " did not open";
    ASSERT_TRUE(test::waituntil([window] { return test::pagesloaded(window); }))
        << name << " does not finish loading its page";
    turnloop(20);
    EXPECT_EQ(needlesstimers(), QStringList()) << "with " << name << " open";
    if (window != form.get()) closeandletpagesend(window);
    expectatrest();
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, WindowAtRest, ::testing::ValuesIn(test::testedwindownames()),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
