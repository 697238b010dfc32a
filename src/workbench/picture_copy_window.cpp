/*
 * Runs the copying of selected list entries into the folder chosen in the tree, on a worker
 * thread, and then swaps those entries for the paths of the copies. Button1Click checks the
 * folder, takes plain copies of the rows, entries and path, and starts the thread. The thread
 * touches no widget: it posts figures to progress and its outcome to finished through queued
 * calls, which run on the GUI thread. Two atomic flags, quit_ and copystop_, carry requests the
 * other way and are read between pictures. The model changes only in finished, after the thread
 * has been joined.
 */
#include "workbench/picture_copy_window.h"

#include "platform/messages.h"
#include "widgets/folder_tree.h"
#include "widgets/modal_windows.h"
#include "workbench/picture_files.h"

#include "ui_picture_copy_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QStringListModel>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace hv::workbench {

TForm30::TForm30(platform::Messages& messages, const QString& programfolder,
                 FolderPrompt askfoldername, QWidget* parent)
    : RunWindow(parent), ui(std::make_unique<Ui::TForm30>()), messages_(messages),
      askfoldername_(std::move(askfoldername))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TForm30"));
    tree_ = new widgets::FolderTree(ui->treeholder);
    tree_->setprogramfolder(programfolder);
    tree_->setObjectName(QStringLiteral("ShellTreeView1"));
    tree_->setAccessibleName(QStringLiteral("папки"));
    // With automatic refresh off, makefolder has to refresh the parent folder itself after
    // creating something in it.
    tree_->setautorefresh(false);
    auto* holder = new QVBoxLayout(ui->treeholder);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(tree_);
    ui->mainlayout->setStretch(0, 1);
    ui->Button3->setMaximumWidth(40);
    ui->Splitter1->setSizes({300, 600});

    // List rows are indexes into this string list, which is what lets the run work with plain row
    // numbers.
    model_ = new QStringListModel(this);
    ui->ListBox1->setModel(model_);
    panel_ = new QLabel(this);
    panel_->setObjectName(QStringLiteral("Panel0"));
    ui->StatusBar1->addWidget(panel_, 1);

    addAction(ui->FClose);
    connect(ui->FClose, &QAction::triggered, this, &QDialog::close);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm30::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm30::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm30::Button4Click);
    ui->Button3->setEnabled(bool(askfoldername_));
}

TForm30::~TForm30()
{
    // Set before the join, so the worker returns ahead of its next picture and does not post
    // finished. The join still waits for a picture being copied; destroying a joinable std::thread
    // would end the program.
    quit_ = true;
    if (copier_.joinable()) copier_.join();
}

void TForm30::setentries(const QStringList& entries)
{
    model_->setStringList(entries);
}

QStringList TForm30::entries() const
{
    return model_->stringList();
}

void TForm30::openwindow()
{
    ui->ListBox1->clearSelection();
    widgets::openmodal(*this);
    if (tree_->currentpath().isEmpty()) tree_->selectfolder(QDir::homePath());
}

QString TForm30::statustext() const
{
    return panel_->text();
}

void TForm30::Button4Click()
{
    ui->ListBox1->selectAll();
}

void TForm30::Button1Click()
{
    if (copying_) return;
    // No folder chosen, or the chosen one gone from the disk (the tree then highlights none):
    // said, rather than a run that copies nothing.
    if (!QFileInfo(tree_->currentpath()).isDir()) {
        messages_.showmessage(
            QStringLiteral("Выбранной дериктории не существует. Пожалуйста, выберите правильную "
                           "директорию для копирования изображений."));
        return;
    }
    // The selection model promises no order, so the rows are sorted to copy from top to bottom
    // with a percentage that never falls.
    QList<int> rows;
    for (const QModelIndex& i : ui->ListBox1->selectionModel()->selectedRows()) rows << i.row();
    std::sort(rows.begin(), rows.end());
    copying_ = true;
    // Cleared before the thread starts, or a stop left from an earlier run would end this one at
    // its first picture.
    copystop_ = false;
    ui->ListBox1->setEnabled(false);
    ui->Button2->setEnabled(false);
    ui->Button1->setEnabled(false);
    // Assigning to a std::thread that is still joinable terminates the program.
    if (copier_.joinable()) copier_.join();
    const QStringList all = model_->stringList();
    const QString folder = tree_->currentpath();
    copier_ = std::thread([this, rows, all, folder, hook = beforecopy] {
        QList<QPair<int, QString>> moved;
        const int count = int(all.size());
        int shown = -1;
        for (int row : rows) {
            if (quit_.load()) return;
            // The pictures copied so far keep their new entries.
            if (copystop_.load()) break;
            // The figure is the row's place in the whole list, not among the selected rows: row 5
            // of 8 entries gives 62.5, which rounds half to even, so 62.
            const int percent = int(std::nearbyint(double(row) / count * 100.0));
            // Only a new figure goes to the window.
            if (percent != std::exchange(shown, percent))
                QMetaObject::invokeMethod(
                    this, [this, percent] { progress(percent); }, Qt::QueuedConnection);
            if (folder.isEmpty()) continue;
            if (hook) hook(row);
            // An empty result counts as not copied: the entry keeps its old path and the run goes
            // on.
            const QString copy = copypictureinto(all[row], folder);
            if (!copy.isEmpty()) moved.append({row, copy});
        }
        const int copied = int(moved.size());
        const int selected = int(rows.size());
        // Also reached after copystop_, with the copies made so far.
        QMetaObject::invokeMethod(
            this, [this, copied, selected, moved] { finished(copied, selected, moved); },
            Qt::QueuedConnection);
    });
}

void TForm30::progress(int percent)
{
    if (!copying_) return;
    panel_->setText(QStringLiteral("копирование файлов изображений: ") + QString::number(percent) +
                    QStringLiteral("%"));
}

void TForm30::finished(int copied, int selected, const QList<QPair<int, QString>>& moved)
{
    // The worker posts this call as its last step, so the join is short.
    if (copier_.joinable()) copier_.join();
    // The row numbers date from the start of the run, so the list must keep its order until here.
    for (const auto& [row, path] : moved) model_->setData(model_->index(row), path);
    panel_->clear();
    ui->ListBox1->setEnabled(true);
    ui->Button2->setEnabled(true);
    ui->Button1->setEnabled(true);
    // Cleared before copyended is emitted, so its receivers already see copying() as false.
    copying_ = false;
    if (!closedduringrun())
        messages_.showmessage(QStringLiteral("Копирование завершено!\n\rУдалось скопировать ") +
                              QString::number(copied) + QStringLiteral(" файлов из ") +
                              QString::number(selected) + QStringLiteral("."));
    emit copyended();
    runfinished();
}

void TForm30::Button3Click()
{
    if (!askfoldername_) return;
    askfoldername_([this](bool confirmed, const QString& name) { makefolder(confirmed, name); });
}

void TForm30::makefolder(bool confirmed, const QString& name)
{
    // A cancelled prompt makes nothing and says nothing.
    if (!confirmed) return;
    const QString parent = tree_->currentpath();
    // An empty parent must be refused, since QDir would take it as the current working directory.
    if (parent.isEmpty() || !widgets::isplainfoldername(name)) {
        messages_.showmessage(QStringLiteral("Не удалось создать директорию!"));
        return;
    }
    const QString path = QDir(parent).filePath(name);
    // A folder of that name already there is simply chosen.
    if (!QFileInfo(path).isDir() && !QDir(parent).mkdir(name)) {
        messages_.showmessage(QStringLiteral("Не удалось создать директорию!"));
        return;
    }
    // The parent is refreshed first so that the tree can find the new folder when selecting it.
    tree_->refreshfolder(parent);
    if (!tree_->selectfolder(path))
        messages_.showmessage(QStringLiteral("Не удалось создать директорию!"));
}

} // namespace hv::workbench

#include "moc_picture_copy_window.cpp"
