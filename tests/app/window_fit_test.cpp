// The windows as a user on a 1366 × 768 screen meets them: each opened through its opener at its
// initial size fits the screen (the maximised ones report it), the keyboard reaches every
// control (Esc in every window: window_esc_test.cpp), every input has a name a screen reader can
// say, no two buttons of a place say one name for two commands, every file dialog names its files
// in Russian, a modal window blocks the other top-level windows of the program, and every tool
// bar button with a menu opens it for a screen reader. This executable's offscreen screen is
// 1366 × 768.

#include "app/authorization_window.h"
#include "app/every_window.h"
#include "app/function_windows.h"
#include "app/main_window.h"
#include "app/session.h"
#include "documents/workbench_project.h"
#include "engine/result_codes.h"
#include "links/scanner_window.h"
#include "setup/browser_window.h"
#include "setup/preview_window.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "widgets/page_view.h"
#include "widgets/toolbar_keys.h"
#include "workbench/document_tree_model.h"
#include "workbench/workbench_window.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace hv;

namespace {

constexpr int kMaxWidth = 1360;
constexpr int kMaxHeight = 740;

class WindowFit : public ::testing::Test, protected test::ProgramUnderTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(makeprogram()); }
    void TearDown() override { closeprogram(); }
    std::vector<test::WindowCase> cases()
    {
        return test::everywindow(*form, [this] {
            preview->finishpreview(engine::code::notloaded, QString(), {}, false,
                                   QStringLiteral(".htm"));
        });
    }
    void shut(QWidget* w)
    {
        if (w != form.get()) w->close();
        QApplication::processEvents();
    }
    // Opens each window of the table that `wanted` takes in turn, hands it to `check` and closes
    // it again.
    void eachwindow(const std::function<bool(const test::WindowCase&)>& wanted,
                    const std::function<void(const test::WindowCase&, QWidget*)>& check)
    {
        for (const auto& c : cases()) {
            if (!wanted(c)) continue;
            SCOPED_TRACE(c.window);
            if (QWidget* w = test::openactive(*this, c)) {
                check(c, w);
                shut(w);
            }
        }
    }
    // A control of a window and what a screen reader must say for it.
    struct NamedControl {
        const char* window;
        const char* control;
        const char16_t* name;
    };
    // Opens each window the rows name and checks what is said for each of its controls, or for
    // the widget `speaker` gives for the control (nothing: it is missing).
    void checknames(const std::vector<NamedControl>& rows,
                    const std::function<QWidget*(QWidget* control)>& speaker)
    {
        const auto named = [&](const test::WindowCase& c) {
            return std::any_of(rows.begin(), rows.end(), [&](const NamedControl& r) {
                return qstrcmp(r.window, c.window) == 0;
            });
        };
        eachwindow(named, [&](const test::WindowCase& c, QWidget* w) {
            for (const NamedControl& r : rows) {
                if (qstrcmp(r.window, c.window) != 0) continue;
                QWidget* control = w->findChild<QWidget*>(QString::fromLatin1(r.control));
                QWidget* speaking = control ? speaker(control) : nullptr;
                ASSERT_TRUE(speaking) << r.control;
                EXPECT_EQ(test::accessiblename(speaking), QString::fromUtf16(r.name)) << r.control;
            }
        });
    }
    void eachwindow(const std::function<void(const test::WindowCase&, QWidget*)>& check)
    {
        eachwindow([](const test::WindowCase&) { return true; }, check);
    }
    // A button of an exclusive group (radio buttons, the tab buttons of a page control) counts
    // as reached when any button of its group is: Tab goes to the group's checked button, the
    // arrow keys move within the group.
    // What a screen reader meets in the window: the window announces itself as a window (a
    // frame or a dialog, not a filler), and each place where Tab stops has a Russian name to say,
    // is a control and not the scroll area around controls, and lies within the window at its
    // size (controls of a scroll area scroll into view as the focus reaches them).
    static void checkstops(QWidget* w)
    {
        const QAccessible::Role role = test::accessiblerole(w);
        EXPECT_TRUE(role == QAccessible::Window || role == QAccessible::Dialog)
            << "announced with the role " << role;
        for (QWidget* stop : test::focusstops(w)) {
            const std::string what = std::string(stop->metaObject()->className()) + ' ' +
                                     stop->objectName().toStdString();
            EXPECT_FALSE(test::barescrollarea(stop)) << what << " is a stop of its own";
            const QStringList names = test::spokennames(stop);
            EXPECT_FALSE(names.isEmpty()) << what << " says nothing";
            for (const QString& name : names)
                EXPECT_TRUE(test::russianname(name))
                    << what << " is called \"" << name.toStdString() << '"';
            if (test::insidescrollarea(stop, w)) continue;
            const QRect at(stop->mapTo(w, QPoint(0, 0)), stop->size());
            EXPECT_TRUE(test::shownrect(stop, w).contains(at.center()))
                << what << " at " << at.x() << ", " << at.y() << " in " << w->width() << " x "
                << w->height();
        }
    }
    static bool samegroup(const QAbstractButton* a, const QAbstractButton* b)
    {
        if (a->group()) return a->group() == b->group() && a->group()->exclusive();
        return qobject_cast<const QRadioButton*>(a) && qobject_cast<const QRadioButton*>(b) &&
               a->autoExclusive() && b->autoExclusive() && !b->group() &&
               a->parentWidget() == b->parentWidget();
    }
    static bool reached(QWidget* control, const QList<QWidget*>& chain)
    {
        if (chain.contains(control)) return true;
        auto* button = qobject_cast<QAbstractButton*>(control);
        if (!button) return false;
        for (QWidget* w : chain) {
            auto* other = qobject_cast<QAbstractButton*>(w);
            if (other && samegroup(button, other)) return true;
        }
        return false;
    }
    // Walks the focus chain with the keyboard from the window's first control until the focus
    // comes back to it; the controls of `wanted` met on the way, in order.
    static QList<QWidget*> walk(QWidget* w, const QList<QWidget*>& wanted)
    {
        QList<QWidget*> met;
        if (wanted.isEmpty()) return met;
        QWidget* first = wanted.first();
        for (QWidget* next = w->nextInFocusChain(); next != w; next = next->nextInFocusChain()) {
            QWidget* control = test::owningcontrol(next, wanted);
            if (control && next->isVisible() && next->isEnabled() &&
                (next->focusPolicy() & Qt::TabFocus)) {
                first = control;
                break;
            }
        }
        const auto focused = [&] {
            return test::owningcontrol(QApplication::focusWidget(), wanted);
        };
        // The window closed before this one may hand the activation back to the main window
        // late on a busy machine, after this one was active: the focus goes where it was put
        // once the window is active again.
        const bool focusedfirst = test::waituntil([&] {
            if (!w->isActiveWindow()) w->activateWindow();
            if (focused() != first) first->setFocus(Qt::TabFocusReason);
            return focused() == first;
        });
        if (!focusedfirst) {
            const QWidget* active = QApplication::activeWindow();
            const QWidget* focus = QApplication::focusWidget();
            ADD_FAILURE() << "the focus does not go to " << first->objectName().toStdString()
                          << " (active window: "
                          << (active ? active->objectName().toStdString() : "none")
                          << ", focus: " << (focus ? focus->objectName().toStdString() : "none")
                          << ')';
            return met;
        }
        const auto press = [](int key) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus) return;
            QTest::keyClick(focus, Qt::Key(key),
                            test::tabiscontent(focus) ? Qt::ControlModifier : Qt::NoModifier);
            QApplication::processEvents();
        };
        QWidget* last = first;
        met << first;
        for (int presses = 0; presses < 1000; ++presses) {
            QWidget* before = QApplication::focusWidget();
            press(Qt::Key_Tab);
            if (QApplication::focusWidget() == before && wanted.size() > 1) {
                ADD_FAILURE() << "Tab does not move on from "
                              << (before ? before->objectName().toStdString() : "nothing");
                return met;
            }
            QWidget* now = focused();
            if (!now) continue; // a part that is no control of its own (a tab bar, a view port)
            if (now == first) {
                // And back: Shift+Tab from the first control goes to the last one met.
                QWidget* back = nullptr;
                for (int tries = 0; !back && tries < 5; ++tries) {
                    press(Qt::Key_Backtab);
                    back = focused();
                }
                EXPECT_EQ(back, last) << "Shift+Tab from " << first->objectName().toStdString();
                return met;
            }
            if (now != last && !met.contains(now)) met << now;
            last = now;
        }
        ADD_FAILURE() << "Tab never comes back to " << first->objectName().toStdString()
                      << "; stuck at "
                      << (QApplication::focusWidget()
                              ? QApplication::focusWidget()->objectName().toStdString()
                              : std::string("nothing"));
        return met;
    }
};

// A click on the document's row opens it in the workbench's editor, which enables the tag button
// `button`.
void opendocumentbyclick(workbench::TForm12& workbench, int document, const char* button)
{
    auto* tree = workbench.findChild<QTreeView*>(QStringLiteral("tw1"));
    ASSERT_TRUE(tree);
    tree->expandAll();
    const QModelIndex row = workbench.treemodel().indexof(document);
    tree->scrollTo(row);
    QApplication::processEvents();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
    auto* tag = workbench.findChild<QWidget*>(QString::fromLatin1(button));
    ASSERT_TRUE(tag);
    ASSERT_TRUE(test::waituntil([&] { return tag->isEnabled(); }))
        << "the document does not open in the editor";
}

} // namespace

TEST_F(WindowFit, TheScreenIsTheSmallDesktopOne)
{
    EXPECT_EQ(QApplication::primaryScreen()->geometry().size(), QSize(1366, 768));
}

// Every window of the program, opened as the user opens it.
TEST_F(WindowFit, EveryWindowOpensWithinTheScreen)
{
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    // For a look at the windows: with HV_SCREENSHOTS set, each is saved there as it opened.
    const QString shots = qEnvironmentVariable("HV_SCREENSHOTS");
    eachwindow([&](const test::WindowCase& c, QWidget* w) {
        EXPECT_EQ(w->isMaximized(), c.maximised);
        if (!c.maximised) {
            EXPECT_LE(w->width(), kMaxWidth) << w->height();
            EXPECT_LE(w->height(), kMaxHeight) << w->width();
        }
        EXPECT_LE(w->frameGeometry().width(), screen.width());
        EXPECT_LE(w->frameGeometry().height(), screen.height());
        // Settings laid out in a scroll area scroll down on a small screen, never sideways.
        for (const QScrollArea* area : w->findChildren<QScrollArea*>())
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible())
                << area->objectName().toStdString();
        // Every button and input lies on the screen, none below or beside the window's edge
        // (those of a scroll area scroll into view as the focus reaches them).
        for (QWidget* control : test::keyboardcontrols(w)) {
            if (test::insidescrollarea(control, w)) continue;
            const QRect at(control->mapTo(w, QPoint(0, 0)), control->size());
            EXPECT_TRUE(w->rect().contains(at.center()))
                << control->objectName().toStdString() << " at " << at.y();
        }
        if (!shots.isEmpty()) {
            // On a real display the whole screen, as the window manager frames the window.
            QTest::qWait(300);
            const QPixmap shot = QGuiApplication::platformName() == u"offscreen"
                                     ? w->grab()
                                     : QApplication::primaryScreen()->grabWindow(0);
            shot.save(shots + QLatin1Char('/') + QLatin1String(c.window) + QStringLiteral(".png"));
        }
    });
}

// Tab from the first control reaches every shown, enabled input and button of the window and
// comes back to where it started; Shift+Tab goes back the same way. In the code and template
// editors, where a tab is content, Ctrl+Tab moves on.
TEST_F(WindowFit, TabReachesEveryControlAndComesBack)
{
    eachwindow([&](const test::WindowCase&, QWidget* w) {
        const QList<QWidget*> wanted = test::keyboardcontrols(w);
        const QList<QWidget*> chain = walk(w, wanted);
        for (QWidget* control : wanted)
            EXPECT_TRUE(reached(control, chain))
                << control->metaObject()->className() << ' ' << control->objectName().toStdString()
                << " is never reached (" << chain.size() << " of " << wanted.size() << ")";
    });
}

// A screen reader names every input of every window: its label's text (the label is its
// buddy) or its hint, never nothing, and never the title of a group that holds other inputs too.
// A drop-down, on a page that shows or not, says what it is besides its value, and an editable
// one's text field has a Russian name.
TEST_F(WindowFit, EveryInputHasAnAccessibleName)
{
    eachwindow([&](const test::WindowCase&, QWidget* w) {
        const QList<QWidget*> all = test::inputs(w);
        for (QWidget* input : all)
            EXPECT_FALSE(test::borrowsgrouptitle(input, all))
                << input->objectName().toStdString()
                << " is called after its group: " << test::accessiblename(input).toStdString();
        for (QWidget* input : test::inputs(w))
            EXPECT_FALSE(test::accessiblename(input).trimmed().isEmpty())
                << input->metaObject()->className() << ' ' << input->objectName().toStdString();
        for (QComboBox* dropdown : w->findChildren<QComboBox*>()) {
            if (dropdown->window() != w) continue;
            for (const QString& name : test::spokennames(dropdown))
                EXPECT_TRUE(test::russianname(name))
                    << dropdown->objectName().toStdString() << " is called \"" << name.toStdString()
                    << '"';
        }
    });
}

// What a screen reader meets in every window: the window announces itself as a window (a frame
// or a dialog, not a filler), and each place where Tab stops has a Russian name to say, is a
// control and not the scroll area around controls, and lies within the window at its size
// (controls of a scroll area scroll into view as the focus reaches them).
TEST_F(WindowFit, EveryFocusStopIsANamedControlWithinItsWindow)
{
    eachwindow([&](const test::WindowCase&, QWidget* w) { checkstops(w); });
}

// The browser in its semi-automatic mode: collapsed, its panel shows only the button that takes
// the selection, and nothing past the panel's edge takes the focus; expanded, the fields and the
// "загрузить" and "отмена" buttons lie within the window, maximised on the small desktop and at
// 1000 x 700 alike. The page and its tab are named in Russian.
TEST_F(WindowFit, TheSemiAutomaticBrowserKeepsItsControlsWithinItsWindow)
{
    setup::searchengines()[0].address = QStringLiteral("about:blank");
    form->ToolButton20Click();
    QApplication::processEvents();
    auto* browser = form->findChild<setup::TForm4*>();
    ASSERT_TRUE(browser && browser->isVisible());
    EXPECT_EQ(browser->windowTitle(), QStringLiteral("Полуавтоматический парсинг"));
    auto* view = browser->findChild<widgets::PageView*>();
    ASSERT_TRUE(view);
    // The page may have loaded already, before anything here could listen for it.
    ASSERT_TRUE(test::waituntil([&] { return view->isVisible() && test::pagesloaded(browser); }))
        << "the page does not load";
    auto* take = browser->findChild<QPushButton*>(QStringLiteral("Button8"));
    ASSERT_TRUE(take);
    const auto stopnamed = [&](const char* name) {
        const QList<QWidget*> stops = test::focusstops(browser);
        return std::any_of(stops.begin(), stops.end(), [name](QWidget* stop) {
            return stop->objectName() == QLatin1String(name);
        });
    };
    for (const QSize size : {QSize(), QSize(1000, 700)}) {
        SCOPED_TRACE(size.isValid() ? "1000 x 700" : "maximised");
        if (size.isValid()) {
            browser->showNormal();
            browser->resize(size);
        }
        QApplication::processEvents();
        if (size.isValid())
            EXPECT_EQ(browser->size(), size);
        else // a window manager maximises it once it maps the window
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return browser->isMaximized(); }, hv::test::kExpectMs));
        browser->findChild<QPushButton*>(QStringLiteral("Button12"))->click();
        QApplication::processEvents();
        for (const char* below : {"Edit3", "synedit1", "Edit2", "Button9", "Button12"})
            EXPECT_FALSE(stopnamed(below)) << below << " takes the focus in a collapsed panel";
        checkstops(browser);
        QSignalSpy taken(browser, &setup::TForm4::selectiontaken);
        take->click();
        ASSERT_TRUE(taken.wait(hv::test::kExpectMs));
        QApplication::processEvents();
        for (const char* shown : {"Edit3", "synedit1", "Edit2", "Button9", "Button12"})
            EXPECT_TRUE(stopnamed(shown)) << shown << " is out of reach in the expanded panel";
        checkstops(browser);
        // For a look: with HV_SCREENSHOTS set, the expanded window is saved there.
        if (const QString shots = qEnvironmentVariable("HV_SCREENSHOTS"); !shots.isEmpty())
            browser->grab().save(
                shots +
                QStringLiteral("/TForm4-semiautomatic-%1.png").arg(size.isValid() ? 1000 : 1366));
    }
    EXPECT_EQ(test::accessiblename(view),
              QStringLiteral("страница для полуавтоматического парсинга"));
    const QStringList tabs = test::spokennames(
        browser->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->tabBar());
    EXPECT_EQ(tabs, QStringList{QStringLiteral("пустая страница")});
    browser->close();
}

// A web page takes the focus in the widget the browser engine makes inside the view, once the
// view has shown a page: that widget is what a screen reader names as the focus reaches the
// page, so it says the view's Russian name, in each window with a page and in each of the
// browser's modes (the same view, renamed as the window opens in the other mode).
TEST_F(WindowFit, AWebPagesOwnFocusWidgetSaysThePagesName)
{
    setup::searchengines()[0].address = QStringLiteral("about:blank");
    const QString page = home.write(QStringLiteral("article_1.htm"), "<p>страница</p>");
    const struct {
        const char* window;
        std::function<widgets::PageView*()> open;
        const char16_t* name;
    } rows[] = {
        {"TForm34",
         [&] {
             form->Button21Click();
             return form->authorizationwindow().browser();
         },
         u"страница авторизации"},
        {"TForm4",
         [&] {
             form->ToolButton20Click();
             return form->browser().activeview();
         },
         u"страница для полуавтоматического парсинга"},
        {"TForm4",
         [&] {
             form->N49Click();
             return form->browser().activeview();
         },
         u"страница для сбора ссылок"},
        {"TForm42",
         [&] {
             preview->finishpreview(engine::code::saved, page, {page}, false,
                                    QStringLiteral(".htm"));
             return preview->preview_web_view();
         },
         u"предпросмотр элемента"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(QString::fromUtf16(r.name).toStdString());
        widgets::PageView* view = r.open();
        ASSERT_TRUE(view);
        QWidget* window = view->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The engine makes its widget with the first page it shows, and a new one for a page
        // of another site while that loads: the page is looked at once it has loaded.
        ASSERT_TRUE(test::waituntil([&] { return view->isVisible() && test::pagesloaded(window); }))
            << "the page does not load";
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        view->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(
            test::waituntil([&] { return view->focusProxy() && view->focusProxy()->hasFocus(); }));
        EXPECT_EQ(test::accessiblename(QApplication::focusWidget()), QString::fromUtf16(r.name));
        const QList<QWidget*> stops = test::focusstops(window);
        EXPECT_TRUE(stops.contains(view->focusProxy()));
        EXPECT_FALSE(stops.contains(view));
        window->close();
        QApplication::processEvents();
    }
}

// The workbench with a document open in its editor: the editing buttons and the tag tool bar's
// size and colour boxes are enabled then, each button says what it does in Russian ("h" says the
// heading it inserts), and each box what it is, not only the size or colour it shows.
TEST_F(WindowFit, TheWorkbenchsEditingButtonsHaveRussianNames)
{
    documents::WorkbenchProject& project = session->workbenchproject();
    const int document = project.adddocument(project.addgroup(QStringLiteral("группа")),
                                             home.write(QStringLiteral("1.htm"), "<p>текст</p>"));
    form->ToolButton10Click();
    workbench::TForm12& workbench = form->workbenchwindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&workbench));
    opendocumentbyclick(workbench, document, "ToolButton13");
    if (::testing::Test::HasFatalFailure()) return;
    auto* heading = workbench.findChild<QWidget*>(QStringLiteral("ToolButton13"));
    EXPECT_EQ(test::accessiblename(heading), QStringLiteral("заголовок h1"));
    const QList<QWidget*> stops = test::focusstops(&workbench);
    for (const char* box : {"ComboBox1", "ColorBox1"}) {
        auto* combo = workbench.findChild<QComboBox*>(QString::fromLatin1(box));
        ASSERT_TRUE(combo) << box;
        EXPECT_TRUE(stops.contains(combo)) << box << " is no stop";
        const QStringList names = test::spokennames(combo);
        EXPECT_FALSE(names.isEmpty() || names.contains(combo->currentText()))
            << box << " says " << names.join(u'|').toStdString();
    }
    checkstops(&workbench);
    // The arrows take the focus along a row of buttons, to each of them.
    for (QAbstractButton* button : workbench.findChildren<QAbstractButton*>()) {
        if (button->window() != &workbench || !button->isVisible() || !button->isEnabled())
            continue;
        EXPECT_TRUE(test::russianname(test::accessiblename(button)))
            << button->objectName().toStdString() << " is called \""
            << test::accessiblename(button).toStdString() << '"';
    }
    workbench.close();
}

// The fields the tour found unnamed or misnamed say what they are: their label's text or their
// hint, not the title of the group around them.
TEST_F(WindowFit, TheFieldsOnceUnnamedSayWhatTheyAre)
{
    checknames(
        {
            {"TForm1", "Edit16", u"границы парсинга ссылок: начало парсинга, номер тега"},
            {"TForm1", "Edit17", u"границы парсинга ссылок: конец парсинга, номер тега"},
            {"TForm1", "Edit7", u"путь сохранения"},
            {"TForm9", "RichEdit1", u"шаблон для ссылок"},
            {"TForm9", "RichEdit2", u"не добавлять ссылки, содержащие"},
            {"TForm9", "Memo1", u"удалять следующие параметры из ссылок"},
            {"TForm9", "Memo2", u"поиск-замена (что заменить|на что заменить)"},
            {"TForm35", "Memo1", u"рубрики"},
            {"TForm35", "Edit1", u"количество добавляемых рубрик"},
        },
        [](QWidget* control) { return control; });
    // The links tab's occurrence numbers carry their hint.
    for (const char* number : {"Edit16", "Edit17"})
        EXPECT_EQ(form->findChild<QWidget*>(QString::fromLatin1(number))->toolTip(),
                  QStringLiteral("номер тега"));
}

// The text field of an editable drop-down, where the focus lands, is called after its drop-down:
// by the drop-down's label, or by the name the form gave the drop-down.
TEST_F(WindowFit, TheFieldsOfDropDownsSayTheirDropDownsName)
{
    checknames(
        {
            {"TForm1", "ComboBox1", u"расширение"},
            {"TForm1", "ComboBox5",
             u"по сколько документов сохранять в один файл (0 - все в один)"},
            {"TForm31", "ComboBox1", u"язык сайта"},
            {"TForm15", "ComboBox1", u"куда экспортировать"},
            {"TForm15", "ComboBox2", u"присваивать статус статьям"},
        },
        [](QWidget* control) -> QWidget* {
            auto* dropdown = qobject_cast<QComboBox*>(control);
            return dropdown ? dropdown->lineEdit() : nullptr;
        });
}

// The main window's tool panels, shown by their commands: the address generator's, the
// scanner's and the search-engine parser's. Their close buttons "X" say what they do, and every
// other stop in them has a name too.
TEST_F(WindowFit, TheMainWindowsPanelsAreNamedWhenTheyShow)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->findChild<QAction*>(QStringLiteral("N5"))->trigger();
    for (const char* opener : {"Button25", "Button18"})
        form->findChild<QPushButton*>(QString::fromLatin1(opener))->click();
    QApplication::processEvents();
    for (const char* close : {"Button3", "Button26", "Button30"}) {
        auto* button = form->findChild<QPushButton*>(QString::fromLatin1(close));
        ASSERT_TRUE(button && button->isVisible()) << close << " does not show";
        EXPECT_TRUE(test::russianname(test::accessiblename(button)))
            << close << " is called \"" << test::accessiblename(button).toStdString() << '"';
    }
    checkstops(form.get());
}

// A modal window holds every other window of the program: a click on the main window or on
// another top-level window reaches nothing until it is closed.
TEST_F(WindowFit, AModalWindowBlocksTheOtherTopLevelWindows)
{
    QWidget other;
    auto* button = new QPushButton(QStringLiteral("другое окно"), &other);
    button->resize(200, 40);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // Through the window, as the window system delivers a click: that is where modality holds.
    const auto click = [&] {
        QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {},
                          button->mapTo(&other, button->rect().center()));
    };
    click();
    ASSERT_EQ(clicks, 1);

    QDialog& modal = form->functionwindows().tform39();
    app::FunctionWindows::openmodal(modal);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
    EXPECT_EQ(modal.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), &modal);
    click();
    EXPECT_EQ(clicks, 1);

    modal.close();
    click();
    EXPECT_EQ(clicks, 2);
}

// The site window's macro buttons show their macro, which a reader would spell out sign by sign:
// each says what it puts in the template instead, the three custom code blocks by their number.
TEST_F(WindowFit, TheSiteWindowsMacroButtonsSayWhatTheyPutIn)
{
    checknames(
        {
            {"TForm31", "Button3", u"мета теги"},
            {"TForm31", "Button4", u"меню сайта"},
            {"TForm31", "Button5", u"контент (статьи, анонсы, карта сайта)"},
            {"TForm31", "Button6", u"вставка произвольного кода 1"},
            {"TForm31", "Button7", u"вставка произвольного кода 2"},
            {"TForm31", "Button8", u"вставка произвольного кода 3"},
            {"TForm31", "Button11", u"заголовок"},
            {"TForm31", "Button12", u"описание"},
            {"TForm31", "Button14", u"метки"},
            {"TForm31", "Button10", u"вставка строки из указанного файла (вставка только в посты)"},
        },
        [](QWidget* control) { return control; });
}

// Buttons that show at the same time in the same place of a window (the window itself, a page
// of its tabs or a titled group, which a reader names as the focus enters it) never say the same
// name for different commands: a reader could not tell them apart. Each page of each tab widget
// is looked at in turn. Buttons of one command (a tool bar's button and a menu's item of the
// same action) may share a name.
TEST_F(WindowFit, NoTwoButtonsOfAPlaceSayTheSameNameForDifferentCommands)
{
    const auto placeof = [](QWidget* control, QWidget* window) -> QWidget* {
        for (QWidget* p = control->parentWidget(); p && p != window; p = p->parentWidget()) {
            if (auto* group = qobject_cast<QGroupBox*>(p);
                group && !group->title().trimmed().isEmpty())
                return p;
            if (p->parentWidget() && qobject_cast<QTabWidget*>(p->parentWidget()->parentWidget()))
                return p;
        }
        return window;
    };
    const auto command = [](QAbstractButton* button) -> QObject* {
        auto* tool = qobject_cast<QToolButton*>(button);
        return tool && tool->defaultAction() ? static_cast<QObject*>(tool->defaultAction())
                                             : static_cast<QObject*>(button);
    };
    const auto check = [&](QWidget* w) {
        QMap<std::pair<QWidget*, QString>, QList<QAbstractButton*>> said;
        for (QAbstractButton* button : w->findChildren<QAbstractButton*>()) {
            if (button->window() != w || !button->isVisible()) continue;
            if (!qobject_cast<QPushButton*>(button) && !qobject_cast<QToolButton*>(button))
                continue;
            // The parts of Qt's own controls (a tab bar's arrows, a tool bar's overflow).
            if (button->objectName().startsWith(u"qt_") ||
                qobject_cast<QTabBar*>(button->parentWidget()))
                continue;
            said[{placeof(button, w), test::accessiblename(button)}] << button;
        }
        for (auto it = said.begin(); it != said.end(); ++it) {
            const QList<QAbstractButton*>& buttons = it.value();
            for (QAbstractButton* other : buttons.mid(1))
                EXPECT_EQ(command(other), command(buttons.first()))
                    << buttons.first()->objectName().toStdString() << " and "
                    << other->objectName().toStdString() << " both say \""
                    << it.key().second.toStdString() << '"';
        }
    };
    eachwindow([&](const test::WindowCase&, QWidget* w) {
        check(w);
        for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
            if (tabs->window() != w || !tabs->isVisible()) continue;
            const int shown = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i)) continue;
                SCOPED_TRACE(tabs->tabText(i).toStdString());
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
                check(w);
            }
            tabs->setCurrentIndex(shown);
        }
    });
}

// Every file dialog of the program names its files in Russian, in the words of the program's
// own dialogs: each is opened through its command (the scripted dialog answers Cancel) and the
// filter it was given is read. Where the program gives none, the dialog shows Qt's own, which
// reads "Все файлы (*)" in the program.
TEST_F(WindowFit, EveryFileDialogNamesItsFilesInRussian)
{
    documents::WorkbenchProject& project = session->workbenchproject();
    const int group = project.addgroup(QStringLiteral("группа"));
    const auto press = [](const char* name) {
        return [name](QWidget* w) {
            if (auto* button = w->findChild<QAbstractButton*>(QString::fromLatin1(name)))
                button->click();
            else if (auto* action = w->findChild<QAction*>(QString::fromLatin1(name)))
                action->trigger();
            else
                ADD_FAILURE() << name << " is not in the window";
        };
    };
    // The link list's own menu (the macro menu has items of the same names).
    const auto listmenu = [](const char* name) {
        return [name](QWidget* w) {
            auto* menu = w->findChild<QMenu*>(QStringLiteral("PopupMenu2"));
            QAction* item = nullptr;
            for (QAction* a : menu->actions())
                if (a->objectName() == QLatin1String(name)) item = a;
            ASSERT_TRUE(item) << name;
            item->trigger();
        };
    };
    const QString project_files = QStringLiteral("Harvella project (*.hvp)");
    const QString scheduled_projects = QStringLiteral("Файл проекта программы (hvp) (*.hvp)");
    const QString txt_or_all = QStringLiteral("txt файлы (*.txt);;все файлы (*)");
    const QString workbench_project =
        QStringLiteral("Файлы проекта обработки и импорта контента (*.ccp)");
    const struct {
        const char* window;
        const char* command;
        std::function<void(QWidget*)> open;
        QString filter;
    } rows[] = {
        {"TForm1", "загрузить проект", press("N47"), project_files},
        {"TForm1", "сохранить проект", press("N35"), project_files},
        {"TForm1", "загрузить проект от старой версии", press("Harvella1"), project_files},
        {"TForm1", "список ссылок: сохранить в файл", listmenu("N23"),
         QStringLiteral("txt (*.txt)")},
        {"TForm1", "список ссылок: загрузить из файла",
         [](QWidget* w) {
             for (QAction* a : w->findChildren<QAction*>(QStringLiteral("N7")))
                 if (a->isEnabled()) a->trigger();
         },
         QStringLiteral("Все файлы (*)")},
        {"TForm1", "файл ссылок", press("Button6"), QStringLiteral("txt (*.txt)")},
        {"TForm1", "файл загруженных ссылок", press("Button50"), QString()},
        {"TForm74", "добавить файлы проектов", press("Button1"), scheduled_projects},
        {"TForm12", "добавить файлы используя диалог системы", press("ToolButton1"),
         QStringLiteral("htm и html файлы (*.htm *.html);;txt файлы (*.txt);;php файлы (*.php);;"
                        "все файлы (*)")},
        {"TForm12", "загрузить проект",
         [&](QWidget* w) {
             fake->answeryes();
             press("ToolButton5")(w);
         },
         workbench_project},
        {"TForm12", "сохранить проект", press("ToolButton6"), workbench_project},
        {"TForm12", "новый файл",
         [&](QWidget* w) {
             static_cast<workbench::TForm12*>(w)->selectnode(group);
             press("N4")(w);
         },
         QStringLiteral("htm файлы (*.htm)")},
        {"TForm17", "файл для вставки", press("Button24"), QString()},
        {"TForm15", "путь сохранения (Wordpress)", press("Button3"),
         QStringLiteral("xml файлы (*.xml)")},
        {"TForm15", "путь сохранения (Zebrum Lite)",
         [&](QWidget* w) {
             w->findChild<QComboBox*>(QStringLiteral("ComboBox1"))
                 ->setCurrentText(QStringLiteral("Zebrum Lite"));
             press("Button3")(w);
         },
         QStringLiteral("txt файлы (*.txt)")},
        {"TForm15", "путь сохранения файла по шаблону", press("Button10"), QString()},
        {"TForm15", "загрузить проект шаблона", press("Button12"),
         QStringLiteral("hve файлы (*.hve)")},
        {"TForm15", "сохранить проект шаблона", press("Button11"),
         QStringLiteral("hve файлы (*.hve)")},
        {"TForm44", "загрузить проект", press("Button1"), QStringLiteral("hve файлы (*.hve)")},
        {"TForm44", "сохранить проект", press("Button2"), QStringLiteral("hve файлы (*.hve)")},
        {"TForm44", "<FILE>", press("Button13"), txt_or_all},
        {"TForm31", "<FILE>", press("Button10"), txt_or_all},
        {"TForm46", "<FILE=>",
         [](QWidget* w) {
             auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("TW_46_1"));
             for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                 if ((*it)->data(0, Qt::UserRole).toInt() != 102) continue;
                 // Enter on the macro, as a double click does.
                 tree->setCurrentItem(*it);
                 tree->setFocus();
                 QTest::keyClick(tree, Qt::Key_Return);
                 return;
             }
             ADD_FAILURE() << "the tree has no <FILE=> macro";
         },
         txt_or_all},
        {"TForm48", "найденные ссылки: сохранить в файл",
         [](QWidget* w) { static_cast<links::TForm48*>(w)->N12Click(); },
         QStringLiteral("текстовые файлы (*.txt);;все файлы (*)")},
        {"TForm78", "загрузить CSV файл", press("ToolButton1"),
         QStringLiteral("CSV файлы (*.csv)")},
        {"TForm78", "сохранить CSV файл как...", press("ToolButton3"),
         QStringLiteral("CSV файлы (*.csv)")},
        {"TForm78", "выполнить слияние двух CSV файлов", press("ToolButton5"),
         QStringLiteral("CSV файлы (*.csv)")},
    };
    const auto listed = [&](const test::WindowCase& c) {
        return std::any_of(std::begin(rows), std::end(rows),
                           [&](const auto& r) { return qstrcmp(r.window, c.window) == 0; });
    };
    eachwindow(listed, [&](const test::WindowCase& c, QWidget* w) {
        for (const auto& r : rows) {
            if (qstrcmp(r.window, c.window) != 0) continue;
            SCOPED_TRACE(r.command);
            fake->clear();
            r.open(w);
            QApplication::processEvents();
            QString filter = QStringLiteral("(no dialog)");
            for (const platform::FakeMessages::Call& call : fake->calls())
                if (call.kind == u"open" || call.kind == u"save") filter = call.filter;
            EXPECT_EQ(filter, r.filter);
            for (const QString& files : filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
                const QString name = files.left(files.lastIndexOf(QStringLiteral(" (")));
                // The program's own project files go by the product's name in the main window.
                if (files == project_files) continue;
                EXPECT_TRUE(test::russianname(name)) << '"' << name.toStdString() << '"';
            }
        }
        fake->clear();
    });
}

// Every tool bar button with a menu, in every window, offers a screen reader the action that
// opens its menu, first among its actions, and the menu shows when the call returns. All the
// windows' drop-down buttons are met: the main window's link input menu, the workbench's
// automatic rubrics and the drop-downs of its tag buttons (with a document open, which enables
// them), the template editor's cycle templates and the browser's go-to menu. The template
// editor's boundary-macro button, whose command is to show its menu, shows it by its press.
TEST_F(WindowFit, EveryToolBarButtonWithAMenuOpensItForAScreenReader)
{
    documents::WorkbenchProject& project = session->workbenchproject();
    const int document = project.adddocument(project.addgroup(QStringLiteral("группа")),
                                             home.write(QStringLiteral("1.htm"), "<p>текст</p>"));
    const auto nameof = [](QToolButton* button) {
        if (!button->objectName().isEmpty()) return button->objectName();
        QAction* command = button->defaultAction();
        if (command && !command->objectName().isEmpty()) return command->objectName();
        return button->text();
    };
    const auto closemenus = [] {
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        QApplication::processEvents();
    };
    // The workbench's tag buttons are enabled while a document is open in its editor.
    const auto opendocument = [&](workbench::TForm12& workbench) {
        opendocumentbyclick(workbench, document, "ToolButton11");
    };
    QStringList opened;
    bool boundarymacros = false;
    const auto check = [&](const test::WindowCase& c, QWidget* w) {
        if (auto* workbench = qobject_cast<workbench::TForm12*>(w))
            ASSERT_NO_FATAL_FAILURE(opendocument(*workbench));
        for (QToolButton* button : w->findChildren<QToolButton*>()) {
            if (button->window() != w || !button->isVisible()) continue;
            const QString name = QString::fromLatin1(c.window) + u'.' + nameof(button);
            SCOPED_TRACE(name.toStdString());
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
            ASSERT_TRUE(a);
            QAccessibleActionInterface* actions = a->actionInterface();
            ASSERT_TRUE(actions);
            if (name == u"TForm46.<HV_GRAN>") {
                actions->doAction(actions->pressAction());
                boundarymacros = QApplication::activePopupWidget() != nullptr;
                closemenus();
            }
            QMenu* menu = widgets::toolbuttonmenu(*button);
            if (!menu || !button->isEnabled()) continue;
            EXPECT_TRUE(a->state().hasPopup);
            const QStringList names = actions->actionNames();
            ASSERT_FALSE(names.isEmpty());
            EXPECT_EQ(names.first(), actions->showMenuAction());
            actions->doAction(actions->showMenuAction());
            EXPECT_TRUE(menu->isVisible());
            EXPECT_EQ(QApplication::activePopupWidget(), menu);
            if (menu->isVisible()) opened << name;
            closemenus();
        }
    };
    eachwindow([](const test::WindowCase&) { return true; }, check);
    for (const char* button : {"TForm1.ToolButton1", "TForm12.ToolButton3", "TForm12.ToolButton11",
                               "TForm12.ToolButton15", "TForm12.ToolButton32",
                               "TForm46.повторяющиеся", "TForm4.ToolButton4"})
        EXPECT_TRUE(opened.contains(QString::fromUtf8(button)))
            << button << " is not met or does not open its menu";
    EXPECT_TRUE(boundarymacros);
}
