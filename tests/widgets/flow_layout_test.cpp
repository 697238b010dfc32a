// The wrapping row: lines by width, nested layouts wrapping whole, a spacer opening the line of
// what follows it, hidden controls taking no room, and the height that the width asks for.

#include "widgets/flow_layout.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QWidget>

using hv::widgets::FlowLayout;

TEST(FlowLayout, WrapsUnitsWholeAndKeepsTheSpacerWithWhatFollows)
{
    // A B [C D] <spacer> E F: 100 px wide controls (E, F 50), 20 px high, 10 px apart, lines 5
    // apart.
    QWidget host;
    auto* flow = new FlowLayout(&host);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->sethorizontalspacing(10);
    flow->setverticalspacing(5);
    auto control = [&host](int width) {
        auto* w = new QWidget(&host);
        w->setFixedSize(width, 20);
        return w;
    };
    QWidget* a = control(100);
    QWidget* b = control(100);
    QWidget* c = control(100);
    QWidget* d = control(100);
    QWidget* e = control(50);
    QWidget* f = control(50);
    flow->addWidget(a);
    flow->addWidget(b);
    auto* unit = new QHBoxLayout;
    unit->setSpacing(10);
    unit->addWidget(c);
    unit->addWidget(d);
    flow->addLayout(unit);
    flow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    flow->addWidget(e);
    flow->addWidget(f);
    host.show();

    struct Case {
        int width;
        bool hideb;
        int lines;
        QPoint b, c, e, f; // where B (when shown), C, E and F go
    } cases[] = {
        // One line; the spacer pushes E and F to the right edge.
        {600, false, 1, {110, 0}, {220, 0}, {490, 0}, {550, 0}},
        // E wraps; the spacer goes with it, so E and F stay at the right edge.
        {450, false, 2, {110, 0}, {220, 0}, {340, 25}, {400, 25}},
        // The unit wraps whole (C and D stay together), E fits behind it; F, wrapped off behind
        // the spacer, keeps to the right edge.
        {300, false, 3, {110, 0}, {0, 25}, {250, 25}, {250, 50}},
        {220, false, 3, {110, 0}, {0, 25}, {110, 50}, {170, 50}},
        // A hidden control takes no room: the rest fits one line again.
        {450, true, 1, {}, {110, 0}, {340, 0}, {400, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << (k.hideb ? " without B" : ""));
        b->setHidden(k.hideb);
        const int height = flow->heightForWidth(k.width);
        EXPECT_EQ(flow->linecount(k.width), k.lines);
        EXPECT_EQ(height, k.lines * 20 + (k.lines - 1) * 5);
        flow->setGeometry(QRect(0, 0, k.width, height));
        EXPECT_EQ(a->pos(), QPoint(0, 0));
        if (!k.hideb) {
            EXPECT_EQ(b->pos(), k.b);
        }
        EXPECT_EQ(c->pos(), k.c);
        EXPECT_EQ(d->pos(), k.c + QPoint(110, 0));
        EXPECT_EQ(e->pos(), k.e);
        EXPECT_EQ(f->pos(), k.f);
        // Everything lies inside the given rectangle.
        for (QWidget* w : {a, b, c, d, e, f})
            if (!w->isHidden()) {
                EXPECT_TRUE(QRect(0, 0, k.width, height).contains(w->geometry()));
            }
    }
    // Narrowest: the widest unit; preferred: everything on one line.
    b->show();
    EXPECT_EQ(flow->minimumSize().width(), 210);
    EXPECT_EQ(flow->sizeHint(), QSize(550, 20));
}
