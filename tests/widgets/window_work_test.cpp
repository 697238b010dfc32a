// A window's close hook: every way a window goes (Esc, its close button, done(), the program's
// close-down hiding every other window) stops its work once each time; a window destroyed while
// shown calls nothing of its class once that class is gone.

#include "widgets/window_work.h"

#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window whose work is a counter: its stop counts in the test's variable, through a member
// that is gone with the window's own class.
class WorkWindow : public QDialog {
    Q_OBJECT
public:
    explicit WorkWindow(int& stops) : stops_(&stops)
    {
        hv::widgets::stopwhenclosed(*this, [this] { ++*stops_; });
    }
    ~WorkWindow() override { stops_ = nullptr; }

private:
    int* stops_;
};

class DerivedWorkWindow : public WorkWindow {
    Q_OBJECT
public:
    using WorkWindow::WorkWindow;
};

void show(QWidget& window)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
}

} // namespace

TEST(WindowWork, EveryWayAWindowGoesStopsItsWorkOnce)
{
    int stops = 0;
    DerivedWorkWindow window(stops);
    const struct {
        const char* way;
        void (*close)(QDialog&);
    } ways[] = {
        {"Esc", [](QDialog& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"close button", [](QDialog& w) { w.close(); }},
        {"done", [](QDialog& w) { w.accept(); }},
        {"hidden", [](QDialog& w) { w.hide(); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        show(window);
        stops = 0;
        w.close(window);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(stops, 1);
    }
}

TEST(WindowWork, TheCloseDownHidesEveryOtherWindowAndStopsEach)
{
    int firststops = 0, secondstops = 0, hiddenstops = 0;
    QWidget main;
    WorkWindow first(firststops), second(secondstops), hidden(hiddenstops);
    show(main);
    show(first);
    show(second);
    hv::widgets::hideotherwindows(main);
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
    EXPECT_EQ(firststops, 1);
    EXPECT_EQ(secondstops, 1);
    EXPECT_EQ(hiddenstops, 0);
}

TEST(WindowWork, AWindowDestroyedWhileShownCallsNothingOfItsGoneClass)
{
    int stops = 0;
    auto window = std::make_unique<WorkWindow>(stops);
    show(*window);
    window.reset();
    EXPECT_EQ(stops, 0);
}

#include "window_work_test.moc"
