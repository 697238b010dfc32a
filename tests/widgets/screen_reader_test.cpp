// What a screen reader gets from the program's windows once they are set up for it: buttons
// captioned by a symbol speak their hint, a scroll area is no Tab stop and still brings the
// focused control into view, and a window made of a plain widget is a window on the bus.

#include "widgets/screen_reader.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace hv;

namespace {

QString spoken(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

} // namespace

TEST(ScreenReader, ButtonsCaptionedBySymbolsSpeakTheirHint)
{
    widgets::speakablewindows();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    const struct {
        const char* caption;
        const char16_t* hint;
        const char16_t* name; // given by the form
        const char16_t* spoken;
    } rows[] = {
        {"...", u"открыть проводник", u"", u"открыть проводник"},
        {"B", u"жирный", u"", u"жирный"},
        {"", u"новая вкладка", u"", u"новая вкладка"},
        {"\u2912", u"в начало", u"", u"в начало"}, // a symbol outside Latin
        {"сохранить", u"сохранить изображение (ctrl+s)", u"", u"сохранить"},
        {"...", u"", u"", u""},                                   // no hint to take
        {"...", u"F1", u"", u""},                                 // a hint with no word in it
        {"x", u"убрать", u"удалить границу", u"удалить границу"}, // the form's name stays
    };
    QList<QToolButton*> buttons;
    for (const auto& r : rows) {
        auto* b = new QToolButton(&window);
        b->setText(QString::fromUtf8(r.caption));
        b->setToolTip(QString::fromUtf16(r.hint));
        b->setAccessibleName(QString::fromUtf16(r.name));
        layout->addWidget(b);
        buttons << b;
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(rows[i].caption);
        if (QString::fromUtf16(rows[i].spoken).isEmpty())
            EXPECT_EQ(buttons[i]->accessibleName(), QString());
        else
            EXPECT_EQ(spoken(buttons[i]), QString::fromUtf16(rows[i].spoken));
        EXPECT_EQ(buttons[i]->text(), QString::fromUtf8(rows[i].caption)); // the caption stays
    }
    // A hint changed while hidden names the button afresh at the next showing.
    window.hide();
    buttons[0]->setToolTip(QStringLiteral("выбрать папку"));
    window.show();
    EXPECT_EQ(spoken(buttons[0]), QStringLiteral("выбрать папку"));
}

TEST(ScreenReader, AScrollAreaIsNoStopAndFollowsTheFocus)
{
    widgets::speakablewindows();
    QWidget window;
    window.resize(300, 200);
    auto* layout = new QVBoxLayout(&window);
    auto* outside = new QPushButton(QStringLiteral("готово"), &window);
    auto* area = new QScrollArea(&window);
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    QList<QLineEdit*> fields;
    for (int i = 0; i < 30; ++i) {
        fields << new QLineEdit(content);
        rows->addWidget(fields.last());
    }
    area->setWidget(content);
    area->setWidgetResizable(true);
    layout->addWidget(area);
    layout->addWidget(outside);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    EXPECT_EQ(area->focusPolicy(), Qt::NoFocus);
    // Shift+Tab from the button outside lands on the last field, which scrolls into view.
    outside->setFocus(Qt::TabFocusReason);
    QTest::keyClick(outside, Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), fields.last());
    EXPECT_EQ(fields.last()->visibleRegion().boundingRect(), fields.last()->rect());
    // And Tab from the button wraps to the first field, scrolled back to the top.
    outside->setFocus(Qt::TabFocusReason);
    QTest::keyClick(outside, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), fields.first());
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
}

TEST(ScreenReader, AWindowOfAPlainWidgetIsAWindow)
{
    widgets::speakablewindows();
    QWidget window(nullptr, Qt::Window);
    QWidget tool(nullptr, Qt::Tool);
    QWidget panel(&window);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&window)->role(), QAccessible::Window);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&tool)->role(), QAccessible::Window);
    EXPECT_NE(QAccessible::queryAccessibleInterface(&panel)->role(), QAccessible::Window);
}
