/*
 * Lays items out from left to right and starts a new line when the next control's preferred width
 * no longer fits. A single routine does the breaking, fitting and stacking: the height and line
 * count queries run it without placing anything, while setGeometry has it collect rectangles and
 * then applies them. Measuring and placing therefore follow the same rules. Spacers take part as
 * cells that can absorb spare width, but they neither cause a break nor make a line by themselves.
 */
#include "widgets/flow_layout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace hv::widgets {

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {}

// Deletes the layout items; a widget belongs to its parent widget, not to its item.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0)) delete item;
}

// A top-level layout asks its widget's style, a nested one takes its parent layout's spacing. The
// result may be negative (no parent, or a style without a fixed value), and the callers then fall
// back to 6.
int FlowLayout::smartspacing(QStyle::PixelMetric metric) const
{
    QObject* owner = parent();
    if (!owner) return -1;
    if (owner->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(owner);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    return static_cast<QLayout*>(owner)->spacing();
}

int FlowLayout::horizontalspacing() const
{
    if (hspace_ >= 0) return hspace_;
    const int space = smartspacing(QStyle::PM_LayoutHorizontalSpacing);
    return space >= 0 ? space : 6;
}

int FlowLayout::verticalspacing() const
{
    if (vspace_ >= 0) return vspace_;
    const int space = smartspacing(QStyle::PM_LayoutVerticalSpacing);
    return space >= 0 ? space : 6;
}

void FlowLayout::addLayout(QLayout* layout)
{
    // Gives the child layout this one as parent; takeAt undoes that when the item leaves.
    addChildLayout(layout);
    addItem(layout);
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
    invalidate();
}

int FlowLayout::count() const
{
    return int(items_.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // value() returns null for an index out of range, which ends a caller's walk over the items.
    return items_.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    // The null for an empty list also ends the destructor's loop.
    if (index < 0 || index >= items_.size()) return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    // Ownership passes to the caller, so a child layout must not keep this one as parent.
    if (QLayout* layout = item->layout(); layout && layout->parent() == this)
        layout->setParent(nullptr);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // The height of the rectangle does not matter: only its width and top enter the calculation.
    return dolayout(QRect(0, 0, width, 0), nullptr);
}

int FlowLayout::linecount(int width) const
{
    int lines = 0;
    dolayout(QRect(0, 0, width, 0), nullptr, &lines);
    return lines;
}

QSize FlowLayout::minimumSize() const
{
    // One unit per line at the narrowest: as wide as the widest unit's minimum.
    QSize size;
    for (QLayoutItem* item : items_)
        if (!item->spacerItem() && !item->isEmpty()) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size.grownBy(m);
}

QSize FlowLayout::sizeHint() const
{
    // Everything on one line.
    int width = 0;
    int shown = 0;
    for (QLayoutItem* item : items_) {
        if (item->spacerItem()) continue;
        if (item->isEmpty()) continue;
        width += item->sizeHint().width();
        ++shown;
    }
    if (shown > 1) width += (shown - 1) * horizontalspacing();
    const QMargins m = contentsMargins();
    width += m.left() + m.right();
    return {width, heightForWidth(width)};
}

void FlowLayout::setGeometry(const QRect& rect)
{
    // The base class records the rectangle; moving the items is left to the loop below.
    QLayout::setGeometry(rect);
    QList<Placed> placed;
    dolayout(rect, &placed);
    for (const Placed& p : placed) p.item->setGeometry(p.rect);
}

namespace {

struct Cell {
    QLayoutItem* item;
    bool spacer;
    // Starts at the preferred width (a spacer's at its minimum) and is then changed by fitline.
    int width;
    int minwidth;
    int maxwidth;
    bool expands;
    bool afterspacer; // a spacer comes before it in the row
};

// Gives a line its width like a horizontal box: squeezed towards the minimums when the preferred
// widths do not fit (a single unit wider than the line), else what is left to the expanding
// cells, each up to its maximum.
void fitline(QList<Cell>& line, int room)
{
    int used = 0;
    for (const Cell& c : line) used += c.width;
    // Each pass shares the excess among cells still above their minimum. With room 170 and widths
    // 120 (minimum 50) and 80 (minimum 70), the share is 15: the cells become 105 and 70, and a
    // second pass takes the last 5 from the first, leaving 100 and 70.
    while (used > room) {
        QList<Cell*> give;
        for (Cell& c : line)
            if (c.width > c.minwidth) give << &c;
        // All cells are at their minimum, so the line stays wider than the room.
        if (give.isEmpty()) break;
        const int share = std::max(1, int((used - room) / give.size()));
        for (Cell* c : give) {
            const int cut = std::min({share, c->width - c->minwidth, used - room});
            c->width -= cut;
            used -= cut;
        }
    }
    while (used < room) {
        QList<Cell*> take;
        for (Cell& c : line)
            if (c.expands && c.width < c.maxwidth) take << &c;
        if (take.isEmpty()) break;
        // At least 1, so that a remainder smaller than the number of cells still gets handed out.
        // 20 spare pixels for three cells go as 6 each, then 1, 1 and 0.
        const int share = std::max(1, int((room - used) / take.size()));
        for (Cell* c : take) {
            const int add = std::min({share, c->maxwidth - c->width, room - used});
            c->width += add;
            used += add;
        }
    }
}

} // namespace

int FlowLayout::dolayout(const QRect& rect, QList<Placed>* placed, int* linesout) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int room = std::max(0, area.width());
    const int hspace = horizontalspacing();
    const int vspace = verticalspacing();

    // Break the shown items into lines by their preferred widths.
    QList<QList<Cell>> lines(1);
    int used = 0;        // preferred widths and spacing on the current line
    bool filled = false; // the current line holds a control (not only spacers)
    bool afterspacer = false;
    for (QLayoutItem* item : items_) {
        const bool spacer = item->spacerItem() != nullptr;
        // A spacer item reports itself empty too, so it has to be told apart before hidden items
        // are skipped.
        if (!spacer && item->isEmpty()) continue;
        const QSize min = item->minimumSize();
        const QSize max = item->maximumSize();
        // The minimum wins over the maximum if the two conflict.
        const int hint = std::max(min.width(), std::min(item->sizeHint().width(), max.width()));
        Cell cell{item,        spacer,      spacer ? min.width() : hint,
                  min.width(), max.width(), bool(item->expandingDirections() & Qt::Horizontal),
                  afterspacer};
        if (spacer) {
            // Stays set for the rest of the row, on later lines too; the indent below relies on
            // it.
            afterspacer = true;
            lines.last() << cell;
            used += cell.width;
            continue;
        }
        const int needed = used + (filled ? hspace : 0) + cell.width;
        // The first control goes on a line even when it is too wide, and fitline squeezes it
        // later. With room 100 and spacing 6, widths 40, 40 and 30 break before the third: 86 + 6
        // + 30 is 122.
        if (filled && needed > room) {
            // Spacers at the end of the line open the next one with what follows them.
            QList<Cell> carried;
            while (!lines.last().isEmpty() && lines.last().last().spacer)
                carried.prepend(lines.last().takeLast());
            lines << carried;
            used = 0;
            for (const Cell& c : carried) used += c.width;
            filled = false;
        }
        used += (filled ? hspace : 0) + cell.width;
        filled = true;
        lines.last() << cell;
    }

    int y = area.top();
    int count = 0;
    for (QList<Cell>& line : lines) {
        int controls = 0;
        bool ownspacer = false;
        for (const Cell& c : line) {
            controls += c.spacer ? 0 : 1;
            ownspacer = ownspacer || c.spacer;
        }
        // A line of spacers alone takes no height and is not counted.
        if (controls == 0) continue;
        // Gaps lie between controls only; a spacer adds none of its own.
        const int width = room - (controls - 1) * hspace;
        fitline(line, width);
        // A line wrapped off behind a spacer keeps to the right edge, where it stood when the
        // row was one line.
        int indent = 0;
        // Two controls of 50 with room 300 and spacing 6 have a width of 294 to share, so the
        // indent is 194. Expanding controls may already have used that space, leaving none.
        if (!ownspacer && line.first().afterspacer) {
            indent = width;
            for (const Cell& c : line) indent -= c.width;
            indent = std::max(0, indent);
        }

        int height = 0;
        for (const Cell& c : line) {
            if (c.spacer) continue;
            // Asked only after fitline, since a wrapping item's height depends on its final width.
            const int h = c.item->hasHeightForWidth() ? c.item->heightForWidth(c.width)
                                                      : c.item->sizeHint().height();
            height = std::max(height, h);
        }
        if (count > 0) y += vspace;
        if (placed) {
            int x = area.left() + indent;
            bool first = true;
            for (const Cell& c : line) {
                if (c.spacer) {
                    placed->append({c.item, QRect(x, y, c.width, height)});
                    x += c.width;
                    continue;
                }
                // Counted from the second control on, even across a spacer, to match the gaps
                // subtracted from the width above.
                if (!first) x += hspace;
                first = false;
                // An item limited to less than the line's height is centred in it: 20 in a line of
                // 30 sits 5 lower.
                const int h = std::max(c.item->minimumSize().height(),
                                       std::min(height, c.item->maximumSize().height()));
                placed->append({c.item, QRect(x, y + (height - h) / 2, c.width, h)});
                x += c.width;
            }
        }
        y += height;
        ++count;
    }
    if (linesout) *linesout = count;
    const QMargins m = contentsMargins();
    // Measured from the area's top, so the result does not depend on where the rectangle lies; the
    // margins removed at the start are added back.
    return (y - area.top()) + m.top() + m.bottom();
}

} // namespace hv::widgets

#include "moc_flow_layout.cpp"
