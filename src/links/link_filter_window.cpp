/*
 * Sets up the filter dialog: a SettingsBinder ties its controls to the store, and couplings on top
 * of it switch a filter on when the user edits its values. Each coupling needs a signal or a focus
 * test that tells typing from a load. No filter is applied here; accepting the dialog just closes
 * it, and the reset button works on the store.
 */
#include "links/link_filter_window.h"

#include "links/link_filters.h"
#include "platform/messages.h"
#include "ui_link_filter_window.h"

#include "widgets/maker_addresses.h"
#include "widgets/settings_binder.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace hv::links {

namespace {

// A user's edit of a control, as opposed to a load or a reset setting it.
bool editedbyuser(const QWidget* control)
{
    return control->hasFocus();
}

int wholenumber(const QString& text, bool* ok)
{
    // An empty field or "3a" gives 0 with ok false, so ok must be looked at before the number is
    // used.
    return text.toInt(ok);
}

} // namespace

TForm9::TForm9(project::SettingsStore& store, platform::Messages& messages, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm9>()), store_(store), messages_(messages)
{
    ui->setupUi(this);
    // The couplings are connected after this, so nothing the binder sets while it is built can set
    // them off.
    new widgets::SettingsBinder(store, this);

    // A bound from-field raises its to-field when that holds a smaller number.
    const auto couplebounds = [this](QLineEdit* from, QLineEdit* to, QCheckBox* box) {
        connect(from, &QLineEdit::textEdited, this, [from, to, box](const QString& text) {
            if (!editedbyuser(from)) return;
            box->setChecked(true);
            bool okfrom = false, okto = false;
            const int value = wholenumber(text, &okfrom);
            const int current = wholenumber(to->text(), &okto);
            // With 5 typed against an upper 3 the upper field becomes 5, while an upper 8 stays.
            // setText does not emit textEdited, so the handler below is not called by it.
            if (okfrom && okto && current < value) to->setText(text);
        });
        // A smaller upper bound is left as typed; readbounds raises it when the filter is used.
        connect(to, &QLineEdit::textEdited, this, [to, box] {
            if (editedbyuser(to)) box->setChecked(true);
        });
    };
    couplebounds(ui->Edit13, ui->Edit1, ui->CheckBox6);
    couplebounds(ui->Edit2, ui->Edit3, ui->CheckBox7);

    connect(ui->Edit18, &QLineEdit::textEdited, this, [this] {
        if (editedbyuser(ui->Edit18)) ui->RadioButton4->setChecked(true);
    });
    // textChanged also reports loaded texts, which textEdited would miss; the next line covers the
    // text already there.
    connect(ui->Edit18, &QLineEdit::textChanged, ui->Edit18, &QWidget::setToolTip);
    ui->Edit18->setToolTip(ui->Edit18->text());

    const auto couplemasks = [this](QPlainTextEdit* memo, QCheckBox* box) {
        connect(memo, &QPlainTextEdit::textChanged, this, [memo, box] {
            // This signal also comes when the program sets the text, so the focus test is what
            // keeps a load from changing the box.
            if (editedbyuser(memo)) box->setChecked(!memo->toPlainText().isEmpty());
        });
    };
    couplemasks(ui->RichEdit1, ui->CheckBox8);
    couplemasks(ui->RichEdit2, ui->CheckBox4);

    // "clicked" comes only from the user; a load's setChecked stays uncoupled.
    connect(ui->CheckBox3, &QCheckBox::clicked, this, [this](bool on) {
        // One filter drops links ending in "/" and the other keeps only those, so with both on no
        // link would pass.
        if (on) ui->CheckBox5->setChecked(false);
    });
    connect(ui->CheckBox5, &QCheckBox::clicked, this, [this](bool on) {
        if (on) ui->CheckBox3->setChecked(false);
    });

    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm9::Button2Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm9::Button4Click);
    widgets::showwhenaddressset(ui->Button4, widgets::MakerAddress::Help);
}

TForm9::~TForm9() = default;

void TForm9::Button2Click()
{
    resetlinkfilters(store_);
}

void TForm9::Button4Click()
{
    const QString address = widgets::makeraddress(widgets::MakerAddress::Help);
    if (!address.isEmpty()) messages_.shellopen(address);
}

} // namespace hv::links

#include "moc_link_filter_window.cpp"
