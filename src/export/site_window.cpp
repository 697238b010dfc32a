#include "export/site_window.h"

#include "export/macro_insertion.h"
#include "export/site_generator.h"
#include "export/window_support.h"
#include "platform/messages.h"
#include "text/files/text_files.h"
#include "ui_custom_code_window.h"
#include "ui_site_window.h"
#include "widgets/folder_tree.h"
#include "widgets/memo_text.h"
#include "widgets/modal_windows.h"
#include "widgets/window_work.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace hv::exporting {

namespace {

QString openfailed(const QString& path)
{
    return QStringLiteral("Не удается открыть файл \"") + path + u'"';
}

bool blanktext(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; });
}

} // namespace

TForm32::TForm32(platform::Messages& messages, const QString& programfolder, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm32>()), messages_(messages),
      programfolder_(programfolder)
{
    ui->setupUi(this);
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
}

TForm32::~TForm32() = default;

void TForm32::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QPlainTextEdit* memos[] = {ui->Memo1, ui->Memo2, ui->Memo3};
    for (QPlainTextEdit* memo : memos) memo->clear();
    for (int k = 0; k < 3; ++k) {
        bool ok = false;
        const QString path = programfolder_ + customfiles[k];
        // The files are made by this window when it closes: before that a block is empty, which
        // is no error to greet a first start with.
        if (!QFileInfo::exists(path)) continue;
        const QString text = readsidefile(path, &ok);
        if (!ok) {
            messages_.showerror(openfailed(path));
            break;
        }
        widgets::setmemotext(memos[k], lftext(text));
    }
}

void TForm32::done(int result)
{
    const QPlainTextEdit* memos[] = {ui->Memo1, ui->Memo2, ui->Memo3};
    for (int k = 0; k < 3; ++k)
        writesidefile(programfolder_ + customfiles[k], crlftext(widgets::memotext(memos[k])));
    QDialog::done(result);
}

TForm31::TForm31(const documents::DocumentSource& project, platform::Messages& messages,
                 const QString& programfolder, const QString& openfolder, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm31>()), project_(project), messages_(messages),
      programfolder_(programfolder)
{
    ui->setupUi(this);
    ui->SynEdit1->sethtmlhighlighting(true);
    ui->SynEdit1->setlinenumbers(true);
    ui->SynEdit1->setwordwrap(true);
    tree_ = new widgets::FolderTree(ui->STW1holder);
    tree_->setprogramfolder(programfolder_);
    if (!openfolder.isEmpty()) tree_->openat(openfolder);
    tree_->setObjectName(QStringLiteral("STW1"));
    tree_->setAccessibleName(QStringLiteral("папка сохранения сайта"));
    auto* holder = new QVBoxLayout(ui->STW1holder);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(tree_);
    custom_ = new TForm32(messages_, programfolder_, this);

    // A right click chooses as well, so it changes the output folder too.
    connect(tree_, &widgets::FolderTree::folderchosen, this, [this](const QString& path) {
        gonefolder_.clear();
        ui->Label7->setText(QStringLiteral("путь сохранения: ") + path);
    });
    // The folder chosen removed or renamed on the disk: no site goes there, and the label says
    // so at once.
    connect(tree_, &widgets::FolderTree::chosenfoldergone, this, [this](const QString& path) {
        gonefolder_ = path;
        showfolder();
    });
    tree_->addfoldermenu(messages_);

    const std::pair<QPushButton*, const char*> macros[] = {
        {ui->Button3, "<HV_META!>"},    {ui->Button4, "<HV_MENU!>"},
        {ui->Button5, "<HV_CONTENT!>"}, {ui->Button6, "<HV_CUSTOM!>"},
        {ui->Button7, "<HV_CUSTOM2!>"}, {ui->Button8, "<HV_CUSTOM3!>"},
        {ui->Button11, "<HV_TITLE!>"},  {ui->Button12, "<HV_DESCRIPTION!>"},
        {ui->Button14, "<HV_TAGS!>"},
    };
    for (const auto& [button, tag] : macros) {
        const QString text = QString::fromLatin1(tag);
        connect(button, &QPushButton::clicked, this, [this, text] {
            findorinsertmacro(*ui->SynEdit1, text, messages_);
            ui->SynEdit1->setFocus();
        });
    }
    connect(ui->Button10, &QPushButton::clicked, this, &TForm31::filebutton);
    connect(ui->Button2, &QPushButton::clicked, this, [this] { widgets::openmodal(*custom_); });
    connect(ui->Button1, &QPushButton::clicked, this, &TForm31::Button1Click);
    connect(ui->Button9, &QPushButton::clicked, this, &TForm31::stop);
    // The program's close-down hides the window without asking it to close: a run in its first
    // pass ends as stopped all the same, and says nothing while the program goes. (A close the
    // user asks for keeps the window until the run has ended and said it was stopped.)
    widgets::stopwhenclosed(*this, [this] {
        if (!running_) return;
        closedduringrun_ = true;
        stop();
    });
}

TForm31::~TForm31()
{
    site_stop_flag = true;
    if (worker_) worker_->wait();
}

void TForm31::openwindow()
{
    widgets::openmodal(*this);
}

void TForm31::showcount(int doc_count)
{
    ui->Label1->setText(QStringLiteral("документов к генерации сайта: ") +
                        QString::number(doc_count));
}

QString TForm31::outputfolder() const
{
    return tree_->currentpath();
}

void TForm31::choosefolder(const QString& path)
{
    if (!tree_->selectfolder(path)) return;
    gonefolder_.clear();
    showfolder();
}

void TForm31::showfolder()
{
    const QString folder = outputfolder();
    if (folder.isEmpty() && !gonefolder_.isEmpty())
        ui->Label7->setText(QStringLiteral("путь сохранения: ") + gonefolder_ +
                            QStringLiteral(" (") + widgets::foldergonenote + u')');
    else
        ui->Label7->setText(QStringLiteral("путь сохранения: ") + folder);
}

void TForm31::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui->SynEdit1->clear();
    const QString path = programfolder_ + sitetemplatefile;
    bool ok = false;
    const QString text = readsidefile(path, &ok);
    if (ok)
        widgets::setmemotext(ui->SynEdit1, lftext(text));
    else
        messages_.showerror(openfailed(path));
    showfolder();
}

void TForm31::savetemplate()
{
    writesidefile(programfolder_ + sitetemplatefile, crlftext(widgets::memotext(ui->SynEdit1)));
}

void TForm31::closeEvent(QCloseEvent* event)
{
    site_stop_flag = true;
    if (running_) {
        closepending_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TForm31::done(int result)
{
    site_stop_flag = true;
    if (running_) {
        closepending_ = true;
        return;
    }
    savetemplate();
    QDialog::done(result);
}

void TForm31::filebutton()
{
    const QString path = messages_.getopenfilename(
        QString(), QString(), QStringLiteral("txt файлы (*.txt);;все файлы (*)"));
    if (!path.isEmpty()) ui->SynEdit1->replaceselection(QStringLiteral("<FILE=") + path + u'>');
}

void TForm31::Button1Click()
{
    if (running_) return;
    // Gone since the tree last looked: said on the label, and no site is made.
    tree_->checkchosen();
    if (outputfolder().isEmpty()) {
        messages_.showmessage(sitefoldermissing);
        return;
    }
    SiteOptions o;
    o.templatetext = crlftext(widgets::memotext(ui->SynEdit1));
    // A missing or emptied template gives a site of empty pages; the user hears of it first.
    if (blanktext(o.templatetext) && !messages_.askyesno(siteemptytemplate)) return;
    site_stop_flag = false;
    closedduringrun_ = false;
    o.menuopen = ui->Edit1->text();
    o.menuclose = ui->Edit2->text();
    o.listopen = ui->Edit3->text();
    o.listclose = ui->Edit4->text();
    o.announcelength = ui->Edit5->text();
    o.titleopen = ui->Edit6->text();
    o.titleclose = ui->Edit7->text();
    o.titleatstart = ui->CheckBox1->isChecked();
    o.sitename = ui->Edit8->text();
    o.php = ui->CheckBox2->isChecked();
    o.utf8 = ui->RadioButton3->isChecked();
    o.language = ui->ComboBox1->currentText();
    o.folder = outputfolder();
    for (int k = 0; k < 3; ++k) o.custom[k] = readsidefile(programfolder_ + customfiles[k]);
    running_ = true;
    ui->Button1->setEnabled(false);
    ui->Button9->setEnabled(true);
    auto docs = std::make_shared<const ExportDocuments>(takeexportdocuments(project_));
    auto result = std::make_shared<SiteResult>();
    const ExportProgress progress = queuedpercent(this, [this](int percent) {
        ui->StatusBar1->showMessage(QStringLiteral("выполнено: %1%").arg(percent));
    });
    std::atomic<bool>* stopflag = &site_stop_flag;
    QThread* worker = QThread::create([docs, o, result, progress, stopflag] {
        *result = generatesite(*docs, o, *stopflag, progress);
    });
    worker_ = worker;
    connect(worker, &QThread::finished, this, [this, worker, result] {
        worker->deleteLater();
        finishrun(*result);
    });
    worker->start();
}

void TForm31::finishrun(const SiteResult& result)
{
    running_ = false;
    ui->Button1->setEnabled(true);
    ui->Button9->setEnabled(false);
    if (closedduringrun_) {
        // The program's close-down ended the run: no box may hold the program's end.
    } else if (!result.replaceddocument.isEmpty()) {
        messages_.showmessage(sitewouldreplacedocument.arg(result.replaceddocument));
    } else if (result.stopped) {
        messages_.showmessage(sitestopped);
    } else if (!result.failedfile.isEmpty()) {
        messages_.showerror(QStringLiteral("Не удалось сохранить файл ") + result.failedfile);
    } else {
        messages_.showmessage(sitedone);
        if (ui->CheckBox3->isChecked())
            messages_.showinfolder(result.indexfile, platform::OpenPurpose::courtesy);
    }
    ui->StatusBar1->clearMessage();
    emit runfinished();
    if (closepending_) {
        closepending_ = false;
        close();
    }
}

} // namespace hv::exporting

#include "moc_site_window.cpp"
