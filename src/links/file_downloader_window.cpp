/*
 * Connects the window's controls to a download engine that it refers to but does not own. The list
 * view shows the queue's own model, so rows and the status count follow the workers through the
 * model's change signal. The buttons read the fields and call the engine or its queue, and the
 * engine's finished signal sets the start and pause buttons back. The list and a text editor take
 * turns on screen; whether the editor is visible decides what the edit button does next.
 */
#include "links/file_downloader_window.h"

#include "links/file_downloader.h"
#include "platform/messages.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"
#include "ui_file_downloader_window.h"
#include "widgets/code_edit.h"
#include "widgets/folder_tree.h"
#include "widgets/memo_text.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>

namespace hv::links {

namespace {

const QString listloadingtext = QStringLiteral("идет загрузка списка ссылок...");
const QString listprocessingtext = QStringLiteral("идет обработка списка ссылок...");
const QString editcaption = QStringLiteral("редактировать/добавить ссылки");
const QString finishcaption = QStringLiteral("закончить редактирование");

} // namespace

// The engine must outlive this window, which keeps a reference to it and shows a model that lives
// in its queue.
TForm47::TForm47(LinkToolsContext context, MassDownloadEngine& engine, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm47>()), c_(context), engine_(engine)
{
    ui->setupUi(this);
    ui->Edit1->setText(c_.programfolder + QStringLiteral("content/downloads/"));
    // Set once by hand, since the connection below is made after the text and sees later changes
    // alone.
    ui->Edit1->setToolTip(ui->Edit1->text());
    connect(ui->Edit1, &QLineEdit::textChanged, ui->Edit1, &QWidget::setToolTip);

    ui->ListBox1->setModel(&engine_.queue().model());
    // Delete is caught here while the list has the focus, so in the text editor the key keeps its
    // usual meaning.
    ui->ListBox1->installEventFilter(this);
    ui->SynEdit1->setlinenumbers(true);
    ui->SynEdit1->setwordwrap(true);
    ui->SynEdit1->hide();

    tree_ = new widgets::FolderTree(this);
    tree_->setprogramfolder(c_.programfolder);
    tree_->setObjectName(QStringLiteral("ShellTreeView1"));
    tree_->setAccessibleName(QStringLiteral("папки"));
    tree_->setMinimumWidth(240);
    tree_->hide();
    ui->listrow->addWidget(tree_, 2);
    ui->listrow->setStretch(0, 3);
    ui->listrow->setStretch(1, 3);
    // A chosen folder goes no further than the field. The engine learns of it at the next start,
    // which reads the field.
    connect(tree_, &widgets::FolderTree::folderchosen, this,
            [this](const QString& path) { ui->Edit1->setText(path); });
    // The signal covers the whole application, so focuschanged() has to sort out the moves that
    // concern the tree.
    connect(qApp, &QApplication::focusChanged, this, &TForm47::focuschanged);

    panel0_ = new QLabel(ui->StatusBar1);
    ui->StatusBar1->addWidget(panel0_, 1);

    connect(ui->Button1, &QPushButton::clicked, this, &TForm47::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm47::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm47::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm47::Button4Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TForm47::Button5Click);
    connect(ui->Button6, &QPushButton::clicked, this, &TForm47::Button6Click);
    connect(ui->Button7, &QPushButton::clicked, this, &TForm47::Button7Click);
    connect(&engine_.queue().model(), &project::SettingsList::listchanged, this,
            &TForm47::refreshstatus);
    // The end call: the start button comes back when the last worker has ended, and the pause
    // goes with nothing left to pause.
    connect(&engine_, &MassDownloadEngine::finished, this, [this] {
        showrunning(false);
        refreshstatus();
    });
    // The engine may still be busy from before this window was made, so the buttons take their
    // state from it.
    showrunning(engine_.busy());
    refreshstatus();
}

TForm47::~TForm47()
{
    // The focus moves while the children go, after this window has stopped being one.
    disconnect(qApp, &QApplication::focusChanged, this, &TForm47::focuschanged);
}

QString TForm47::statustext() const
{
    return panel0_->text();
}

void TForm47::refreshstatus()
{
    // Counts the model's rows, not the queue's lines, so the number agrees with the list on
    // screen; lines just taken by a worker are counted until the model catches up.
    panel0_->setText(QStringLiteral(" элементов к загрузке: ") +
                     QString::number(engine_.queue().model().count()));
}

void TForm47::showEvent(QShowEvent* event)
{
    c_.host.localiseform(47);
    QDialog::showEvent(event);
}

// The fields are read at the click; changing them during a run has no effect until the next start.
void TForm47::Button1Click()
{
    MassDownloadOptions o;
    o.savefolder = ui->Edit1->text();
    o.threads = downloadthreadcount(ui->Edit2->text());
    o.rename = ui->CheckBox1->isChecked();
    o.mirror = ui->CheckBox2->isChecked();
    // finished() is queued, so even workers that end at once cannot have it handled before this
    // line: the buttons still end up showing that nothing runs.
    if (engine_.start(o) > 0) showrunning(true);
}

void TForm47::showrunning(bool running)
{
    ui->Button1->setEnabled(!running);
    ui->Button5->setEnabled(running);
}

void TForm47::Button5Click()
{
    // This only asks for the stop. The buttons change when finished() arrives, since workers may
    // still be ending.
    engine_.pause();
}

void TForm47::Button4Click()
{
    // Lines go to the end with no check for duplicates, so a second click queues the same list
    // again.
    engine_.queue().append(c_.store.list(project::keys::link_list)->items());
    refreshstatus();
}

void TForm47::Button6Click()
{
    // Removes the waiting lines; downloads already handed out carry on.
    engine_.queue().clear();
    refreshstatus();
}

void TForm47::deleteselected()
{
    QList<int> rows;
    // The rows are gathered first and removed in one call, as removing them one by one would shift
    // the numbers of those below.
    for (const QModelIndex& i : ui->ListBox1->selectionModel()->selectedRows()) rows << i.row();
    if (rows.isEmpty()) return;
    engine_.queue().removerows(rows);
    refreshstatus();
}

// The first click copies the queue into the editor as text, the second replaces the whole queue
// with that text; nothing is merged line by line.
void TForm47::Button7Click()
{
    if (!ui->SynEdit1->isVisible()) {
        ui->Button7->setEnabled(false);
        ui->SynEdit1->setPlainText(listloadingtext);
        ui->ListBox1->hide();
        ui->SynEdit1->show();
        engine_.queue().sync();
        widgets::setmemotext(ui->SynEdit1, engine_.queue().lines().join(u'\n'));
        ui->SynEdit1->setFocus();
        ui->Button7->setText(finishcaption);
        ui->Button7->setEnabled(true);
        return;
    }
    ui->SynEdit1->hide();
    ui->ListBox1->show();
    ui->Button7->setText(editcaption);
    ui->Button7->setEnabled(false);
    panel0_->setText(listprocessingtext);
    QStringList lines;
    // Empty lines are dropped, so the editor may hold blank ones between links without their being
    // counted.
    for (const QString& line : splitlines(widgets::memotext(ui->SynEdit1)))
        if (!line.isEmpty()) lines << line;
    panel0_->setText(listloadingtext);
    engine_.queue().setlines(lines);
    ui->Button7->setEnabled(true);
    refreshstatus();
}

void TForm47::Button2Click()
{
    if (tree_->isVisible()) {
        tree_->hide();
        return;
    }
    // It opens at the save folder when nothing was chosen in it yet.
    if (tree_->currentpath().isEmpty()) tree_->openat(ui->Edit1->text());
    tree_->show();
    tree_->setFocus();
}

// A click on "..." can move the focus there before the click arrives; hiding the tree at that
// point would make the click open it again. `now` is null when the application loses the focus,
// and the tree hides then too.
void TForm47::focuschanged(QWidget* old, QWidget* now)
{
    // The tree hides when the focus leaves it, except for "..." (whose click toggles it).
    if (!tree_->isVisible() || old != tree_ || now == ui->Button2) return;
    tree_->hide();
}

// Uses the engine's own mapping, so the folder opened is the one a start with this field would
// write to.
void TForm47::Button3Click()
{
    const QString folder = engine_.mapsavefolder(ui->Edit1->text());
    if (!QFileInfo(folder).isDir()) ensurefolder(folder);
    // Checked again after the attempt to create it: whether the folder exists now decides between
    // opening it and the message.
    if (QFileInfo(folder).isDir())
        c_.messages.shellopen(folder);
    else
        c_.messages.showmessage(QStringLiteral("Программа не может создать указанную папку!"));
}

bool TForm47::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->ListBox1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        deleteselected();
        // Reported as handled, so the list itself does not see the key.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace hv::links

#include "moc_file_downloader_window.cpp"
