/*
 * Runs the export window: it shows the panel of the chosen target, gathers the controls into
 * options and passes them to a writer on a worker thread. The export buttons build their options
 * on the GUI thread, runexport adds a snapshot of the project, and finishexport reports the
 * outcome. running_ keeps a second export from starting and holds back closing, while
 * closepending_ remembers a close asked for meanwhile. The count that recount stores sizes the
 * date schedules, so it has to follow the selection. The template settings move between controls
 * and file as one Shablon, loaded on show and saved on close.
 */
#include "export/import_export_window.h"

#include "export/line_tagged_writers.h"
#include "export/publication_dates.h"
#include "export/publication_schedule_window.h"
#include "export/template_editor_window.h"
#include "export/template_export.h"
#include "export/window_support.h"
#include "platform/messages.h"
#include "text/core/letter_case.h"
#include "text/files/file_helpers.h"
#include "ui_import_export_window.h"
#include "ui_publication_schedule_window.h"
#include "widgets/modal_windows.h"
#include "widgets/settings_binder.h"

#include <QCloseEvent>
#include <QThread>
#include <QTreeWidgetItem>

#include <atomic>

namespace hv::exporting {

namespace {

const QString countprefix = QStringLiteral("документов к экспорту: ");

// "xml файлы|*.xml" as a Qt name filter.
QString qtfilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    // A filter without "|" is passed on as it stands, and so is an empty one.
    if (parts.size() < 2) return filter;
    return parts[0] + QStringLiteral(" (") + parts[1] + u')';
}

// A field that must hold a whole number gets `fallback` when it does not (and, for the part
// size, when it holds 0).
void checkwhole(QLineEdit* edit, const QString& fallback, bool zerotoo = false)
{
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    // Empty text and a number too large for int fail in toInt and are replaced as well. Zero is
    // replaced only where zerotoo asks for it, and a negative number stays.
    if (!ok || (zerotoo && value == 0)) edit->setText(fallback);
}

// Text typed into the box must match a list entry exactly, or the first entry takes its place. The
// second test keeps itemText from being asked for index -1 when the list is empty.
void checkcombo(QComboBox* box)
{
    if (box->findText(box->currentText(), Qt::MatchExactly) < 0) box->setCurrentIndex(0);
    if (box->findText(box->currentText(), Qt::MatchExactly) >= 0)
        box->setEditText(box->itemText(box->findText(box->currentText(), Qt::MatchExactly)));
}

} // namespace

TForm15::TForm15(const documents::DocumentSource& project, project::SettingsStore& store,
                 platform::Messages& messages, const QString& programfolder, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm15>()), project_(project), store_(store),
      messages_(messages), programfolder_(programfolder)
{
    ui->setupUi(this);
    // The Windows defaults map into the program folder.
    ui->Edit3->setText(programfolder_ + QStringLiteral("import.xml"));
    ui->Edit14->setText(programfolder_ + QStringLiteral("import_files/"));
    ui->Edit16->setText(programfolder_ + QStringLiteral("import_files/"));
    // Set by hand, because the connection that keeps these tooltips in step with their fields is
    // made only further down.
    ui->Edit14->setToolTip(ui->Edit14->text());
    ui->Edit16->setToolTip(ui->Edit16->text());
    ui->DateTimePicker1->setDate(QDate::currentDate());
    // These three follow CheckBox4 and CheckBox5, whose toggled signal comes only with a change,
    // so their starting state has to be set here.
    ui->CheckBox12->setEnabled(false);
    ui->DateTimePicker1->setEnabled(false);
    ui->CheckBox11->setEnabled(false);
    ui->tw1->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->tw1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    binder_ = new widgets::SettingsBinder(store_, this);
    ui->Edit22->setToolTip(ui->Edit22->text());

    connect(ui->ComboBox1, &QComboBox::currentTextChanged, this, &TForm15::ComboBox1Change);
    // Checked when editing ends and not at each keystroke, or a half-typed name would be replaced
    // by the first entry.
    connect(ui->ComboBox1->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { checkcombo(ui->ComboBox1); });
    connect(ui->ComboBox2->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { checkcombo(ui->ComboBox2); });
    // The window follows its controls however they change: a click, the keyboard, a screen
    // reader's toggle or a value put back from the settings file.
    connect(ui->RadioButton4, &QRadioButton::toggled, this, &TForm15::recount);
    connect(ui->tw1, &QTreeWidget::currentItemChanged, this, &TForm15::recount);
    connect(ui->CheckBox4, &QCheckBox::toggled, this, &TForm15::CheckBox4Click);
    connect(ui->CheckBox5, &QCheckBox::toggled, this, &TForm15::CheckBox5Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm15::Button3Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm15::Button1Click);
    connect(ui->Button15, &QPushButton::clicked, this, &TForm15::Button15Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm15::Button4Click);
    connect(ui->Button6, &QPushButton::clicked, this, &TForm15::Button6Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TForm15::Button5Click);
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::close);
    for (QLineEdit* edit : {ui->Edit14, ui->Edit16, ui->Edit22})
        connect(edit, &QLineEdit::textChanged, edit, &QLineEdit::setToolTip);
    // The inner lambda captures by value, since it runs long after the parameters of this call are
    // gone.
    const auto onleave = [this](QLineEdit* edit, const QString& fallback, bool zerotoo = false) {
        connect(edit, &QLineEdit::editingFinished, this,
                [edit, fallback, zerotoo] { checkwhole(edit, fallback, zerotoo); });
    };
    // The defaults 27 and 2000 stand again in wordpressoptions and Button4Click as fallbacks for
    // the same fields, so a change has to be made in both places.
    onleave(ui->Edit2, QStringLiteral("27"));
    for (QLineEdit* edit : {ui->Edit4, ui->Edit5, ui->Edit6, ui->Edit7, ui->Edit8, ui->Edit10})
        onleave(edit, QStringLiteral("1"));
    onleave(ui->Edit9, QStringLiteral("27"));
    onleave(ui->Edit11, QStringLiteral("2000"), true);
    // Called directly so that the panels match the combo box before its first change signal.
    ComboBox1Change();

    // The template export: its editor, its schedule and the file that keeps both.
    ui->Edit17->setText(programfolder_ + QStringLiteral("import.xml"));
    editor_ = new TForm44(messages_, this);
    schedule_ = new TForm45(this);
    const QString templatepath = programfolder_ + shablonfile;
    // Both hooks keep their own copy of the path, because templatepath ends with the constructor.
    loadtemplatefile = [this, templatepath] { loadshablonfrom(templatepath); };
    savetemplatefile = [this, templatepath] { saveshablonto(templatepath); };
    // Goes through the member at the time of the call instead of copying it, so a savetemplatefile
    // replaced later is used here too, and an empty one is skipped.
    editor_->savetemplatefile = [this] {
        if (savetemplatefile) savetemplatefile();
    };
    schedule_->savetemplatefile = editor_->savetemplatefile;
    editor_->loadfile = [this](const QString& path) { loadshablonfrom(path); };
    editor_->savefile = [this](const QString& path) { saveshablonto(path); };
    connect(ui->Button8, &QPushButton::clicked, this, [this] { widgets::openmodal(*editor_); });
    connect(ui->Button13, &QPushButton::clicked, this, [this] { widgets::openmodal(*schedule_); });
    connect(ui->Button9, &QPushButton::clicked, this, &TForm15::Button9Click);
    connect(ui->Button10, &QPushButton::clicked, this, &TForm15::Button10Click);
    connect(ui->Button11, &QPushButton::clicked, this, [this] {
        const QString path =
            messages_.getsavefilename(QString(), QString(), QStringLiteral("hve файлы (*.hve)"));
        if (!path.isEmpty()) saveshablonto(path);
    });
    // A file loaded here only fills the controls; when the window closes, done writes those values
    // through savetemplatefile.
    connect(ui->Button12, &QPushButton::clicked, this, [this] {
        const QString path =
            messages_.getopenfilename(QString(), QString(), QStringLiteral("hve файлы (*.hve)"));
        if (!path.isEmpty()) loadshablonfrom(path);
    });
}

// Collects the template settings from this window, the editor and the schedule window. It mirrors
// applyshablon field by field: a setting added to only one of the two would not survive saving and
// loading.
Shablon TForm15::shablon() const
{
    Shablon s;
    s.head = editor_->head();
    s.body = editor_->body();
    s.tail = editor_->tail();
    s.edit17 = ui->Edit17->text();
    s.onefile = ui->RadioButton6->isChecked();
    s.replacechars = ui->CheckBox10->isChecked();
    s.scheduled = ui->CheckBox8->isChecked();
    s.onelinecontent = ui->CheckBox9->isChecked();
    s.find = ui->Edit18->text();
    s.with = ui->Edit19->text();
    const Ui::TForm45& f45 = *schedule_->ui;
    s.f45atonce = f45.Edit18->text();
    s.f45interval = f45.Edit19->text();
    s.f45lowest = f45.Edit20->text();
    s.f45highest = f45.Edit21->text();
    s.f45format = f45.Edit22->text();
    s.f45future = f45.Edit23->text();
    s.f45publish = f45.Edit24->text();
    s.f45dateforpublished = f45.CheckBox9->isChecked();
    s.f45backwards = f45.CheckBox10->isChecked();
    s.number = ui->Edit20->text();
    s.step = ui->Edit21->text();
    return s;
}

void TForm15::applyshablon(const Shablon& s)
{
    editor_->settexts(s.head, s.body, s.tail);
    // The radio button for the stored choice is switched on instead of one being switched off,
    // since an exclusive group does not let its checked button be cleared directly.
    ui->Edit17->setText(s.edit17);
    (s.onefile ? ui->RadioButton6 : ui->RadioButton7)->setChecked(true);
    ui->CheckBox10->setChecked(s.replacechars);
    ui->CheckBox8->setChecked(s.scheduled);
    ui->CheckBox9->setChecked(s.onelinecontent);
    ui->Edit18->setText(s.find);
    ui->Edit19->setText(s.with);
    Ui::TForm45& f45 = *schedule_->ui;
    f45.Edit18->setText(s.f45atonce);
    f45.Edit19->setText(s.f45interval);
    f45.Edit20->setText(s.f45lowest);
    f45.Edit21->setText(s.f45highest);
    f45.Edit22->setText(s.f45format);
    f45.Edit23->setText(s.f45future);
    f45.Edit24->setText(s.f45publish);
    f45.CheckBox9->setChecked(s.f45dateforpublished);
    f45.CheckBox10->setChecked(s.f45backwards);
    ui->Edit20->setText(s.number);
    ui->Edit21->setText(s.step);
}

// The message is shown here, so a caller needs the result only to know whether the file was
// written.
bool TForm15::saveshablonto(const QString& path)
{
    if (saveshablon(path, shablon())) return true;
    messages_.showmessage(shablonsavefailed(path));
    return false;
}

void TForm15::loadshablonfrom(const QString& path)
{
    // Starts from what the controls show now, so a setting that loadshablon does not fill keeps
    // its present value. This also covers a failed load, after which s is applied all the same.
    Shablon s = shablon();
    if (!loadshablon(path, s)) messages_.showmessage(shablonloadfailed(path));
    applyshablon(s);
}

TForm15::~TForm15()
{
    // The worker can still report progress meant for this window, so the window waits for it to
    // end before its members go.
    if (worker_) worker_->wait();
}

void TForm15::openwindow()
{
    widgets::openmodal(*this);
}

// Changes the label alone; export_doc_count, which sizes the schedules, stays as recount left it.
void TForm15::showcount(int doc_count)
{
    ui->Label9->setText(countprefix + QString::number(doc_count));
}

// Brings the window up to date each time it is shown, since the project may have changed in
// between. The tree has to be rebuilt before recount, which reads the selection from it and picks
// the first group when there is none.
void TForm15::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (loadtemplatefile) loadtemplatefile();
    rebuildtree();
    ui->ComboBox1->setFocus();
    recount();
    ComboBox1Change();
    // The enabled states are set here by hand, because a check box that already has its value
    // sends no toggled signal.
    const bool wordpress = ui->CheckBox4->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(ui->Edit4), static_cast<QWidget*>(ui->Edit5),
                       static_cast<QWidget*>(ui->Edit6), static_cast<QWidget*>(ui->Edit13)})
        w->setEnabled(wordpress);
    ui->ComboBox2->setEnabled(!wordpress);
    const bool zebrum = ui->CheckBox5->isChecked();
    for (QWidget* w : {ui->Edit7, ui->Edit8, ui->Edit10, ui->Edit12}) w->setEnabled(zebrum);
}

// Ignoring the event keeps the window open while the worker runs; finishexport repeats the close
// once the export has ended.
void TForm15::closeEvent(QCloseEvent* event)
{
    if (running_) {
        closepending_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape reaches done through reject without a close event, so the running test is needed here as
// well as in closeEvent. An ordinary close also arrives here, because QDialog::closeEvent calls
// reject, and so the template settings are saved on either way out.
void TForm15::done(int result)
{
    if (running_) {
        closepending_ = true;
        return;
    }
    if (savetemplatefile) savetemplatefile();
    QDialog::done(result);
}

void TForm15::rebuildtree()
{
    ui->tw1->clear();
    const ExportDocuments docs = takeexportdocuments(project_);
    // Holds the tree item made for each node index and stays null for documents. Pre-order puts a
    // parent before its children, so a group's parent item exists by the time it is looked up.
    std::vector<QTreeWidgetItem*> copies(docs.nodes.size(), nullptr);
    for (const ExportNode& node : docs.nodes) {
        if (!node.group) continue;
        QTreeWidgetItem* parent =
            node.parentindex >= 0 ? copies[size_t(node.parentindex)] : nullptr;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ui->tw1);
        item->setText(0, node.text);
        // The id travels with the item; selectedgroup and selectgroup read it back from this role,
        // as names need not be unique.
        item->setData(0, Qt::UserRole, node.id);
        copies[size_t(node.index)] = item;
    }
    ui->tw1->expandAll();
}

// Without a current item the result is nonode, for which indexofid is expected to find nothing, so
// the range is empty and the count 0.
int TForm15::selectedgroup() const
{
    const QTreeWidgetItem* item = ui->tw1->currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : documents::nonode;
}

// Making the item current triggers recount through currentItemChanged when the selection changes.
// An id that is not in the tree leaves the selection as it was.
void TForm15::selectgroup(int id)
{
    for (QTreeWidgetItemIterator it(ui->tw1); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == id) {
            ui->tw1->setCurrentItem(*it);
            return;
        }
    }
}

// Stores the number of documents the next export covers and shows it. The whole project uses the
// source's own count; a group needs a fresh snapshot, in which the documents below it are counted.
void TForm15::recount()
{
    const bool all = ui->RadioButton4->isChecked();
    ui->tw1->setEnabled(!all);
    if (all) {
        export_doc_count = project_.doc_count();
        ui->Label9->setText(countprefix + QString::number(export_doc_count));
        return;
    }
    // Setting the current item calls recount again through its signal. That inner call finds an
    // item selected and goes straight to counting, so the nesting ends there and the outer call
    // repeats the same count.
    if (!ui->tw1->currentItem() && ui->tw1->topLevelItemCount() > 0)
        ui->tw1->setCurrentItem(ui->tw1->topLevelItem(0));
    export_doc_count = countselected(takeexportdocuments(project_), selectedgroup());
    ui->Label9->setText(countprefix + QString::number(export_doc_count));
}

void TForm15::ComboBox1Change()
{
    const QString target = lowercasetext(ui->ComboBox1->currentText());
    // One row for each target. A null extension and filter mark the targets that do not use the
    // path in Edit3.
    struct Panel {
        const char* name;
        QWidget* box;
        QPushButton* button;
        const char* extension;
        const char* filter;
    };
    const Panel panels[] = {
        {"wordpress", ui->GroupBox1, ui->Button1, "xml", "xml файлы|*.xml"},
        {"zebrum lite", ui->GroupBox3, ui->Button4, "txt", "txt файлы|*.txt"},
        {"satellite-x", ui->GroupBox5, ui->Button6, nullptr, nullptr},
        {"zerber", ui->GroupBox6, ui->Button5, nullptr, nullptr},
        {"по шаблону", ui->GroupBox8, ui->Button9, nullptr, nullptr},
    };
    // The loop goes through all rows even after a match, because the panels of the other targets
    // have to be hidden. A half-typed name matches no row and hides every panel.
    for (const Panel& panel : panels) {
        const bool chosen = target == QString::fromUtf8(panel.name);
        panel.box->setVisible(chosen);
        panel.button->setVisible(chosen);
        if (!chosen) continue;
        if (panel.filter) savefilter_ = QString::fromUtf8(panel.filter);
        // The path follows the target: import.xml becomes import.txt for "zebrum lite" and turns
        // back when "wordpress" is chosen.
        if (panel.extension)
            ui->Edit3->setText(
                withextension(ui->Edit3->text(), QString::fromUtf8(panel.extension)));
    }
}

// Switches the fields that wordpressoptions reads for its schedule. ComboBox2 works the other way
// round and can be used only while the schedule is off.
void TForm15::CheckBox4Click()
{
    const bool on = ui->CheckBox4->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(ui->Edit4), static_cast<QWidget*>(ui->Edit5),
          static_cast<QWidget*>(ui->Edit6), static_cast<QWidget*>(ui->Edit13),
          static_cast<QWidget*>(ui->CheckBox12), static_cast<QWidget*>(ui->DateTimePicker1)})
        w->setEnabled(on);
    ui->ComboBox2->setEnabled(!on);
}

// Switches the fields that Button4Click reads for its schedule.
void TForm15::CheckBox5Click()
{
    const bool on = ui->CheckBox5->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(ui->Edit7), static_cast<QWidget*>(ui->Edit8),
                       static_cast<QWidget*>(ui->Edit10), static_cast<QWidget*>(ui->Edit12),
                       static_cast<QWidget*>(ui->CheckBox11)})
        w->setEnabled(on);
}

void TForm15::Button3Click()
{
    // The dialog opens in the folder of the present path; an empty answer means it was cancelled,
    // and the path stays.
    const QString chosen =
        messages_.getsavefilename(QString(), folderpart(ui->Edit3->text()), qtfilter(savefilter_));
    if (!chosen.isEmpty()) ui->Edit3->setText(chosen);
}

CommonOptions TForm15::commonoptions() const
{
    CommonOptions o;
    o.all = ui->RadioButton4->isChecked();
    // Filled in even when all is set; documentrange looks at the group only when all is false.
    o.selectedgroup = selectedgroup();
    o.titlefromfirstline = ui->RadioButton3->isChecked();
    o.rebasepictures = ui->CheckBox15->isChecked();
    o.picturebase = ui->Edit22->text();
    o.allpictures = ui->CheckBox14->isChecked();
    return o;
}

WordPressOptions TForm15::wordpressoptions() const
{
    WordPressOptions o;
    o.common = commonoptions();
    o.output = ui->Edit3->text();
    o.author = ui->Edit1->text();
    o.minlength = wholenumber(ui->Edit2->text(), 27);
    o.status = ui->ComboBox2->currentText();
    o.comments = ui->CheckBox2->isChecked();
    o.pings = ui->CheckBox3->isChecked();
    o.partkb = wholenumber(ui->Edit11->text(), 2000);
    o.scheduled = ui->CheckBox4->isChecked();
    // The schedule fields are read only when the schedule is on; otherwise o.schedule keeps its
    // default.
    if (o.scheduled) {
        ScheduleParameters p;
        p.atonce = ui->Edit4->text();
        p.interval = ui->Edit5->text();
        p.lowest = ui->Edit6->text();
        p.highest = ui->Edit13->text();
        // The pattern is spelled with the Russian words for year, month, day, hour, minute and
        // second.
        p.format = QStringLiteral("год-месяц-день час:минута:секунда");
        p.futuresuffix = QStringLiteral("@future");
        p.publishsuffix = QStringLiteral("@publish");
        p.dateforpublished = ui->CheckBox12->isChecked();
        p.backwards = ui->CheckBox12->isChecked();
        // The control gives only a date, so the schedule starts at midnight of that day.
        p.start = QDateTime(ui->DateTimePicker1->date(), QTime(0, 0));
        // Made for export_doc_count documents before the worker starts, so random_ is not used on
        // the other thread.
        o.schedule = makepublicationdates(p, export_doc_count, *random_);
    }
    return o;
}

void TForm15::Button1Click()
{
    const WordPressOptions o = wordpressoptions();
    // The lambda holds its own copy of the options, so changing a control during the export does
    // not affect the running writer.
    runexport(ui->Button1, Target::WordPress,
              [o](const ExportDocuments& docs, const ExportProgress& progress) {
                  return writewxr11(docs, o, progress);
              });
}

// Takes the same options as Button1Click and differs only in the writer and in the button that is
// disabled meanwhile.
void TForm15::Button15Click()
{
    const WordPressOptions o = wordpressoptions();
    runexport(ui->Button15, Target::WordPress,
              [o](const ExportDocuments& docs, const ExportProgress& progress) {
                  return writewxr10(docs, o, progress);
              });
}

void TForm15::Button4Click()
{
    ZebrumOptions o;
    o.common = commonoptions();
    o.output = ui->Edit3->text();
    o.minlength = wholenumber(ui->Edit9->text(), 27);
    o.split = ui->CheckBox13->isChecked();
    o.scheduled = ui->CheckBox5->isChecked();
    if (o.scheduled) {
        ScheduleParameters p;
        p.atonce = ui->Edit7->text();
        p.interval = ui->Edit8->text();
        p.lowest = ui->Edit10->text();
        p.highest = ui->Edit12->text();
        p.format = QStringLiteral("год-месяц-день час:минута:секунда");
        p.dateforpublished = ui->CheckBox11->isChecked();
        p.backwards = ui->CheckBox11->isChecked();
        // This schedule starts at the present moment, not at midnight of a picked day as in
        // wordpressoptions.
        p.start = QDateTime::currentDateTime();
        o.schedule = makepublicationdates(p, export_doc_count, *random_);
    }
    runexport(ui->Button4, Target::Zebrum,
              [o](const ExportDocuments& docs, const ExportProgress& progress) {
                  return writezebrumlite(docs, o, progress);
              });
}

void TForm15::Button6Click()
{
    SatelliteOptions o;
    o.common = commonoptions();
    o.folder = ui->Edit14->text();
    o.announcestart = ui->Edit15->text();
    // No button is passed, so none is disabled during the run; running_ alone turns away a second
    // click.
    runexport(nullptr, Target::PerDocument,
              [o](const ExportDocuments& docs, const ExportProgress& progress) {
                  return writesatellitex(docs, o, progress);
              });
}

void TForm15::Button5Click()
{
    ZerberOptions o;
    o.common = commonoptions();
    o.folder = ui->Edit16->text();
    o.rubrics = ui->CheckBox6->isChecked();
    o.tags = ui->CheckBox7->isChecked();
    // PerDocument makes finishexport open what was written instead of showing it in its folder.
    runexport(nullptr, Target::PerDocument,
              [o](const ExportDocuments& docs, const ExportProgress& progress) {
                  return writezerber(docs, o, progress);
              });
}

void TForm15::Button10Click()
{
    const QString chosen =
        messages_.getsavefilename(QString(), folderpart(ui->Edit17->text()), QString());
    if (!chosen.isEmpty()) ui->Edit17->setText(chosen);
}

void TForm15::Button9Click()
{
    TemplateOptions o;
    o.common = commonoptions();
    o.head = editor_->head();
    o.body = editor_->body();
    o.tail = editor_->tail();
    o.output = ui->Edit17->text();
    o.onefile = ui->RadioButton6->isChecked();
    o.onelinecontent = ui->CheckBox9->isChecked();
    o.replacechars = ui->CheckBox10->isChecked();
    o.find = ui->Edit18->text();
    o.with = ui->Edit19->text();
    o.number = ui->Edit20->text();
    o.step = ui->Edit21->text();
    // Said before anything is written: a file whose bytes disagree with its declaration is
    // never made.
    if (const QString problem = templateencodingproblem(o); !problem.isEmpty()) {
        messages_.showmessage(problem);
        return;
    }
    // The dates are drawn only after the encoding test has passed, and with the box off o.schedule
    // keeps its default.
    if (ui->CheckBox8->isChecked())
        o.schedule = makepublicationdates(schedule_->parameters(QDateTime::currentDateTime()),
                                          export_doc_count, *random_);
    runexport(ui->Button9, o.onefile ? Target::TemplateOneFile : Target::TemplatePerDocument,
              [o](const ExportDocuments& docs, const ExportProgress& progress) {
                  return writetemplateexport(docs, o, progress);
              });
}

// Starts job on its own thread and returns at once; the result arrives later in finishexport. Call
// it on the GUI thread, since it reads the project and touches widgets. button may be null.
void TForm15::runexport(
    QPushButton* button, Target target,
    std::function<ExportOutcome(const ExportDocuments&, const ExportProgress&)> job)
{
    if (running_) return;
    running_ = true;
    if (button) button->setEnabled(false);
    // The worker gets a constant snapshot and no access to project_, so the project's tree is not
    // read from two threads. Shared ownership keeps the snapshot alive as long as the thread's
    // function holds it.
    auto docs = std::make_shared<const ExportDocuments>(takeexportdocuments(project_));
    // Written by the worker and read only after its finished signal, so it needs no lock.
    auto outcome = std::make_shared<ExportOutcome>();
    // The status bar may be touched only on the GUI thread, so the percentage is handed over
    // through queuedpercent instead of being shown by the worker.
    const ExportProgress progress = queuedpercent(this, [this](int percent) {
        ui->StatusBar1->showMessage(QStringLiteral(" выполнено: %1%").arg(percent));
    });
    QThread* worker =
        QThread::create([docs, outcome, job, progress] { *outcome = job(*docs, progress); });
    worker_ = worker;
    // With this window as the context object the lambda runs on the window's thread. The
    // connection is made before start, so even a very short job cannot finish unnoticed.
    connect(worker, &QThread::finished, this, [this, worker, button, target, outcome] {
        worker->deleteLater();
        finishexport(button, target, *outcome);
    });
    worker->start();
}

void TForm15::finishexport(QPushButton* button, Target target, const ExportOutcome& outcome)
{
    // Has to be cleared before the close at the end, which closeEvent and done would otherwise
    // hold back again.
    running_ = false;
    if (target == Target::WordPress && outcome.longrecords)
        messages_.showmessage(longrecordsmessage(40000));
    if (target == Target::Zebrum && outcome.longrecords)
        messages_.showmessage(longrecordsmessage(100000));
    // A failed export opens nothing. After success, per-document targets open the written file, a
    // single template file is shown in its folder, and WordPress and Zebrum do so only when
    // CheckBox1 is on.
    if (outcome.failed) {
        messages_.showmessage(savefailedmessage);
    } else if (target == Target::PerDocument || target == Target::TemplatePerDocument) {
        // Showing what was written is a courtesy: a desktop that cannot leaves the window usable
        // at once, and only says so.
        messages_.shellopen(outcome.writtenfile, platform::OpenPurpose::courtesy);
    } else if (target == Target::TemplateOneFile || ui->CheckBox1->isChecked()) {
        messages_.showinfolder(outcome.writtenfile, platform::OpenPurpose::courtesy);
    }
    if (button) button->setEnabled(true);
    ui->StatusBar1->clearMessage();
    // Sent once the button and status bar are restored, but before a postponed close is carried
    // out.
    emit exportfinished();
    if (closepending_) {
        // Cleared before closing, so that the request is used up and does not close the window
        // after a later export.
        closepending_ = false;
        close();
    }
}

} // namespace hv::exporting

#include "moc_import_export_window.cpp"
