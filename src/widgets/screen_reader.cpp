#include "widgets/screen_reader.h"

#include "widgets/table_views.h"
#include "widgets/toolbar_keys.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QTableView>
#include <QTextBoundaryFinder>
#include <QTextDocumentFragment>
#include <QToolButton>

#include <algorithm>

namespace hv::widgets {

namespace {

// Set on a button whose name this code gave from its hint, so that a hint changed later renames
// it on the next showing while a name the form gave is left alone.
constexpr char kNamedByHint[] = "hv_named_by_hint";
// Set on a drop-down's text field whose name this code gave from its drop-down, for the same
// reason: a drop-down renamed, relabelled or given another hint renames its field.
constexpr char kNamedByDropDown[] = "hv_named_by_drop_down";
// Set on a drop-down whose description this code gave from its name.
constexpr char kDescribedByName[] = "hv_described_by_name";

// Qt's widgets describe a plain widget as a client area whatever it is, so a window made of one
// reaches the accessibility bus as a "filler". The walk up the class chain asks about "QWidget"
// only when no more specific class answered first (dialogs and main windows do).
QAccessibleInterface* windowinterface(const QString& classname, QObject* object)
{
    if (classname != QLatin1String("QWidget")) return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->isWindow()) return nullptr;
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Tool:
        return new QAccessibleWidget(widget, QAccessible::Window);
    case Qt::Dialog:
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    default:
        return nullptr;
    }
}

// The word or sentence of a text that holds `offset`, as a screen reader asks for it when it
// reads by words or sentences, moves the caret or echoes what was typed. Qt's own answer for
// single-line fields and spin boxes never returns at the end of the text nor, for a word, at
// the start of a text that begins with no word ("<title>", " x"): its walk to the unit's start
// steps off the text and the walk to its end then goes on for ever, and the program hangs.
QString textunitat(const QString& text, int offset, QTextBoundaryFinder::BoundaryType type,
                   int* start, int* end)
{
    if (text.isEmpty() || offset < 0 || offset > text.size()) {
        *start = *end = -1;
        return QString();
    }
    if (offset == text.size()) {
        *start = *end = offset;
        return QString();
    }
    const auto edge = QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem;
    QTextBoundaryFinder finder(type, text);
    finder.setPosition(offset);
    while (finder.position() > 0 && !(finder.boundaryReasons() & edge)) finder.toPreviousBoundary();
    *start = int(finder.position());
    qsizetype next = finder.toNextBoundary();
    while (next > 0 && next < text.size() && !(finder.boundaryReasons() & edge))
        next = finder.toNextBoundary();
    *end = next > 0 ? int(next) : int(text.size());
    return text.mid(*start, *end - *start);
}

// Qt's own interface for an object, with some of its answers changed by a class derived from
// this one. The inner interface is registered as Qt registers it; this one takes its place for
// the object and drops it when the object goes.
class QtInterfaceWrapper : public QAccessibleInterface {
public:
    explicit QtInterfaceWrapper(QAccessibleInterface* inner)
        : inner_(inner), innerid_(QAccessible::uniqueId(inner))
    {
    }
    ~QtInterfaceWrapper() override
    {
        // At the program's end the register deletes what it holds by itself.
        if (QCoreApplication::instance() && QAccessible::accessibleInterface(innerid_) == inner_)
            QAccessible::deleteAccessibleInterface(innerid_);
    }

    bool isValid() const override { return inner_->isValid(); }
    QObject* object() const override { return inner_->object(); }
    QWindow* window() const override { return inner_->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        return inner_->relations(match);
    }
    QAccessibleInterface* focusChild() const override
    {
        // Qt's interface of a widget that is its window's focus widget, in a window that is not
        // active, asks the widget's registered interface (this one) for its focus child and
        // takes the widget itself when there is none; asked again from there, this one says so.
        if (askingfocus_) return nullptr;
        askingfocus_ = true;
        QAccessibleInterface* child = inner_->focusChild();
        askingfocus_ = false;
        return child;
    }
    QAccessibleInterface* childAt(int x, int y) const override { return inner_->childAt(x, y); }
    QAccessibleInterface* parent() const override { return inner_->parent(); }
    QAccessibleInterface* child(int index) const override { return inner_->child(index); }
    int childCount() const override { return inner_->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return inner_->indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override { return inner_->text(t); }
    void setText(QAccessible::Text t, const QString& text) override { inner_->setText(t, text); }
    QRect rect() const override { return inner_->rect(); }
    QAccessible::Role role() const override { return inner_->role(); }
    QAccessible::State state() const override { return inner_->state(); }
    QColor foregroundColor() const override { return inner_->foregroundColor(); }
    QColor backgroundColor() const override { return inner_->backgroundColor(); }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return inner_->interface_cast(type);
    }

protected:
    QAccessibleInterface* inner() const { return inner_; }

private:
    QAccessibleInterface* inner_;
    QAccessible::Id innerid_;
    mutable bool askingfocus_ = false;
};

// The interface Qt gives a single-line field or a spin box, with its reading of a word or a
// sentence at an offset answered by textunitat; everything else is Qt's own.
class TextUnitReader : public QtInterfaceWrapper, public QAccessibleTextInterface {
public:
    using QtInterfaceWrapper::QtInterfaceWrapper;

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && inner()->textInterface())
            return static_cast<QAccessibleTextInterface*>(this);
        return QtInterfaceWrapper::interface_cast(type);
    }

    void selection(int index, int* start, int* end) const override
    {
        texts()->selection(index, start, end);
    }
    int selectionCount() const override { return texts()->selectionCount(); }
    void addSelection(int start, int end) override { texts()->addSelection(start, end); }
    void removeSelection(int index) override { texts()->removeSelection(index); }
    void setSelection(int index, int start, int end) override
    {
        texts()->setSelection(index, start, end);
    }
    int cursorPosition() const override { return texts()->cursorPosition(); }
    void setCursorPosition(int position) override { texts()->setCursorPosition(position); }
    QString text(int start, int end) const override { return texts()->text(start, end); }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                             int* end) const override
    {
        return texts()->textBeforeOffset(offset, type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                            int* end) const override
    {
        return texts()->textAfterOffset(offset, type, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                         int* end) const override
    {
        if (type != QAccessible::WordBoundary && type != QAccessible::SentenceBoundary)
            return texts()->textAtOffset(offset, type, start, end);
        // A password field gives no text to read.
        const QString all = texts()->text(0, texts()->characterCount());
        // By the interface's conventions -2 is the caret, -1 the end.
        if (offset == -2) offset = texts()->cursorPosition();
        if (offset == -1) offset = int(all.size());
        return textunitat(all, offset,
                          type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                            : QTextBoundaryFinder::Sentence,
                          start, end);
    }
    int characterCount() const override { return texts()->characterCount(); }
    QRect characterRect(int offset) const override { return texts()->characterRect(offset); }
    int offsetAtPoint(const QPoint& point) const override { return texts()->offsetAtPoint(point); }
    void scrollToSubstring(int start, int end) override { texts()->scrollToSubstring(start, end); }
    QString attributes(int offset, int* start, int* end) const override
    {
        return texts()->attributes(offset, start, end);
    }

private:
    QAccessibleTextInterface* texts() const { return inner()->textInterface(); }
};

// The interface Qt gives a tool button, and for a button with a menu the action that opens the
// menu, whatever the button's kind: Qt offers it only for a menu given to the button itself (not
// for the menu of its command, as a tool bar's button has it); where the menu is all the button
// does, it offers the action and then does nothing; and where the button's own menu stands beside
// its command, it offers no press. The menu opens without a loop of its own (Qt's would hold the
// reader's call until the menu closes). Such a button is said to have a menu, as Qt says it of a
// button with a menu of its own.
class MenuButtonActions : public QtInterfaceWrapper, public QAccessibleActionInterface {
public:
    using QtInterfaceWrapper::QtInterfaceWrapper;

    QAccessible::Role role() const override
    {
        const QToolButton* b = button();
        if (!b || !toolbuttonmenu(*b)) return inner()->role();
        return b->popupMode() == QToolButton::DelayedPopup ? QAccessible::ButtonDropDown
                                                           : QAccessible::ButtonMenu;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = inner()->state();
        if (const QToolButton* b = button(); b && toolbuttonmenu(*b)) state.hasPopup = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface && actions())
            return static_cast<QAccessibleActionInterface*>(this);
        return QtInterfaceWrapper::interface_cast(type);
    }

    QStringList actionNames() const override
    {
        QStringList names = actions()->actionNames();
        const QToolButton* b = button();
        if (b && b->isEnabled() && toolbuttonmenu(*b)) {
            names.removeAll(showMenuAction());
            if (b->popupMode() != QToolButton::InstantPopup && !names.contains(pressAction()))
                names.prepend(pressAction());
            names.prepend(showMenuAction());
        }
        return names;
    }
    void doAction(const QString& name) override
    {
        if (name == showMenuAction()) {
            if (QToolButton* b = button()) opentoolbuttonmenu(*b);
            return;
        }
        actions()->doAction(name);
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        return actions()->keyBindingsForAction(name);
    }
    QString localizedActionName(const QString& name) const override
    {
        return actions()->localizedActionName(name);
    }
    QString localizedActionDescription(const QString& name) const override
    {
        return actions()->localizedActionDescription(name);
    }

private:
    QToolButton* button() const { return qobject_cast<QToolButton*>(object()); }
    QAccessibleActionInterface* actions() const { return inner()->actionInterface(); }
};

// A cell of a table view as Qt gives it, with the header cells it names left out where the
// table draws no such header. Qt's cell is looked up by its id at each call: Qt deletes its cells
// when the model changes, and this one then has nothing left to say.
class CellWithoutHiddenHeaders : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    CellWithoutHiddenHeaders(QAccessible::Id inner, const QTableView* view)
        : innerid_(inner), view_(view)
    {
    }

    QAccessible::Id innerid() const { return innerid_; }
    QAccessibleInterface* inner() const { return QAccessible::accessibleInterface(innerid_); }

    bool isValid() const override
    {
        QAccessibleInterface* cell = inner();
        return cell && cell->isValid();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        QAccessibleInterface* cell = inner();
        return cell ? cell->window() : nullptr;
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        QAccessibleInterface* cell = inner();
        return cell ? cell->parent() : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        QAccessibleInterface* cell = inner();
        return cell ? cell->text(t) : QString();
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (QAccessibleInterface* cell = inner()) cell->setText(t, text);
    }
    QRect rect() const override
    {
        QAccessibleInterface* cell = inner();
        return cell ? cell->rect() : QRect();
    }
    QAccessible::Role role() const override
    {
        QAccessibleInterface* cell = inner();
        return cell ? cell->role() : QAccessible::Cell;
    }
    QAccessible::State state() const override
    {
        QAccessibleInterface* cell = inner();
        QAccessible::State state;
        if (cell)
            state = cell->state();
        else
            state.invalid = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        QAccessibleInterface* cell = inner();
        if (!cell) return nullptr;
        if (type == QAccessible::TableCellInterface)
            return cell->tableCellInterface() ? static_cast<QAccessibleTableCellInterface*>(this)
                                              : nullptr;
        return cell->interface_cast(type);
    }

    bool isSelected() const override { return cells() && cells()->isSelected(); }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        if (!cells() || !view_ || view_->horizontalHeader()->isHidden()) return {};
        return cells()->columnHeaderCells();
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override
    {
        if (!cells() || !view_ || view_->verticalHeader()->isHidden()) return {};
        return cells()->rowHeaderCells();
    }
    int columnIndex() const override { return cells() ? cells()->columnIndex() : -1; }
    int rowIndex() const override { return cells() ? cells()->rowIndex() : -1; }
    int columnExtent() const override { return cells() ? cells()->columnExtent() : 0; }
    int rowExtent() const override { return cells() ? cells()->rowExtent() : 0; }
    QAccessibleInterface* table() const override { return cells() ? cells()->table() : nullptr; }

private:
    QAccessibleTableCellInterface* cells() const
    {
        QAccessibleInterface* cell = inner();
        return cell ? cell->tableCellInterface() : nullptr;
    }

    QAccessible::Id innerid_;
    QPointer<const QTableView> view_;
};

// The interface Qt gives one of the program's table views, without the headers the view does not
// draw. Qt offers a row header before every row and a column header above every column whether
// the view shows them or not, so a reader that walks a table whose row numbers are hidden meets
// an empty "row header" before each row, and a cell names that header as its own. The children
// here are counted as the view counts them when it tells a reader where the focus or the
// selection went (readerchild). Everything else is Qt's own.
class TableWithoutHiddenHeaders : public QtInterfaceWrapper, public QAccessibleTableInterface {
public:
    using QtInterfaceWrapper::QtInterfaceWrapper;
    ~TableWithoutHiddenHeaders() override
    {
        if (!QCoreApplication::instance()) return;
        for (QAccessible::Id id : std::as_const(cells_))
            if (QAccessible::accessibleInterface(id)) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override
    {
        const Grid g = grid();
        return g.qtcountsheaders ? (g.rows + g.columnheader) * (g.columns + g.rowheader)
                                 : inner()->childCount();
    }
    QAccessibleInterface* child(int index) const override
    {
        const Grid g = grid();
        if (!g.qtcountsheaders) return shown(inner()->child(index));
        const int width = g.columns + g.rowheader;
        if (index < 0 || width == 0 || index >= (g.rows + g.columnheader) * width) return nullptr;
        const int row = index / width + (g.columnheader ? 0 : 1);
        const int column = index % width + (g.rowheader ? 0 : 1);
        return shown(inner()->child(row * (g.columns + 1) + column));
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child) return -1;
        // Qt reads its own cells' insides here: it is handed those, never this file's.
        if (const auto own = wrappers_.constFind(child); own != wrappers_.constEnd()) {
            child = QAccessible::accessibleInterface(own.value());
            if (!child) return -1;
        }
        const int index = inner()->indexOfChild(child);
        const Grid g = grid();
        if (index < 0 || !g.qtcountsheaders) return index;
        const int row = index / (g.columns + 1) - (g.columnheader ? 0 : 1);
        const int column = index % (g.columns + 1) - (g.rowheader ? 0 : 1);
        if (row < 0 || column < 0) return -1;
        return row * (g.columns + g.rowheader) + column;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        return shown(inner()->childAt(x, y));
    }
    QAccessibleInterface* focusChild() const override
    {
        return shown(QtInterfaceWrapper::focusChild());
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface && table())
            return static_cast<QAccessibleTableInterface*>(this);
        return QtInterfaceWrapper::interface_cast(type);
    }

    QAccessibleInterface* caption() const override { return table()->caption(); }
    QAccessibleInterface* summary() const override { return table()->summary(); }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        return shown(table()->cellAt(row, column));
    }
    int selectedCellCount() const override { return table()->selectedCellCount(); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells = table()->selectedCells();
        for (QAccessibleInterface*& cell : cells) cell = shown(cell);
        return cells;
    }
    QString columnDescription(int column) const override
    {
        return table()->columnDescription(column);
    }
    QString rowDescription(int row) const override { return table()->rowDescription(row); }
    int selectedColumnCount() const override { return table()->selectedColumnCount(); }
    int selectedRowCount() const override { return table()->selectedRowCount(); }
    int columnCount() const override { return table()->columnCount(); }
    int rowCount() const override { return table()->rowCount(); }
    QList<int> selectedColumns() const override { return table()->selectedColumns(); }
    QList<int> selectedRows() const override { return table()->selectedRows(); }
    bool isColumnSelected(int column) const override { return table()->isColumnSelected(column); }
    bool isRowSelected(int row) const override { return table()->isRowSelected(row); }
    bool selectRow(int row) override { return table()->selectRow(row); }
    bool selectColumn(int column) override { return table()->selectColumn(column); }
    bool unselectRow(int row) override { return table()->unselectRow(row); }
    bool unselectColumn(int column) override { return table()->unselectColumn(column); }
    void modelChange(QAccessibleTableModelChangeEvent* event) override
    {
        table()->modelChange(event);
        // Qt drops the cells the change made stale; their stand-ins here go with them.
        for (auto it = cells_.begin(); it != cells_.end();) {
            if (QAccessible::accessibleInterface(it.key())) {
                ++it;
                continue;
            }
            if (QAccessibleInterface* gone = QAccessible::accessibleInterface(it.value())) {
                wrappers_.remove(gone);
                QAccessible::deleteAccessibleInterface(it.value());
            }
            it = cells_.erase(it);
        }
    }

private:
    struct Grid {
        int rows = 0;
        int columns = 0;
        int rowheader = 0;    // 1 when the view draws its row headers
        int columnheader = 0; // 1 when it draws its column headers
        // Qt counts a row and a column of headers among the children, drawn or not.
        bool qtcountsheaders = false;
    };

    const QTableView* view() const { return qobject_cast<const QTableView*>(object()); }
    QAccessibleTableInterface* table() const { return inner()->tableInterface(); }

    Grid grid() const
    {
        Grid g;
        const QTableView* v = view();
        const QAbstractItemModel* model = v ? v->model() : nullptr;
        if (!model) return g;
        g.rows = model->rowCount(v->rootIndex());
        g.columns = model->columnCount(v->rootIndex());
        g.rowheader = v->verticalHeader()->isHidden() ? 0 : 1;
        g.columnheader = v->horizontalHeader()->isHidden() ? 0 : 1;
        g.qtcountsheaders = inner()->childCount() == (g.rows + 1) * (g.columns + 1);
        return g;
    }

    // The object a reader is given for one of Qt's children: a data cell through its stand-in,
    // anything else (a header that is drawn, the corner button) as Qt made it.
    QAccessibleInterface* shown(QAccessibleInterface* child) const
    {
        if (!child || !child->tableCellInterface()) return child;
        const QAccessible::Role role = child->role();
        if (role == QAccessible::RowHeader || role == QAccessible::ColumnHeader) return child;
        const QAccessible::Id innerid = QAccessible::uniqueId(child);
        if (const auto known = cells_.constFind(innerid); known != cells_.constEnd())
            if (QAccessibleInterface* cell = QAccessible::accessibleInterface(known.value()))
                return cell;
        auto* cell = new CellWithoutHiddenHeaders(innerid, view());
        cells_.insert(innerid, QAccessible::registerAccessibleInterface(cell));
        wrappers_.insert(cell, innerid);
        return cell;
    }

    // Qt's cell by the id of its stand-in here, and each stand-in by its cell's id.
    mutable QHash<QAccessible::Id, QAccessible::Id> cells_;
    mutable QHash<const QAccessibleInterface*, QAccessible::Id> wrappers_;
};

bool makinginner = false;

// Qt's interface for the object, made while the factories of this file stand aside.
QAccessibleInterface* qtinterface(QObject* object)
{
    makinginner = true;
    QAccessibleInterface* inner = QAccessible::queryAccessibleInterface(object);
    makinginner = false;
    return inner;
}

// Asked at the first of the classes whose interface Qt makes with that text reading (for a field
// made from the class, or one derived from it): Qt's interface for the object is made and read
// through a TextUnitReader. The class name is looked at before the object, which may come from
// the browser engine (built without the type information a call on it needs).
QAccessibleInterface* textfieldinterface(const QString& classname, QObject* object)
{
    static const QStringList classes{QStringLiteral("QLineEdit"), QStringLiteral("QSpinBox"),
                                     QStringLiteral("QDoubleSpinBox"),
                                     QStringLiteral("QAbstractSpinBox")};
    if (makinginner || !classes.contains(classname) || !object) return nullptr;
    // A spin box's own field has no interface of its own: the spin box reads its text.
    if (object->objectName() == u"qt_spinbox_lineedit") return nullptr;
    QAccessibleInterface* inner = qtinterface(object);
    return inner ? new TextUnitReader(inner) : nullptr;
}

// Every tool button, whether it has a menu yet or not: a tool bar's button gets the menu of its
// command after the bar made it, and a screen reader may have asked about it before.
QAccessibleInterface* toolbuttoninterface(const QString& classname, QObject* object)
{
    if (makinginner || classname != QLatin1String("QToolButton") || !object) return nullptr;
    QAccessibleInterface* inner = qtinterface(object);
    return inner ? new MenuButtonActions(inner) : nullptr;
}

// The program's table views: a plain table view of Qt's names its focus by Qt's count, headers
// included, and keeps Qt's interface.
QAccessibleInterface* tableinterface(const QString& classname, QObject* object)
{
    if (makinginner || !object ||
        (classname != QLatin1String(TableView::staticMetaObject.className()) &&
         classname != QLatin1String(TableWidget::staticMetaObject.className())))
        return nullptr;
    QAccessibleInterface* inner = qtinterface(object);
    return inner ? new TableWithoutHiddenHeaders(inner) : nullptr;
}

QString plainhint(const QString& hint)
{
    const QString text =
        Qt::mightBeRichText(hint) ? QTextDocumentFragment::fromHtml(hint).toPlainText() : hint;
    return text.simplified();
}

void namebuttons(QWidget& window)
{
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        const bool ours = button->property(kNamedByHint).toBool();
        if (!ours && !button->accessibleName().isEmpty()) continue;
        const QString hint = plainhint(button->toolTip());
        if (hascyrillic(button->text()) || !hascyrillic(hint)) {
            if (ours) {
                button->setAccessibleName(QString());
                button->setProperty(kNamedByHint, false);
            }
            continue;
        }
        if (button->accessibleName() != hint) button->setAccessibleName(hint);
        button->setProperty(kNamedByHint, true);
    }
}

// A label's text as a reader says it: no markup, no mnemonic marks ("&&" is a "&").
QString spokenlabel(const QLabel& label)
{
    QString text = plainhint(label.text());
    QString spoken;
    spoken.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        spoken += text[i];
    }
    return spoken;
}

// The labels of the window's controls, by the control each one names.
QHash<const QWidget*, QString> labelsof(QWidget& window)
{
    QHash<const QWidget*, QString> labels;
    for (QLabel* label : window.findChildren<QLabel*>())
        if (QWidget* buddy = label->buddy(); buddy && !labels.contains(buddy)) {
            const QString text = spokenlabel(*label);
            if (!text.isEmpty()) labels.insert(buddy, text);
        }
    return labels;
}

// The label of a control: from the window's labels when they were gathered, else looked up.
QString labelof(const QWidget& control, const QHash<const QWidget*, QString>* labels)
{
    if (labels) return labels->value(&control);
    for (QLabel* label : control.window()->findChildren<QLabel*>())
        if (label->buddy() == &control)
            if (QString text = spokenlabel(*label); !text.isEmpty()) return text;
    return QString();
}

// An editable drop-down takes the focus in its text field, and that field is what a screen
// reader speaks as the focus comes; Qt names it after nothing, so it is named here after its
// drop-down: the drop-down's own name, its label, or its hint when that holds a Russian word. A
// name the form gave the field is kept.
void namedropdownfield(QComboBox& box, const QHash<const QWidget*, QString>* labels)
{
    QLineEdit* field = box.lineEdit();
    if (!field) return;
    const bool ours = field->property(kNamedByDropDown).toBool();
    if (!ours && !field->accessibleName().isEmpty()) return;
    QString name = box.accessibleName();
    if (name.isEmpty()) name = labelof(box, labels);
    if (name.isEmpty()) {
        const QString hint = plainhint(box.toolTip());
        if (hascyrillic(hint)) name = hint;
    }
    if (field->accessibleName() != name) field->setAccessibleName(name);
    field->setProperty(kNamedByDropDown, !name.isEmpty());
}

// Qt relates a control to a label beside it (a child of the same parent) whose buddy it is.
bool labelledbeside(const QWidget& control)
{
    const QWidget* parent = control.parentWidget();
    if (!parent) return false;
    for (const QObject* child : parent->children()) {
        const auto* label = qobject_cast<const QLabel*>(child);
        if (label && label->buddy() == &control) return true;
    }
    return false;
}

// On Linux Qt gives a drop-down its value as its name ("Black", "1 (8 пт)") and leaves what it
// is to the label related to it or to its description (its hint); the name the form gave it is
// never heard. A drop-down with neither is described by that name, which a reader speaks beside
// the value. A description the form gave is kept.
void describedropdown(QComboBox& box)
{
    const bool ours = box.property(kDescribedByName).toBool();
    if (!ours && !box.accessibleDescription().isEmpty()) return;
    QString description;
    if (box.toolTip().isEmpty() && !labelledbeside(box)) description = box.accessibleName();
    if (box.accessibleDescription() != description) box.setAccessibleDescription(description);
    box.setProperty(kDescribedByName, !description.isEmpty());
}

void namedropdowns(QWidget& window)
{
    const QList<QComboBox*> boxes = window.findChildren<QComboBox*>();
    if (boxes.isEmpty()) return;
    const QHash<const QWidget*, QString> labels = labelsof(window);
    for (QComboBox* box : boxes) {
        describedropdown(*box);
        namedropdownfield(*box, &labels);
    }
}

void unstopscrollareas(QWidget& window)
{
    for (QScrollArea* area : window.findChildren<QScrollArea*>()) area->setFocusPolicy(Qt::NoFocus);
}

void prepare(QWidget& window)
{
    namebuttons(window);
    namedropdowns(window);
    unstopscrollareas(window);
}

// Tab scrolls a control into view only when it moves within the scroll area; the focus may come
// from outside it too (Tab from the window's buttons, a mnemonic, the window's first focus).
void scrolltofocus(QWidget* now)
{
    if (!now || now->visibleRegion().boundingRect() == now->rect()) return;
    for (QWidget* p = now->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(now);
}

class WindowWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow()) prepare(*widget);
        }
        // A drop-down made, renamed or made editable after its window showed (an item view's
        // editor, a field the settings bind later) is named as the focus reaches it, before a
        // reader is told where the focus went.
        // The receiver is found through the focus widget, never by asking `watched`: focus also
        // goes to the web view's inner items, built without type information.
        if (event->type() == QEvent::FocusIn) {
            auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
            if (box && watched == box) {
                describedropdown(*box);
                namedropdownfield(*box, nullptr);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

bool hascyrillic(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.isLetter() && c.script() == QChar::Script_Cyrillic;
    });
}

QString spokenrow(const QStringList& texts)
{
    QStringList shown;
    for (const QString& text : texts)
        if (!text.isEmpty()) shown << text;
    return shown.join(u' ');
}

void speakablewindows()
{
    static bool installed = false;
    if (installed || !qApp) return;
    installed = true;
    QAccessible::installFactory(&windowinterface);
    QAccessible::installFactory(&textfieldinterface);
    QAccessible::installFactory(&toolbuttoninterface);
    QAccessible::installFactory(&tableinterface);
    auto* watch = new WindowWatch(qApp);
    qApp->installEventFilter(watch);
    QObject::connect(qApp, &QApplication::focusChanged, watch,
                     [](QWidget*, QWidget* now) { scrolltofocus(now); });
}

} // namespace hv::widgets
