/*
 * Builds a modal dialog of text options with one page for each of the twenty ordinary boundaries,
 * all laid out from one table of control names. The page names are captions read from the settings
 * store, and refreshnames copies them to tabs, buttons and macro menu alike. A macro picture
 * records its tab and opens the shared menu; the chosen item then writes into that tab's field.
 * Boundaries, tabs and macros count from 1, but the table, the button ids and the tab widget count
 * from 0.
 */
#include "setup/boundary_options_window.h"

#include "platform/messages.h"
#include "project/settings_store.h"
#include "setup/boundary_editor_window.h"
#include "setup/boundary_slots.h"
#include "setup/setup_host.h"
#include "widgets/settings_binder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv::setup {

namespace {

// clang-format off
const BoundaryOptionControls optiontable[20] = {
    {"Edit1", "Edit7", "Edit8", "SpinEdit1", "CheckBox1", "CheckBox17", "CheckBox41", "CheckBox42", "CheckBox81", "CheckBox107", "Memo1", "Image21", "CheckBox35"},
    {"Edit2", "Edit9", "Edit10", "SpinEdit2", "CheckBox2", "CheckBox18", "CheckBox43", "CheckBox44", "CheckBox94", "CheckBox108", "Memo2", "Image22", "CheckBox36"},
    {"Edit3", "Edit11", "Edit12", "SpinEdit3", "CheckBox3", "CheckBox19", "CheckBox45", "CheckBox46", "CheckBox95", "CheckBox109", "Memo3", "Image23", "CheckBox37"},
    {"Edit4", "Edit13", "Edit14", "SpinEdit4", "CheckBox4", "CheckBox20", "CheckBox47", "CheckBox48", "CheckBox96", "CheckBox110", "Memo4", "Image24", "CheckBox38"},
    {"Edit5", "Edit15", "Edit16", "SpinEdit5", "CheckBox5", "CheckBox21", "CheckBox49", "CheckBox50", "CheckBox106", "CheckBox111", "Memo5", "Image25", "CheckBox39"},
    {"Edit6", "Edit17", "Edit18", "SpinEdit6", "CheckBox6", "CheckBox22", "CheckBox51", "CheckBox52", "CheckBox97", "CheckBox112", "Memo6", "Image26", "CheckBox40"},
    {"Edit19", "Edit59", "Edit60", "SpinEdit7", "CheckBox7", "CheckBox23", "CheckBox53", "CheckBox54", "CheckBox24", "CheckBox113", "Memo7", "Image27", nullptr},
    {"Edit20", "Edit33", "Edit34", "SpinEdit8", "CheckBox8", "CheckBox26", "CheckBox55", "CheckBox56", "CheckBox25", "CheckBox114", "Memo8", "Image28", nullptr},
    {"Edit21", "Edit35", "Edit36", "SpinEdit9", "CheckBox9", "CheckBox28", "CheckBox57", "CheckBox58", "CheckBox27", "CheckBox115", "Memo9", "Image29", nullptr},
    {"Edit22", "Edit37", "Edit38", "SpinEdit10", "CheckBox10", "CheckBox34", "CheckBox59", "CheckBox60", "CheckBox29", "CheckBox116", "Memo10", "Image30", nullptr},
    {"Edit23", "Edit39", "Edit40", "SpinEdit11", "CheckBox11", "CheckBox31", "CheckBox61", "CheckBox62", "CheckBox30", "CheckBox117", "Memo11", "Image31", nullptr},
    {"Edit24", "Edit41", "Edit42", "SpinEdit12", "CheckBox12", "CheckBox33", "CheckBox63", "CheckBox64", "CheckBox32", "CheckBox118", "Memo12", "Image32", nullptr},
    {"Edit25", "Edit43", "Edit44", "SpinEdit13", "CheckBox13", "CheckBox86", "CheckBox65", "CheckBox66", "CheckBox105", "CheckBox119", "Memo13", "Image33", nullptr},
    {"Edit26", "Edit45", "Edit46", "SpinEdit14", "CheckBox14", "CheckBox87", "CheckBox67", "CheckBox68", "CheckBox98", "CheckBox120", "Memo14", "Image34", nullptr},
    {"Edit27", "Edit47", "Edit48", "SpinEdit15", "CheckBox15", "CheckBox88", "CheckBox69", "CheckBox70", "CheckBox99", "CheckBox121", "Memo15", "Image35", nullptr},
    {"Edit28", "Edit49", "Edit50", "SpinEdit16", "CheckBox16", "CheckBox93", "CheckBox71", "CheckBox72", "CheckBox100", "CheckBox122", "Memo16", "Image36", nullptr},
    {"Edit29", "Edit51", "Edit52", "SpinEdit17", "CheckBox82", "CheckBox89", "CheckBox73", "CheckBox74", "CheckBox101", "CheckBox123", "Memo17", "Image37", nullptr},
    {"Edit30", "Edit53", "Edit54", "SpinEdit18", "CheckBox83", "CheckBox90", "CheckBox75", "CheckBox76", "CheckBox102", "CheckBox124", "Memo18", "Image38", nullptr},
    {"Edit31", "Edit55", "Edit56", "SpinEdit19", "CheckBox84", "CheckBox91", "CheckBox77", "CheckBox78", "CheckBox103", "CheckBox125", "Memo19", "Image40", nullptr},
    {"Edit32", "Edit57", "Edit58", "SpinEdit20", "CheckBox85", "CheckBox92", "CheckBox79", "CheckBox80", "CheckBox104", "CheckBox126", "Memo20", "Image39", nullptr},
};
// clang-format on

const char* const menuitems[20] = {"N1",   "N2",   "N3",   "N41",  "N51",  "N4",   "N71",
                                   "N81",  "N91",  "N101", "N111", "N121", "N131", "N141",
                                   "N151", "N161", "N171", "N181", "N191", "N201"};

// The object name is the key by which a control is found again, as insertmacro does, so it must be
// exactly the one in the table. The parent owns the new widget.
template <class W> W* makeoption(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

const QString beforeafterhint =
    QStringLiteral("текст будет добавлен, если соответствующая граница парсинга задана и "
                   "окажется не пустой");

} // namespace

// The number is not checked, so the caller keeps it within 1 to 20. Names cannot be worked out
// from it: tab 17 reads row 16, where the "htm to txt" box is CheckBox82, while CheckBox17 belongs
// to tab 1.
const BoundaryOptionControls& boundaryoptions(int tab)
{
    return optiontable[tab - 1];
}

// The order of the steps matters. Adding the first page makes it current and emits currentChanged,
// whose handler looks up a button, so the buttons must exist before the pages. refreshnames needs
// pages, buttons and menu items, so it comes last.
TForm57::TForm57(const SetupContext& context, TForm5* editor, QWidget* parent)
    : QDialog(parent), c_(context), editor_(editor)
{
    setObjectName(QStringLiteral("TForm57"));
    setWindowTitle(QStringLiteral("Дополнительные настройки границ парсинга"));
    resize(760, 560);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl1"));
    // Twenty names do not fit one tab row: the tabs are chosen by buttons in four rows.
    tabs_->tabBar()->hide();
    // Its focus would go to the hidden tab bar and stop Tab there; the buttons take its place.
    tabs_->setFocusPolicy(Qt::NoFocus);
    auto* tabbuttons = new QGridLayout;
    tabbuttons->setSpacing(2);
    auto* group = new QButtonGroup(this);
    // A button's id is its tab's index, which lets both connections below pass the number straight
    // through. Five buttons go in a row: n = 7 gets id 6 and lands in row 1, column 1.
    for (int n = 1; n <= 20; ++n) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("TabButton%1").arg(n));
        b->setCheckable(true);
        b->setChecked(n == 1);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(b, n - 1);
        tabbuttons->addWidget(b, (n - 1) / 5, (n - 1) % 5);
    }
    // A click turns the page, and a page turned by code checks its button in return. This cannot
    // loop, because setChecked does not emit idClicked. The group is exclusive, so the former
    // button is released.
    connect(group, &QButtonGroup::idClicked, tabs_, &QTabWidget::setCurrentIndex);
    connect(tabs_, &QTabWidget::currentChanged, group,
            [group](int i) { group->button(i)->setChecked(true); });
    tabbuttons_ = group;
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    // The position in the menu, not the object name, gives the macro number: the fourth item is
    // N41 and the sixth is N4. The texts stay empty until refreshnames sets them.
    for (int k = 1; k <= 20; ++k) {
        QAction* item = popup_->addAction(QString());
        item->setObjectName(QString::fromLatin1(menuitems[k - 1]));
        connect(item, &QAction::triggered, this, [this, k] { insertmacro(k); });
    }
    connect(popup_, &QMenu::aboutToShow, this, &TForm57::refreshnames);

    // row is the running grid position: the text for an empty boundary ends up in row 1, the two
    // added texts in rows 2 and 3, the cut in 4, the boxes in 5 and the rules in 7.
    for (int n = 1; n <= 20; ++n) {
        const BoundaryOptionControls& o = optiontable[n - 1];
        auto* page = new QWidget(tabs_);
        auto* grid = new QGridLayout(page);
        int row = 0;
        auto* ifemptylabel =
            new QLabel(QStringLiteral("если граница парсинга окажется пустой, то "
                                      "вместо нее будет выводиться следующий текст"),
                       page);
        grid->addWidget(ifemptylabel, row++, 0, 1, 4);
        auto* ifempty = makeoption<QLineEdit>(page, o.ifempty);
        ifemptylabel->setBuddy(ifempty);
        grid->addWidget(ifempty, row, 0, 1, 3);
        auto* picture = makeoption<QToolButton>(page, o.macropicture);
        picture->setToolTip(QStringLiteral("добавить макрос границы парсинга"));
        picture->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        connect(picture, &QToolButton::clicked, this, [this, n] { macropicture(n); });
        grid->addWidget(picture, row++, 3);
        // row is captured by reference, so each call takes the next free row and moves it on for
        // whatever follows.
        const auto labelled = [&](const char* name, const QString& caption) {
            auto* label = new QLabel(caption, page);
            label->setToolTip(beforeafterhint);
            grid->addWidget(label, row, 0);
            auto* e = makeoption<QLineEdit>(page, name);
            label->setBuddy(e);
            e->setToolTip(e->text());
            // The tooltip lets a text longer than the field be read. textChanged also fires when
            // code sets the text, so such values reach the tooltip too.
            connect(e, &QLineEdit::textChanged, e, &QLineEdit::setToolTip);
            grid->addWidget(e, row++, 1, 1, 3);
        };
        labelled(o.before, QStringLiteral("добавить в начало"));
        labelled(o.after, QStringLiteral("добавить в конец"));
        auto* cut = new QHBoxLayout;
        cut->addWidget(new QLabel(QStringLiteral("обрезать"), page));
        auto* spin = makeoption<QSpinBox>(page, o.cutfromend);
        spin->setRange(0, 99000);
        spin->setAccessibleName(QStringLiteral("обрезать символов от конца"));
        cut->addWidget(spin);
        cut->addWidget(new QLabel(QStringLiteral("символов от конца"), page));
        cut->addStretch();
        grid->addLayout(cut, row++, 0, 1, 4);
        auto* boxes = new QGridLayout;
        auto* htm = makeoption<QCheckBox>(page, o.htmtotxt);
        htm->setText(QStringLiteral("htm to txt"));
        auto* settings = new QToolButton(page);
        settings->setToolTip(QStringLiteral("настройка функции преобразования html кода в текст"));
        settings->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
        connect(settings, &QToolButton::clicked, this, [this] { c_.host.showhtmtotxtsettings(); });
        auto* htmrow = new QHBoxLayout;
        htmrow->addWidget(htm);
        htmrow->addWidget(settings);
        htmrow->addStretch();
        boxes->addLayout(htmrow, 0, 0);
        auto* required = makeoption<QCheckBox>(page, o.required);
        required->setText(QStringLiteral("обязательна"));
        required->setToolTip(
            QStringLiteral("если включено и граница окажется пустой, то документ не сохранится"));
        boxes->addWidget(required, 0, 1);
        auto* translit = makeoption<QCheckBox>(page, o.translit);
        translit->setText(QStringLiteral("конвертировать в транслит"));
        boxes->addWidget(translit, 1, 0);
        auto* lower = makeoption<QCheckBox>(page, o.lowercase);
        lower->setText(QStringLiteral("опустить регистр"));
        boxes->addWidget(lower, 1, 1);
        auto* oneline = makeoption<QCheckBox>(page, o.oneline);
        oneline->setText(QStringLiteral("в одну строку"));
        oneline->setToolTip(QStringLiteral("преобразовывать текст границы в одну строку"));
        boxes->addWidget(oneline, 2, 0);
        auto* shuffle = makeoption<QCheckBox>(page, o.shuffle);
        shuffle->setText(QStringLiteral("перемешивать строки"));
        boxes->addWidget(shuffle, 2, 1);
        // Tabs 7 to 20 have nullptr here and get no box. On the first six the box is hidden but
        // still exists under its name, so the reset unchecks it as well.
        if (o.translate) {
            auto* translate = makeoption<QCheckBox>(page, o.translate);
            translate->setText(QStringLiteral("переводить"));
            translate->hide();
            boxes->addWidget(translate, 3, 0);
        }
        grid->addLayout(boxes, row++, 0, 1, 4);
        auto* ruleslabel =
            new QLabel(QStringLiteral("функция поиск-замены (что заменить|на что заменить)"), page);
        grid->addWidget(ruleslabel, row++, 0, 1, 4);
        auto* rules = makeoption<QPlainTextEdit>(page, o.rules);
        ruleslabel->setBuddy(rules);
        rules->setLineWrapMode(QPlainTextEdit::NoWrap);
        rules->setTabChangesFocus(true);
        rules->installEventFilter(this);
        grid->addWidget(rules, row++, 0, 1, 4);
        grid->setColumnStretch(1, 1);
        tabs_->addTab(page, QStringLiteral("границы парсинга %1").arg(n));
    }
    tabs_->setCurrentIndex(0);

    auto* control = new QGroupBox(QStringLiteral(" Управление "), this);
    auto* buttons = new QHBoxLayout(control);
    auto* reset = makeoption<QPushButton>(control, "Button1");
    reset->setText(QStringLiteral("сброс всех параметров"));
    auto* translator = makeoption<QPushButton>(control, "Button3");
    translator->setText(QStringLiteral("настроить Google переводчик"));
    translator->hide();
    auto* done = makeoption<QPushButton>(control, "Button2");
    done->setText(QStringLiteral("готово"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a one-line
    // field could press one of them, even the reset.
    for (QPushButton* b : {reset, translator, done}) b->setAutoDefault(false);
    buttons->addWidget(reset);
    buttons->addWidget(translator);
    buttons->addStretch();
    buttons->addWidget(done);
    connect(reset, &QPushButton::clicked, this, &TForm57::Button1Click);
    connect(done, &QPushButton::clicked, this, &TForm57::Button2Click);
    connect(translator, &QPushButton::clicked, this, [this] { c_.host.showtranslatorsettings(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tabbuttons);
    layout->addWidget(tabs_, 1);
    layout->addWidget(control);
    new widgets::SettingsBinder(c_.store, this);
    refreshnames();
}

// Modality is set before show, because changing it on a visible window has no effect until the
// window is shown anew. show returns at once, so the caller runs on while the window is open.
void TForm57::openwindow()
{
    setWindowModality(Qt::ApplicationModal);
    show();
}

// The caption of the control that the slot names as enable serves as the boundary's name. Slots
// are asked for by ordinary number, not by code: n = 9 takes the slot with code 11 and names the
// tab with index 8.
void TForm57::refreshnames()
{
    for (int n = 1; n <= 20; ++n) {
        const QString name = c_.store.caption(QString::fromLatin1(ordinaryslot(n).enable));
        tabs_->setTabText(n - 1, name);
        tabbuttons_->button(n - 1)->setText(name);
        popup_->actions().at(n - 1)->setText(u' ' + name);
    }
}

void TForm57::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    refreshnames();
}

// popup returns before an item is chosen, so the tab is kept in a member until insertmacro reads
// it. The picture pressed last decides the target.
void TForm57::macropicture(int tab)
{
    macro_target_tab_ = tab;
    popup_->popup(QCursor::pos() + QPoint(0, 10));
}

// item is the boundary the macro refers to, while the remembered tab decides which field receives
// it. After the picture of tab 3, item 5 puts the macro numbered 5 into Edit3, at the cursor and
// in place of any selected text. Before a picture has been pressed the tab is 0 and nothing
// happens.
void TForm57::insertmacro(int item)
{
    if (macro_target_tab_ < 1 || macro_target_tab_ > 20) return;
    auto* edit =
        findChild<QLineEdit*>(QString::fromLatin1(optiontable[macro_target_tab_ - 1].ifempty));
    edit->insert(QStringLiteral("<HV_GRAN_%1!>").arg(item));
}

// A confirmed reset covers all twenty tabs, not just the one in view. Controls are found by type,
// so a check box, number, line or memo added anywhere in this window is reset too.
void TForm57::Button1Click()
{
    if (!c_.messages.askyesno(QStringLiteral("Вы уверены, что хотите сбросить все параметры?")))
        return;
    for (auto* box : findChildren<QCheckBox*>()) box->setChecked(false);
    for (auto* spin : findChildren<QSpinBox*>()) spin->setValue(0);
    // findChildren searches at any depth and so also returns the line field inside each spin box.
    // Clearing that one would blank the number just set to 0, so fields whose parent is a spin box
    // are skipped.
    for (auto* edit : findChildren<QLineEdit*>())
        if (!qobject_cast<QSpinBox*>(edit->parent())) edit->clear();
    for (auto* memo : findChildren<QPlainTextEdit*>()) memo->clear();
}

// The "htm to txt" option also has a box in the boundary editor, so an editor on screen is brought
// up to date before this window closes. A null or hidden editor is passed over.
void TForm57::Button2Click()
{
    if (editor_ && editor_->isVisible()) editor_->updatehtmtoxtonform5();
    accept();
}

// Returning true ends the event here, so the memo does not handle the key a second time. The
// modifiers are compared for equality, so Ctrl+Shift+A still goes on to the field.
bool TForm57::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier)
            if (auto* memo = qobject_cast<QPlainTextEdit*>(watched)) {
                memo->selectAll();
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace hv::setup

#include "moc_boundary_options_window.cpp"
