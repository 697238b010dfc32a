/*
 * Drives the window that shows a CSV table in a grid and changes it by whole columns and rows,
 * with a second grid for a table to merge in. Quick changes run inside the click handler; long
 * ones are CsvOperation objects stepped in short timer slices on the window's thread, and those
 * that use the network go through a CsvWebRun. The two long kinds share busy_ and stop_: a start
 * sets the first and clears the second, and the end clears busy_ and emits operationended. The
 * table is copied to a snapshot before such a change, which gives one level of undo until an edit,
 * a load or a restore drops it.
 */
#include "export/csv_editor_window.h"

#include "export/csv_web.h"
#include "net/request_settings.h"
#include "platform/messages.h"
#include "text/core/letter_case.h"
#include "text/files/file_helpers.h"
#include "text/rules/regex_dialect.h"
#include "ui_csv_editor_window.h"
#include "widgets/maker_addresses.h"
#include "widgets/memo_text.h"
#include "widgets/window_work.h"

#include <QComboBox>
#include <QCompleter>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>

#include <cmath>

namespace hv::exporting {

namespace {

const QString csv_filter = QStringLiteral("CSV файлы (*.csv)");
// A slice of an operation ends after this long, and the window handles its events.
constexpr int slice_ms = 25;
// The table is redrawn once every so many rows. The first slice ends at the first redraw, so the
// first rows, the gauge and a live stop button come at once on any machine, however fast the rest
// of the operation is.
constexpr int redraw_rows = 100;

// The memo's text with CR LF line ends, as the routines read it.
QString memotext(const QPlainTextEdit* memo)
{
    QString text = widgets::memotext(memo);
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

} // namespace

TForm78::TForm78(platform::Messages& messages, RequestSettings& requests,
                 const QString& programfolder, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm78>()), messages_(messages),
      requests_(requests), model_(new CsvTableModel(this)), model2_(new CsvTableModel(this))
{
    ui->setupUi(this);
    ui->sg->setModel(model_);
    ui->sg2->setModel(model2_);
    ui->Edit1->setText(programfolder + QStringLiteral("content/images/"));
    // The picture size is read as typed, letter case included ("Large" is no size of its own):
    // the box neither completes nor matches its items ignoring case, nor adds what is typed.
    ui->ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // Only an editable combo box has a completer, hence the test for null.
    if (QCompleter* completer = ui->ComboBox1->completer())
        completer->setCaseSensitivity(Qt::CaseSensitive);
    const QList<QWidget*> panels = {ui->Panel1, ui->Panel2,  ui->Panel3, ui->Panel4,
                                    ui->Panel5, ui->Panel6,  ui->Panel7, ui->Panel8,
                                    ui->Panel9, ui->Panel10, ui->Panel11};
    for (QWidget* panel : panels) panel->hide();
    ui->Button7->hide();
    ui->Button13->hide();
    setupcommands();
    setupspinrules();
    slices_.setObjectName(QStringLiteral("slices"));
    // With interval 0 the timer fires again once the waiting events are handled, so an operation
    // runs on without a pause while clicks and redraws still get their turn between slices.
    slices_.setInterval(0);
    connect(&slices_, &QTimer::timeout, this, &TForm78::runslice);
    // Closing the window, or the program, ends the operation under way as "остановить" does.
    widgets::stopwhenclosed(*this, [this] { stopwork(); });
}

// The models and the run are all children of the window, and the base destructor would delete them
// in the order they were added, the models first. The run refers to the table inside model_, so it
// is deleted by hand here, while both models still exist.
TForm78::~TForm78()
{
    // The run's thread ends with its aborted transfer before the table goes.
    delete webrun_;
    webrun_ = nullptr;
}

// Only asks for the end. A sliced operation sees stop_ before its next step, a web run is told
// directly, and the cleaning up follows in runslice() or in the handler of the run's finished
// signal. A call with nothing under way leaves no trace, as the next start clears stop_.
void TForm78::stopwork()
{
    stop_ = true;
    if (webrun_) webrun_->stop();
}

void TForm78::openwindow()
{
    // Modal over every window of the program without a nested loop (QDialog::open would make it
    // modal to its parent only).
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void TForm78::setupcommands()
{
    QStyle* s = style();
    const struct {
        QToolButton* button;
        QStyle::StandardPixmap icon;
    } icons[] = {
        {ui->ToolButton1, QStyle::SP_DialogOpenButton},
        {ui->ToolButton3, QStyle::SP_DialogSaveButton},
        {ui->ToolButton2, QStyle::SP_FileIcon},
        {ui->ToolButton9, QStyle::SP_DialogDiscardButton},
        {ui->ToolButton5, QStyle::SP_FileDialogNewFolder},
        {ui->ToolButton6, QStyle::SP_DirIcon},
        {ui->ToolButton8, QStyle::SP_FileDialogListView},
        {ui->ToolButton11, QStyle::SP_ToolBarHorizontalExtensionButton},
        {ui->ToolButton12, QStyle::SP_FileDialogContentsView},
        {ui->ToolButton14, QStyle::SP_ComputerIcon},
        {ui->ToolButton13, QStyle::SP_FileDialogInfoView},
        {ui->ToolButton15, QStyle::SP_TrashIcon},
        {ui->ToolButton16, QStyle::SP_FileDialogDetailedView},
        {ui->ToolButton18, QStyle::SP_ArrowBack},
    };
    for (const auto& i : icons) i.button->setIcon(s->standardIcon(i.icon));

    connect(ui->ToolButton1, &QToolButton::clicked, this, &TForm78::ToolButton1Click);
    connect(ui->ToolButton3, &QToolButton::clicked, this, &TForm78::ToolButton3Click);
    connect(ui->ToolButton2, &QToolButton::clicked, this, &TForm78::ToolButton2Click);
    connect(ui->ToolButton5, &QToolButton::clicked, this, &TForm78::ToolButton5Click);
    connect(ui->ToolButton18, &QToolButton::clicked, this, &TForm78::loadtablefromstringlist);
    // Each row ties a tool button to the panel it shows or hides and to the button that closes
    // that panel. Panel1 is not among them: opencsv2() shows it once the second table is loaded.
    const struct {
        QToolButton* toggle;
        QWidget* panel;
        QPushButton* close;
    } panels[] = {
        {ui->ToolButton6, ui->Panel2, ui->Button3},    {ui->ToolButton8, ui->Panel3, ui->Button8},
        {ui->ToolButton9, ui->Panel4, ui->Button10},   {ui->ToolButton11, ui->Panel5, ui->Button12},
        {ui->ToolButton12, ui->Panel6, ui->Button15},  {ui->ToolButton14, ui->Panel7, ui->Button17},
        {ui->ToolButton13, ui->Panel8, ui->Button20},  {ui->ToolButton15, ui->Panel9, ui->Button22},
        {ui->ToolButton16, ui->Panel11, ui->Button25},
    };
    for (const auto& p : panels) {
        // Copied out of the row because the lambda outlives this local array.
        QWidget* panel = p.panel;
        connect(p.toggle, &QToolButton::clicked, this, [this, panel] { togglepanel(panel); });
        connect(p.close, &QPushButton::clicked, panel, &QWidget::hide);
    }
    connect(ui->Button2, &QPushButton::clicked, ui->Panel1, &QWidget::hide);

    connect(ui->Button1, &QPushButton::clicked, this, &TForm78::Button1Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm78::Button4Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TForm78::Button5Click);
    connect(ui->Button6, &QPushButton::clicked, this, &TForm78::Button6Click);
    connect(ui->Button9, &QPushButton::clicked, this, &TForm78::Button9Click);
    connect(ui->Button11, &QPushButton::clicked, this, &TForm78::Button11Click);
    connect(ui->Button14, &QPushButton::clicked, this, &TForm78::Button14Click);
    connect(ui->Button16, &QPushButton::clicked, this, &TForm78::Button16Click);
    connect(ui->Button19, &QPushButton::clicked, this, &TForm78::Button19Click);
    connect(ui->Button21, &QPushButton::clicked, this, &TForm78::Button21Click);
    connect(ui->Button24, &QPushButton::clicked, this, &TForm78::Button24Click);
    connect(ui->Button23, &QPushButton::clicked, this, &TForm78::stopwork);
    // The web runs have a stop button each, Button13 for the script and Button7 for the pictures,
    // while Button23 serves the sliced operations. These two vanish at the click, before the run
    // has really ended; the handler of its end hides them again for runs that end by themselves.
    connect(ui->Button13, &QPushButton::clicked, this, [this] {
        stopwork();
        ui->Button13->hide();
    });
    connect(ui->Button7, &QPushButton::clicked, this, [this] {
        stopwork();
        ui->Button7->hide();
    });
    connect(ui->Button18, &QPushButton::clicked, this, [this] {
        ui->Edit3->setText(QStringLiteral("http://127.0.0.1/csv_test.php"));
        ui->Edit4->setText(QStringLiteral("data"));
    });

    // The search-and-replace panel's helpers: the separator and "{skip}" put at the caret, the
    // two help pages.
    ui->Memo2->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* memo2menu = new QMenu(this);
    QAction* n1 = memo2menu->addAction(QStringLiteral("вставить разделитель"));
    n1->setObjectName(QStringLiteral("N1"));
    connect(n1, &QAction::triggered, this,
            [this] { ui->Memo2->insertPlainText(QStringLiteral("|")); });
    connect(ui->Memo2, &QWidget::customContextMenuRequested, this,
            [this, memo2menu](const QPoint& at) { memo2menu->popup(ui->Memo2->mapToGlobal(at)); });
    connect(ui->Label14, &QLabel::linkActivated, this,
            [this] { ui->Memo2->insertPlainText(QStringLiteral("{skip}")); });
    using widgets::MakerAddress;
    for (const auto& help : {std::pair{ui->Label15, MakerAddress::HelpRegularExpressions},
                             std::pair{ui->Label16, MakerAddress::HelpSkipMacro}}) {
        widgets::showwhenaddressset(help.first, help.second);
        const MakerAddress which = help.second;
        connect(help.first, &QLabel::linkActivated, this,
                [this, which] { messages_.shellopen(widgets::makeraddress(which)); });
    }

    // The table's column commands, on the column of the focused cell.
    ui->sg->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    // Each command is a plain function on a table and a column counted from 1. columncommand()
    // finds the column, takes the snapshot and redraws, so a new command needs only a row here.
    const struct {
        const char* name;
        const char16_t* text;
        void (*command)(CsvTable&, int);
    } commands[] = {
        {"N2", u"скопировать содержимое столбца в соседний (правый)", &copycolumnright},
        {"N3",
         u"скопировать содержимое столбца в соседний (правый) без замены содержимого не пустых "
         u"ячеек правого столбца",
         &fillemptyright},
        {"N4", u"очистить столбец", &clearcolumn},
    };
    for (const auto& c : commands) {
        QAction* action = popup->addAction(QString::fromUtf16(c.text));
        action->setObjectName(QString::fromLatin1(c.name));
        auto* command = c.command;
        connect(action, &QAction::triggered, this, [this, command] { columncommand(command); });
    }
    connect(ui->sg, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& at) { popup->popup(ui->sg->viewport()->mapToGlobal(at)); });

    // Grid events: an edit or a move by the user ends what undo could bring back; Qt's header
    // moves are visual only, so the data moves and the headers go back to their order.
    connect(model_, &CsvTableModel::celledited, this, [this] { dropsnapshot(); });
    for (QTableView* view : {ui->sg, ui->sg2}) {
        CsvTableModel* model = view == ui->sg ? model_ : model2_;
        const bool first = view == ui->sg;
        for (QHeaderView* header : {view->verticalHeader(), view->horizontalHeader()}) {
            header->setSectionsMovable(true);
            header->setHighlightSections(false);
            const bool rows = header == view->verticalHeader();
            connect(header, &QHeaderView::sectionMoved, this,
                    [this, header, model, rows, first](int, int from, int to) {
                        // moveSection() below emits sectionMoved itself, within the call. Without
                        // this flag the move back would be taken for another move by the user and
                        // be answered with one more.
                        if (movingback_) return;
                        movingback_ = true;
                        header->moveSection(to, from);
                        movingback_ = false;
                        // During an operation the header still goes back to its order, but the
                        // data stays where it is.
                        if (busy_) return;
                        // The header counts from 0 and the table from 1: dragging the first row to
                        // the third place gives from 0 and to 2, so moverow(1, 3). As the headers
                        // are put back every time, the visual positions equal the data's
                        // positions.
                        if (rows)
                            model->moverow(from + 1, to + 1);
                        else
                            model->movecolumn(from + 1, to + 1);
                        // The snapshot holds the first table only, so moves in the second one
                        // leave it valid.
                        if (first) dropsnapshot();
                    });
        }
        view->verticalHeader()->setDefaultSectionSize(22);
        view->horizontalHeader()->setDefaultSectionSize(90);
    }

    // Both signals are needed: typing changes the pair on the caret's line, and moving the caret
    // picks another line without changing the text.
    connect(ui->Memo1, &QPlainTextEdit::textChanged, this, &TForm78::selectplacedcols);
    connect(ui->Memo1, &QPlainTextEdit::cursorPositionChanged, this, &TForm78::selectplacedcols);
    // The panel can be resized without the window, and its gauge and button are placed by hand, so
    // eventFilter() watches it for resizes.
    ui->Panel10->installEventFilter(this);
}

// Fills the table that links the spin boxes to the grid. A row holds the spin box, whether it
// gives a column (true) or a starting row (false), the view to select in, the partner that gives
// the other half, the widget it enables and the condition for that. SpinEdit4 and SpinEdit5, for
// one, are the column and the starting row of the same selection, and each names the other as
// partner.
void TForm78::setupspinrules()
{
    auto notzero = [](QSpinBox* s) { return [s] { return s->value() != 0; }; };
    auto notzerowith = [](QSpinBox* s, auto filled) {
        return [s, filled] { return s->value() != 0 && filled(); };
    };
    // CheckBox1 depends on the key columns of both tables, so the two spin boxes carry the same
    // condition and either can turn it on or off.
    auto keys = [this] { return ui->SpinEdit1->value() != 0 && ui->SpinEdit2->value() != 0; };
    auto edit2 = [this] { return !ui->Edit2->text().isEmpty(); };
    auto memo2 = [this] { return !ui->Memo2->toPlainText().isEmpty(); };
    auto edit3 = [this] { return !ui->Edit3->text().isEmpty(); };
    auto edit5 = [this] { return !ui->Edit5->text().isEmpty(); };
    QTableView* sg = ui->sg;
    spinrules_ = {
        {ui->SpinEdit1, true, sg, nullptr, ui->CheckBox1, keys},
        {ui->SpinEdit2, true, ui->sg2, nullptr, ui->CheckBox1, keys},
        {ui->SpinEdit3, true, sg, nullptr, ui->Button4, notzero(ui->SpinEdit3)},
        {ui->SpinEdit4, true, sg, ui->SpinEdit5, ui->Button4, notzero(ui->SpinEdit4)},
        {ui->SpinEdit5, false, sg, ui->SpinEdit4, nullptr, {}},
        {ui->SpinEdit6, true, sg, ui->SpinEdit7, ui->Button6, notzero(ui->SpinEdit6)},
        {ui->SpinEdit7, false, sg, ui->SpinEdit6, nullptr, {}},
        {ui->SpinEdit10, true, sg, nullptr, nullptr, {}},
        {ui->SpinEdit11, true, sg, ui->SpinEdit12, ui->Button11,
         notzerowith(ui->SpinEdit11, edit2)},
        {ui->SpinEdit12, false, sg, ui->SpinEdit11, nullptr, {}},
        {ui->SpinEdit13, true, sg, ui->SpinEdit14, ui->Button14,
         notzerowith(ui->SpinEdit13, memo2)},
        {ui->SpinEdit14, false, sg, ui->SpinEdit13, nullptr, {}},
        {ui->SpinEdit15, true, sg, ui->SpinEdit16, ui->Button16,
         notzerowith(ui->SpinEdit15, edit3)},
        {ui->SpinEdit16, false, sg, ui->SpinEdit15, nullptr, {}},
        {ui->SpinEdit17, true, sg, ui->SpinEdit18, ui->Button19,
         notzerowith(ui->SpinEdit17, edit5)},
        {ui->SpinEdit18, false, sg, ui->SpinEdit17, nullptr, {}},
        {ui->SpinEdit19, true, sg, ui->SpinEdit20, ui->Button21, notzero(ui->SpinEdit19)},
        {ui->SpinEdit20, false, sg, ui->SpinEdit19, nullptr, {}},
        {ui->SpinEdit21, true, sg, ui->SpinEdit22, ui->Button24, notzero(ui->SpinEdit21)},
        {ui->SpinEdit22, false, sg, ui->SpinEdit21, nullptr, {}},
    };
    // The lambdas keep an index and look the rule up at each change, so the list has to be
    // complete before this loop and keep its order afterwards.
    for (size_t i = 0; i < spinrules_.size(); ++i) {
        QSpinBox* spin = spinrules_[i].spin;
        connect(spin, &QSpinBox::valueChanged, this, [this, i] { applyspinrule(spinrules_[i]); });
        spin->installEventFilter(this);
    }
    // The texts beside the spin edits enable the same buttons.
    auto rerun = [this](QSpinBox* spin) {
        // rule.run is tested before the condition is called: rules without a widget have an empty
        // function there, and calling one throws. The text fields go through this shorter way,
        // which leaves the selection in the grid alone.
        for (const SpinRule& rule : spinrules_)
            if (rule.spin == spin && rule.run) rule.run->setEnabled(rule.enabled());
    };
    connect(ui->Edit2, &QLineEdit::textChanged, this, [rerun, this] { rerun(ui->SpinEdit11); });
    connect(ui->Memo2, &QPlainTextEdit::textChanged, this,
            [rerun, this] { rerun(ui->SpinEdit13); });
    connect(ui->Edit3, &QLineEdit::textChanged, this, [rerun, this] { rerun(ui->SpinEdit15); });
    connect(ui->Edit5, &QLineEdit::textChanged, this, [rerun, this] { rerun(ui->SpinEdit17); });
}

// Shows in the grid what the spin boxes point at. With 3 in a column box and 5 in its partner,
// either box selects column 3 from row 5 down; a column box without a partner selects from row 1.
// Runs at each change of value and each time the box gets the focus.
void TForm78::applyspinrule(const SpinRule& rule)
{
    // The spin box's bounds correct the value: columns 0 and up, rows 1 and up.
    const int column =
        rule.column ? rule.spin->value() : (rule.partner ? rule.partner->value() : 0);
    const int fromrow =
        rule.column ? (rule.partner ? rule.partner->value() : 1) : rule.spin->value();
    // Only a column box scrolls the view, so changing the starting row doesn't move the grid under
    // the user.
    selectcolumn(rule.view, column, fromrow, rule.column);
    // While an operation runs the widget is left as it is, so that Button21, which its handler
    // turns off for the run, isn't turned on again by a change of the spin box.
    if (rule.run && !busy_) rule.run->setEnabled(rule.enabled());
}

// Takes the column and the starting row counted from 1, as the spin boxes do, and turns them into
// the model's indexes from 0. Column 0, meaning none chosen, and columns past the last one clear
// the selection.
void TForm78::selectcolumn(QTableView* view, int column, int fromrow, bool scroll)
{
    QItemSelectionModel* selection = view->selectionModel();
    const QAbstractItemModel* model = view->model();
    if (column <= 0 || column > csv_column_count) {
        selection->clearSelection();
        return;
    }
    const int rows = model->rowCount();
    // A start past the end falls back to the last row: 50 in a table of 20 rows gives 20, so index
    // 19, and one cell is selected. The inner max keeps the upper bound at 1 or more for a model
    // without rows, since std::clamp needs its bounds in order.
    const int first = std::clamp(fromrow, 1, std::max(rows, 1)) - 1;
    selection->select(
        QItemSelection(model->index(first, column - 1), model->index(rows - 1, column - 1)),
        QItemSelectionModel::ClearAndSelect);
    // Scrolls sideways only: the target is the row already at the top of the view, so the column
    // comes into sight and the vertical position stays. rowAt() gives -1 where there is no row,
    // which the max turns into 0.
    if (scroll) view->scrollTo(model->index(std::max(view->rowAt(0), 0), column - 1));
}

// Many spin boxes share the one selection of a grid, so a box that gets the focus selects its own
// column again. The event is only observed and goes on to the base class, and the spin box still
// handles it.
bool TForm78::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        for (const SpinRule& rule : spinrules_)
            if (rule.spin == watched) applyspinrule(rule);
    } else if (watched == ui->Panel10 && event->type() == QEvent::Resize) {
        layoutprogress();
    }
    return QDialog::eventFilter(watched, event);
}

void TForm78::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutmerge();
    layoutprogress();
}

void TForm78::layoutmerge()
{
    // Half the window's height, with halves rounded to the even number in the default rounding
    // mode: a height of 601 gives 300, and 603 gives 302.
    ui->Panel1->setFixedHeight(int(std::nearbyint(height() / 2.0)));
}

void TForm78::layoutprogress()
{
    // For a panel 600 wide the gauge covers 8 to 493 and the button 503 to 593, which leaves a gap
    // of 10 between them and 7 at the right edge. The gauge never gets narrower than 10, even in a
    // panel too narrow for both.
    const int width = ui->Panel10->width();
    ui->Gauge1->setGeometry(8, 5, std::max(width - 115, 10), 20);
    ui->Button23->setGeometry(width - 97, 2, 90, 26);
}

void TForm78::togglepanel(QWidget* panel)
{
    panel->setVisible(!panel->isVisible());
}

// Has to be called before the table is changed. Each call replaces the snapshot before it, so undo
// reaches back over the last change only.
void TForm78::savetabletostringlist()
{
    snapshot_ = model_->table().tolines();
    hassnapshot_ = true;
    ui->ToolButton18->setEnabled(!busy_);
}

// Restoring uses the snapshot up: it is dropped afterwards, so the undo can't itself be undone. An
// operation under way blocks it, as that operation works on the same table.
void TForm78::loadtablefromstringlist()
{
    if (!hassnapshot_ || busy_) return;
    model_->table().filllines(snapshot_);
    model_->refresh();
    dropsnapshot();
}

void TForm78::dropsnapshot()
{
    snapshot_.clear();
    hassnapshot_ = false;
    ui->ToolButton18->setEnabled(false);
}

// Turns off editing in the first grid, undo, and the buttons that load or clear a table. The
// buttons that start operations aren't touched here; their handlers test busy_ and return, so a
// new handler that changes the table needs that test too.
void TForm78::setbusy(bool busy)
{
    busy_ = busy;
    model_->seteditable(!busy);
    ui->ToolButton18->setEnabled(!busy && hassnapshot_);
    for (QWidget* w :
         {static_cast<QWidget*>(ui->ToolButton1), static_cast<QWidget*>(ui->ToolButton2),
          static_cast<QWidget*>(ui->ToolButton5)})
        w->setEnabled(!busy);
}

// A failed load returns before the snapshot is dropped; a successful one ends the undo, since the
// snapshot belongs to the table that was there before.
bool TForm78::loadcsv(const QString& path)
{
    const CsvLoad load = loadcsvfile(path, model_->table());
    if (!load.ok) {
        messages_.showmessage(QStringLiteral("Программе не удалось загрузить файл ") + path);
        return false;
    }
    dropsnapshot();
    model_->refresh();
    ui->sg->scrollToTop();
    ui->sg->horizontalScrollBar()->setValue(0);
    // Makes the first cell current, so a column command chosen right after loading acts on column
    // 1.
    ui->sg->setCurrentIndex(model_->index(0, 0));
    // The picture folder follows the file: loading C:/shop/goods.csv sets C:/shop/images/. This
    // replaces whatever the field held, the path set by the constructor included.
    ui->Edit1->setText(QFileInfo(path).absolutePath() + QStringLiteral("/images/"));
    if (load.cutlines > 0) messages_.showmessage(cutlinesmessage(load.cutlines));
    return true;
}

bool TForm78::savecsv(const QString& path)
{
    if (savecsvfile(path, model_->table())) {
        messages_.showmessage(QStringLiteral("Сохранено: ") + path);
        return true;
    }
    messages_.showmessage(QStringLiteral("Не удалось сохранить файл ") + path);
    return false;
}

// Leaves the snapshot and the picture folder alone, as both belong to the first table.
bool TForm78::opencsv2(const QString& path)
{
    const CsvLoad load = loadcsvfile(path, model2_->table());
    if (!load.ok) {
        messages_.showmessage(QStringLiteral("Программе не удалось загрузить файл ") + path);
        return false;
    }
    model2_->refresh();
    ui->Panel1->show();
    layoutmerge();
    if (load.cutlines > 0) messages_.showmessage(cutlinesmessage(load.cutlines));
    return true;
}

void TForm78::ToolButton1Click()
{
    if (busy_) return;
    const QString path = messages_.getopenfilename(QString(), QString(), csv_filter);
    if (!path.isEmpty()) loadcsv(path);
}

void TForm78::ToolButton3Click()
{
    const QString path = messages_.getsavefilename(QString(), QString(), csv_filter);
    if (!path.isEmpty()) savecsv(path);
}

// Takes no snapshot and drops the one there is, so clearing can't be undone; the question is asked
// for that reason.
void TForm78::ToolButton2Click()
{
    if (busy_) return;
    if (!messages_.askyesno(QStringLiteral("Уверены, что хотите очистить таблицу?"))) return;
    model_->table().cleargrid();
    model_->refresh();
    ui->sg->scrollToTop();
    ui->sg->horizontalScrollBar()->setValue(0);
    dropsnapshot();
}

void TForm78::ToolButton5Click()
{
    if (busy_) return;
    const QString path = messages_.getopenfilename(QString(), QString(), csv_filter);
    if (!path.isEmpty()) opencsv2(path);
}

void TForm78::showprogress()
{
    ui->Gauge1->setValue(0);
    ui->Panel10->show();
    layoutprogress();
}

void TForm78::hideprogress()
{
    ui->Panel10->hide();
}

// Starts a sliced operation; the caller has made sure that none is running. The first step runs
// only when control is back in the event loop. `ended` gets true if the operation came to its own
// end and false if it was stopped, and may be empty.
void TForm78::startoperation(std::unique_ptr<CsvOperation> operation, bool progress,
                             std::function<void(bool)> ended)
{
    // Comes before the first step, so that undo brings back the table as it was. It may turn the
    // undo button on, and setbusy() below turns it off until the end.
    savetabletostringlist();
    stop_ = false;
    setbusy(true);
    if (progress) showprogress();
    operation_ = std::move(operation);
    ended_ = std::move(ended);
    operationrows_ = 0;
    // The scroll position at the start, put back after the redraws that follow each hundred rows
    // and the last row.
    toprow_ = ui->sg->verticalScrollBar()->value();
    slices_.start();
}

// Does as many steps as fit in one slice. The time is looked at between steps only, so a single
// slow step can make a slice longer. The slice then either leaves the timer running for the next
// one or closes the operation.
void TForm78::runslice()
{
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    bool ended = false;
    bool changed = false;
    const bool firstslice = operationrows_ == 0;
    while (clock.elapsed() < slice_ms) {
        if (stop_.load()) {
            ended = true;
            break;
        }
        if (!operation_->step()) {
            ended = done = true;
            break;
        }
        changed = true;
        if (++operationrows_ % redraw_rows == 0) {
            operation_->checkpoint();
            model_->refresh();
            ui->sg->verticalScrollBar()->setValue(toprow_);
            // Marks the rows so far as drawn. A later slice that takes 250 rows from a multiple of
            // 100 redraws at 100 and 200, and the remaining 50 set the flag again for one redraw
            // at its end.
            changed = false;
            if (firstslice) break;
        }
    }
    ui->Gauge1->setValue(operation_->percent());
    if (!ended) {
        if (changed) model_->refresh();
        emit sliceended();
        return;
    }
    // The timer stops before anything else, because the callback below may show a message. If that
    // ran its own event loop, the timer would step an operation that has already ended.
    slices_.stop();
    // Called after a stop as well as after the last step, so the operation can close what it has
    // done so far; the redraw comes after it for that reason.
    operation_->finish();
    model_->refresh();
    ui->sg->verticalScrollBar()->setValue(toprow_);
    hideprogress();
    setbusy(false);
    const auto ended_call = std::move(ended_);
    ended_ = nullptr;
    if (ended_call) ended_call(done);
    // The operation goes only after the callback: those of Button9Click() and Button21Click() read
    // the number of deleted rows through a plain pointer into it.
    operation_.reset();
    emit operationended();
}

void TForm78::Button1Click()
{
    if (busy_) return;
    // The options are copied at the start, so changes to the fields during the merge have no
    // effect on it.
    const MergeOptions options{ui->SpinEdit1->value(), ui->SpinEdit2->value(), memotext(ui->Memo1),
                               ui->CheckBox1->isChecked()};
    startoperation(std::make_unique<CsvMerge>(model_->table(), model2_->table(), options), true,
                   [this](bool done) {
                       if (done) messages_.showmessage(QStringLiteral("Готово!"));
                   });
}

void TForm78::Button9Click()
{
    if (busy_) return;
    auto operation = std::make_unique<CsvDuplicates>(model_->table(), ui->SpinEdit10->value());
    // Taken before the move below, which leaves the unique_ptr empty. The callback ignores its
    // argument, so a stopped run also tells how many it deleted, unless the window was closed.
    CsvDuplicates* duplicates = operation.get();
    startoperation(std::move(operation), true, [this, duplicates](bool) {
        if (isVisible())
            messages_.showmessage(QStringLiteral("Удалено: ") +
                                  QString::number(duplicates->deleted()) + u'!');
    });
}

void TForm78::Button21Click()
{
    if (busy_ || model_->table().getlastrow() == 0) return;
    const RowCleaning mode = ui->RadioButton7->isChecked()   ? RowCleaning::contains
                             : ui->RadioButton8->isChecked() ? RowCleaning::notcontains
                                                             : RowCleaning::empty;
    // Looking for rows by their text needs a text; the search for empty ones ignores the field, so
    // it may stay blank there.
    if (mode != RowCleaning::empty && ui->Memo3->toPlainText().isEmpty()) {
        messages_.showmessage(QStringLiteral("Сначала заполните текстовое поле"));
        return;
    }
    ui->Button21->setEnabled(false);
    auto operation =
        std::make_unique<CsvRowCleaning>(model_->table(), ui->SpinEdit19->value(),
                                         ui->SpinEdit20->value(), mode, memotext(ui->Memo3));
    CsvRowCleaning* cleaning = operation.get();
    startoperation(std::move(operation), true, [this, cleaning](bool) {
        if (isVisible())
            messages_.showmessage(QStringLiteral("Удалено строк - ") +
                                  QString::number(cleaning->deleted()));
        // The same condition as in the rule of SpinEdit19, read afresh because the value may have
        // changed during the run.
        ui->Button21->setEnabled(ui->SpinEdit19->value() != 0);
    });
}

void TForm78::Button24Click()
{
    if (busy_) return;
    CellFunctionOptions options;
    options.includeempty = ui->CheckBox4->isChecked();
    // The open page chooses the function, so the order of the pages in the form matters: indexes 0
    // to 3 have their cases, and any other deletes tags.
    switch (ui->PageControl1->currentIndex()) {
    case 0:
        options.function = CellFunction::addtext;
        options.before = ui->Edit6->text();
        options.after = ui->Edit7->text();
        break;
    case 1:
        options.function = ui->RadioButton10->isChecked()   ? CellFunction::lowercase
                           : ui->RadioButton11->isChecked() ? CellFunction::capitalize
                                                            : CellFunction::uppercase;
        break;
    case 2:
        options.function = CellFunction::trim;
        break;
    case 3:
        options.function = CellFunction::htmltotext;
        options.keptTags = memotext(ui->Memo4);
        break;
    default:
        options.function = CellFunction::deletetags;
        options.tags = memotext(ui->Memo5);
        break;
    }
    startoperation(std::make_unique<CsvCellFunctions>(model_->table(), ui->SpinEdit21->value(),
                                                      ui->SpinEdit22->value(), options),
                   true, {});
}

void TForm78::Button6Click()
{
    if (busy_) return;
    savetabletostringlist();
    addids(model_->table(), ui->SpinEdit6->value(), ui->SpinEdit7->value(), ui->SpinEdit8->value(),
           ui->SpinEdit9->value(), ui->CheckBox2->isChecked());
    model_->refresh();
}

void TForm78::Button11Click()
{
    if (busy_) return;
    savetabletostringlist();
    splitcells(model_->table(), ui->SpinEdit11->value(), ui->SpinEdit12->value(),
               ui->Edit2->text());
    model_->refresh();
}

void TForm78::Button14Click()
{
    if (busy_) return;
    savetabletostringlist();
    // A wrong expression is reported and the handler goes on to the redraw, so replacements made
    // before the error would show. The snapshot is already taken, and undo covers them.
    try {
        replaceincells(model_->table(), ui->SpinEdit13->value(), ui->SpinEdit14->value(),
                       memotext(ui->Memo2), !ui->CheckBox3->isChecked());
    } catch (const RegexError& error) {
        messages_.showmessage(QStringLiteral("Ошибка в регулярном выражении ") + error.pattern() +
                              QStringLiteral(": ") + error.reason());
    }
    model_->refresh();
}

void TForm78::Button19Click()
{
    if (busy_) return;
    const QString factortext = pricefactortext(ui->Edit5->text());
    // The prepared text goes back into the field before it is read, so after an error the user
    // sees exactly what was refused. That return comes before the snapshot, so a bad factor
    // doesn't cost the earlier undo.
    ui->Edit5->setText(factortext);
    const auto factor = readpricefactor(factortext);
    if (!factor) {
        messages_.showmessage(
            QStringLiteral("Множитель имеет некорректный формат. Работа функции остановлена"));
        return;
    }
    const PriceAction action = ui->RadioButton3->isChecked()   ? PriceAction::multiply
                               : ui->RadioButton4->isChecked() ? PriceAction::divide
                               : ui->RadioButton5->isChecked() ? PriceAction::subtract
                                                               : PriceAction::add;
    savetabletostringlist();
    recalculateprices(model_->table(), ui->SpinEdit17->value(), ui->SpinEdit18->value(), *factor,
                      action);
    model_->refresh();
}

// The counterpart of startoperation() for runs that use the network: the same snapshot, flags and
// final signal, but the run reports by hooks and a signal instead of being stepped by the timer.
// `start` is called once, last, when everything is connected.
void TForm78::startwebrun(QPushButton* stopbutton, const std::function<void(CsvWebRun&)>& start,
                          std::function<void(const WebRunEnd&)> ended)
{
    savetabletostringlist();
    stop_ = false;
    setbusy(true);
    stopbutton->setText(QStringLiteral("остановить"));
    stopbutton->show();
    WebRunHooks hooks;
    // The button doubles as the progress display: after 12 of 340 rows it reads "12/340" before
    // its usual word.
    hooks.onrow = [stopbutton](int shown, int total) {
        stopbutton->setText(QString::number(shown) + u'/' + QString::number(total) +
                            QStringLiteral(" остановить"));
    };
    // Redraws the one cell that changed, where the sliced operations refresh the whole model.
    hooks.changed = [this](int row, int column) { model_->cellchanged(row, column); };
    webrun_ = new CsvWebRun(model_->table(), std::move(hooks), this);
    connect(webrun_, &CsvWebRun::finished, this,
            [this, stopbutton, ended = std::move(ended)](const WebRunEnd& end) {
                stopbutton->hide();
                setbusy(false);
                // A run that its window's close ended tells nothing: the user has left it.
                if (isVisible()) ended(end);
                // This code runs inside a signal of the run itself, so the object can't be deleted
                // on the spot; it goes when the event loop gets control again. The null pointer
                // then keeps stopwork() and the destructor from touching it.
                webrun_->deleteLater();
                webrun_ = nullptr;
                emit operationended();
            });
    start(*webrun_);
}

void TForm78::Button16Click()
{
    if (busy_) return;
    const ScriptOptions options{ui->Edit3->text(), ui->Edit4->text(), ui->SpinEdit15->value(),
                                ui->SpinEdit16->value()};
    startwebrun(
        ui->Button13, [options](CsvWebRun& run) { run.startscript(options); },
        [this](const WebRunEnd& end) {
            if (end.failed > 0) messages_.showmessage(scriptfailuresmessage(end.failed));
        });
}

void TForm78::Button4Click()
{
    if (busy_) return;
    PictureOptions options;
    options.keycolumn = ui->SpinEdit3->value();
    options.picturecolumn = ui->SpinEdit4->value();
    options.startrow = ui->SpinEdit5->value();
    options.overwrite = ui->CheckBox777->isChecked();
    options.download = ui->RadioButton1->isChecked();
    options.folder = ui->Edit1->text();
    options.separator = ui->Edit9->text();
    options.count = ui->SpinEdit26->value();
    options.sizecode = picturesizecode(ui->ComboBox1->currentText());
    const RequestServices services{&requests_, nullptr, nullptr};
    startwebrun(
        ui->Button7, [options, services](CsvWebRun& run) { run.startpictures(options, services); },
        [this, options](const WebRunEnd& end) {
            // The run reports the folder it used, and the field is rewritten only if that differs
            // from what was asked for.
            if (end.folder != options.folder) ui->Edit1->setText(end.folder);
            if (end.nofolder) messages_.showmessage(picture_folder_message);
        });
}

void TForm78::Button5Click()
{
    const QString folder = ui->Edit1->text();
    ensurefolder(folder);
    messages_.shellopen(folder);
}

// Counted from 1 like the table's columns, so 0 is free to mean that no cell is current.
int TForm78::currentcolumn() const
{
    const QModelIndex current = ui->sg->currentIndex();
    return current.isValid() ? current.column() + 1 : 0;
}

void TForm78::columncommand(void (*command)(CsvTable&, int))
{
    if (busy_) return;
    const int column = currentcolumn();
    // Without a current cell nothing happens, and returning before the snapshot keeps the earlier
    // undo.
    if (column == 0) return;
    savetabletostringlist();
    command(model_->table(), column);
    model_->refresh();
    model_->redrawcols();
}

// Shows the columns that the caret's line of the merge list pairs up. "O2-5" is lowered and loses
// its letter to become "2-5", which selects column 2 in the second grid and column 5 in the first.
void TForm78::selectplacedcols()
{
    QString line = lowercasetext(ui->Memo1->textCursor().block().text());
    line.remove(u'o');
    const qsizetype dash = line.indexOf(u'-');
    if (dash < 0) {
        ui->sg->selectionModel()->clearSelection();
        ui->sg2->selectionModel()->clearSelection();
        return;
    }
    // A side that isn't a number becomes 0, for which selectcolumn() clears that grid; "x-5" still
    // selects column 5 in the first grid.
    const int from = strictint(line.left(dash)).value_or(0);
    const int to = strictint(line.mid(dash + 1)).value_or(0);
    selectcolumn(ui->sg, to, 1, true);
    selectcolumn(ui->sg2, from, 1, true);
}

} // namespace hv::exporting

#include "moc_csv_editor_window.cpp"
