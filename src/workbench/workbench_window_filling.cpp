// The workbench window's commands that fill its project: files from the system dialog and from
// the add-files window, the project tags window with its invalid tags, and the automatic rubrics
// with their list window.

#include "text/files/file_helpers.h"
#include "ui_workbench_window.h"
#include "workbench/add_files_window.h"
#include "workbench/document_tree_model.h"
#include "workbench/file_adding.h"
#include "workbench/list_file_windows.h"
#include "workbench/project_tags_window.h"
#include "workbench/rubric_list.h"
#include "workbench/workbench_window.h"

#include <QListWidget>
#include <QSignalBlocker>

namespace hv::workbench {

// Connects the commands that add documents, rubrics and tags to the project, and runs them. The
// add-files, tags and rubric windows are built at first use and kept; the first two reach back
// into this window through callbacks handed over at construction. Commands that add directly call
// showcount() afterwards, while the add-files window does so through its countchanged link.
void TForm12::setupfilling()
{
    connect(ui->ToolButton1, &QAction::triggered, this, &TForm12::addfilesdialogclick);
    connect(ui->ToolButton2, &QAction::triggered, this, &TForm12::addfilesclick);
    connect(ui->ToolButton3, &QAction::triggered, this, &TForm12::autorubricsclick);
    connect(ui->N18, &QAction::triggered, this, [this] { rubricwindow().openwindow(); });
    connect(ui->ToolButton23, &QAction::triggered, this, &TForm12::tagswindowclick);
    showtagswindow = [this] { tagswindowclick(); };
    for (QAction* a :
         {ui->ToolButton1, ui->ToolButton2, ui->ToolButton3, ui->N18, ui->ToolButton23}) {
        wired_ << a;
        a->setEnabled(true);
    }
}

void TForm12::addfilesdialogclick()
{
    // With nothing selected the project's first node becomes the target.
    if (selectednode() == documents::nonode) selectnode(project_.nodeat(0));
    if (!opencurrent()) return;
    // Read only after opencurrent() has succeeded, so the group is the one selected at that point.
    const int group = selectednode();
    if (!project_.isgroup(group)) {
        messages_.showmessage(
            QStringLiteral("Добавить файлы можно только в рубрику!\n\rВыделите нужную рубрику."));
        return;
    }
    const QStringList files = messages_.getopenfilenames(
        QString(),
        last_folder_openfiles == QLatin1String("none") ? QString() : last_folder_openfiles,
        QStringLiteral("htm и html файлы (*.htm *.html);;txt файлы (*.txt);;php файлы (*.php);;"
                       "все файлы (*)"));
    // A cancelled dialog gives an empty list; leaving here keeps the remembered folder and keeps
    // first() off an empty list.
    if (files.isEmpty()) return;
    last_folder_openfiles = folderpart(files.first());
    const PickedFilesResult result = addpickedfiles(project_, group, files);
    // Refused files and the limit are reported separately, so one run can show both messages.
    if (!result.refused.isEmpty()) messages_.showmessage(linebreakfilesmessage(result.refused));
    if (result.limited)
        messages_.showmessage(QStringLiteral("Добавилось только 150 файлов!\n\rДля добавления "
                                             "большего количества документов используйте "
                                             "расширенную функцию."));
    ui->tw1->expand(model_->indexof(group));
    showcount();
}

TForm18& TForm12::addfileswindow()
{
    if (!addfiles_) {
        AddFilesLinks links;
        links.lastfolder = [this] { return last_folder_addfiles; };
        links.setlastfolder = [this](const QString& folder) { last_folder_addfiles = folder; };
        links.countchanged = [this] { showcount(); };
        links.programfolder = programfolder_;
        addfiles_ = new TForm18(project_, messages_, std::move(links), this);
        // Connected inside the creation branch: outside it, each opening would add another
        // connection and the reset would run several times.
        connect(addfiles_, &QDialog::finished, this, [this] {
            if (project_.highlight_on()) project_.resetpodsvetka();
        });
    }
    return *addfiles_;
}

void TForm12::addfilesclick()
{
    addfileswindow().openwindow();
}

TForm53& TForm12::tagswindow()
{
    if (!tags_) {
        TagsWindowLinks links;
        links.selectednode = [this] { return selectednode(); };
        links.showfield = [this](documents::AttributeField field, const QString& value) {
            // Values of other fields are ignored, because Edit1 takes the tags alone.
            if (field != documents::TagsField) return;
            // Blocks the signals of Edit1 until the lambda ends, so filling it does not look like
            // typing to its handlers.
            const QSignalBlocker quiet(ui->Edit1);
            ui->Edit1->setText(value);
        };
        links.cleartags = [this] { cleartags(); };
        tags_ = new TForm53(project_, messages_, programfolder_, std::move(links), this);
    }
    return *tags_;
}

void TForm12::tagswindowclick()
{
    // The folder name is appended without a separator, so programfolder_ has to end with a slash.
    ensurefolder(programfolder_ + QStringLiteral("cache/"));
    if (!readydocuments()) return;
    ListBox1->hide();
    tagswindow().openwindow();
}

TForm35& TForm12::rubricwindow()
{
    if (!rubrics_) rubrics_ = new TForm35(messages_, programfolder_, this);
    return *rubrics_;
}

void TForm12::autorubricsclick()
{
    // The settings come straight from the window's fields, and the window is built if needed, so
    // the command works without it having been opened.
    TForm35& settings = rubricwindow();
    addrubrics(project_, programfolder_, settings.countfield(), settings.randomorder());
    showcount();
}

} // namespace hv::workbench
