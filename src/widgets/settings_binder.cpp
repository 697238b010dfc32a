/*
 * Keeps the widgets of a window and the slots of a SettingsStore in step, in both directions. The
 * constructor walks the window's descendants and hands each one whose key the store knows to bind,
 * which connects its change signal to a store setter, files it in controls_ under its slot and
 * calls show. Later the store's changed signal reaches storechanged, which calls show for the
 * controls filed under that slot. Both bind and show choose by a chain of casts, so a new kind of
 * control needs a branch in bind and, unless a model feeds it, one in show.
 */
#include "widgets/settings_binder.h"

#include "project/settings_store.h"
#include "widgets/memo_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>

#include <limits>

namespace hv::widgets {

using project::Kind;

namespace {

// Memos give "\n" where the store keeps CR LF.
QString memotext(const QString& stored)
{
    QString t = stored;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t;
}

} // namespace

SettingsBinder::SettingsBinder(project::SettingsStore& store, QWidget* window,
                               const QString& windowname)
    : QObject(window), store_(store)
{
    const QString prefix = (windowname.isEmpty() ? window->objectName() : windowname) + u'.';
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty()) continue;
        const QString key = prefix + w->objectName();
        if (store_.contains(key) || store_.isbutton(key)) bind(w, key);
    }
    // Connected after the loop, so what the store reports while the controls are being filled does
    // not come back through storechanged.
    connect(&store_, &project::SettingsStore::changed, this, &SettingsBinder::storechanged);
}

QStringList SettingsBinder::boundkeys() const
{
    return keys_;
}

void SettingsBinder::bind(QWidget* control, const QString& key)
{
    project::SettingsStore& store = store_;
    QString slot = key;
    bool bound = true;
    if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        if (!store.isbutton(key)) return;
        // Filed under the group's slot, so that a change of the group refreshes each of its bound
        // buttons; key still names the single button.
        slot = store.groupof(key);
        connect(radio, &QRadioButton::toggled, this, [&store, key](bool on) {
            if (on) store.checkbutton(key);
        });
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        if (store.kind(key) != Kind::flag) return;
        connect(box, &QCheckBox::toggled, this, [&store, key](bool on) { store.setflag(key, on); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // Qt's default limit of 32767 characters would cut a longer text in show, and textChanged
        // would then send the shortened text to the store.
        edit->setMaxLength(std::numeric_limits<int>::max());
        connect(edit, &QLineEdit::textChanged, this,
                [&store, key](const QString& t) { store.settext(key, t); });
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // lineEdit() returns null until the combo box is editable, so this comes first.
        combo->setEditable(true);
        combo->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
        connect(combo, &QComboBox::editTextChanged, this,
                [&store, key](const QString& t) { store.settext(key, t); });
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        connect(plain, &QPlainTextEdit::textChanged, this,
                [&store, key, plain] { store.settext(key, memotext(plain->document())); });
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        rich->setAcceptRichText(false);
        connect(rich, &QTextEdit::textChanged, this,
                [&store, key, rich] { store.settext(key, memotext(rich->document())); });
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        // A spin box shows a number slot, or a text slot that holds a decimal number.
        const Kind kind = store.kind(key);
        if (kind != Kind::number && kind != Kind::text) return;
        // Done before the connections below, so a value that the new range clamps is not written
        // to the store. Equal bounds, such as 0 and 0, leave the control's own range.
        if (store.maximum(key) > store.minimum(key))
            spin->setRange(store.minimum(key), store.maximum(key));
        if (kind == Kind::number)
            connect(spin, &QSpinBox::valueChanged, this,
                    [&store, key](int v) { store.setnumber(key, v); });
        else
            connect(spin, &QSpinBox::valueChanged, this,
                    [&store, key](int v) { store.settext(key, QString::number(v)); });
    } else if (auto* view = qobject_cast<QListView*>(control)) {
        if (store.kind(key) != Kind::list) return;
        // The view works on the store's own model, so this kind needs no connection and has no
        // branch in show.
        view->setModel(store.list(key));
    } else if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
        if (store.kind(key) != Kind::page) return;
        connect(tabs, &QTabWidget::currentChanged, this,
                [&store, key](int i) { store.setchoice(key, i); });
    } else {
        bound = false;
    }
    if (!bound) return;
    controls_[slot].append(control);
    keys_.append(key);
    show(control, key);
}

// Puts the store's value into one control; a control that already shows it is left alone, so
// that the cursor of an edit being typed in stays where it is.
void SettingsBinder::show(QWidget* control, const QString& key)
{
    if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        const bool on = store_.buttonchecked(key);
        if (radio->isChecked() == on) return;
        // An exclusive button cannot be cleared by itself: a group may have no button chosen.
        const bool exclusive = radio->autoExclusive();
        // Qt ignores setChecked(false) on the checked button of an exclusive group, so exclusivity
        // is off while clearing. It stays on while checking, so that the siblings go off.
        radio->setAutoExclusive(on && exclusive);
        radio->setChecked(on);
        radio->setAutoExclusive(exclusive);
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        box->setChecked(store_.flag(key));
        if (store_.hascaption(key) && box->text() != store_.caption(key))
            box->setText(store_.caption(key));
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        if (edit->text() != store_.text(key)) edit->setText(store_.text(key));
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (combo->currentText() != store_.text(key)) combo->setEditText(store_.text(key));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        const QString t = memotext(store_.text(key));
        // Both sides are compared with "\n" line ends. A stored CR LF would otherwise differ from
        // the document each time, and the text would be put in again under the cursor.
        if (memotext(plain->document()) != t) setmemotext(plain, t);
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        const QString t = memotext(store_.text(key));
        if (memotext(rich->document()) != t) setmemotext(rich, t);
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        if (store_.kind(key) == Kind::number)
            spin->setValue(store_.number(key));
        else
            spin->setValue(store_.text(key).trimmed().toInt());
    } else if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
        tabs->setCurrentIndex(store_.choice(key));
    }
}

void SettingsBinder::storechanged(const QString& key)
{
    const auto it = controls_.constFind(key);
    if (it == controls_.constEnd()) return;
    // Since key may be a group's slot, each control's own key is rebuilt: from "TForm1.Group" the
    // prefix "TForm1." and the object name "RadioButton2" give "TForm1.RadioButton2", which show
    // needs.
    const QString window = key.left(key.indexOf(u'.') + 1);
    for (const QPointer<QWidget>& control : *it)
        if (control) show(control, window + control->objectName());
}

} // namespace hv::widgets

#include "moc_settings_binder.cpp"
