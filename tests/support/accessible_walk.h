#pragma once
// Reading a window's accessible objects as an assistive tool does (a screen reader's review
// mode, an accessibility inspector): every object with its role, texts, state and place, and
// each of the interfaces it offers (text, value, action, table, table cell with its header
// cells), then its children, down to the last. Nothing is changed on the way: no action is done,
// no text set, no selection made.

#include <QAccessible>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class QObject;

namespace hv::test {

struct AccessibleWalkBounds {
    // A reader's review mode reads a long list or table by pages, never whole: this many rows and
    // columns of each table, and this many of its children (the last one besides).
    int rows = 24;
    int columns = 8;
    int children = 48;
    // The whole walk stops after this many objects.
    int objects = 20000;
};

// A header cell of a list, table or tree as the walk read it.
struct HeardHeader {
    // The view the header belongs to.
    QObject* view = nullptr;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
};

struct AccessibleWalk {
    int objects = 0;
    // The objects whose interface the walk read (a table's cells stand for their view).
    QSet<QObject*> reached;
    // What each of them is said to be.
    QHash<QObject*, QAccessible::Role> roles;
    // The header cells read, among a view's children or named by its cells.
    QList<HeardHeader> headers;
    // The walk stopped at its bound of objects.
    bool cut = false;
};

// Reads `root`'s accessible object and everything below it.
AccessibleWalk readaccessible(QObject* root, const AccessibleWalkBounds& bounds = {});
AccessibleWalk readaccessible(QAccessibleInterface* root, const AccessibleWalkBounds& bounds = {});

} // namespace hv::test
