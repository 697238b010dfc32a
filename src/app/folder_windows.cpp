/*
 * Lets the user pick a folder in a tree, optionally making a new one on the way. Confirming the
 * tree writes the choice to the settings store and remembers it for the next showing. The name
 * prompt is a child window opened without waiting for its result: it leaves a name and a confirmed
 * flag behind, and its finished signal brings control back to the tree window, which makes the
 * folder and selects it.
 */
#include "app/folder_windows.h"

#include "platform/messages.h"
#include "project/settings_store.h"
#include "ui_folder_choice_window.h"
#include "ui_folder_name_prompt.h"
#include "widgets/folder_model.h"
#include "widgets/modal_windows.h"

#include <QAction>
#include <QDir>

#include <utility>

namespace hv::app {

namespace {

// A folder path without its trailing separator; the root stays "/".
QString withoutseparator(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    return path;
}

} // namespace

TForm11::TForm11(platform::Messages& messages, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm11>()), messages_(messages)
{
    ui->setupUi(this);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm11::confirm);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm11::reject);
    connect(ui->Edit1, &QLineEdit::returnPressed, this, &TForm11::Edit1Return);
    adjustSize();
}

TForm11::~TForm11() = default;

QString TForm11::foldername() const
{
    return ui->Edit1->text();
}

void TForm11::showEvent(QShowEvent* event)
{
    // A confirmation from an earlier opening must not count for this one.
    folder_prompt_confirmed = false;
    ui->Edit1->setFocus();
    QDialog::showEvent(event);
}

void TForm11::confirm()
{
    // Set before accept(), which emits finished: promptclosed reads the flag inside that signal.
    // The name stays in Edit1 for the same reason.
    folder_prompt_confirmed = true;
    accept();
}

void TForm11::Edit1Return()
{
    if (ui->Edit1->text().isEmpty()) {
        messages_.showmessage(QStringLiteral("Пожалуйста, введите имя новой папки!"));
        return;
    }
    confirm();
}

void TForm11::reject()
{
    ui->Edit1->clear();
    folder_prompt_confirmed = false;
    QDialog::reject();
}

TForm10::TForm10(project::SettingsStore& store, platform::Messages& messages,
                 const QString& programfolder, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm10>()), store_(store), messages_(messages)
{
    ui->setupUi(this);
    ui->ShellTreeView1->setprogramfolder(programfolder);
    ui->ShellTreeView1->addfoldermenu(messages_);
    N1 = ui->ShellTreeView1->refreshaction();
    N2 = ui->ShellTreeView1->openaction();

    connect(ui->Button1, &QPushButton::clicked, this, &TForm10::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm10::reject);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm10::Button3Click);

    prompt_ = new TForm11(messages_, this);
    prompt_->setObjectName(QStringLiteral("TForm11"));
    connect(prompt_, &QDialog::finished, this, &TForm10::promptclosed);
}

TForm10::~TForm10() = default;

QString TForm10::selectedpath() const
{
    return ui->ShellTreeView1->currentpath();
}

bool TForm10::selectfolder(const QString& path)
{
    return ui->ShellTreeView1->selectfolder(path);
}

void TForm10::showEvent(QShowEvent* event)
{
    // The folder chosen last, else the home folder; a folder gone since is no error.
    if (!selectfolder(lastfolder_)) selectfolder(QDir::homePath());
    QDialog::showEvent(event);
}

void TForm10::Button1Click()
{
    // With "/home/a/" selected, lastfolder_ becomes "/home/a" and the setting "/home/a/". The root
    // keeps its "/" here, so the check for an ending "/" stops it from being stored as "//". With
    // nothing selected both keep their old values and the window still closes.
    const QString path = withoutseparator(selectedpath());
    if (!path.isEmpty()) {
        store_.settext(project::keys::save_folder, path.endsWith(u'/') ? path : path + u'/');
        lastfolder_ = path;
    }
    accept();
}

void TForm10::Button3Click()
{
    // The prompt serves other windows too; only its own opening makes a folder here.
    promptforme_ = true;
    widgets::openmodal(*prompt_);
}

void TForm10::promptclosed()
{
    // The exchange stands first so that the mark is cleared even when the prompt was cancelled;
    // otherwise a later opening by another window would make a folder here.
    if (!std::exchange(promptforme_, false) || !prompt_->folder_prompt_confirmed) return;
    widgets::FolderTree& tree = *ui->ShellTreeView1;
    const QString parent = selectedpath();
    const QString name = prompt_->foldername();
    QModelIndex created;
    if (!parent.isEmpty() && widgets::isplainfoldername(name))
        created = tree.filesystem()->makefolder(tree.filesystem()->index(parent), name);
    // No selected parent, a refused name and a failed creation all leave the index invalid and end
    // in the same message.
    if (!created.isValid()) {
        messages_.showmessage(QStringLiteral("Не удалось создать директорию!"));
        return;
    }
    tree.selectfolder(tree.filesystem()->path(created));
}

} // namespace hv::app

#include "moc_folder_windows.cpp"
