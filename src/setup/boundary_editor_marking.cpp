// The boundary editor's marking and saving: the start and end markers set from the code view,
// located and coloured again whenever a field changes, "{skip}", the boundary list, the write
// back into the main window, the shortcuts and the pop-up menus of the code view and the fields.

#include "platform/messages.h"
#include "project/settings_store.h"
#include "setup/boundary_editor_window.h"
#include "setup/boundary_slots.h"
#include "setup/boundary_write_back.h"
#include "setup/setup_host.h"
#include "setup/setup_state.h"
#include "ui_boundary_editor_window.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QMenu>
#include <QTextCursor>

#include <functional>

namespace hv::setup {

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// Accepts a decimal number that fits an int: "12" and "-3" pass, while an empty field, a lone "-",
// "12a" and "3000000000" fail.
bool markingisinteger(const QString& s)
{
    bool ok = false;
    s.toInt(&ok);
    return ok;
}

// Forwards the events of the marker and number fields to the window.
class FieldEvents : public QObject {
public:
    // A filter object of their own keeps these fields' events out of TForm5::eventFilter, which
    // deals with the links list.
    explicit FieldEvents(std::function<bool(QObject*, QEvent*)> handler)
        : handler_(std::move(handler))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override { return handler_(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> handler_;
};

} // namespace

// False for codes 9, 10 and 777, which have no item in the boundary list. The shortcuts that work
// on the list and the renaming of its items depend on it.
bool TForm5::WIDE() const
{
    const int code = c_.state.boundaryslot;
    return !(code == 9 || code == 10 || code == 777);
}

// Runs once, from the constructor after setupUi; a second run would connect the signals twice, so
// that one click acted twice.
void TForm5::setupmarking()
{
    connect(ui->Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm5::Button2Click);
    connect(ui->Image2, &QToolButton::clicked, this, &TForm5::Image2Click);
    connect(ui->Image3, &QToolButton::clicked, this, &TForm5::Image3Click);
    connect(ui->Image4, &QToolButton::clicked, this, &TForm5::Image4Click);
    connect(ui->Image5, &QToolButton::clicked, this, &TForm5::Image5Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TForm5::Button5Click);
    connect(ui->Button11, &QPushButton::clicked, this, &TForm5::Button11Click);
    connect(ui->Button12, &QPushButton::clicked, this, &TForm5::Button12Click);
    connect(ui->Image1, &QToolButton::clicked, this, &TForm5::Image1Click);
    // activated comes from the user's choice, not from setCurrentIndex. Timer2Timer can therefore
    // move the list without saving anything, and Button12Click has to call ComboBox1Select itself.
    connect(ui->ComboBox1, &QComboBox::activated, this, &TForm5::ComboBox1Select);

    // The name's hint follows it; the boundary list shows a new name at once.
    connect(ui->Edit7, &QLineEdit::textChanged, this, [this](const QString& name) {
        ui->Edit7->setToolTip(name);
        const int item = ui->ComboBox1->currentIndex();
        // textChanged also fires for setText, so code that fills Edit7 renames the current item
        // too; the right item has to be current before the name is written.
        if (WIDE() && item >= 0) ui->ComboBox1->setItemText(item, name);
    });

    // installEventFilter takes no ownership, so the member keeps the filter alive.
    fieldevents_ = std::make_unique<FieldEvents>(
        [this](QObject* watched, QEvent* event) { return markingevent(watched, event); });
    for (QLineEdit* field : {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit5})
        field->installEventFilter(fieldevents_.get());

    // Shortcuts of the window.
    const auto shortcut = [this](const char* name, const QKeySequence& keys, auto fn) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, fn);
        // The shortcut takes effect only once the action is added to a widget; being its child is
        // not enough.
        addAction(action);
    };
    shortcut("set_begin", QKeySequence(Qt::Key_F1), [this] { Button1Click(); });
    shortcut("set_end", QKeySequence(Qt::Key_F2), [this] { Button2Click(); });
    shortcut("setandnew", QKeySequence(Qt::Key_F3), [this] {
        if (!WIDE()) return;
        // Taking the focus from a number field left empty runs its focus-out handling, which puts
        // "0" there and locates the markers before the save.
        ui->Button12->setFocus();
        Button12Click();
    });
    shortcut("setgran", QKeySequence(Qt::CTRL | Qt::Key_S), [this] {
        if (WIDE()) Button11Click();
    });
    shortcut("choosegran", QKeySequence(Qt::CTRL | Qt::Key_Q), [this] {
        if (!WIDE()) return;
        ui->ComboBox1->setFocus();
        ui->ComboBox1->showPopup();
    });
    shortcut("show_begin", QKeySequence(Qt::CTRL | Qt::Key_F1), [this] { Image4Click(); });
    shortcut("show_end", QKeySequence(Qt::CTRL | Qt::Key_F2), [this] { Image5Click(); });
    shortcut("Options", QKeySequence(Qt::CTRL | Qt::Key_O), [this] {
        // The shortcut follows the button: Timer2Timer hides Image1 for codes 9 and 10, and then
        // Ctrl+O does nothing.
        if (!ui->Image1->isHidden()) Image1Click();
    });

    // The code view's menu.
    auto* codemenu = new QMenu(this);
    codemenu->setObjectName(QStringLiteral("codeviewmenu"));
    QAction* copy =
        codemenu->addAction(QStringLiteral("копировать"), ui->RichEdit1, &QPlainTextEdit::copy);
    codemenu->addAction(QStringLiteral("задать начало парсинга"), this, &TForm5::Button1Click);
    codemenu->addAction(QStringLiteral("задать конец парсига"), this, &TForm5::Button2Click);
    codemenu->addAction(QStringLiteral("показать начало парсинга"), this, &TForm5::Image4Click);
    codemenu->addAction(QStringLiteral("показать конец парсинга"), this, &TForm5::Image5Click);
    connect(codemenu, &QMenu::aboutToShow, this,
            [this, copy] { copy->setEnabled(ui->RichEdit1->textCursor().hasSelection()); });
    ui->RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->RichEdit1, &QWidget::customContextMenuRequested, this,
            [this, codemenu](const QPoint& at) {
                codemenu->popup(ui->RichEdit1->viewport()->mapToGlobal(at));
            });

    // The marker fields' menus: cut and paste locate the markers again.
    for (const MarkerSide side : {MarkerSide::start, MarkerSide::end}) {
        QLineEdit* field = side == MarkerSide::start ? ui->Edit1 : ui->Edit2;
        const LocateFrom from =
            side == MarkerSide::start ? LocateFrom::other : LocateFrom::endfield;
        auto* menu = new QMenu(this);
        menu->setObjectName(side == MarkerSide::start ? QStringLiteral("startmarkermenu")
                                                      : QStringLiteral("endmarkermenu"));
        // A menu command changes the text without a key release in the field, so markingevent
        // would not notice; this does the same work. The captures are copies because the loop's
        // variables are gone when the menu is used.
        const auto relocate = [this, field, from] {
            field->setToolTip(field->text());
            drawafterskip(from);
        };
        menu->addAction(QStringLiteral("вырезать"), this, [field, relocate] {
            field->cut();
            relocate();
        });
        menu->addAction(QStringLiteral("вставить"), this, [field, relocate] {
            field->paste();
            relocate();
        });
        menu->addAction(QStringLiteral("копировать"), field, &QLineEdit::copy);
        menu->addAction(QStringLiteral("выделить все"), field, &QLineEdit::selectAll);
        field->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(field, &QWidget::customContextMenuRequested, this,
                [field, menu](const QPoint& at) { menu->popup(field->mapToGlobal(at)); });
    }

    // "htm to txt": its function's settings.
    auto* htmmenu = new QMenu(this);
    htmmenu->setObjectName(QStringLiteral("htmtotxtmenu"));
    htmmenu->addAction(QStringLiteral("настроить функцию"), this,
                       [this] { c_.host.showhtmtotxtsettings(); });
    ui->CheckBox4->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->CheckBox4, &QWidget::customContextMenuRequested, this,
            [this, htmmenu](const QPoint& at) { htmmenu->popup(ui->CheckBox4->mapToGlobal(at)); });
}

// Follows typing in the four filtered fields. A marker is located again at each key release, a
// number only while it reads as an integer, so a half-typed "-" leaves the last drawing in place.
// The result is false on every path, so the field still gets its event.
bool TForm5::markingevent(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyRelease && event->type() != QEvent::FocusOut) return false;
    const bool marker = watched == ui->Edit1 || watched == ui->Edit2;
    auto* field = static_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::KeyRelease) {
        if (marker) {
            field->setToolTip(field->text());
            drawafterskip(watched == ui->Edit2 ? LocateFrom::endfield : LocateFrom::other);
        } else if (markingisinteger(field->text())) {
            drawafterskip();
        }
    } else if (event->type() == QEvent::FocusOut && !marker && field->text().isEmpty()) {
        // Only an empty number is replaced on leaving; other text that is no integer stays until
        // savegran or startload turns it into "0".
        field->setText(QStringLiteral("0"));
        drawafterskip();
    }
    return false;
}

// --- the fields and the model

void TForm5::pullmarkers()
{
    // The model works on its own copies of the five fields. A command that changes the markers
    // pulls first and pushes the result back, or the model would work on text from before the last
    // typing.
    markers_.startmarker = ui->Edit1->text();
    markers_.endmarker = ui->Edit2->text();
    markers_.startnumber = ui->Edit3->text();
    markers_.endnumber = ui->Edit5->text();
    markers_.startposition = ui->Edit4->text();
}

// Writes only the texts that differ: setText moves the cursor to the end and drops the undo
// history, which would disturb typing in the middle of a marker, as drawafterskip runs after each
// key release there.
void TForm5::pushmarkers()
{
    const auto put = [](QLineEdit* field, const QString& text) {
        if (field->text() != text) field->setText(text);
    };
    put(ui->Edit1, markers_.startmarker);
    put(ui->Edit2, markers_.endmarker);
    put(ui->Edit3, markers_.startnumber);
    put(ui->Edit5, markers_.endnumber);
    put(ui->Edit4, markers_.startposition);
}

QList<widgets::CodeEdit::ColouredRange> codeviewcolours(const MarkerModel& model)
{
    QList<widgets::CodeEdit::ColouredRange> ranges;
    for (const ColourRange& r : model.colouring()) {
        QColor colour(0x00, 0x00, 0x00);
        switch (r.colour) {
        case MarkerColour::gray:
            colour = QColor(0x80, 0x80, 0x80);
            break;
        case MarkerColour::red:
            colour = QColor(0xFF, 0x00, 0x00);
            break;
        case MarkerColour::fuchsia:
            colour = QColor(0xFF, 0x00, 0xFF);
            break;
        case MarkerColour::black:
            break;
        }
        ranges.append({r.from, r.length, colour});
    }
    return ranges;
}

void TForm5::colourmarkers()
{
    ui->RichEdit1->colourranges(codeviewcolours(markers_));
}

// Plays the moves in order, so for 120 and then 80 the last call sets 80; an empty list leaves the
// caret alone.
void TForm5::applycaret(const QList<int>& moves)
{
    for (const int at : moves) ui->RichEdit1->setcaret(at);
}

// View and model must hold the same text, because selection offsets go from the one to the other
// and colour ranges come back. The markers are not located here: the caller follows with
// drawafterskip, as showpagetext and ComboBox1Select do.
void TForm5::setviewtext(const QString& text)
{
    ui->RichEdit1->showpage(text);
    ui->RichEdit1->clearcolours();
    markers_.setcode(text);
}

void TForm5::showpagetext(const QString& text)
{
    setviewtext(text);
    drawafterskip();
}

// Locates the markers from the present field texts and shows the outcome. Callers pass endfield
// when Edit2 was changed, so the model knows which side set it off.
void TForm5::drawafterskip(LocateFrom from)
{
    pullmarkers();
    const int drawn = markers_.drawings();
    const QList<int> moves = markers_.drawafterskip(from);
    pushmarkers();
    // The counter tells whether the model drew during this call; if it did not, the colours on
    // screen and Button2 stay as they were.
    if (markers_.drawings() != drawn) {
        colourmarkers();
        ui->Button2->setEnabled(true);
    }
    applycaret(moves);
}

// --- commands

void TForm5::Button1Click()
{
    // The code view's selection becomes the start marker. The model answers with a refusal text,
    // or an empty string on success; a refusal returns before pushmarkers, so the fields keep what
    // they had.
    pullmarkers();
    const QString refusal =
        markers_.setstart(ui->RichEdit1->selectionstart(), ui->RichEdit1->selectionlength());
    if (!refusal.isEmpty()) {
        c_.messages.showmessage(refusal);
        return;
    }
    pushmarkers();
    colourmarkers();
    ui->Button2->setEnabled(true);
    ui->Edit1->setToolTip(ui->Edit1->text());
    ui->RichEdit1->setFocus();
}

void TForm5::Button2Click()
{
    pullmarkers();
    const QString refusal =
        markers_.setend(ui->RichEdit1->selectionstart(), ui->RichEdit1->selectionlength());
    if (!refusal.isEmpty()) {
        c_.messages.showmessage(refusal);
        return;
    }
    pushmarkers();
    ui->Edit2->setToolTip(ui->Edit2->text());
    colourmarkers();
    // The name prompt: a default name gives way to the boundary's number in parentheses.
    if (ui->Edit7->isEnabled() && !ui->Edit7->isReadOnly() && !ui->Edit7->isHidden()) {
        ui->Edit7->setFocus();
        const QString prompt = nameprompt(ui->Edit7->text());
        // Set only when the prompt differs, since setting the name also renames the item in the
        // boundary list.
        if (prompt != ui->Edit7->text()) {
            ui->Edit7->setText(prompt);
            ui->Edit7->end(false);
        }
    }
}

// Hands the field's cursor or selection to the model, which picks one of three outcomes; only an
// insertion changes the fields and the colours.
void TForm5::insertskip(MarkerSide side)
{
    QLineEdit* field = side == MarkerSide::start ? ui->Edit1 : ui->Edit2;
    pullmarkers();
    // Without a selection selectionStart gives -1, so the cursor position is used with length 0: a
    // cursor after the fifth character gives 5 and 0.
    const int selstart =
        field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
    const int sellength = field->hasSelectedText() ? int(field->selectedText().size()) : 0;
    const SkipInsertion result = markers_.insertskip(side, selstart, sellength);
    switch (result.action) {
    case SkipInsertion::Action::refused:
        c_.messages.showmessage(result.message);
        return;
    case SkipInsertion::Action::selectexisting:
        field->setSelection(result.selstart, result.sellength);
        field->setFocus();
        return;
    case SkipInsertion::Action::inserted:
        pushmarkers();
        field->setToolTip(field->text());
        colourmarkers();
        return;
    }
}

void TForm5::Image2Click()
{
    insertskip(MarkerSide::start);
}

void TForm5::Image3Click()
{
    insertskip(MarkerSide::end);
}

// Shows the start as the model last located it; the fields are not pulled and only the caret
// moves.
void TForm5::Image4Click()
{
    applycaret(markers_.showstart());
}

void TForm5::Image5Click()
{
    applycaret(markers_.showend());
}

void TForm5::Button5Click()
{
    if (c_.messages.askyesno(QStringLiteral("Вы уверены?"))) {
        pullmarkers();
        // Clears the editor's side only: the stored boundary keeps its markers until the next
        // save.
        markers_.reset();
        pushmarkers();
        colourmarkers();
    }
    ui->Edit1->setToolTip(ui->Edit1->text());
    ui->Edit2->setToolTip(ui->Edit2->text());
}

// --- saving

EditorFields TForm5::editorfields() const
{
    // Reads the widgets themselves, not markers_, so the text typed last counts even if no
    // locating followed it.
    EditorFields f;
    f.name = ui->Edit7->text();
    f.keepmarkers = ui->CheckBox3->isChecked();
    f.htmtotxt = ui->CheckBox4->isChecked();
    f.startnumber = ui->Edit3->text();
    f.start = ui->Edit1->text();
    f.endnumber = ui->Edit5->text();
    f.end = ui->Edit2->text();
    // The first ticked box wins. CheckBox1 is not asked: ticking it ends in automatic, as no tick
    // does.
    if (ui->RadioButton1->isChecked())
        f.encoding = EditorEncoding::ansi;
    else if (ui->RadioButton2->isChecked())
        f.encoding = EditorEncoding::utf8;
    else if (ui->RadioButton3->isChecked())
        f.encoding = EditorEncoding::koi;
    else if (ui->CheckBox5->isChecked())
        f.encoding = EditorEncoding::iso;
    else
        f.encoding = EditorEncoding::automatic;
    return f;
}

// Saves the fields under the slot the state names at this moment, and gathers the tag for that
// slot too; a caller that switches boundaries has to call it before changing boundaryslot.
void TForm5::savegran()
{
    // Text such as "" or "7x" becomes "0" in the field itself, so the shown and the saved number
    // agree.
    for (QLineEdit* number : {ui->Edit3, ui->Edit5})
        if (!markingisinteger(number->text())) number->setText(QStringLiteral("0"));
    SetupState& s = c_.state;
    if (s.cycle_mode_flag) {
        gathercycletag();
        // The repeating boundary whose blocks are shown: the next block view uses its new
        // markers.
        if (s.boundaryslot == repeatingslotcode(s.cycle_number)) {
            s.cycle_start = ui->Edit1->text();
            s.cycle_end = ui->Edit2->text();
        }
    }
    writeboundary(c_.store, s.boundaryslot, editorfields(), WriteBackCommand::save,
                  c_.host.mainpage() == 1);
}

void TForm5::Button11Click()
{
    savegran();
}

void TForm5::Button12Click()
{
    // Saved before the check, so the last boundary is written too, although the step to a next one
    // is refused.
    savegran();
    const int item = ui->ComboBox1->currentIndex();
    // Items count from 0: item 19 is the twentieth ordinary boundary, and the repeating ones
    // follow from item 20.
    if (item >= 19) {
        c_.messages.showmessage(QStringLiteral("Вы сейчас задаете последнюю границу парсинга, "
                                               "переход к следующей не может быть осуществлен!"));
        return;
    }
    ui->ComboBox1->setCurrentIndex(item + 1);
    // This saves once more, but boundaryslot has not changed yet, so the same fields go to the
    // same slot.
    ComboBox1Select(item + 1);
}

// Fills the fields from the store; an unknown code leaves the window as it is. Locating the
// markers is left to the caller, since the text in view may still change.
void TForm5::showboundary(int code)
{
    const BoundarySlot* row = findboundaryslot(code);
    if (!row) return;
    const bool ordinary = row->family == BoundaryFamily::ordinary;
    ui->CheckBox3->show();
    ui->CheckBox3->setChecked(c_.store.flag(key(row->keepmarkers)));
    ui->CheckBox4->setVisible(ordinary);
    if (ordinary) {
        ui->CheckBox4->setChecked(c_.store.flag(key(row->htmtotxt)));
        fillfields(c_.store.text(key(row->startnumber)), c_.store.text(key(row->start)),
                   c_.store.text(key(row->endnumber)), c_.store.text(key(row->end)));
        // The name comes from the list, not from the store, so the list must already stand on this
        // boundary.
        ui->Edit7->setText(ui->ComboBox1->currentText());
    } else {
        fillfields(QStringLiteral("0"), c_.store.text(key(row->start)), QStringLiteral("0"),
                   c_.store.text(key(row->end)));
        ui->Edit7->setText(QStringLiteral("повторяющиеся границы ") + QString::number(row->number));
    }
    ui->Edit7->setReadOnly(!ordinary);
}

// Switches to another boundary, in a fixed order: savegran writes under the old slot, the slot
// changes, showboundary fills the fields, cycleboundaryswitched may swap the text in view, and
// drawafterskip comes last to seek the new markers in the final text.
void TForm5::ComboBox1Select(int index)
{
    const int code = boundarylistcode(index);
    if (code == 0) return;
    savegran();
    // A selection left from the old boundary could otherwise be taken as the new one's marker by
    // F1 or F2.
    QTextCursor cursor = ui->RichEdit1->textCursor();
    cursor.clearSelection();
    ui->RichEdit1->setTextCursor(cursor);
    ui->Edit7->setEnabled(true);
    c_.state.boundaryslot = code;
    showboundary(code);
    cycleboundaryswitched(code);
    drawafterskip();
    ui->Edit1->setToolTip(ui->Edit1->text());
    ui->Edit2->setToolTip(ui->Edit2->text());
}

void TForm5::Button3Click()
{
    if (c_.state.cycle_mode_flag) gathercycletag();
    // A refused write keeps the window open with the fields as they are; only success reaches
    // accept(), which goes on to done().
    const QString refusal = writeboundary(c_.store, c_.state.boundaryslot, editorfields(),
                                          WriteBackCommand::done, c_.host.mainpage() == 1);
    if (!refusal.isEmpty()) {
        c_.messages.showmessage(refusal);
        return;
    }
    accept();
}

void TForm5::Image1Click()
{
    SetupState& s = c_.state;
    const BoundarySlot* row = findboundaryslot(s.boundaryslot);
    if (row && row->family == BoundaryFamily::repeating) {
        if (onrepeatingoptions) onrepeatingoptions();
        return;
    }
    // The further-content markers have no options of their own: the window opens on the page
    // of the boundary edited last, and the hidden "htm to txt" box is not written anywhere.
    if (row && row->family == BoundaryFamily::ordinary) {
        // The name and the flag are stored before the callback runs, so options opened from it
        // find the present values.
        c_.store.setcaption(key(row->enable), ui->Edit7->text());
        s.editor_boundary_index = row->number - 1;
        c_.store.setflag(key(row->htmtotxt), ui->CheckBox4->isChecked());
    }
    if (onboundaryoptions) onboundaryoptions(s.editor_boundary_index);
}

void TForm5::updatehtmtoxtonform5()
{
    // The opposite way to Image1Click: the stored flag goes into the box. Items 0 to 19 are slots
    // 1 to 20; on a repeating boundary's item, or none, the box is not touched.
    const int item = ui->ComboBox1->currentIndex();
    if (item >= 0 && item < 20)
        ui->CheckBox4->setChecked(c_.store.flag(key(ordinaryslot(item + 1).htmtotxt)));
}

} // namespace hv::setup
