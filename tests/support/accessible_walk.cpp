#include "support/accessible_walk.h"

#include <QAccessible>
#include <QColor>
#include <QRect>
#include <QStringList>
#include <QVariant>
#include <QWindow>

#include <algorithm>

namespace hv::test {

namespace {

// The browser engine's accessible objects (a web page's own) come from code built without type
// information, which the sanitizer's check of virtual calls reads: that one check is off for the
// walk's calls, every other check stays on.
#define HV_WALK_CALLS __attribute__((no_sanitize("vptr")))

// Qt's own helpers for this are inline and checked where they are used.
template <typename T> HV_WALK_CALLS T* as(QAccessibleInterface* a, QAccessible::InterfaceType type)
{
    return static_cast<T*>(a->interface_cast(type));
}

class Walker {
public:
    explicit Walker(const AccessibleWalkBounds& bounds) : bounds_(bounds) {}

    HV_WALK_CALLS void read(QAccessibleInterface* a, int depth)
    {
        if (!a || walk.cut || seen_.contains(a)) return;
        if (walk.objects >= bounds_.objects) {
            walk.cut = true;
            return;
        }
        seen_.insert(a);
        ++walk.objects;
        if (!a->isValid()) return;
        if (QObject* o = a->object()) {
            walk.reached.insert(o);
            walk.roles.insert(o, a->role());
        }
        readown(a);
        readheader(a);
        readtext(as<QAccessibleTextInterface>(a, QAccessible::TextInterface));
        readvalue(as<QAccessibleValueInterface>(a, QAccessible::ValueInterface));
        readactions(as<QAccessibleActionInterface>(a, QAccessible::ActionInterface));
        readcell(as<QAccessibleTableCellInterface>(a, QAccessible::TableCellInterface));
        readtable(as<QAccessibleTableInterface>(a, QAccessible::TableInterface), depth);
        readchildren(a, depth);
    }

    AccessibleWalk walk;

private:
    // What a reader says of the object itself and where it shows.
    HV_WALK_CALLS static void readown(QAccessibleInterface* a)
    {
        a->role();
        a->state();
        for (QAccessible::Text t :
             {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help,
              QAccessible::Accelerator, QAccessible::UserText})
            a->text(t);
        const QRect r = a->rect();
        a->window();
        a->foregroundColor();
        a->backgroundColor();
        // The objects it is labelled by or controls, as a reader names a field by its label.
        for (const auto& [other, relation] : a->relations()) {
            if (other) other->text(QAccessible::Name);
        }
        if (QAccessibleInterface* parent = a->parent()) parent->role();
        a->focusChild();
        // What lies under the pointer in its middle, as a reader following the mouse asks.
        if (r.isValid()) a->childAt(r.center().x(), r.center().y());
    }

    // A header cell: what it says, and whose header it is.
    HV_WALK_CALLS void readheader(QAccessibleInterface* a)
    {
        const QAccessible::Role role = a->role();
        if (role != QAccessible::ColumnHeader && role != QAccessible::RowHeader) return;
        QAccessibleInterface* view = a->parent();
        walk.headers.append({view ? view->object() : nullptr, role, a->text(QAccessible::Name)});
    }

    HV_WALK_CALLS static void readtext(QAccessibleTextInterface* t)
    {
        if (!t) return;
        const int count = t->characterCount();
        t->text(0, std::min(count, 4000));
        t->cursorPosition();
        for (int i = 0, n = std::min(t->selectionCount(), 8); i < n; ++i) {
            int start = 0;
            int end = 0;
            t->selection(i, &start, &end);
        }
        // The first, the middle and the last character and the end (where the caret stands after
        // typing), by each unit a reader moves by.
        QList<int> offsets{0};
        if (count > 1) offsets << count / 2 << count - 1;
        if (count > 0) offsets << count;
        for (int offset : offsets) {
            for (QAccessible::TextBoundaryType unit :
                 {QAccessible::CharBoundary, QAccessible::WordBoundary,
                  QAccessible::SentenceBoundary, QAccessible::LineBoundary,
                  QAccessible::ParagraphBoundary}) {
                int start = 0;
                int end = 0;
                t->textAtOffset(offset, unit, &start, &end);
                t->textBeforeOffset(offset, unit, &start, &end);
                t->textAfterOffset(offset, unit, &start, &end);
            }
            int start = 0;
            int end = 0;
            t->attributes(offset, &start, &end);
            t->characterRect(offset);
        }
    }

    HV_WALK_CALLS static void readvalue(QAccessibleValueInterface* v)
    {
        if (!v) return;
        v->currentValue();
        v->minimumValue();
        v->maximumValue();
        v->minimumStepSize();
    }

    HV_WALK_CALLS static void readactions(QAccessibleActionInterface* actions)
    {
        if (!actions) return;
        for (const QString& name : actions->actionNames()) {
            actions->localizedActionName(name);
            actions->localizedActionDescription(name);
            actions->keyBindingsForAction(name);
        }
    }

    HV_WALK_CALLS void readcell(QAccessibleTableCellInterface* cell)
    {
        if (!cell) return;
        cell->rowIndex();
        cell->columnIndex();
        cell->rowExtent();
        cell->columnExtent();
        cell->isSelected();
        cell->table();
        // The header cells come new from each call; the bus registers them as it hands them
        // out, and the register then owns them.
        for (const QList<QAccessibleInterface*>& headers :
             {cell->columnHeaderCells(), cell->rowHeaderCells()})
            for (QAccessibleInterface* header : headers) {
                if (!header) continue;
                QAccessible::uniqueId(header);
                readown(header);
                readheader(header);
            }
    }

    HV_WALK_CALLS void readtable(QAccessibleTableInterface* table, int depth)
    {
        if (!table) return;
        if (QAccessibleInterface* caption = table->caption()) caption->text(QAccessible::Name);
        if (QAccessibleInterface* summary = table->summary()) summary->text(QAccessible::Name);
        const int rows = table->rowCount();
        const int columns = table->columnCount();
        table->selectedCellCount();
        table->selectedRowCount();
        table->selectedColumnCount();
        table->selectedRows();
        table->selectedColumns();
        for (QAccessibleInterface* cell : table->selectedCells()) {
            if (cell) cell->text(QAccessible::Name);
        }
        for (int c = 0; c < std::min(columns, bounds_.columns); ++c) {
            table->columnDescription(c);
            table->isColumnSelected(c);
        }
        // The first page of rows and the last row, as a reader's review mode pages through.
        QList<int> wanted;
        for (int r = 0; r < std::min(rows, bounds_.rows); ++r) wanted << r;
        if (rows > bounds_.rows) wanted << rows - 1;
        for (int r : wanted) {
            table->rowDescription(r);
            table->isRowSelected(r);
            for (int c = 0; c < std::min(columns, bounds_.columns); ++c)
                read(table->cellAt(r, c), depth + 1);
        }
    }

    HV_WALK_CALLS void readchildren(QAccessibleInterface* a, int depth)
    {
        if (depth > 200) return;
        const int count = a->childCount();
        // The cells of a list or table are read by a page; a window's controls all.
        const int first = as<QAccessibleTableInterface>(a, QAccessible::TableInterface)
                              ? std::min(count, bounds_.children)
                              : count;
        QList<int> wanted;
        for (int i = 0; i < first; ++i) wanted << i;
        if (count > first) wanted << count - 1;
        for (int i : wanted) {
            QAccessibleInterface* child = a->child(i);
            if (!child) continue;
            a->indexOfChild(child);
            read(child, depth + 1);
        }
    }

    const AccessibleWalkBounds bounds_;
    QSet<QAccessibleInterface*> seen_;
};

} // namespace

AccessibleWalk readaccessible(QAccessibleInterface* root, const AccessibleWalkBounds& bounds)
{
    Walker walker(bounds);
    walker.read(root, 0);
    return walker.walk;
}

AccessibleWalk readaccessible(QObject* root, const AccessibleWalkBounds& bounds)
{
    return readaccessible(QAccessible::queryAccessibleInterface(root), bounds);
}

} // namespace hv::test
