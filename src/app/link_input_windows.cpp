#include "app/link_input_windows.h"

#include "app/folder_windows.h"
#include "platform/loose_threads.h"
#include "platform/messages.h"
#include "project/settings_store.h"
#include "text/core/text_core.h"
#include "text/files/folder_order.h"
#include "ui_disk_files_window.h"
#include "ui_link_input_window.h"
#include "widgets/window_work.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStringListModel>
#include <QTextBlock>
#include <QTimer>

#include <mutex>
#include <vector>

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

QStringList listfolderfiles(const QString& folder, const QString& filter,
                            const std::atomic<bool>* stop)
{
    QString base = folder;
    if (!base.endsWith(u'/')) base += u'/';
    QStringList lines;
    // In name order, letter case aside, as the Windows file system gives a folder.
    for (const QFileInfo& f :
         folderentries(base, QDir::Files | QDir::Hidden | QDir::System, stop)) {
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

// One listing: dropped (its stop set) when another replaces it, the folder goes or the
// window closes.
struct TForm71::Listing {
    std::atomic<bool> stop{false};
};

// What the listings' threads share with the window: the window to hand the files to, none once
// it is gone. The window takes the lock as it goes, so that no thread hands it anything after.
struct TForm71::Handover {
    std::mutex mutex;
    TForm71* window = nullptr;
};

namespace {

const QString readingnote = QStringLiteral("папка читается…");

} // namespace

TForm71::TForm71(project::SettingsStore& store, platform::Messages& messages,
                 const QString& programfolder, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm71>()), links_(linklist(store)),
      messages_(messages), handover_(std::make_shared<Handover>())
{
    handover_->window = this;
    ui->setupUi(this);
    ui->stw->setprogramfolder(programfolder);
    // A folder chosen with the mouse (a right click too) or the keys is listed.
    connect(ui->stw, &widgets::FolderTree::folderchosen, this, &TForm71::listfiles);
    connect(ui->stw, &widgets::FolderTree::chosenfoldergone, this, &TForm71::foldergone);
    // The label keeps its line while it says nothing, so that the list does not jump as a
    // listing begins and ends.
    ui->Label2->setMinimumHeight(ui->Label2->fontMetrics().lineSpacing());

    // A model and a view of uniform rows: a folder of 200,000 files comes into the list at once.
    files_ = new QStringListModel(this);
    ui->ListBox1->setModel(files_);
    ui->ListBox1->setUniformItemSizes(true);
    ui->ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui->ListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    N2 = new QAction(QStringLiteral("выделить все"), ui->ListBox1);
    N2->setObjectName(QStringLiteral("N2"));
    connect(N2, &QAction::triggered, ui->ListBox1, &QListView::selectAll);
    N1 = new QAction(QStringLiteral("сбросить выделение"), ui->ListBox1);
    N1->setObjectName(QStringLiteral("N1"));
    connect(N1, &QAction::triggered, ui->ListBox1, &QListView::clearSelection);
    ui->ListBox1->addAction(N2);
    ui->ListBox1->addAction(N1);

    connect(ui->Edit1, &QLineEdit::returnPressed, this, &TForm71::listfiles);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm71::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm71::Button2Click);
    // Closed (Esc, the title bar, the program's close-down), the window drops its listing and
    // waits for nothing; shown again, it lists anew.
    widgets::stopwhenclosed(*this, [this] { stoplisting(); });
    adjustSize();
}

TForm71::~TForm71()
{
    // A read on its way ends by itself (a large folder's early); nobody waits for it.
    if (listing_) listing_->stop = true;
    const std::lock_guard lock(handover_->mutex);
    handover_->window = nullptr;
}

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
    stoplisting();
    files_->setStringList({});
    const QString folder = selectedfolder();
    // The folder gone stays said until another is listed.
    if (folder.isEmpty()) return;
    listed_ = folder;
    auto listing = std::make_shared<Listing>();
    listing_ = listing;
    ui->Label2->setText(readingnote);
    ui->Button1->setEnabled(false);
    // A thread of its own for each listing: a read that hangs (a disk that does not answer)
    // holds no later one.
    platform::startloosethread([handover = handover_, listing, folder, filter = ui->Edit1->text(),
                                start = listingstart] {
        if (start) start(listing->stop);
        QStringList files = listfolderfiles(folder, filter, &listing->stop);
        const std::lock_guard lock(handover->mutex);
        TForm71* window = handover->window;
        if (!window || listing->stop) return;
        QMetaObject::invokeMethod(
            window,
            [window, listing, files = std::move(files)] { window->takelisting(listing, files); },
            Qt::QueuedConnection);
    });
}

void TForm71::stoplisting()
{
    if (!listing_) return;
    listing_->stop = true;
    listing_.reset();
    ui->Label2->clear();
    ui->Button1->setEnabled(true);
}

void TForm71::takelisting(const std::shared_ptr<Listing>& listing, const QStringList& files)
{
    // Replaced or dropped since (its files were already on their way).
    if (listing != listing_) return;
    listing_.reset();
    files_->setStringList(files);
    ui->Label2->clear();
    ui->Button1->setEnabled(true);
    emit listingfinished();
}

void TForm71::foldergone(const QString& folder)
{
    if (QDir::cleanPath(folder) != listed_) return;
    stoplisting();
    files_->setStringList({});
    ui->Label2->setText(widgets::foldergonenote + QStringLiteral(": ") + folder);
}

void TForm71::showEvent(QShowEvent* event)
{
    listfiles();
    QDialog::showEvent(event);
}

void TForm71::Button1Click()
{
    // The folder is still being read: nothing of it is in the list yet (the button is off
    // meanwhile, and the label says why).
    if (listing_) return;
    // Gone since the tree last looked: nothing of it is added.
    if (!listed_.isEmpty() && !QFileInfo(listed_).isDir()) {
        foldergone(listed_);
        messages_.showmessage(QStringLiteral(
            "Выбранной папки больше нет на диске!\n\rПожалуйста, выберите другую папку."));
        return;
    }
    // The selected rows in list order, each once however the selection was made.
    const QStringList all = files_->stringList();
    std::vector<char> chosen(size_t(all.size()), 0);
    qsizetype count = 0;
    for (const QItemSelectionRange& range : ui->ListBox1->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (chosen[size_t(row)]) continue;
            chosen[size_t(row)] = 1;
            ++count;
        }
    }
    QStringList added;
    if (count == 0 || count == all.size()) {
        added = all;
    } else {
        added.reserve(count);
        for (qsizetype row = 0; row < all.size(); ++row)
            if (chosen[size_t(row)]) added << all[row];
    }
    appendlinks(links_, added);
    emit linklistchanged();
}

void TForm71::Button2Click()
{
    links_.clear();
    emit linklistchanged();
}

} // namespace hv::app

#include "moc_link_input_windows.cpp"
