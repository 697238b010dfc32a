/*
 * Runs the dialog in which the main link list is edited as plain text. Showing it copies the
 * stored list into the memo; each tool button then reads the memo's lines, passes them through a
 * function of link_list_editing and writes the result back. The store is written only by
 * Button1Click, so leaving through Button2 discards all the edits made since the window was shown.
 */
#include "links/link_list_editor.h"

#include "links/link_list_editing.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "text/core/text_core.h"
#include "ui_link_list_editor.h"
#include "widgets/memo_text.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

namespace hv::links {

TForm7::TForm7(project::SettingsStore& store, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm7>()), store_(store)
{
    ui->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    // A single border: the window keeps the size it was made with.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    connect(ui->Button3, &QPushButton::clicked, this, [this] { change(removehttpprefix); });
    connect(ui->Button4, &QPushButton::clicked, this, [this] { change(removehttpwwwprefix); });
    connect(ui->Button5, &QPushButton::clicked, this, [this] {
        // The fields are read inside the lambda, at the moment of the click, so each tool works
        // with what the user has typed by then.
        change([this](const QStringList& l) {
            return addtolines(l, ui->Edit1->text(), ui->RadioButton1->isChecked());
        });
    });
    connect(ui->Button6, &QPushButton::clicked, this, [this] {
        change([this](const QStringList& l) {
            return replaceinlines(l, ui->Edit2->text(), ui->Edit3->text());
        });
    });
    connect(ui->Button7, &QPushButton::clicked, this, [this] { change(removeduplicatelines); });
    connect(ui->Button8, &QPushButton::clicked, this, [this] {
        change([this](const QStringList& l) {
            return cutlinestarts(l, ui->Edit4->text(), ui->CheckBox1->isChecked());
        });
    });
    connect(ui->Button9, &QPushButton::clicked, this, [this] {
        change([this](const QStringList& l) {
            return cutlineends(l, ui->Edit5->text(), ui->CheckBox2->isChecked());
        });
    });
    connect(ui->Button10, &QPushButton::clicked, this, [this] {
        change([this](const QStringList& l) { return removelinkparameter(l, ui->Edit6->text()); });
    });
    connect(ui->Button1, &QPushButton::clicked, this, &TForm7::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because the header only forward-declares Ui::TForm7, and unique_ptr needs the
// complete type to delete it.
TForm7::~TForm7() = default;

void TForm7::showEvent(QShowEvent* event)
{
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window; reloading then would overwrite edits that are not yet saved.
    if (!event->spontaneous()) {
        setlines(store_.list(project::keys::link_list)->items());
        if (localise_) localise_();
    }
    QDialog::showEvent(event);
}

QStringList TForm7::lines() const
{
    return splitlines(widgets::memotext(ui->RichEdit1));
}

void TForm7::setlines(const QStringList& lines)
{
    widgets::setmemotext(ui->RichEdit1, lines.join(u'\n'));
}

void TForm7::change(const std::function<QStringList(const QStringList&)>& tool)
{
    // The whole memo is rewritten, with its empty lines passed through the tool as well.
    setlines(tool(lines()));
}

void TForm7::Button1Click()
{
    QStringList kept = lines();
    // Empty lines go only now, after the tools; one that addtolines has put text into is no longer
    // empty and becomes an entry.
    kept.removeIf([](const QString& line) { return line.isEmpty(); });
    project::SettingsList* list = store_.list(project::keys::link_list);
    // The undo text has to be taken before setitems, since afterwards the list holds the new
    // entries and the old ones are gone.
    store_.settext(project::keys::link_list_undo_text, list->text());
    list->setitems(kept);
    accept();
    // Emitted last, so whoever listens already finds the new list in the store and the dialog
    // accepted.
    emit linklistchanged();
}

} // namespace hv::links

#include "moc_link_list_editor.cpp"
