/*
 * Two application-modal dialogs that work on the settings store and catch keys and label clicks
 * through event filters. In the rules dialog a click on a label puts that label's text into the
 * memo or opens the help page. In the address dialog "ok" checks the address, fills the boundary
 * editor from the store and opens it, and the dialog closes when the editor finishes. Its "ok"
 * button stays disabled from that moment until the dialog is shown again.
 */
#include "setup/address_rules_windows.h"

#include "platform/messages.h"
#include "project/settings_store.h"
#include "setup/boundary_editor_window.h"
#include "setup/setup_host.h"
#include "setup/setup_state.h"
#include "widgets/maker_addresses.h"
#include "widgets/settings_binder.h"

#include "ui_main_code_rules_window.h"
#include "ui_page_address_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <utility>

namespace hv::setup {

TForm84::TForm84(const SetupContext& context, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm84>()), c_(context)
{
    ui->setupUi(this);
    Memo1 = ui->Memo1;
    // What each label puts into the rules; "?" opens the help page instead.
    const std::pair<QLabel*, const char*> inserts[] = {
        {ui->Label4, "{sep}"}, {ui->Label5, "{skip}"}, {ui->Label6, nullptr},
        {ui->Label7, "|"},     {ui->Label8, "{br}"},
    };
    // Each label carries its own text in a property, so one event filter serves them all. The null
    // entry becomes an empty string, which the filter does not insert.
    for (const auto& [label, text] : inserts) {
        label->installEventFilter(this);
        label->setProperty("inserts", text ? QString::fromUtf8(text) : QString());
    }
    widgets::showwhenaddressset(ui->Label6, widgets::MakerAddress::HelpSkipMacro);
    Memo1->installEventFilter(this);
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
    new widgets::SettingsBinder(c_.store, this);
}

TForm84::~TForm84() = default;

void TForm84::openwindow()
{
    // Modality has to be set before show, as Qt does not apply a change to a window already
    // visible. show returns at once, so callers learn of the end through the dialog's signals.
    setWindowModality(Qt::ApplicationModal);
    show();
}

void TForm84::insert(const QString& text)
{
    // textCursor returns a copy, but an insertion through it still edits the memo's document. The
    // focus then goes back to the memo, so typing can go on after a click on a label.
    Memo1->textCursor().insertText(text);
    Memo1->setFocus();
}

void TForm84::Label6Click()
{
    const QString address = widgets::makeraddress(widgets::MakerAddress::HelpSkipMacro);
    // With no address set, the click does nothing.
    if (!address.isEmpty()) c_.messages.shellopen(address);
}

bool TForm84::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers must be exactly Ctrl; Ctrl+Shift+A goes on to the memo as usual.
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
            Memo1->selectAll();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease && watched != Memo1) {
        const QString text = watched->property("inserts").toString();
        // The help label is told apart by its object name, as its "inserts" text is empty and
        // would otherwise do nothing.
        if (watched->objectName() == QStringLiteral("Label6"))
            Label6Click();
        else if (!text.isEmpty())
            insert(text);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

TForm80::TForm80(const SetupContext& context, TForm5& editor, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm80>()), c_(context), editor_(editor)
{
    ui->setupUi(this);
    Edit1 = ui->Edit1;
    Button1 = ui->Button1;
    Button2 = ui->Button2;
    Edit1->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, &TForm80::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    new widgets::SettingsBinder(c_.store, this);
}

TForm80::~TForm80() = default;

void TForm80::openwindow()
{
    setWindowModality(Qt::ApplicationModal);
    show();
}

void TForm80::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Button1->setEnabled(true);
    // Only an untouched field is filled in, so an address typed earlier survives a second showing.
    if (Edit1->text() == QStringLiteral("http://") &&
        c_.store.text(u"TForm46.Edit4") == QStringLiteral("SELF")) {
        const int i = c_.host.currentlink();
        const QStringList links = c_.host.linkentries();
        if (i >= 0 && i < links.size()) Edit1->setText(links[i]);
    }
}

void TForm80::Button1Click()
{
    // A disabled button sends no clicks, but this method is public and can be called directly.
    if (!Button1->isEnabled()) return;
    const QString address = Edit1->text();
    // "ok" is still enabled on this path, so the user can correct the address and try again.
    if (address.isEmpty() || address == QStringLiteral("http://")) {
        c_.messages.showmessage(QStringLiteral(
            "Сначала введите url-адрес страницы, для которой нужно задать границы парсинга"));
        return;
    }
    // Disabled before the editor opens, so that a second Enter cannot open it again or add a
    // second connection.
    Button1->setEnabled(false);
    c_.state.boundaryslot = 777;
    ++openings_;
    editor_.fillfields(c_.store.text(u"TForm46.SpinEdit1"), c_.store.text(u"TForm46.Edit2"),
                       c_.store.text(u"TForm46.SpinEdit2"), c_.store.text(u"TForm46.Edit3"));
    // The editor outlives this use, so a lasting connection would pile up with each "ok" and close
    // this dialog on later, unrelated endings. It is made before openeditor, so that no ending is
    // missed.
    connect(&editor_, &QDialog::finished, this, &QDialog::close, Qt::SingleShotConnection);
    editor_.openeditor();
}

bool TForm80::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter clicks "ok" once: while "ok" is disabled it does nothing, and the key never
            // reaches the field.
            if (Button1->isEnabled()) Button1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace hv::setup

#include "moc_address_rules_windows.cpp"
