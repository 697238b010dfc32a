// What a screen reader gets from the program's windows once they are set up for it: buttons
// captioned by a symbol speak their hint, the field of an editable drop-down says what the
// drop-down is, a scroll area is no Tab stop and still brings the focused control into view, a
// window made of a plain widget is a window on the bus, a tool button with a menu opens it by
// the reader's action, and a table offers no header it does not draw.

#include "widgets/screen_reader.h"
#include "widgets/table_views.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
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

// The text field of an editable drop-down, where the focus lands and what a reader speaks then,
// says what its drop-down is: the drop-down's own name, its label or its hint in Russian.
TEST(ScreenReader, TheFieldOfAnEditableDropDownSaysWhatItsDropDownIs)
{
    widgets::speakablewindows();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    const struct {
        const char16_t* name;  // the drop-down's, given by the form
        const char16_t* label; // its label's text ("" for none)
        const char16_t* hint;
        const char16_t* field; // a name the form gave the field
        const char16_t* spoken;
    } rows[] = {
        {u"язык сайта", u"", u"язык", u"", u"язык сайта"},
        {u"", u"расширение", u"", u"", u"расширение"},
        {u"", u"&размер && цвет", u"", u"", u"размер & цвет"}, // mnemonic marks are no text
        {u"", u"", u"сохранить в формате", u"", u"сохранить в формате"},
        {u"", u"", u"<b>формат</b> файла", u"", u"формат файла"}, // a hint in markup
        {u"", u"", u"format", u"", u""},                          // no Russian word to take
        {u"куда", u"", u"", u"адрес", u"адрес"},                  // the form's name stays
    };
    QList<QComboBox*> boxes;
    for (const auto& r : rows) {
        auto* box = new QComboBox(&window);
        box->setEditable(true);
        box->addItems({QStringLiteral("htm"), QStringLiteral("txt")});
        box->setAccessibleName(QString::fromUtf16(r.name));
        box->setToolTip(QString::fromUtf16(r.hint));
        box->lineEdit()->setAccessibleName(QString::fromUtf16(r.field));
        if (*r.label) {
            auto* label = new QLabel(QString::fromUtf16(r.label), &window);
            label->setBuddy(box);
            layout->addWidget(label);
        }
        layout->addWidget(box);
        boxes << box;
    }
    // Not editable: no field to name.
    auto* fixed = new QComboBox(&window);
    fixed->setAccessibleName(QStringLiteral("цвет"));
    layout->addWidget(fixed);
    auto* labelled = new QComboBox(&window);
    auto* label = new QLabel(QStringLiteral("формат"), &window);
    label->setBuddy(labelled);
    layout->addWidget(label);
    layout->addWidget(labelled);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (int i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(QString::fromUtf16(rows[i].spoken).toStdString());
        EXPECT_EQ(spoken(boxes[i]->lineEdit()), QString::fromUtf16(rows[i].spoken));
    }
    EXPECT_EQ(fixed->lineEdit(), nullptr);

    // Made editable once its window shows: named as the focus comes to it.
    for (QComboBox* box : {fixed, labelled}) {
        box->setEditable(true);
        EXPECT_EQ(spoken(box->lineEdit()), QString());
        box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(box->hasFocus());
    }
    EXPECT_EQ(spoken(fixed->lineEdit()), QStringLiteral("цвет"));
    EXPECT_EQ(spoken(labelled->lineEdit()), QStringLiteral("формат"));

    // Renamed while hidden: the field follows at the next showing.
    window.hide();
    boxes[0]->setAccessibleName(QStringLiteral("язык"));
    window.show();
    EXPECT_EQ(spoken(boxes[0]->lineEdit()), QStringLiteral("язык"));
}

// On Linux a drop-down's accessible name is the value it shows, whatever name the form gave it;
// what it is comes from the label beside it or from its description. A drop-down with a name and
// neither of those is described by its name; a label, a hint or a description of the form's own
// is left to speak.
TEST(ScreenReader, ADropDownNamedByTheFormIsDescribedByItsName)
{
    widgets::speakablewindows();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    const struct {
        bool editable;
        const char16_t* name;
        const char16_t* label;
        const char16_t* hint;
        const char16_t* description; // the form's own
        const char16_t* described;
    } rows[] = {
        {false, u"цвет шрифта", u"", u"", u"", u"цвет шрифта"},
        {true, u"размер шрифта", u"", u"", u"", u"размер шрифта"},
        {false, u"цвет шрифта", u"", u"вставка тега цвета шрифта (F1)", u"",
         u"вставка тега цвета шрифта (F1)"},
        {false, u"куда экспортировать", u"куда экспортировать", u"", u"", u""},
        {false, u"язык", u"", u"", u"язык сайта", u"язык сайта"},
        {false, u"", u"", u"", u"", u""},
    };
    QList<QComboBox*> boxes;
    for (const auto& r : rows) {
        auto* box = new QComboBox(&window);
        box->setEditable(r.editable);
        box->addItems({QStringLiteral("Black"), QStringLiteral("Maroon")});
        box->setAccessibleName(QString::fromUtf16(r.name));
        box->setToolTip(QString::fromUtf16(r.hint));
        box->setAccessibleDescription(QString::fromUtf16(r.description));
        if (*r.label) {
            auto* label = new QLabel(QString::fromUtf16(r.label), &window);
            label->setBuddy(box);
            layout->addWidget(label);
        }
        layout->addWidget(box);
        boxes << box;
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(boxes[i]);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->text(QAccessible::Description), QString::fromUtf16(rows[i].described));
        // The value stays what the drop-down says first.
        EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("Black"));
    }

    // Given a hint while hidden: the hint speaks from the next showing on.
    window.hide();
    boxes[0]->setToolTip(QStringLiteral("вставка тега цвета шрифта (F1)"));
    window.show();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(boxes[0])->text(QAccessible::Description),
              QStringLiteral("вставка тега цвета шрифта (F1)"));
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

// A reader reading a field by words or sentences gets an answer wherever the caret stands: at
// the start of a text that begins with no word, and at the end of the text, where the caret is
// after typing (Qt's own reading of a single-line field or a spin box never returns there).
TEST(ScreenReader, AFieldReadsByWordsAndSentencesToItsEnds)
{
    widgets::speakablewindows();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* password = new QLineEdit(QStringLiteral("тайна"), &window);
    password->setEchoMode(QLineEdit::Password);
    auto* spin = new QSpinBox(&window);
    spin->setPrefix(QStringLiteral("<"));
    spin->setValue(12);
    for (QWidget* w : {static_cast<QWidget*>(field), static_cast<QWidget*>(password),
                       static_cast<QWidget*>(spin)})
        layout->addWidget(w);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const auto W = QAccessible::WordBoundary;
    const auto S = QAccessible::SentenceBoundary;
    const struct {
        QWidget* widget;
        const char16_t* text; // set in the field first ("" for the others)
        int offset;
        QAccessible::TextBoundaryType unit;
        const char16_t* heard;
        int start;
        int end;
    } rows[] = {
        {field, u"<title>", 0, W, u"<", 0, 1},
        {field, u"<title>", 3, W, u"title", 1, 6},
        {field, u"<title>", 7, W, u"", 7, 7},
        {field, u" x", 0, W, u" ", 0, 1},
        {field, u"один два", 8, W, u"", 8, 8},
        {field, u"один два", 8, S, u"", 8, 8},
        {field, u"один два", -1, W, u"", 8, 8}, // -1: the end
        {field, u"один два", -2, W, u"", 8, 8}, // -2: the caret, at the end after typing
        {field, u"Раз. Два.", 6, S, u"Два.", 5, 9},
        {field, u"один", 9, W, u"", -1, -1}, // past the end
        {password, u"", 0, W, u"", -1, -1},  // nothing of a password to read
        {password, u"", 5, W, u"", -1, -1},
        {spin, u"", 0, W, u"<", 0, 1},
        {spin, u"", 3, W, u"", 3, 3},
        {spin, u"", 3, S, u"", 3, 3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(
            QStringLiteral("%1 \"%2\" at %3")
                .arg(QLatin1String(r.widget->metaObject()->className()), QString::fromUtf16(r.text))
                .arg(r.offset)
                .toStdString());
        if (r.widget == field) field->setText(QString::fromUtf16(r.text));
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(r.widget);
        ASSERT_TRUE(a && a->textInterface());
        int start = -5;
        int end = -5;
        EXPECT_EQ(a->textInterface()->textAtOffset(r.offset, r.unit, &start, &end),
                  QString::fromUtf16(r.heard));
        EXPECT_EQ(start, r.start);
        EXPECT_EQ(end, r.end);
    }
    // The rest is Qt's own: the field's role, name, value and its other readings.
    field->setText(QStringLiteral("один два"));
    field->setAccessibleName(QStringLiteral("поле"));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(field);
    EXPECT_EQ(a->role(), QAccessible::EditableText);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("поле"));
    EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("один два"));
    EXPECT_TRUE(a->editableTextInterface());
    int start = 0;
    int end = 0;
    EXPECT_EQ(a->textInterface()->textAtOffset(2, QAccessible::LineBoundary, &start, &end),
              QStringLiteral("один два"));
    EXPECT_EQ(a->textInterface()->characterCount(), 8);
    EXPECT_EQ(a->textInterface()->text(5, 8), QStringLiteral("два"));
    QAccessibleInterface* s = QAccessible::queryAccessibleInterface(spin);
    EXPECT_EQ(s->role(), QAccessible::SpinBox);
    ASSERT_TRUE(s->valueInterface());
    EXPECT_EQ(s->valueInterface()->currentValue().toInt(), 12);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(field), a);
}

// A tool button with a menu, of every kind a window makes, offers a reader the action that opens
// the menu, first among its actions: the menu shows when the call returns, its first item chosen,
// so Enter takes it. A button whose menu is all it does offers nothing else; a split button still
// runs its command by its press; a button without a menu offers no menu; a disabled one offers
// nothing. A menu that comes after the reader first asked about the button counts as well.
TEST(ScreenReader, AToolButtonWithAMenuOffersTheActionThatOpensIt)
{
    widgets::speakablewindows();
    enum Menu { none, own, command };
    const struct {
        const char* name;
        Menu menu;
        QToolButton::ToolButtonPopupMode mode;
        bool enabled;
        bool menulater;
        QAccessible::Role role;
        bool press;
    } rows[] = {
        {"command's menu only", command, QToolButton::InstantPopup, true, false,
         QAccessible::ButtonMenu, false},
        {"command's menu beside the command", command, QToolButton::MenuButtonPopup, true, false,
         QAccessible::ButtonMenu, true},
        {"own menu only", own, QToolButton::InstantPopup, true, false, QAccessible::ButtonMenu,
         false},
        {"own menu beside the command", own, QToolButton::MenuButtonPopup, true, false,
         QAccessible::ButtonMenu, true},
        {"own menu on holding", own, QToolButton::DelayedPopup, true, false,
         QAccessible::ButtonDropDown, true},
        {"menu given after the first reading", command, QToolButton::InstantPopup, true, true,
         QAccessible::ButtonMenu, false},
        {"no menu", none, QToolButton::DelayedPopup, true, false, QAccessible::PushButton, true},
        {"disabled", own, QToolButton::MenuButtonPopup, false, false, QAccessible::ButtonMenu,
         false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        QWidget window;
        auto* bar = new QToolBar(&window);
        bar->resize(300, 40);
        QAction* action = bar->addAction(QStringLiteral("команда"));
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        ASSERT_TRUE(button);
        int commands = 0;
        QObject::connect(action, &QAction::triggered, [&commands] { ++commands; });
        auto* menu = new QMenu(&window);
        QAction* item = menu->addAction(QStringLiteral("пункт"));
        int items = 0;
        QObject::connect(item, &QAction::triggered, [&items] { ++items; });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(a);
        const auto givemenu = [&] {
            if (r.menu == own) button->setMenu(menu);
            if (r.menu == command) action->setMenu(menu);
            button->setPopupMode(r.mode);
        };
        if (r.menulater) {
            ASSERT_TRUE(a->actionInterface());
            EXPECT_FALSE(a->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::showMenuAction()));
        }
        givemenu();
        button->setEnabled(r.enabled);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(button), a);
        EXPECT_EQ(a->role(), r.role);
        EXPECT_EQ(bool(a->state().hasPopup), r.menu != none);
        QAccessibleActionInterface* actions = a->actionInterface();
        ASSERT_TRUE(actions);
        const QStringList names = actions->actionNames();
        const bool opens = r.menu != none && r.enabled;
        EXPECT_EQ(!names.isEmpty() && names.first() == actions->showMenuAction(), opens)
            << names.join(u',').toStdString();
        EXPECT_EQ(names.contains(actions->pressAction()), r.press)
            << names.join(u',').toStdString();

        actions->doAction(actions->showMenuAction());
        EXPECT_EQ(QApplication::activePopupWidget() == menu, opens);
        EXPECT_EQ(menu->isVisible(), opens);
        if (opens) {
            EXPECT_EQ(menu->activeAction(), item);
            QTest::keyClick(menu, Qt::Key_Return);
            EXPECT_FALSE(menu->isVisible());
            EXPECT_EQ(items, 1);
        }
        EXPECT_EQ(commands, 0);
        if (r.press) {
            actions->doAction(actions->pressAction());
            EXPECT_EQ(commands, 1);
            EXPECT_FALSE(menu->isVisible());
        }
        menu->close();
    }
}

// A field or a tool button that holds its window's focus while the window is not active (never
// shown, or behind another) is the focus child a reader finds there, asked from the window or
// from the control itself.
TEST(ScreenReader, TheFocusOfAWindowNotActiveReadsAsItsControl)
{
    widgets::speakablewindows();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* button = new QToolButton(&window);
    button->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(field);
    layout->addWidget(button);
    for (QWidget* control : {static_cast<QWidget*>(field), static_cast<QWidget*>(button)}) {
        SCOPED_TRACE(control->metaObject()->className());
        control->setFocus();
        ASSERT_EQ(window.focusWidget(), control);
        ASSERT_FALSE(control->hasFocus());
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
        EXPECT_EQ(a->focusChild(), a);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&window)->focusChild(), a);
    }
}

// A table whose row numbers or column captions are hidden offers a reader no header there: not
// among its children, where a reader walking the table would meet a blank "row header" before
// each row, nor as the header a cell names. The children it does offer are the cells a reader
// reaches by the table's rows and columns, each one object whichever way it is reached, and the
// place the view names a cell by when it tells a reader where the focus went is that cell's; a
// header that is drawn is offered as before.
TEST(ScreenReader, ATableOffersOnlyTheHeadersItDraws)
{
    widgets::speakablewindows();
    QStandardItemModel model(3, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("адрес"), QStringLiteral("статус")});
    model.setVerticalHeaderLabels({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("%1:%2").arg(r).arg(c)));
    const struct {
        bool rowheaders;
        bool columnheaders;
    } cases[] = {{false, true}, {true, false}, {false, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("row headers ") + (c.rowheaders ? "shown" : "hidden") +
                     ", column headers " + (c.columnheaders ? "shown" : "hidden"));
        widgets::TableView view;
        view.setModel(&model);
        view.verticalHeader()->setVisible(c.rowheaders);
        view.horizontalHeader()->setVisible(c.columnheaders);
        view.resize(400, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setCurrentIndex(model.index(2, 1));
        view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::ClearAndSelect);

        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&view);
        ASSERT_TRUE(a && a->tableInterface());
        QAccessibleTableInterface* table = a->tableInterface();
        EXPECT_EQ(table->rowCount(), 3);
        EXPECT_EQ(table->columnCount(), 2);

        // The children, row by row as a reader walks them.
        QStringList rowheaders;
        QStringList columnheaders;
        QList<QAccessibleInterface*> cells;
        const int count = a->childCount();
        for (int i = 0; i < count; ++i) {
            QAccessibleInterface* child = a->child(i);
            ASSERT_TRUE(child) << i;
            EXPECT_EQ(a->indexOfChild(child), i);
            EXPECT_EQ(child->parent(), a);
            if (child->role() == QAccessible::RowHeader)
                rowheaders << child->text(QAccessible::Name);
            else if (child->role() == QAccessible::ColumnHeader)
                columnheaders << child->text(QAccessible::Name);
            else if (child->role() == QAccessible::Cell)
                cells << child;
        }
        EXPECT_EQ(rowheaders, c.rowheaders ? QStringList({"1", "2", "3"}) : QStringList());
        EXPECT_EQ(columnheaders,
                  c.columnheaders ? QStringList({QStringLiteral("адрес"), QStringLiteral("статус")})
                                  : QStringList());
        EXPECT_EQ(count, (3 + c.columnheaders) * (2 + c.rowheaders));
        EXPECT_EQ(a->child(count), nullptr);
        ASSERT_EQ(cells.size(), 6);

        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 2; ++col) {
                SCOPED_TRACE(std::to_string(r) + ", " + std::to_string(col));
                QAccessibleInterface* cell = cells[r * 2 + col];
                EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("%1:%2").arg(r).arg(col));
                // One object however it is reached: by its place, under the pointer.
                EXPECT_EQ(table->cellAt(r, col), cell);
                const QPoint middle = cell->rect().center();
                EXPECT_EQ(a->childAt(middle.x(), middle.y()), cell);
                QAccessibleTableCellInterface* place = cell->tableCellInterface();
                ASSERT_TRUE(place);
                EXPECT_EQ(place->rowIndex(), r);
                EXPECT_EQ(place->columnIndex(), col);
                EXPECT_EQ(place->table(), a);
                EXPECT_EQ(a->child(widgets::readerchild(view, model.index(r, col))), cell);
                const QList<QAccessibleInterface*> rowheader = place->rowHeaderCells();
                const QList<QAccessibleInterface*> columnheader = place->columnHeaderCells();
                ASSERT_EQ(rowheader.size(), c.rowheaders ? 1 : 0);
                ASSERT_EQ(columnheader.size(), c.columnheaders ? 1 : 0);
                if (c.rowheaders)
                    EXPECT_EQ(rowheader[0]->text(QAccessible::Name), QString::number(r + 1));
                if (c.columnheaders)
                    EXPECT_EQ(columnheader[0]->text(QAccessible::Name),
                              model.horizontalHeaderItem(col)->text());
                // They come new from each call; the register frees them.
                for (QAccessibleInterface* header : rowheader + columnheader)
                    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(header));
            }
        EXPECT_EQ(a->focusChild(), cells[5]);
        EXPECT_EQ(table->selectedCells(), QList<QAccessibleInterface*>({cells[2]}));
        EXPECT_TRUE(cells[2]->tableCellInterface()->isSelected());
    }

    // A header hidden after the table was read is gone from it from then on, and one shown
    // again comes back.
    widgets::TableWidget widget(2, 1);
    widget.setItem(0, 0, new QTableWidgetItem(QStringLiteral("x")));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&widget);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->childCount(), 3 * 2);
    widget.verticalHeader()->hide();
    EXPECT_EQ(a->childCount(), 3);
    EXPECT_EQ(a->child(1)->text(QAccessible::Name), QStringLiteral("x"));
    EXPECT_TRUE(a->child(1)->tableCellInterface()->rowHeaderCells().isEmpty());
    widget.verticalHeader()->show();
    EXPECT_EQ(a->child(2)->role(), QAccessible::RowHeader);

    // A table view of Qt's own names its focus by Qt's count, its hidden headers included, and
    // keeps Qt's interface, whose children agree with that count.
    QTableView plain;
    plain.setModel(&model);
    plain.verticalHeader()->hide();
    QAccessibleInterface* qt = QAccessible::queryAccessibleInterface(&plain);
    EXPECT_EQ(qt->childCount(), 4 * 3);
    EXPECT_EQ(qt->child(3)->role(), QAccessible::RowHeader);
}
