/*
 * Runs the dialog for repeating-boundary templates and the panel laid over it that edits one
 * template at full size. A clicked label loads a template from the settings store into the panel;
 * finishing the edit, pressing Escape there or closing the window writes it back under
 * cycle_number, which therefore has to name the loaded template. From the panel, a request built
 * from stored boundary values goes out through a hook, and the gathered tags come back through
 * insertgatheredtags. Macros reach the fields by F2, by context menus and by buttons.
 */
#include "setup/repeating_boundaries_window.h"

#include "platform/messages.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "setup/boundary_slots.h"
#include "ui_repeating_boundaries_window.h"
#include "widgets/code_edit.h"
#include "widgets/memo_text.h"
#include "widgets/settings_binder.h"

#include <QKeyEvent>
#include <QMenu>
#include <QTextCursor>

namespace hv::setup {

namespace {

const QString value_macro = QStringLiteral("[VALUE]");
// Used only for its length, so it has to match the opening part of both macro texts in
// beforeimgreplace.
const QString replace_open = QStringLiteral("[BEFORE_IMG_REPLACE(");

// The editor panel shows line breaks as one character; the store keeps CR LF.
QString toeditor(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
// Expects bare LF, as toeditor leaves it; a CR LF passed in would come out as CR CR LF.
QString fromeditor(QString text)
{
    return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

} // namespace

TForm50::TForm50(project::SettingsStore& store, platform::Messages& messages,
                 RepeatingBoundaryHooks hooks, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm50>()), store_(store), messages_(messages),
      hooks_(std::move(hooks))
{
    ui->setupUi(this);
    binder_ = new widgets::SettingsBinder(store_, this);
    ui->SynEdit1->sethtmlhighlighting(true);
    ui->Panel1->hide();

    // Position k - 1 in both arrays belongs to template k, so the fourth label, Label7, opens
    // template 4, whose field is RichEdit3.
    QLabel* labels[5] = {ui->Label1, ui->Label2, ui->Label3, ui->Label7, ui->Label8};
    QPlainTextEdit* fields[5] = {ui->Edit1, ui->Edit3, ui->RichEdit1, ui->RichEdit3, ui->RichEdit5};
    for (int k = 1; k <= 5; ++k) {
        connect(labels[k - 1], &QLabel::linkActivated, this, [this, k] { opentemplate(k); });
        QPlainTextEdit* field = fields[k - 1];
        field->installEventFilter(this);
        // Only the first template field has the clipboard items, as it always had.
        connect(field, &QWidget::customContextMenuRequested, this,
                [this, field, k](const QPoint& at) { showtemplatemenu(field, at, k == 1); });
    }
    ui->SynEdit1->installEventFilter(this);
    connect(ui->SynEdit1, &QWidget::customContextMenuRequested, this, &TForm50::showeditormenu);
    for (QLineEdit* separator : {ui->Edit5, ui->Edit6}) {
        separator->installEventFilter(this);
        // textChanged reports later edits only, so the text already present is copied to the
        // tooltip once here.
        separator->setToolTip(separator->text());
        connect(separator, &QLineEdit::textChanged, separator, &QWidget::setToolTip);
    }

    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->Button8, &QPushButton::clicked, this, &TForm50::Button8Click);
    connect(ui->Button9, &QPushButton::clicked, this, &TForm50::Button9Click);
    // activated fires for a user's choice only. The clear and refill in update_50_cb_1 therefore
    // leave the remembered index alone, which a signal for every index change would overwrite.
    connect(ui->ComboBox1, &QComboBox::activated, this,
            [this](int i) { cycle_set_boundary_index = i; });
    connect(ui->ComboBox2, &QComboBox::activated, this,
            [this](int i) { cycle_insert_boundary_index = i; });
    connect(ui->Button10, &QPushButton::clicked, this, [this] {
        // The list counts from 0 and the macros from 1: the first entry gives [GRAN1].
        ui->SynEdit1->replaceselection(
            QStringLiteral("[GRAN%1]").arg(ui->ComboBox1->currentIndex() + 1));
    });
    connect(ui->Button16, &QPushButton::clicked, this, [this] {
        ui->SynEdit1->replaceselection(
            QStringLiteral("<HV_GRAN_%1!>").arg(ui->ComboBox2->currentIndex() + 1));
    });
    update_50_cb_1();
}

TForm50::~TForm50() = default;

bool TForm50::editorshown() const
{
    // Asks for the panel's own hidden flag; isVisible would also be false while the window itself
    // is not on screen.
    return !ui->Panel1->isHidden();
}

QString TForm50::templatekey(int k) const
{
    return project::cyclekeys(k).templ.view().toString();
}

void TForm50::opentemplate(int k)
{
    // Set before the key is used, and kept as the target of the later save. The panel's previous
    // text is replaced without being stored, so an open edit has to be finished through
    // Button8Click first.
    cycle_number = k;
    ui->label10->setTitle(
        QStringLiteral(" Задать обычные границы парсинга внутри повторяющихся границ %1").arg(k));
    update_50_cb_1();
    widgets::setmemotext(ui->SynEdit1, toeditor(store_.text(templatekey(k))));
    // The panel covers the whole window, which keeps the labels out of reach while a template is
    // being edited.
    ui->Panel1->setGeometry(rect());
    ui->Panel1->show();
    ui->Panel1->raise();
    ui->SynEdit1->setFocus();
}

void TForm50::Button8Click()
{
    store_.settext(templatekey(cycle_number), fromeditor(widgets::memotext(ui->SynEdit1)));
    ui->Panel1->hide();
}

QString TForm50::editortext() const
{
    // Gives the text as it stands in the panel, unsaved edits included and without the CR LF
    // conversion used for the store.
    return widgets::memotext(ui->SynEdit1);
}

void TForm50::update_50_cb_1()
{
    QStringList names;
    for (int n = 1; n <= 20; ++n)
        names << store_.caption(QString::fromLatin1(ordinaryslot(n).enable));
    for (auto [combo, index] : {std::pair{ui->ComboBox1, cycle_set_boundary_index},
                                std::pair{ui->ComboBox2, cycle_insert_boundary_index}}) {
        // Clearing drops the current index, so the remembered one is put back after the names are
        // in.
        combo->clear();
        combo->addItems(names);
        combo->setCurrentIndex(index);
    }
}

void TForm50::Button9Click()
{
    // A list the store does not have counts as an empty one.
    const project::SettingsList* links = store_.list(project::keys::link_list);
    if (!links || links->count() == 0) {
        messages_.showmessage(
            QStringLiteral("В главном окне программы нет ссылок. Добавьте хотя бы одну."));
        return;
    }
    // The editor loads the current entry; with none it would load nothing the user chose.
    if (hooks_.currentlink && hooks_.currentlink() < 0) {
        messages_.showmessage(QStringLiteral("пожалуйста выделите нужный url из списка"));
        return;
    }
    const auto& cycle = project::cyclekeys(cycle_number);
    CycleEditorRequest request;
    request.cycle_number = cycle_number;
    request.cycle_start = store_.text(cycle.start);
    request.cycle_end = store_.text(cycle.end);
    // The cycle needs both markers and its enable flag; the values come from the store, not from
    // the window's fields.
    if (request.cycle_start.isEmpty() || request.cycle_end.isEmpty() ||
        !store_.flag(cycle.enable)) {
        messages_.showmessage(
            QStringLiteral("Сначала задате повторяющуюся границу %1!").arg(cycle_number));
        return;
    }
    // Index 0 stands for ordinary boundary 1. The request carries the slot's code, not this
    // number.
    const int n = ui->ComboBox1->currentIndex() + 1;
    const BoundarySlot& slot = ordinaryslot(n);
    request.boundaryslot = slot.code;
    request.startnumber = store_.text(QString::fromLatin1(slot.startnumber));
    request.start = store_.text(QString::fromLatin1(slot.start));
    request.endnumber = store_.text(QString::fromLatin1(slot.endnumber));
    request.end = store_.text(QString::fromLatin1(slot.end));
    if (hooks_.openeditor) hooks_.openeditor(request);
}

void TForm50::insertgatheredtags(const QString& tags)
{
    QTextCursor cursor = ui->SynEdit1->textCursor();
    // Dropping the selection first keeps the selected text: the tags are added at the caret
    // instead of replacing it.
    cursor.clearSelection();
    const int at = cursor.position();
    cursor.insertText(tags);
    cursor.setPosition(at);
    // Selects what was inserted: 7 characters put in at position 10 select 10 to 17. This counts
    // one document position per character of tags.
    cursor.setPosition(at + int(tags.size()), QTextCursor::KeepAnchor);
    ui->SynEdit1->setTextCursor(cursor);
    ui->SynEdit1->setFocus();
    update_50_cb_1();
}

void TForm50::insertvalue(QObject* field)
{
    if (field == ui->SynEdit1) {
        ui->SynEdit1->replaceselection(value_macro);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(field)) {
        edit->insertPlainText(value_macro);
    }
}

void TForm50::beforeimgreplace(bool wrap)
{
    widgets::CodeEdit* edit = ui->SynEdit1;
    // Read before the edit, which changes the selection.
    const int start = edit->selectionstart();
    if (wrap)
        edit->wrapselection(QStringLiteral("[BEFORE_IMG_REPLACE(|)]"),
                            QStringLiteral("[/BEFORE_IMG_REPLACE]"));
    else
        edit->replaceselection(
            QStringLiteral("[BEFORE_IMG_REPLACE({get}|{get})][VALUE][/BEFORE_IMG_REPLACE]"));
    // Puts the caret just behind the opening bracket, where the text to be replaced goes: the
    // opening has 20 characters, so a selection starting at 5 gives caret 25.
    edit->setcaret(start + int(replace_open.size()));
}

void TForm50::showtemplatemenu(QPlainTextEdit* field, const QPoint& at, bool clipboard)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("вставить [VALUE] (горячая клавиша: F2)"), this,
                   [field] { field->insertPlainText(value_macro); });
    if (clipboard) {
        menu.addAction(QStringLiteral("вырезать"), field, &QPlainTextEdit::cut);
        menu.addAction(QStringLiteral("копировать"), field, &QPlainTextEdit::copy);
        menu.addAction(QStringLiteral("вставить"), field, &QPlainTextEdit::paste);
    }
    // exec returns only after the menu closes, so the menu can live on the stack.
    menu.exec(field->mapToGlobal(at));
}

void TForm50::showeditormenu(const QPoint& at)
{
    QMenu menu(this);
    widgets::CodeEdit* edit = ui->SynEdit1;
    menu.addAction(QStringLiteral("[VALUE] (текст повторяющейся границы, горячая клавиша: F2)"),
                   this, [edit] { edit->replaceselection(value_macro); });
    menu.addAction(QStringLiteral("[BEFORE_IMG_REPLACE(что заменить|на что заменить)]...[/"
                                  "BEFORE_IMG_REPLACE]"),
                   this, [this] { beforeimgreplace(true); });
    menu.addAction(QStringLiteral("[BEFORE_IMG_REPLACE({get}|{get})][VALUE][/BEFORE_IMG_REPLACE]"),
                   this, [this] { beforeimgreplace(false); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("вырезать"), edit, &QPlainTextEdit::cut);
    menu.addAction(QStringLiteral("копировать"), edit, &QPlainTextEdit::copy);
    menu.addAction(QStringLiteral("вставить"), edit, &QPlainTextEdit::paste);
    menu.exec(edit->mapToGlobal(at));
}

bool TForm50::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == ui->Edit5 || watched == ui->Edit6) {
        // Other keys go on to the field untouched, so F2 inserts no macro in the separators.
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        // The key never confirms the window; the release writes the line-break code.
        if (event->type() == QEvent::KeyRelease)
            static_cast<QLineEdit*>(watched)->insert(QStringLiteral("#13"));
        return true;
    }
    if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier) {
        // The press inserts and the release is swallowed as well, so one keystroke gives one
        // macro.
        if (event->type() == QEvent::KeyPress) insertvalue(watched);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm50::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // With the panel open, Escape stores the template and returns to the window; only the next
        // Escape closes the dialog.
        if (editorshown())
            Button8Click();
        else
            reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm50::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Keeps the panel covering the window at its new size.
    ui->Panel1->setGeometry(rect());
}

void TForm50::done(int result)
{
    // Accepting and rejecting both end here, so an open template is stored either way. It is saved
    // before the hook runs, so that a reload finds the finished text.
    if (editorshown()) Button8Click();
    if (hooks_.loadopenedcyclegranwindow) hooks_.loadopenedcyclegranwindow();
    QDialog::done(result);
}

} // namespace hv::setup

#include "moc_repeating_boundaries_window.cpp"
