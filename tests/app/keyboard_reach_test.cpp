// The program with the keyboard alone, as a user without a mouse meets it: from the main window
// every window a user can open is opened by keys sent to the focused control (Tab, the arrows,
// Enter, Space, F10 and the commands' own keys), the tool bars' buttons and menus among them, and
// a content run against a loopback page is started, paused and previewed the same way.

#include "app/every_window.h"
#include "app/main_window.h"
#include "app/session.h"
#include "documents/workbench_project.h"
#include "project/settings_store.h"
#include "setup/preview_window.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "widgets/focus_keys.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <memory>

using namespace hv;

namespace {

// Bounds of the walks, so that a control the keys never reach fails instead of hanging.
constexpr int kMaxTabs = 400;
constexpr int kMaxArrows = 80;

QString nameof(const QWidget* w)
{
    return w ? w->metaObject()->className() + QStringLiteral(" ") + w->objectName()
             : QStringLiteral("nothing");
}

class KeyboardReach : public ::testing::Test, protected test::ProgramUnderTest {
protected:
    test::LoopbackServer server;
    std::vector<test::WindowCase> table;

    void SetUp() override
    {
        server.route("/page", test::Route::text("<html><body><p>страница</p></body></html>"));
        makesession();
        session->store().list(u"TForm1.ListBox1")->setitems({server.url(QStringLiteral("/page"))});
        session->store().settext(u"TForm1.Edit7", home.path() + QStringLiteral("out"));
        // The workbench's document and picture tools work on a document and a picture.
        documents::WorkbenchProject& project = session->workbenchproject();
        project.adddocument(project.addgroup(QStringLiteral("группа")),
                            home.write(QStringLiteral("1.htm"), "<p>текст</p>"));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const QString picturefile = home.path() + QStringLiteral("picture.png");
        ASSERT_TRUE(picture.save(picturefile));
        project.appendpicture(picturefile);

        ASSERT_NO_FATAL_FAILURE(makewindows());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        table = test::everywindow(*form, [] {});
    }
    void TearDown() override
    {
        closeall();
        closeprogram();
    }

    // Where a key goes: an open menu takes the keys, else the focused control of the active
    // window.
    static QWidget* target()
    {
        if (QWidget* popup = QApplication::activePopupWidget()) return popup;
        if (QWidget* focus = QApplication::focusWidget()) return focus;
        return QApplication::activeWindow();
    }
    static void key(QKeyCombination k)
    {
        QWidget* to = target();
        ASSERT_TRUE(to) << "no window has the keyboard";
        QTest::keyClick(to, k.key(), k.keyboardModifiers());
        QApplication::processEvents();
    }
    // The next stop of Tab, with Ctrl+Tab out of a control where a tab is content.
    static void tab()
    {
        QWidget* focus = QApplication::focusWidget();
        key(focus && test::tabiscontent(focus) ? QKeyCombination(Qt::CTRL, Qt::Key_Tab)
                                               : QKeyCombination(Qt::Key_Tab));
    }
    static QWidget* named(const char* name)
    {
        QWidget* window = QApplication::activeWindow();
        for (QWidget* w = QApplication::focusWidget(); w && w != window; w = w->parentWidget())
            if (w->objectName() == QLatin1String(name)) return w;
        return nullptr;
    }
    // Tab until `reached` holds for the focused control.
    static bool tabuntil(const std::function<bool(QWidget*)>& reached)
    {
        for (int i = 0; i < kMaxTabs; ++i) {
            if (QWidget* focus = QApplication::focusWidget(); focus && reached(focus)) return true;
            tab();
        }
        return false;
    }
    static bool inbar(QWidget* w, const char* bar)
    {
        return qobject_cast<QToolButton*>(w) && w->parentWidget() &&
               w->parentWidget()->objectName() == QLatin1String(bar);
    }
    static bool showsaction(QWidget* w, const char* name)
    {
        auto* b = qobject_cast<QToolButton*>(w);
        return b &&
               (b->objectName() == QLatin1String(name) ||
                (b->defaultAction() && b->defaultAction()->objectName() == QLatin1String(name)));
    }
    static QMenu* openmenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

    const test::WindowCase* find(const char* window) const
    {
        for (const test::WindowCase& c : table)
            if (qstrcmp(c.window, window) == 0) return &c;
        return nullptr;
    }

    // Takes the steps of the way; the first that fails says so.
    void follow(const test::KeyPath& path)
    {
        for (const test::KeyStep& s : path) {
            ASSERT_NO_FATAL_FAILURE(step(s));
        }
    }
    void step(const test::KeyStep& s)
    {
        using K = test::KeyStep;
        switch (s.kind) {
        case K::after:
            ASSERT_NO_FATAL_FAILURE(open(*find(s.name)));
            break;
        case K::press:
        case K::focus:
            ASSERT_TRUE(tabuntil([&](QWidget*) { return named(s.name) != nullptr; }))
                << "Tab never reaches " << s.name << "; at "
                << nameof(QApplication::focusWidget()).toStdString();
            if (s.kind == K::press) key(Qt::Key_Space);
            break;
        case K::page: {
            ASSERT_TRUE(tabuntil([&](QWidget* w) {
                return qobject_cast<QTabBar*>(w) && w->parentWidget() &&
                       w->parentWidget()->objectName() == QLatin1String(s.name);
            })) << "Tab never reaches the tab bar of "
                << s.name;
            auto* bar = static_cast<QTabBar*>(QApplication::focusWidget());
            for (int i = 0; i < kMaxArrows && bar->currentIndex() != s.index; ++i)
                key(bar->currentIndex() < s.index ? Qt::Key_Right : Qt::Key_Left);
            ASSERT_EQ(bar->currentIndex(), s.index);
            break;
        }
        case K::row: {
            const QString wanted = QString::fromUtf8(s.name);
            QComboBox* box = nullptr;
            for (QWidget* w = QApplication::focusWidget(); w && !box; w = w->parentWidget())
                box = qobject_cast<QComboBox*>(w);
            if (box) {
                for (int i = 0; i < kMaxArrows && box->currentText() != wanted; ++i)
                    key(Qt::Key_Down);
                ASSERT_EQ(box->currentText(), wanted);
                break;
            }
            auto* view = qobject_cast<QAbstractItemView*>(QApplication::focusWidget());
            ASSERT_TRUE(view) << "no list has the focus";
            for (int i = 0; i < kMaxTabs; ++i) {
                const QModelIndex current = view->currentIndex();
                // A document's row reads its file's path.
                if (current.data().toString().endsWith(wanted)) return;
                auto* tree = qobject_cast<QTreeView*>(view);
                if (tree && current.isValid() && view->model()->hasChildren(current) &&
                    !tree->isExpanded(current)) {
                    key(Qt::Key_Right);
                    continue;
                }
                key(Qt::Key_Down);
                ASSERT_TRUE(!current.isValid() || view->currentIndex() != current)
                    << "the arrows never reach " << s.name;
            }
            FAIL() << "the arrows never reach " << s.name;
        }
        case K::button:
        case K::buttonmenu: {
            ASSERT_TRUE(tabuntil([&](QWidget* w) { return inbar(w, s.name); }))
                << "Tab never reaches the tool bar " << s.name;
            for (int i = 0; i < kMaxArrows && !showsaction(QApplication::focusWidget(), s.choice);
                 ++i)
                key(Qt::Key_Right);
            ASSERT_TRUE(showsaction(QApplication::focusWidget(), s.choice))
                << "the arrows never reach " << s.choice;
            key(s.kind == K::button ? Qt::Key_Return : Qt::Key_Down);
            if (s.kind == K::buttonmenu) {
                ASSERT_TRUE(openmenu()) << s.choice << " opens no menu";
            }
            break;
        }
        case K::menubar: {
            key(Qt::Key_F10);
            auto* bar = QApplication::activeWindow()->findChild<QMenuBar*>();
            ASSERT_TRUE(bar && openmenu()) << "F10 opens no menu";
            for (int i = 0;
                 i < kMaxArrows && openmenu() && openmenu()->objectName() != QLatin1String(s.name);
                 ++i)
                key(Qt::Key_Right);
            ASSERT_TRUE(openmenu() && openmenu()->objectName() == QLatin1String(s.name))
                << "the arrows never open the menu " << s.name;
            break;
        }
        case K::contextmenu:
            key(QKeyCombination(Qt::SHIFT, Qt::Key_F10));
            ASSERT_TRUE(openmenu()) << "Shift+F10 opens no menu on "
                                    << nameof(QApplication::focusWidget()).toStdString();
            break;
        case K::item: {
            QMenu* menu = openmenu();
            ASSERT_TRUE(menu) << "no menu is open for " << s.name;
            const auto matches = [&](QAction* a) {
                return a && (a->objectName() == QLatin1String(s.name) ||
                             (a->menu() && a->menu()->objectName() == QLatin1String(s.name)));
            };
            for (int i = 0; i < kMaxArrows && !matches(menu->activeAction()); ++i)
                key(Qt::Key_Down);
            ASSERT_TRUE(matches(menu->activeAction())) << "the arrows never reach " << s.name;
            key(menu->activeAction()->menu() ? Qt::Key_Right : Qt::Key_Return);
            break;
        }
        case K::keys:
            key(s.key);
            break;
        }
    }
    // Opens the window of the case by its way and waits until it is shown and has the keyboard.
    void open(const test::WindowCase& c)
    {
        SCOPED_TRACE(c.window);
        ASSERT_NO_FATAL_FAILURE(follow(c.keys));
        QWidget* w = nullptr;
        ASSERT_TRUE(test::waituntil(
            [&] {
                w = test::findwindow(c.window, *form, *preview);
                return w && w->isVisible();
            },
            10000))
            << c.window << " does not open; the active window is "
            << nameof(QApplication::activeWindow()).toStdString() << ", the focus on "
            << nameof(QApplication::focusWidget()).toStdString()
            << ", messages: " << fake->texts(QStringLiteral("message")).join(u'|').toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w)) << c.window << " does not take the keyboard";
    }
    // Every window but the main one closed, and the main window as a user starts from it: its
    // content page, the focus in its link list.
    void closeall()
    {
        for (int round = 0; round < 10; ++round) {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            bool any = false;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != form.get() && top->isVisible() && !qobject_cast<QMenu*>(top)) {
                    top->close();
                    any = true;
                }
            QApplication::processEvents();
            if (!any) break;
        }
    }
    void start()
    {
        closeall();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // Esc shows the content page.
        form->findChild<QWidget*>(QStringLiteral("ListBox1"))->setFocus(Qt::OtherFocusReason);
        key(Qt::Key_Escape);
    }
    // Opens each window of the table that `wanted` takes, from the main window.
    void eachwindow(const std::function<bool(const test::WindowCase&)>& wanted)
    {
        int opened = 0;
        for (const test::WindowCase& c : table) {
            if (c.nokeys || c.keys.empty() || !wanted(c)) continue;
            SCOPED_TRACE(c.window);
            ASSERT_NO_FATAL_FAILURE(start());
            open(c);
            ++opened;
        }
        EXPECT_GT(opened, 0);
    }
    // The case's way starts in the workbench (or is the workbench's own).
    bool inworkbench(const test::WindowCase& c) const
    {
        if (qstrcmp(c.window, "TForm12") == 0) return true;
        for (const test::KeyStep& s : c.keys)
            if (s.kind == test::KeyStep::after) return inworkbench(*find(s.name));
        return false;
    }
    static bool browserwindow(const test::WindowCase& c)
    {
        for (const char* name : {"TForm4", "TForm5", "TForm34", "TForm46", "TForm80"})
            if (qstrcmp(c.window, name) == 0) return true;
        return false;
    }
};

} // namespace

// Every window has a way by the keyboard, or the reason why it has none: it shows during a run
// or its opener stays hidden.
TEST_F(KeyboardReach, EveryWindowHasAWayOrAReason)
{
    for (const test::WindowCase& c : table) {
        if (qstrcmp(c.window, "TForm1") == 0) continue;
        EXPECT_NE(c.keys.empty(), c.nokeys == nullptr) << c.window;
    }
}

TEST_F(KeyboardReach, TheMainWindowsOwnWindowsOpenByKeys)
{
    eachwindow([this](const test::WindowCase& c) { return !inworkbench(c) && !browserwindow(c); });
}

TEST_F(KeyboardReach, TheBrowserWindowsOpenByKeys)
{
    eachwindow(&KeyboardReach::browserwindow);
}

TEST_F(KeyboardReach, TheWorkbenchAndItsWindowsOpenByKeys)
{
    eachwindow([this](const test::WindowCase& c) { return inworkbench(c); });
}

// Esc leaves the workbench open, from its tree and from its other controls; its tool windows
// still close on it.
TEST_F(KeyboardReach, EscLeavesTheWorkbenchOpen)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open(*find("TForm12")));
    QWidget* workbench = test::findwindow("TForm12", *form, *preview);
    // The tree, then its document opened, the title field and the editor.
    for (const test::KeyStep& s :
         {test::KeyStep{test::KeyStep::focus, "tw1"}, test::KeyStep{test::KeyStep::row, "1.htm"},
          test::KeyStep{test::KeyStep::focus, "Edit2"},
          test::KeyStep{test::KeyStep::focus, "SynEdit1"}}) {
        ASSERT_NO_FATAL_FAILURE(step(s));
        key(Qt::Key_Escape);
        EXPECT_TRUE(workbench->isVisible()) << s.name;
    }
    ASSERT_NO_FATAL_FAILURE(open(*find("TForm17")));
    QWidget* bulk = test::findwindow("TForm17", *form, *preview);
    key(Qt::Key_Escape);
    EXPECT_FALSE(bulk->isVisible());
    EXPECT_TRUE(workbench->isVisible());
}

// A run against a loopback page started with F5 and paused with its own key, Shift+F5; then
// started and paused again through the tool bar's buttons; Enter on a link previews it.
TEST_F(KeyboardReach, ARunStartsPausesAndPreviewsByKeys)
{
    // Pages that never answer keep the run going until the pause.
    test::Route never = test::Route::text("<p>никогда</p>");
    never.headonly = true;
    server.route("/slow", never);
    project::SettingsList& links = *session->store().list(u"TForm1.ListBox1");
    links.setitems({server.url(QStringLiteral("/slow"))});
    auto* startbutton = form->findChild<QAction*>(QStringLiteral("ToolButton2"));
    auto* pausebutton = form->findChild<QAction*>(QStringLiteral("ToolButton5"));
    const auto running = [&] { return !startbutton->isEnabled() && pausebutton->isEnabled(); };
    const auto idle = [&] {
        return session->canstartrun() && startbutton->isEnabled() && !pausebutton->isEnabled();
    };
    ASSERT_TRUE(test::waituntil(idle));

    ASSERT_NO_FATAL_FAILURE(start());
    key(Qt::Key_F5);
    ASSERT_TRUE(test::waituntil([&] { return running() && !server.requests().isEmpty(); }));
    key(QKeyCombination(Qt::SHIFT, Qt::Key_F5));
    EXPECT_FALSE(pausebutton->isEnabled());
    ASSERT_TRUE(test::waituntil(idle)) << "the run does not end after the pause";

    // The same by the tool bar: its start button, then along to its pause button.
    links.setitems({server.url(QStringLiteral("/slow"))});
    const qsizetype before = server.settledrequests().size();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(step({test::KeyStep::button, "ToolBar1", "ToolButton2"}));
    ASSERT_TRUE(test::waituntil([&] { return running() && server.requests().size() > before; }));
    // The start button went off under the focus: the arrows go on from where the focus is.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(step({test::KeyStep::button, "ToolBar1", "ToolButton5"}));
    ASSERT_TRUE(test::waituntil(idle)) << "the run does not end after the pause";

    // Enter on the link chosen with the arrows: its preview, shown in the preview window.
    server.route("/other", test::Route::text("<p>другая</p>"));
    links.setitems({server.url(QStringLiteral("/other")), server.url(QStringLiteral("/page"))});
    ASSERT_NO_FATAL_FAILURE(start());
    key(Qt::Key_End);
    key(Qt::Key_Return);
    EXPECT_TRUE(fake->texts(QStringLiteral("message")).isEmpty())
        << fake->texts(QStringLiteral("message")).join(u'\n').toStdString();
    ASSERT_TRUE(test::waituntil([&] { return preview->isVisible(); }))
        << "Enter on a link shows no preview";
}

// The template editor by keys: its two tool bars are stops of Tab, walked with the arrows, their
// buttons pressed with Enter and the repeating boundaries' drop-down opened with Down; in the
// macro tree Enter opens and closes a group, as a double click does, and puts a macro into the
// template without taking the focus from the tree.
TEST_F(KeyboardReach, TheTemplateEditorsToolBarsAndTreeByKeys)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open(*find("TForm46")));
    QWidget* editor = test::findwindow("TForm46", *form, *preview);
    auto* tmpl = editor->findChild<QPlainTextEdit*>(QStringLiteral("SynEdit1"));
    auto* cycle = editor->findChild<QPlainTextEdit*>(QStringLiteral("SynEdit2"));
    ASSERT_TRUE(tmpl && cycle);
    tmpl->clear();
    const auto along = [&](const char* bar, const QString& caption) {
        ASSERT_TRUE(tabuntil([&](QWidget* w) { return inbar(w, bar); }))
            << "Tab never reaches the tool bar " << bar;
        const auto at = [&] {
            auto* b = qobject_cast<QToolButton*>(QApplication::focusWidget());
            return b && b->text() == caption;
        };
        for (int i = 0; i < kMaxArrows && !at(); ++i) key(Qt::Key_Right);
        ASSERT_TRUE(at()) << "the arrows never reach " << caption.toStdString();
    };

    // The bars come after the header line, as they stand under it.
    ASSERT_NO_FATAL_FAILURE(step({test::KeyStep::focus, "Edit1"}));
    tab();
    EXPECT_TRUE(inbar(QApplication::focusWidget(), "ToolBar1"))
        << nameof(QApplication::focusWidget()).toStdString();
    ASSERT_NO_FATAL_FAILURE(along("ToolBar1", QStringLiteral("список соответствия")));
    key(Qt::Key_Return);
    const QStringList shown = fake->texts(QStringLiteral("message"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("<HV_GRAN_1!> - ")))
        << shown.first().toStdString();

    ASSERT_NO_FATAL_FAILURE(along("ToolBar2", QStringLiteral("b")));
    key(Qt::Key_Return);
    EXPECT_EQ(tmpl->toPlainText(), QStringLiteral("<b></b>"));

    // The tree: its first group, then that group's first macro, which goes into the template
    // (the cycle template is closed).
    ASSERT_NO_FATAL_FAILURE(step({test::KeyStep::focus, "TW_46_1"}));
    auto* tree = static_cast<QTreeView*>(QApplication::focusWidget());
    key(Qt::Key_Home);
    const QModelIndex group = tree->currentIndex();
    ASSERT_TRUE(tree->model()->hasChildren(group));
    ASSERT_TRUE(tree->isExpanded(group));
    key(Qt::Key_Return);
    EXPECT_FALSE(tree->isExpanded(group));
    key(Qt::Key_Enter);
    EXPECT_TRUE(tree->isExpanded(group));
    // A group puts nothing in.
    EXPECT_EQ(tmpl->toPlainText(), QStringLiteral("<b></b>"));
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_TRUE(tmpl->toPlainText().contains(QStringLiteral("<HV_GRAN_1!>")));
    EXPECT_EQ(tmpl->toPlainText().remove(QStringLiteral("<HV_GRAN_1!>")),
              QStringLiteral("<b></b>"));
    EXPECT_EQ(QApplication::focusWidget(), tree);

    // Down opens the drop-down on its first item; Enter takes it: the cycle template 1 opens.
    ASSERT_NO_FATAL_FAILURE(along("ToolBar1", QStringLiteral("повторяющиеся")));
    // With HV_SCREENSHOTS set, the window is saved there as it shows the focused button.
    if (const QString shots = qEnvironmentVariable("HV_SCREENSHOTS"); !shots.isEmpty())
        editor->grab().save(shots + QStringLiteral("/TForm46-toolbar.png"));
    key(Qt::Key_Down);
    ASSERT_TRUE(openmenu()) << "Down opens no drop-down";
    key(Qt::Key_Return);
    EXPECT_FALSE(openmenu());
    EXPECT_TRUE(cycle->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), cycle);
}

// The button of a tool bar that has the focus shows it: it is drawn otherwise than when the
// focus has moved on, in the main window and in the workbench. With HV_SCREENSHOTS set, both
// windows are saved there as they show a focused button.
TEST_F(KeyboardReach, TheFocusedToolBarButtonShows)
{
    const QString shots = qEnvironmentVariable("HV_SCREENSHOTS");
    const auto look = [&](const char* window, const char* bar, const char* action) {
        SCOPED_TRACE(window);
        ASSERT_TRUE(tabuntil([&](QWidget* w) { return inbar(w, bar); }));
        for (int i = 0; i < kMaxArrows && !showsaction(QApplication::focusWidget(), action); ++i)
            key(Qt::Key_Right);
        auto* button = qobject_cast<QToolButton*>(QApplication::focusWidget());
        ASSERT_TRUE(showsaction(button, action));
        const QImage focused = button->grab().toImage();
        if (!shots.isEmpty()) {
            QTest::qWait(300);
            QWidget* w = button->window();
            const QPixmap shot = QGuiApplication::platformName() == u"offscreen"
                                     ? w->grab()
                                     : w->screen()->grabWindow(0);
            shot.save(shots + QLatin1Char('/') + QLatin1String(window) +
                      QStringLiteral("-toolbar.png"));
        }
        key(Qt::Key_Right);
        ASSERT_NE(QApplication::focusWidget(), button);
        EXPECT_NE(button->grab().toImage(), focused) << "the focus does not show on " << action;
    };
    ASSERT_NO_FATAL_FAILURE(start());
    look("TForm1", "ToolBar1", "ToolButton10");
    ASSERT_NO_FATAL_FAILURE(open(*find("TForm12")));
    look("TForm12", "ToolBar1", "ToolButton5");
}
