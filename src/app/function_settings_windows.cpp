/*
 * Runs the settings windows of single functions; showing and storing the values is left to the
 * common base through finishsetup. Windows without rules of their own share one template, which
 * differs only in the form it sets up. The others add rules about which controls are enabled, and
 * apply them both when a box or radio button toggles and when the window is shown. The
 * search-and-replace window also takes its box captions from the store and, on closing, writes a
 * switch back to it.
 */
#include "app/function_settings_windows.h"

#include "app/interface_localisation.h"
#include "platform/messages.h"
#include "project/settings_store.h"
#include "setup/boundary_slots.h"
#include "ui_article_detection_window.h"
#include "ui_htm_to_txt_window.h"
#include "ui_keyword_filter_window.h"
#include "ui_one_line_window.h"
#include "ui_picture_options_window.h"
#include "ui_search_replace_window.h"
#include "ui_title_file_names_window.h"
#include "ui_translator_window.h"
#include "ui_word_characters_window.h"
#include "widgets/maker_addresses.h"

#include <QAction>
#include <QMenu>

namespace hv::app {

template <typename Form>
PlainSettingsWindow<Form>::PlainSettingsWindow(project::SettingsStore& store, QWidget* parent)
    : MacroSettingsWindow(parent), ui(std::make_unique<Form>())
{
    ui->setupUi(this);
    finishsetup(store, ui->Button1);
}

// Defined here, where the generated form classes are complete: unique_ptr cannot delete a form
// that is only forward declared, as it is in the header.
template <typename Form> PlainSettingsWindow<Form>::~PlainSettingsWindow() = default;

// The header declares these instantiations extern, so this is the place that has to provide their
// code. A further form needs a line in both places.
template class PlainSettingsWindow<Ui::TForm39>;
template class PlainSettingsWindow<Ui::TForm49>;
template class PlainSettingsWindow<Ui::TForm51>;
template class PlainSettingsWindow<Ui::TForm56>;
template class PlainSettingsWindow<Ui::TForm63>;
template class PlainSettingsWindow<Ui::TForm92>;

TForm24::TForm24(project::SettingsStore& store, const InterfaceLocalisation& localisation,
                 QWidget* parent)
    : MacroSettingsWindow(parent), ui(std::make_unique<Ui::TForm24>()), localisation_(localisation)
{
    ui->setupUi(this);
    // A long prefix is read in the tool tip.
    connect(ui->Edit1, &QLineEdit::textChanged, ui->Edit1, &QLineEdit::setToolTip);
    // toggled, not clicked: a project load changes the boxes too and the rule must follow.
    connect(ui->CheckBox2, &QCheckBox::toggled, this, &TForm24::UpdateCheckboxes);
    connect(ui->CheckBox3, &QCheckBox::toggled, this, &TForm24::UpdateCheckboxes);
    finishsetup(store, ui->Button1);
    // toggled comes only when a box changes, so the starting state has to be applied once by hand.
    UpdateCheckboxes();
}

TForm24::~TForm24() = default;

void TForm24::UpdateCheckboxes()
{
    // CheckBox2 overrules CheckBox3: with both checked, CheckBox3 and the seven controls below are
    // disabled, though CheckBox3 keeps its check mark. Only CheckBox2 off and CheckBox3 on enables
    // the seven.
    const bool keepnames = ui->CheckBox2->isChecked();
    ui->CheckBox3->setEnabled(!keepnames);
    const bool nameoptions = !keepnames && ui->CheckBox3->isChecked();
    // The casts give the braced list a single element type, without which the loop could not
    // deduce it.
    for (QWidget* w : {static_cast<QWidget*>(ui->CheckBox4), static_cast<QWidget*>(ui->CheckBox5),
                       static_cast<QWidget*>(ui->CheckBox6), static_cast<QWidget*>(ui->Edit3),
                       static_cast<QWidget*>(ui->Edit4), static_cast<QWidget*>(ui->Label1),
                       static_cast<QWidget*>(ui->Label2)})
        w->setEnabled(nameoptions);
}

void TForm24::showEvent(QShowEvent* event)
{
    if (localisation_.hasentries()) localisation_.localiseform(24);
    UpdateCheckboxes();
    MacroSettingsWindow::showEvent(event);
}

TForm61::TForm61(project::SettingsStore& store, platform::Messages& messages, QWidget* parent)
    : MacroSettingsWindow(parent), ui(std::make_unique<Ui::TForm61>()), store_(store)
{
    ui->setupUi(this);
    N1 = new QAction(QStringLiteral("вставить разделитель"), this);
    N1->setObjectName(QStringLiteral("N1"));
    connect(N1, &QAction::triggered, this, [this] { insertintorules(QStringLiteral("|")); });
    ui->RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->RichEdit1, &QWidget::customContextMenuRequested, this, &TForm61::rulesmenu);
    connect(ui->Label3, &QToolButton::clicked, this,
            [this] { insertintorules(QStringLiteral("{skip}")); });
    connect(ui->Label6, &QToolButton::clicked, this,
            [this] { insertintorules(QStringLiteral("{sep}")); });
    connect(ui->RadioButton1, &QRadioButton::toggled, this, &TForm61::cbcheckenable);
    connect(ui->RadioButton2, &QRadioButton::toggled, this, &TForm61::cbcheckenable);
    // The help pages, where the build gives their addresses.
    const struct {
        QToolButton* label;
        widgets::MakerAddress page;
    } help[] = {{ui->Label2, widgets::MakerAddress::HelpRegularExpressions},
                {ui->Label5, widgets::MakerAddress::HelpSkipMacro}};
    for (const auto& h : help) {
        widgets::showwhenaddressset(h.label, h.page);
        // The page is captured by value because the help array ends with the constructor. The
        // messages object is held by reference and has to outlive this window.
        connect(h.label, &QToolButton::clicked, this,
                [&messages, page = h.page] { messages.shellopen(widgets::makeraddress(page)); });
    }
    // finished comes whether the dialog is accepted or rejected, so each of these ways of closing
    // runs the check in closed().
    connect(this, &QDialog::finished, this, &TForm61::closed);
    finishsetup(store, ui->Button1);
    cbcheckenable();
}

TForm61::~TForm61() = default;

void TForm61::cbcheckenable()
{
    const bool everywhere = ui->RadioButton1->isChecked();
    // CheckBox2 to CheckBox21 stand for boundaries 1 to 20, one number higher than the boundary.
    // The lookup result is used unchecked, so the form must keep all twenty object names.
    for (int i = 2; i <= 21; ++i)
        findChild<QCheckBox*>(QStringLiteral("CheckBox%1").arg(i))->setEnabled(!everywhere);
}

void TForm61::insertintorules(const QString& text)
{
    ui->RichEdit1->insertPlainText(text);
    ui->RichEdit1->setFocus();
}

void TForm61::showEvent(QShowEvent* event)
{
    // The boxes carry the boundaries' names as the main window shows them; a name is shown as
    // typed, so an "&" in it is no mnemonic.
    for (int n = 1; n <= 20; ++n) {
        // Read at each showing, so a boundary renamed since the last one appears with its new
        // name. Boundary 1 goes to CheckBox2 and boundary 20 to CheckBox21; a name "A&B" is set as
        // "A&&B" and shows as "A&B".
        QString name = store_.caption(QString::fromLatin1(setup::ordinaryslot(n).enable));
        name.replace(u'&', QLatin1String("&&"));
        findChild<QCheckBox*>(QStringLiteral("CheckBox%1").arg(n + 1))->setText(name);
    }
    cbcheckenable();
    MacroSettingsWindow::showEvent(event);
}

void TForm61::rulesmenu(const QPoint& pos)
{
    // The caller owns the standard menu. exec() returns only once the menu has closed, so freeing
    // it at the end of the function is soon enough; N1 belongs to the window and survives it.
    std::unique_ptr<QMenu> menu(ui->RichEdit1->createStandardContextMenu(pos));
    // N1 goes before the first standard entry, which thereby moves to position 1. The separator is
    // then put before that entry, giving N1, separator, standard entries.
    menu->insertAction(menu->actions().value(0), N1);
    menu->insertSeparator(menu->actions().value(1));
    menu->exec(ui->RichEdit1->viewport()->mapToGlobal(pos));
}

// The switch is only ever turned on here, never off. A document holding just a blank already
// counts as not empty.
void TForm61::closed()
{
    // Rules typed here are meant to run: the main window's switch follows. An empty editor
    // leaves the switch as the user set it.
    if (!ui->RichEdit1->document()->isEmpty()) store_.setflag(project::keys::replace_enabled, true);
}

TForm67::TForm67(project::SettingsStore& store, QWidget* parent)
    : MacroSettingsWindow(parent), ui(std::make_unique<Ui::TForm67>())
{
    ui->setupUi(this);
    // The third filter is kept in the project but nothing reads it.
    ui->PageControl1->setTabVisible(2, false);
    // Each new window starts on the first filter, whichever tab the form was saved with.
    ui->PageControl1->setCurrentIndex(0);
    // Signal to signal: the window opens nothing itself and leaves that to whoever is connected to
    // wordcharacterswanted.
    connect(ui->Image1, &QToolButton::clicked, this, &TForm67::wordcharacterswanted);
    connect(ui->Image2, &QToolButton::clicked, this, &TForm67::wordcharacterswanted);
    finishsetup(store, ui->Button1);
}

TForm67::~TForm67() = default;

} // namespace hv::app

#include "moc_function_settings_windows.cpp"
