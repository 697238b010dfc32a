#include "app/link_input_windows.h"

#include "app/folder_windows.h"
#include "platform/messages.h"
#include "project/settings_store.h"
#include "text/core/text_core.h"
#include "text/files/folder_order.h"
#include "ui_disk_files_window.h"
#include "ui_link_input_window.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTimer>

namespace hv::app {

namespace {

project::SettingsList& linklist(project::SettingsStore& store)
{
    return *store.list(project::keys::link_list);
}

// Adds lines at the end of the list: views get the new rows, not a new list.
void appendlinks(project::SettingsList& list, const QStringList& lines)
{
    if (!lines.isEmpty()) list.setitems(list.items() + lines);
}

} // namespace

QStringList listfolderfiles(const QString& folder, const QString& filter)
{
    QString base = folder;
    if (!base.endsWith(u'/')) base += u'/';
    QStringList lines;
    // In name order, letter case aside, as the Windows file system gives a folder.
    for (const QFileInfo& f : folderentries(base, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString name = f.fileName();
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString extension = dot < 0 ? name : name.mid(dot + 1);
        if (filter.isEmpty() || extension == filter) lines << base + name;
    }
    return lines;
}

TForm3::TForm3(project::SettingsStore& store, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm3>()), links_(linklist(store))
{
    ui->setupUi(this);
    connect(ui->RichEdit1, &QPlainTextEdit::textChanged, this, &TForm3::countlines);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::close);
    adjustSize();
}

TForm3::~TForm3() = default;

void TForm3::showEvent(QShowEvent* event)
{
    ui->RichEdit1->clear();
    ui->RichEdit1->setFocus();
    ui->Label1->setText(QStringLiteral("ссылок к добавлению: 0"));
    QDialog::showEvent(event);
}

void TForm3::countlines()
{
    // Every line counts, empty ones and the one after a final line break included.
    const int lines = ui->RichEdit1->document()->isEmpty() ? 0 : ui->RichEdit1->blockCount();
    ui->Label1->setText(QStringLiteral("ссылок к добавлению: ") + QString::number(lines));
}

void TForm3::Button1Click()
{
    QStringList added;
    for (QTextBlock b = ui->RichEdit1->document()->begin(); b.isValid(); b = b.next())
        for (const QString& line : splitlines(b.text()))
            if (!line.isEmpty()) added << line;
    appendlinks(links_, added);
    close();
    emit linklistchanged();
}

TForm71::TForm71(project::SettingsStore& store, platform::Messages& messages,
                 const QString& programfolder, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm71>()), links_(linklist(store)),
      messages_(messages)
{
    ui->setupUi(this);
    ui->stw->setprogramfolder(programfolder);
    // A folder chosen with the mouse (a right click too) or the keys is listed.
    connect(ui->stw, &widgets::FolderTree::folderchosen, this, &TForm71::listfiles);
    connect(ui->stw, &widgets::FolderTree::chosenfoldergone, this, &TForm71::foldergone);
    ui->Label2->hide();

    ui->ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui->ListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    N2 = new QAction(QStringLiteral("выделить все"), ui->ListBox1);
    N2->setObjectName(QStringLiteral("N2"));
    connect(N2, &QAction::triggered, ui->ListBox1, &QListWidget::selectAll);
    N1 = new QAction(QStringLiteral("сбросить выделение"), ui->ListBox1);
    N1->setObjectName(QStringLiteral("N1"));
    connect(N1, &QAction::triggered, ui->ListBox1, &QListWidget::clearSelection);
    ui->ListBox1->addAction(N2);
    ui->ListBox1->addAction(N1);

    connect(ui->Edit1, &QLineEdit::returnPressed, this, &TForm71::listfiles);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm71::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm71::Button2Click);
    adjustSize();
}

TForm71::~TForm71() = default;

bool TForm71::selectfolder(const QString& path)
{
    if (!ui->stw->selectfolder(path)) return false;
    listfiles();
    return true;
}

QString TForm71::selectedfolder() const
{
    return ui->stw->currentpath();
}

void TForm71::listfiles()
{
    ui->ListBox1->clear();
    const QString folder = selectedfolder();
    // The folder gone stays said until another is listed.
    if (folder.isEmpty()) return;
    listed_ = folder;
    ui->Label2->hide();
    ui->ListBox1->addItems(listfolderfiles(folder, ui->Edit1->text()));
}

void TForm71::foldergone(const QString& folder)
{
    if (QDir::cleanPath(folder) != listed_) return;
    ui->ListBox1->clear();
    ui->Label2->setText(widgets::foldergonenote + QStringLiteral(": ") + folder);
    ui->Label2->show();
}

void TForm71::showEvent(QShowEvent* event)
{
    listfiles();
    QDialog::showEvent(event);
}

void TForm71::Button1Click()
{
    // Gone since the tree last looked: nothing of it is added.
    if (!listed_.isEmpty() && !QFileInfo(listed_).isDir()) {
        foldergone(listed_);
        messages_.showmessage(QStringLiteral(
            "Выбранной папки больше нет на диске!\n\rПожалуйста, выберите другую папку."));
        return;
    }
    QStringList all, selected;
    for (int i = 0; i < ui->ListBox1->count(); ++i) {
        const QListWidgetItem* item = ui->ListBox1->item(i);
        all << item->text();
        if (item->isSelected()) selected << item->text();
    }
    appendlinks(links_, selected.isEmpty() ? all : selected);
    emit linklistchanged();
}

void TForm71::Button2Click()
{
    links_.clear();
    emit linklistchanged();
}

} // namespace hv::app

#include "moc_link_input_windows.cpp"
