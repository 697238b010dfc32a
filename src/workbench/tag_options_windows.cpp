/*
 * Shows the option windows of the link and picture tags and reads their controls into the plain
 * structures the tag commands take. Opening a window returns at once and hands nothing back;
 * options() reads the controls as they stand at the moment of the call, whether or not the window
 * was closed with its button. The settings live in the controls alone, so they last as long as the
 * window object.
 */
#include "workbench/tag_options_windows.h"

#include "ui_link_tag_options.h"
#include "ui_picture_tag_options.h"

namespace hv::workbench {

namespace {

void openmodal(QDialog& window)
{
    // Set before show(), because a change of modality on a visible window has no effect until it
    // is shown again.
    window.setWindowModality(Qt::ApplicationModal);
    if (QWidget* owner = window.parentWidget()) {
        // The size must be final before centring. An owner of 800 by 600 at (100, 100) has its
        // centre at (499, 399); a window of 200 by 100 has its own at (99, 49) and so goes to
        // (400, 350).
        window.adjustSize();
        window.move(owner->geometry().center() - window.rect().center());
    }
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

TForm23::TForm23(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TForm23>())
{
    ui->setupUi(this);
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
}

// Defined here because destroying the unique_ptr needs the complete Ui type, which the header only
// declares.
TForm23::~TForm23() = default;

LinkOptions TForm23::options() const
{
    LinkOptions o;
    o.noindex = ui->CheckBox1->isChecked();
    o.nofollow = ui->CheckBox2->isChecked();
    o.targetblank = ui->RadioButton2->isChecked();
    o.addprefix = ui->CheckBox3->isChecked();
    o.prefix = ui->Edit1->text();
    return o;
}

void TForm23::openwindow()
{
    openmodal(*this);
}

TForm21::TForm21(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TForm21>())
{
    ui->setupUi(this);
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
    for (QCheckBox* box : {ui->CheckBox1, ui->CheckBox2, ui->CheckBox3})
        connect(box, &QCheckBox::toggled, this, &TForm21::enablegroups);
    // toggled is sent only when a box changes, so the state set up by the form has to be applied
    // once by hand.
    enablegroups();
}

TForm21::~TForm21() = default;

// Matches each group of controls to its check box. Disabled controls keep their values and
// options() still reads them; it is the wrap, margins and size flags that make picturetag pass
// over them.
void TForm21::enablegroups()
{
    for (QWidget* w : {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3})
        w->setEnabled(ui->CheckBox1->isChecked());
    // The casts give the braced list a single element type, which it could not deduce from line
    // edits mixed with labels.
    for (QWidget* w : {static_cast<QWidget*>(ui->Edit1), static_cast<QWidget*>(ui->Edit2),
                       static_cast<QWidget*>(ui->Edit3), static_cast<QWidget*>(ui->Edit4),
                       static_cast<QWidget*>(ui->Label1), static_cast<QWidget*>(ui->Label2),
                       static_cast<QWidget*>(ui->Label3), static_cast<QWidget*>(ui->Label4)})
        w->setEnabled(ui->CheckBox2->isChecked());
    for (QWidget* w : {ui->Edit5, ui->Edit6}) w->setEnabled(ui->CheckBox3->isChecked());
}

PictureOptions TForm21::options() const
{
    PictureOptions o;
    o.wrap = ui->CheckBox1->isChecked();
    // Left is what remains when neither of the other two buttons is checked.
    o.align = ui->RadioButton3->isChecked()   ? PictureOptions::Centre
              : ui->RadioButton2->isChecked() ? PictureOptions::Right
                                              : PictureOptions::Left;
    o.margins = ui->CheckBox2->isChecked();
    o.marginleft = ui->Edit1->text();
    o.marginright = ui->Edit2->text();
    o.margintop = ui->Edit3->text();
    o.marginbottom = ui->Edit4->text();
    o.size = ui->CheckBox3->isChecked();
    o.width = ui->Edit5->text();
    o.height = ui->Edit6->text();
    o.addprefix = ui->CheckBox6->isChecked();
    o.prefix = ui->Edit7->text();
    o.cycle = ui->CheckBox5->isChecked();
    return o;
}

void TForm21::openwindow()
{
    openmodal(*this);
}

} // namespace hv::workbench

#include "moc_tag_options_windows.cpp"
