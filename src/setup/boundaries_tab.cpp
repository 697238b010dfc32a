/*
 * Builds the rows of boundary controls from the slot table and connects them to the boundary
 * editor. The two halves meet only through object names: the builders name the controls after the
 * table's keys, and wire() looks those names up in the window, so the rows and the menu items have
 * to exist before it runs. A click on a setter carries the slot's code to setboundary, which needs
 * a selected link, records the code in the shared setup state, fills the editor from the settings
 * store and opens it. The builders themselves read no settings and connect nothing.
 */
#include "setup/boundaries_tab.h"

#include "platform/messages.h"
#include "project/settings_store.h"
#include "setup/boundary_editor_window.h"
#include "setup/boundary_slots.h"
#include "setup/setup_host.h"
#include "setup/setup_state.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv::setup {

namespace {

// "TForm1.Edit5" -> "Edit5".
QString controlname(const char* key)
{
    const QString k = QString::fromLatin1(key);
    // Without a dot indexOf gives -1, so mid(0) returns the key whole; a bare name passes through
    // unchanged.
    return k.mid(k.indexOf(u'.') + 1);
}

// Creates a control under its bare name, so findChild, ownchild and wire() can find it later by
// the same table key.
template <class W> W* make(QWidget* parent, const char* key)
{
    auto* w = new W(parent);
    w->setObjectName(controlname(key));
    return w;
}

QLineEdit* numberedit(QWidget* parent, const char* key)
{
    auto* e = make<QLineEdit>(parent, key);
    e->setFixedWidth(34);
    return e;
}

// The four fields of a boundary, named for a screen reader after the boundary they belong to.
void nameboundaryfields(QWidget* box, const BoundarySlot& s, const QString& boundary)
{
    // The lookup goes by object name inside the box, so this has to run after the row's fields are
    // created. A null key, or a field the row does not have, is passed over.
    const auto name = [box](const char* key, const QString& text) {
        if (!key) return;
        if (auto* e = box->findChild<QLineEdit*>(controlname(key))) e->setAccessibleName(text);
    };
    name(s.start, boundary + QStringLiteral(": начало парсинга"));
    name(s.end, boundary + QStringLiteral(": конец парсинга"));
    name(s.startnumber, boundary + QStringLiteral(": начало парсинга, номер тега"));
    name(s.endnumber, boundary + QStringLiteral(": конец парсинга, номер тега"));
}

const QString closinghint = QStringLiteral("ожидать закрытия тега\n"
                                           "начало парсинга задается как обычно\n"
                                           "ожидаемый тег прописывается в поле конца парсинга "
                                           "без скобок, например, div");

// One ordinary boundary: enable, keep-markers and "x" boxes above; numbers, markers and the
// "..." setter below.
QWidget* ordinaryrow(QWidget* parent, const BoundarySlot& s)
{
    auto* box = new QWidget(parent);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 2, 0, 2);
    grid->setVerticalSpacing(1);
    auto* top = new QHBoxLayout;
    top->addWidget(make<QCheckBox>(box, s.enable), 1);
    auto* keep = make<QCheckBox>(box, s.keepmarkers);
    keep->setText(QStringLiteral("парсить с границами"));
    top->addWidget(keep);
    auto* x = make<QCheckBox>(box, s.closingtag);
    x->setText(QStringLiteral("x"));
    x->setToolTip(closinghint);
    top->addWidget(x);
    grid->addLayout(top, 0, 0);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(numberedit(box, s.startnumber));
    bottom->addWidget(make<QLineEdit>(box, s.start), 1);
    bottom->addWidget(numberedit(box, s.endnumber));
    bottom->addWidget(make<QLineEdit>(box, s.end), 1);
    // The first setter of the slot names the row's own button; further setters of the same slot,
    // such as menu items, are created elsewhere and lead to the same code.
    auto* setter = make<QPushButton>(box, s.setters[0]);
    setter->setText(QStringLiteral("..."));
    setter->setAccessibleName(QStringLiteral("задать границы парсинга ") +
                              QString::number(s.number));
    setter->setFixedWidth(28);
    bottom->addWidget(setter);
    grid->addLayout(bottom, 1, 0);
    nameboundaryfields(box, s, QStringLiteral("границы парсинга ") + QString::number(s.number));
    return box;
}

// Source list of each repeating boundary, indexed by its number less one. The names are not
// consecutive (boundary 3 has ComboBox4, boundary 4 has ComboBox6), so they cannot be computed
// from the number.
const char* const sourcelists[5] = {"TForm1.ComboBox2", "TForm1.ComboBox3", "TForm1.ComboBox4",
                                    "TForm1.ComboBox6", "TForm1.ComboBox7"};

// One repeating boundary: its check boxes above, its two markers, source list and setter below.
// The row has no number fields, so nameboundaryfields finds only the markers to name.
QWidget* repeatingrow(QWidget* parent, const BoundarySlot& s)
{
    auto* box = new QWidget(parent);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 2, 0, 2);
    grid->setVerticalSpacing(1);
    auto* enable = make<QCheckBox>(box, s.enable);
    enable->setText(QStringLiteral("повторяющиеся границы ") + QString::number(s.number));
    grid->addWidget(enable, 0, 0, 1, 2);
    auto* keep = make<QCheckBox>(box, s.keepmarkers);
    keep->setText(QStringLiteral("с границами"));
    grid->addWidget(keep, 0, 2);
    grid->addWidget(make<QLineEdit>(box, s.start), 1, 0);
    grid->addWidget(make<QLineEdit>(box, s.end), 1, 1);
    // The number must lie in 1 to 5, since it indexes the five-entry array unchecked.
    auto* source = make<QComboBox>(box, sourcelists[s.number - 1]);
    // Editable from the start, as the settings make it: its edit field then follows it in the
    // focus chain instead of joining the chain's end when the settings are bound.
    source->setEditable(true);
    // Item index and caption agree: index 0 is "0", which switches the source off, and index 7 is
    // "7" for ordinary boundary 7.
    for (int i = 0; i <= 20; ++i) source->addItem(QString::number(i));
    source->setToolTip(QStringLiteral("использовать границы парсинга n в качестве контента для "
                                      "повторяющихся границ ") +
                       QString::number(s.number) + QStringLiteral(" (0 - отключено)"));
    source->setFixedWidth(52);
    grid->addWidget(source, 1, 2);
    // A tool button is a QAbstractButton too, so wire() finds this image by the same search as the
    // push buttons.
    auto* image = make<QToolButton>(box, s.setters[0]);
    image->setIcon(box->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    image->setToolTip(QStringLiteral("задать повторяющиеся границы парсинга ") +
                      QString::number(s.number));
    grid->addWidget(image, 1, 3);
    nameboundaryfields(box, s,
                       QStringLiteral("повторяющиеся границы ") + QString::number(s.number));
    return box;
}

// A control of `window` itself by name. The dialogs the window owns (the boundary editor, the
// per-boundary options) hold controls and menu items of the same names, which are not its own;
// its own menus are windows of their own too, and count as its.
template <class T> T* ownchild(QWidget* window, const QString& name)
{
    // findChildren descends into owned dialogs as well, so every hit of that name is tested, not
    // just the first. The walk climbs from the hit's parent towards the window: a dialog on the
    // way rules the hit out, while a menu, though a window itself, does not. An action inside a
    // context menu of the window is therefore still found.
    for (T* found : window->findChildren<T*>(name)) {
        bool own = true;
        for (QObject* p = found->parent(); p && p != window && own; p = p->parent())
            if (auto* w = qobject_cast<QWidget*>(p); w && w->isWindow() && !qobject_cast<QMenu*>(w))
                own = false;
        if (own) return found;
    }
    return nullptr;
}

// Takes the bare object name, without the form prefix that make() strips from a table key.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

BoundariesTab::BoundariesTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BoundariesTab"));
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(4, 2, 4, 2);
    QVBoxLayout* left = new QVBoxLayout;
    QVBoxLayout* middle = new QVBoxLayout;
    QVBoxLayout* right = new QVBoxLayout;
    // Rows appear in table order within their column: ordinary boundaries up to 10 on the left,
    // later ones in the middle, repeating ones on the right. The other families get no row here.
    for (const BoundarySlot& s : boundaryslots()) {
        if (s.family == BoundaryFamily::ordinary)
            (s.number <= 10 ? left : middle)->addWidget(ordinaryrow(this, s));
        else if (s.family == BoundaryFamily::repeating)
            right->addWidget(repeatingrow(this, s));
    }
    // The stretch comes after the rows and takes up the spare height, which keeps them packed at
    // the top.
    left->addStretch();
    middle->addStretch();

    auto* all = new QCheckBox(QStringLiteral("не сохранять при отсутствии одной из границ"), this);
    all->setObjectName(QStringLiteral("CheckBox78"));
    all->setToolTip(
        QStringLiteral("не сохранять документ, если хотябы одна заданная граница не "
                       "найдена (не распространяется на повторяющиеся границы парсинга)"));
    right->addWidget(all);
    auto* ban = new QHBoxLayout;
    auto* pause = new QCheckBox(QStringLiteral("приостановить парсинг в случае бана"), this);
    pause->setObjectName(QStringLiteral("CheckBox94"));
    pause->setToolTip(QStringLiteral("если включено, то парсинг приостановится в момент, когда "
                                     "программа не сможет загрузить web-документ"));
    auto* resume = new QLineEdit(this);
    resume->setObjectName(QStringLiteral("Edit114"));
    resume->setFixedWidth(50);
    resume->setToolTip(QStringLiteral(
        "возобновлять парсинг через x секунд после приостановки (0 - не возобновлять)"));
    // The field has no label of its own, so its hint doubles as the name a screen reader speaks.
    resume->setAccessibleName(resume->toolTip());
    ban->addWidget(pause);
    ban->addWidget(resume);
    ban->addStretch();
    right->addLayout(ban);
    right->addWidget(
        button(this, "Button49", QStringLiteral("дополнительные настройки границ парсинга")));
    right->addWidget(button(this, "Button45", QStringLiteral("настройка повторяющихся границ")));
    auto* hero =
        new QLabel(QStringLiteral("поиск-замена для основного кода (клик для справки)"), this);
    hero->setObjectName(QStringLiteral("HeroLabel"));
    hero->setToolTip(QStringLiteral("сначала срабатывает эта функция поиск-замены, а только "
                                    "потом вычисляются границы парсинга"));
    hero->setCursor(Qt::PointingHandCursor);
    hero->setStyleSheet(QStringLiteral("color: #0000c0; text-decoration: underline"));
    right->addWidget(hero);
    right->addWidget(button(this, "Button58", QStringLiteral("поиск-замена для основного кода")));
    right->addWidget(button(this, "Button37", QStringLiteral("шаблон вывода")));
    right->addWidget(
        button(this, "Button56", QStringLiteral("фильтрация документов по списку ключевиков")));
    right->addWidget(button(this, "Button57", QStringLiteral("условия")));
    right->addStretch();
    right->addWidget(button(this, "Button38", QStringLiteral("готово")));

    columns->addLayout(left, 5);
    columns->addLayout(middle, 5);
    columns->addLayout(right, 4);
}

LinkBoundaryBox::LinkBoundaryBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LinkBoundaryBox"));
    // The result is dereferenced unchecked: the slot table must keep a row with code 9.
    const BoundarySlot& s = *findboundaryslot(9);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    auto* enable = make<QCheckBox>(this, s.enable);
    enable->setText(QStringLiteral("задать границы парсинга"));
    row->addWidget(enable);
    row->addWidget(numberedit(this, s.startnumber));
    row->addWidget(make<QLineEdit>(this, s.start), 1);
    row->addWidget(numberedit(this, s.endnumber));
    row->addWidget(make<QLineEdit>(this, s.end), 1);
    auto* setter = make<QPushButton>(this, s.setters[0]);
    setter->setText(QStringLiteral("..."));
    setter->setAccessibleName(QStringLiteral("задать границы парсинга ссылок"));
    setter->setFixedWidth(28);
    row->addWidget(setter);
    // Both number fields must already exist under this box, because the search result is used
    // without a null test.
    for (const char* number : {s.startnumber, s.endnumber})
        findChild<QLineEdit*>(controlname(number))->setToolTip(QStringLiteral("номер тега"));
    nameboundaryfields(this, s, QStringLiteral("границы парсинга ссылок"));
}

void addsettermenuitems(QMenu& menu)
{
    menu.addAction(QStringLiteral("просмотреть код/задать границы"))
        ->setObjectName(QStringLiteral("N12"));
    menu.addSeparator();
    // The title first, then the ordinary boundaries in their order.
    for (const BoundaryFamily family : {BoundaryFamily::title, BoundaryFamily::ordinary})
        for (const BoundarySlot& s : boundaryslots()) {
            // The outer loop picks the family and the inner one scans the whole table, so the
            // menu's order does not depend on where the title stands in it.
            if (s.family != family) continue;
            for (const char* setter : s.setters) {
                // A slot's setters mix buttons and menu items; only names beginning with "N"
                // belong in the menu. Unused setter places are null and are skipped before the
                // name is taken.
                if (!setter || !controlname(setter).startsWith(u'N')) continue;
                const QString caption =
                    family == BoundaryFamily::title
                        ? QStringLiteral("задать границы парсинга заголовка")
                        : QStringLiteral("задать границы парсинга ") + QString::number(s.number);
                menu.addAction(caption)->setObjectName(controlname(setter));
            }
        }
}

// The window becomes the parent, so this object goes when the window does. The editor is held by
// reference and has to outlive every setter click.
BoundarySetters::BoundarySetters(const SetupContext& context, TForm5& editor, QWidget* window)
    : QObject(window), c_(context), editor_(editor), window_(window)
{
}

// Returns true when no link is selected, after telling the user so; callers then leave before
// touching the state or the editor.
bool BoundarySetters::refuse()
{
    if (c_.host.currentlink() >= 0) return false;
    c_.messages.showmessage(QStringLiteral("пожалуйста выделите нужный url из списка"));
    return true;
}

// Loads the editor's four fields from the settings store, not from the window's controls. An
// unknown code leaves the editor's fields as they are.
void BoundarySetters::fillfromrow(int code)
{
    const BoundarySlot* row = findboundaryslot(code);
    if (!row) return;
    const auto text = [this](const char* key) {
        // A slot without one of the keys, for example one with no tag numbers, shows "0" in that
        // field.
        return key ? c_.store.text(QString::fromLatin1(key)) : QStringLiteral("0");
    };
    editor_.fillfields(text(row->startnumber), text(row->start), text(row->endnumber),
                       text(row->end));
}

void BoundarySetters::setboundary(int code, bool frommenu)
{
    if (refuse()) return;
    if (frommenu) {
        // From the menu the main window first turns to another page: page 0 for code 10, page 2
        // for any other code. A button click leaves the page alone.
        c_.host.setmainpage(code == 10 ? 0 : 2);
        c_.host.resizetabs();
    }
    // The code is stored before the editor opens, because the state tells which boundary is being
    // edited. It also stays for N12Click, which later reopens the same boundary.
    c_.state.boundaryslot = code;
    fillfromrow(code);
    editor_.openeditor();
}

void BoundarySetters::N12Click()
{
    // When an earlier setter has left a valid code, the fields are not filled again and the editor
    // opens with what it already holds.
    if (refuse()) return;
    // Before any setter ran the editor would edit no boundary: it edits boundary 1 then, so
    // that "готово" writes what it shows.
    if (!findboundaryslot(c_.state.boundaryslot)) {
        c_.state.boundaryslot = 1;
        fillfromrow(1);
    }
    editor_.openeditor();
}

void BoundarySetters::Button38Click()
{
    c_.host.setmainpage(0);
    c_.host.resizetabs();
    for (const BoundarySlot& s : boundaryslots()) {
        if (s.family != BoundaryFamily::ordinary && s.family != BoundaryFamily::repeating) continue;
        // The first enabled ordinary or repeating boundary is enough to check the radio button and
        // end the search. Title, link and further boundaries do not count, and with none enabled
        // the radio button keeps its state.
        if (c_.store.flag(QString::fromLatin1(s.enable))) {
            c_.store.checkbutton(u"TForm1.RadioButton1");
            return;
        }
    }
}

// Call it once, when the controls and the menu are complete. A second call would connect the
// lambdas again, and one click would then run setboundary twice.
void BoundarySetters::wire()
{
    for (const BoundarySlot& s : boundaryslots()) {
        if (s.family == BoundaryFamily::further) continue;
        for (const char* setter : s.setters) {
            if (!setter) continue;
            const QString name = controlname(setter);
            const bool menu = name.startsWith(u'N');
            // A button is tried first and an action only if there is none; a name found as neither
            // is skipped. The lambdas copy the code, so they hold no reference to the loop's slot.
            if (auto* b = ownchild<QAbstractButton>(window_, name))
                connect(b, &QAbstractButton::clicked, this,
                        [this, code = s.code] { setboundary(code, false); });
            else if (auto* a = ownchild<QAction>(window_, name))
                connect(a, &QAction::triggered, this,
                        [this, code = s.code, menu] { setboundary(code, menu); });
        }
        // Hint copies: a long marker can be read whole in its tooltip.
        for (const char* marker : {s.start, s.end})
            if (auto* e = ownchild<QLineEdit>(window_, controlname(marker))) {
                // textChanged reports later edits only, so the text already in the field is copied
                // once by hand.
                e->setToolTip(e->text());
                connect(e, &QLineEdit::textChanged, e, &QLineEdit::setToolTip);
            }
    }
    // Occurrence refills of boundary 1, the link and the title boundary.
    for (const char* name : {"Edit14", "Edit15", "Edit16", "Edit17", "Edit19", "Edit21"})
        if (auto* e = ownchild<QLineEdit>(window_, QString::fromLatin1(name)))
            e->installEventFilter(this);
    if (auto* b = ownchild<QAbstractButton>(window_, QStringLiteral("Button38")))
        connect(b, &QAbstractButton::clicked, this, &BoundarySetters::Button38Click);
    if (auto* a = ownchild<QAction>(window_, QStringLiteral("N12")))
        connect(a, &QAction::triggered, this, &BoundarySetters::N12Click);
}

bool BoundarySetters::eventFilter(QObject* watched, QEvent* event)
{
    // Only an entirely empty field becomes "0" when it loses focus; a field holding a space stays
    // as it is. The setText emits textChanged, so whatever follows the field learns of the refill.
    if (event->type() == QEvent::FocusOut)
        if (auto* e = qobject_cast<QLineEdit*>(watched); e && e->text().isEmpty())
            e->setText(QStringLiteral("0"));
    // The event is passed on, so the field still does its own handling of the lost focus.
    return QObject::eventFilter(watched, event);
}

} // namespace hv::setup

#include "moc_boundaries_tab.cpp"
