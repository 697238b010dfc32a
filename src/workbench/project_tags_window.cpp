/*
 * Keeps the tag pool as text in RichEdit1, loaded from the project when the window is shown and
 * stored back when it closes. A collection or an assignment reads its options and copies its
 * documents on the GUI thread, passes them to a worker through startworker, and applies the result
 * on the GUI thread after the thread has ended. A non-null worker_ is the mark of a run: both
 * commands return at once while it is set, and a close is put off until it is cleared. tagstop_ is
 * shared with the worker, which is why it is atomic.
 */
#include "workbench/project_tags_window.h"

#include "platform/messages.h"
#include "ui_project_tags_window.h"
#include "widgets/memo_text.h"
#include "widgets/modal_windows.h"
#include "widgets/window_work.h"
#include "workbench/bulk_operations.h"
#include "workbench/list_file_windows.h"

#include <QLabel>
#include <QShowEvent>
#include <QThread>

namespace hv::workbench {

using namespace documents;

TForm53::TForm53(WorkbenchProject& project, platform::Messages& messages,
                 const QString& programfolder, TagsWindowLinks links, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm53>()), project_(project), messages_(messages),
      programfolder_(programfolder), links_(std::move(links))
{
    ui->setupUi(this);
    ui->RichEdit1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    panel_ = new QLabel(this);
    ui->StatusBar1->addWidget(panel_, 1);
    ui->StatusBar1->setSizeGripEnabled(false);

    connect(ui->Button1, &QPushButton::clicked, this, &TForm53::collect);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm53::assign);
    connect(ui->Button3, &QPushButton::clicked, this, [this] { tform33().openwindow(); });
    connect(ui->Button4, &QPushButton::clicked, this, [this] {
        ui->Button4->setEnabled(false);
        widgets::setmemotext(ui->RichEdit1, withoutduplicatetags(widgets::memotext(ui->RichEdit1)));
        ui->Button4->setEnabled(true);
    });
    connect(ui->Button5, &QPushButton::clicked, ui->RichEdit1, &QPlainTextEdit::clear);
    connect(ui->Button6, &QPushButton::clicked, this, [this] {
        if (messages_.askyesno(QStringLiteral("Подтверждаете действие?"), windowTitle()) &&
            links_.cleartags)
            links_.cleartags();
    });
    // The window has no stop button: its close (and the program's close-down, which hides it)
    // ends a collection or an assignment before its next document.
    widgets::stopwhenclosed(*this, [this] { tagstop_ = true; });
}

// The worker reads tagstop_ through a plain pointer into this object, so its thread has to end
// before the members are destroyed.
TForm53::~TForm53()
{
    if (worker_) worker_->wait();
}

TForm33& TForm53::tform33()
{
    // The window is a Qt child and is also held by tform33_. The member goes first, and a deleted
    // child takes itself off its parent's list, so it is not deleted twice.
    if (!tform33_) tform33_ = std::make_unique<TForm33>(messages_, programfolder_, this);
    return *tform33_;
}

void TForm53::openwindow()
{
    widgets::openmodal(*this);
}

void TForm53::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Loading the pool again then would overwrite edits that reach the project only in
    // done().
    if (event->spontaneous()) return;
    widgets::setmemotext(ui->RichEdit1, showntaglist(project_.tagstext()));
}

// QDialog's accept, reject and close of a visible window all arrive here. While a run goes on
// nothing is stored and the result code is dropped; the close() made at the end of the run comes
// back here with the worker gone.
void TForm53::done(int result)
{
    // A run going on is stopped and ends first; the window closes then.
    if (running()) {
        tagstop_ = true;
        closepending_ = true;
        return;
    }
    // Stored before the base call, which hides the window and tells its listeners, so that they
    // find the project's pool up to date.
    project_.settagstext(storedtaglist(widgets::memotext(ui->RichEdit1)));
    QDialog::done(result);
}

// Copies what a run needs out of the project, so that the worker works on its own data while the
// project stays with the GUI thread. Groups are left out. The id and the slot go along so that a
// result can be put back to its document.
std::vector<TagDocument> TForm53::takedocuments(bool selectedonly) const
{
    std::vector<TagDocument> out;
    const auto take = [&](int id) {
        const WorkbenchProject::NodeData d = project_.nodedata(id);
        const DocumentAttributes a = project_.attributes(d.slot);
        out.push_back({id, d.slot, {d.state, d.slot, d.text}, a.title, a.tags});
    };
    if (selectedonly) {
        const int id = links_.selectednode ? links_.selectednode() : nonode;
        if (project_.contains(id) && !project_.isgroup(id)) take(id);
        return out;
    }
    // The node count includes the groups, so it is an upper bound for the documents.
    out.reserve(size_t(project_.nodecount()));
    for (int i = 0; i < project_.nodecount(); ++i) {
        const int id = project_.nodeat(i);
        if (!project_.isgroup(id)) take(id);
    }
    return out;
}

// Runs work in a new thread and apply on the GUI thread afterwards. Call it only when no run is
// going on, since the reset would destroy a QThread that is still running. apply is also called
// after a stopped run, with whatever work left behind.
void TForm53::startworker(std::function<void()> work, std::function<void()> apply)
{
    // Hiding the window leaves the flag set, with or without a run; a new run would see that old
    // stop if it were not cleared before the start.
    tagstop_ = false;
    worker_.reset(QThread::create(std::move(work)));
    connect(
        worker_.get(), &QThread::finished, this,
        [this, apply = std::move(apply)] {
            // finished is emitted by the thread while it is still winding up, and a QThread may be
            // destroyed only after it has ended.
            worker_->wait();
            // Cleared before apply, the signal and close(), so that running() is false for them;
            // otherwise done() would put the close off once more.
            worker_.reset();
            apply();
            emit runfinished();
            if (closepending_) {
                closepending_ = false;
                close();
            }
        },
        Qt::QueuedConnection);
    worker_->start();
}

void TForm53::collect()
{
    if (running()) return;
    const bool selectedonly = ui->RadioButton1->isChecked();
    // takedocuments would just return an empty list for a group or a missing node; the same test
    // is made here first so that the user gets a message and no worker starts.
    if (selectedonly) {
        const int id = links_.selectednode ? links_.selectednode() : nonode;
        if (!project_.contains(id) || project_.isgroup(id)) {
            messages_.showmessage(
                QStringLiteral("Ни один документ с текстом не выделен. Процедура завершена."));
            return;
        }
    }
    TagCollectionOptions options;
    options.cutendings = ui->CheckBox1->isChecked();
    options.titleweight = ui->CheckBox2->isChecked();
    options.minlength = ui->SpinEdit4->value();
    options.perdocument = ui->SpinEdit2->value();
    const QStringList badwords = readbadkeywords(programfolder_);
    auto documents = std::make_shared<std::vector<TagDocument>>(takedocuments(selectedonly));
    // Goes in as the present pool and is overwritten with the new one. Both functions share its
    // ownership, and apply reads it only after the thread has ended, so it needs no lock.
    auto list = std::make_shared<QString>(widgets::memotext(ui->RichEdit1));
    ui->Button1->setEnabled(false);
    panel_->setText(QStringLiteral(" анализ текста..."));
    const QString folder = programfolder_;
    const std::atomic<bool>* stop = &tagstop_;
    startworker([documents, list, options, badwords, folder,
                 stop] { *list = collecttags(*documents, folder, options, badwords, *list, stop); },
                [this, list] {
                    widgets::setmemotext(ui->RichEdit1, *list);
                    ui->Button1->setEnabled(true);
                    panel_->setText(QString());
                });
}

void TForm53::assign()
{
    if (running()) return;
    ui->Button2->setEnabled(false);
    TagAssignOptions options;
    options.minoccurrences = ui->SpinEdit1->value();
    options.maxtags = ui->SpinEdit3->value();
    options.overwrite = ui->CheckBox3->isChecked();
    // The memo is turned into the pool here because widgets may be used only on the GUI thread.
    const QStringList pool = tagpool(widgets::memotext(ui->RichEdit1));
    // Takes the documents of the whole project, whatever RadioButton1 says; that choice counts for
    // the collection alone.
    auto documents = std::make_shared<std::vector<TagDocument>>(takedocuments(false));
    auto results = std::make_shared<std::vector<AssignedTags>>();
    const QString folder = programfolder_;
    const std::atomic<bool>* stop = &tagstop_;
    startworker([documents, results, pool, options, folder,
                 stop] { *results = assigntags(*documents, folder, pool, options, stop); },
                [this, results] {
                    const int selected = links_.selectednode ? links_.selectednode() : nonode;
                    for (const AssignedTags& r : *results) {
                        // The results belong to the nodes as they were at the start, so one whose
                        // id has left the project since is passed over.
                        if (!project_.contains(r.id)) continue;
                        project_.setattribute(r.slot, TagsField, r.tags);
                        // The workbench shows this document's tags in a field of its own, which
                        // would keep the old text after the attribute has changed.
                        if (r.id == selected && links_.showfield)
                            links_.showfield(TagsField, r.tags);
                    }
                    ui->Button2->setEnabled(true);
                });
}

} // namespace hv::workbench

#include "moc_project_tags_window.cpp"
