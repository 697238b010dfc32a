#include "app/folder_windows.h"

#include "platform/messages.h"
#include "project/settings_store.h"
#include "ui_folder_choice_window.h"
#include "ui_folder_name_prompt.h"
#include "widgets/modal_windows.h"

#include <QAction>
#include <QDir>
#include <QFileSystemModel>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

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
    folder_prompt_confirmed = false;
    ui->Edit1->setFocus();
    QDialog::showEvent(event);
}

void TForm11::confirm()
{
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

TForm10::TForm10(project::SettingsStore& store, platform::Messages& messages, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm10>()), store_(store), messages_(messages)
{
    ui->setupUi(this);
    makemodel();
    ui->ShellTreeView1->setHeaderHidden(true);
    ui->ShellTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->ShellTreeView1, &QWidget::customContextMenuRequested, this, &TForm10::treemenu);

    N1 = new QAction(QStringLiteral("обновить папку"), this);
    N1->setObjectName(QStringLiteral("N1"));
    connect(N1, &QAction::triggered, this, &TForm10::N1Click);
    N2 = new QAction(QStringLiteral("открыть проводник"), this);
    N2->setObjectName(QStringLiteral("N2"));
    connect(N2, &QAction::triggered, this, &TForm10::N2Click);

    connect(ui->Button1, &QPushButton::clicked, this, &TForm10::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm10::reject);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm10::Button3Click);

    prompt_ = new TForm11(messages_, this);
    prompt_->setObjectName(QStringLiteral("TForm11"));
    connect(prompt_, &QDialog::finished, this, &TForm10::promptclosed);
}

TForm10::~TForm10() = default;

void TForm10::makemodel()
{
    QFileSystemModel* old = model_;
    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setRootPath(QDir::rootPath());
    ui->ShellTreeView1->setModel(model_);
    scroller_ = new FolderScroller(ui->ShellTreeView1, model_);
    for (int c = 1; c < model_->columnCount(); ++c) ui->ShellTreeView1->hideColumn(c);
    delete old;
}

QString TForm10::selectedpath() const
{
    const QModelIndex i = ui->ShellTreeView1->currentIndex();
    return i.isValid() ? model_->filePath(i) : QString();
}

bool TForm10::selectfolder(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir()) return false;
    const QModelIndex i = model_->index(QDir::cleanPath(path));
    if (!i.isValid()) return false;
    ui->ShellTreeView1->setCurrentIndex(i);
    scroller_->follow();
    return true;
}

void TForm10::showEvent(QShowEvent* event)
{
    // The folder chosen last, else the home folder; a folder gone since is no error.
    if (!selectfolder(lastfolder_)) selectfolder(QDir::homePath());
    QDialog::showEvent(event);
    scroller_->follow();
}

void TForm10::Button1Click()
{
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
    if (!std::exchange(promptforme_, false) || !prompt_->folder_prompt_confirmed) return;
    const QString parent = selectedpath();
    const QString name = prompt_->foldername();
    const bool plainname = widgets::isplainfoldername(name);
    QModelIndex created;
    if (!parent.isEmpty() && plainname)
        created = model_->mkdir(ui->ShellTreeView1->currentIndex(), name);
    if (!created.isValid()) {
        messages_.showmessage(QStringLiteral("Не удалось создать директорию!"));
        return;
    }
    ui->ShellTreeView1->setCurrentIndex(created);
    scroller_->follow();
}

void TForm10::N1Click()
{
    // A fresh model reads the folders again; the selection is kept.
    const QString path = selectedpath();
    makemodel();
    selectfolder(path);
}

void TForm10::N2Click()
{
    const QString path = selectedpath();
    if (!path.isEmpty()) messages_.shellopen(path);
}

void TForm10::treemenu(const QPoint& pos)
{
    // A right click selects the folder under the mouse first.
    const QModelIndex i = ui->ShellTreeView1->indexAt(pos);
    if (i.isValid()) ui->ShellTreeView1->setCurrentIndex(i);
    QMenu menu;
    menu.addAction(N1);
    menu.addAction(N2);
    menu.exec(ui->ShellTreeView1->viewport()->mapToGlobal(pos));
}

} // namespace hv::app
