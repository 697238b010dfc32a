/*
 * Runs the site scanner's window on top of the crawl engine, along with its two small settings
 * dialogs and the model behind the found-links list. User commands go to the engine, which owns
 * the queue, the seen set and the found links. Its signals, and the commands themselves, lead to
 * syncviews, which takes the changes gathered since the last look and replays them on the store's
 * queue list and the found model. A scan begins in Button1Click, may be cut short by Button2Click
 * and ends in workerended, which resets the controls and may hand the found links to the main
 * window. Settings are read from the store as a snapshot, of which only the exclusion, inclusion
 * and depth parts follow the user's edits during a scan.
 */
#include "links/scanner_window.h"

#include "links/link_filters.h"
#include "links/link_tool_keys.h"
#include "links/scan_engine.h"
#include "net/rotation.h"
#include "platform/messages.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "project/store_listeners.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"
#include "ui_scanner_params_window.h"
#include "ui_scanner_rules_window.h"
#include "ui_scanner_window.h"
#include "widgets/code_edit.h"
#include "widgets/memo_text.h"
#include "widgets/modal_windows.h"
#include "widgets/settings_binder.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>

namespace hv::links {

namespace {

const QString scanstartcaption = QStringLiteral("начать/продолжить сканирование");
const QString scannerloadingtext = QStringLiteral("идет загрузка списка ссылок...");
const QString queueeditcaption = QStringLiteral("редактировать список очереди");
// Doubles as a state marker: the queue's context menu compares Button9's text with it to tell
// whether the editor is open, so both places must use this same constant.
const QString queuefinishcaption = QStringLiteral("закончить редактирование");
// Button14Click reads the queue, the seen set and the found links from these three files, so the
// names have to agree with those the engine's writebackup uses.
const QString backupqueue = QStringLiteral("backup_all.txt");
const QString backupseen = QStringLiteral("backup_all_full.txt");
const QString backupfound = QStringLiteral("backup_urls.txt");

// Ctrl+A selects the memo's whole text.
void selectallonctrla(QPlainTextEdit* memo)
{
    auto* all = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), memo);
    // With widget context the shortcut fires only while this memo has the focus, so several memos
    // in one window can each have Ctrl+A without the key becoming ambiguous.
    all->setContext(Qt::WidgetShortcut);
    QObject::connect(all, &QShortcut::activated, memo, &QPlainTextEdit::selectAll);
}

// The rows come in the selection model's order, which is not necessarily ascending.
QList<int> selectedrows(QListView* view)
{
    QList<int> rows;
    for (const QModelIndex& i : view->selectionModel()->selectedIndexes()) rows << i.row();
    return rows;
}

} // namespace

const QString& ScanFoundModel::notice()
{
    static const QString text = QStringLiteral(
        "Listbox не может отобразить так много ссылок, но они продолжают собираться в фоновом "
        "режиме (для сохранения: клик правой клавишей мыши - сохранить в файл)!");
    return text;
}

// Brings the model up to date with one set of changes. Above notice_limit links the list holds a
// single notice row and no lines, which keeps the view cheap while the engine goes on collecting;
// at or below the limit the lines are replaced or extended.
void ScanFoundModel::apply(const ScanViewChanges& c, qsizetype foundcount)
{
    const bool notice = foundcount > notice_limit;
    if (notice) {
        // The switch to the notice resets the model once. Later calls above the limit return
        // without touching it, so the view is not rebuilt for every batch of links.
        if (!notice_) {
            beginResetModel();
            notice_ = true;
            lines_.clear();
            endResetModel();
        }
        return;
    }
    // Leaving the notice needs a full reset, because the single notice row has no counterpart
    // among the lines. A replaced list also comes whole in founditems, so nothing is appended
    // after it.
    if (c.foundreset || notice_) {
        beginResetModel();
        notice_ = false;
        lines_ = c.foundreset ? c.founditems : lines_;
        endResetModel();
        return;
    }
    if (c.foundappended.isEmpty()) return;
    // Qt takes the last row inclusively, hence the -1: with 3 lines held and 2 appended, rows 3 to
    // 4 are announced. The lines must be added between the begin and end calls.
    beginInsertRows({}, int(lines_.size()), int(lines_.size() + c.foundappended.size() - 1));
    lines_ += c.foundappended;
    endInsertRows();
}

int ScanFoundModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no rows below an item; only the invalid root index has any.
    if (parent.isValid()) return 0;
    return notice_ ? 1 : int(lines_.size());
}

QVariant ScanFoundModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    if (notice_) return notice();
    return lines_.value(index.row());
}

// The fields live in the store, from which readsettings picks them up. livesettingschanged does
// not copy them, so a change made here during a scan reaches the engine with the next start or
// when N20Click applies the queue filters.
TForm90::TForm90(project::SettingsStore& store, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm90>())
{
    ui->setupUi(this);
    selectallonctrla(ui->Memo1);
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
    new widgets::SettingsBinder(store, this);
}

// Defined here because destroying the owned Ui object needs its complete type, which the generated
// header included above supplies.
TForm90::~TForm90() = default;

TForm88::TForm88(project::SettingsStore& store, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm88>())
{
    ui->setupUi(this);
    selectallonctrla(ui->Memo1);
    selectallonctrla(ui->Memo2);
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
    new widgets::SettingsBinder(store, this);
}

TForm88::~TForm88() = default;

// Builds the controls first, then binds them to the store, connects commands, listeners and engine
// signals, and last fills the views. The engine is held by reference and has to outlive the
// window.
TForm48::TForm48(LinkToolsContext context, ScanEngine& engine, Windows windows, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm48>()), c_(context), engine_(engine),
      windows_(std::move(windows))
{
    ui->setupUi(this);
    selectallonctrla(ui->Memo1);
    selectallonctrla(ui->Memo3);
    ui->ListBox1->setModel(&found_);
    ui->SynEdit1->setlinenumbers(true);
    ui->SynEdit1->setwordwrap(true);
    // Binding the loop variable as a reference to the pointer stores each new label in panels_
    // itself. Panels 0, 1, 2 and 4 show counts and panel 3 the download speed.
    for (QLabel*& p : panels_) {
        p = new QLabel(ui->StatusBar1);
        ui->StatusBar1->addWidget(p, 1);
    }

    new widgets::SettingsBinder(c_.store, this);
    ui->Edit2->setToolTip(QStringLiteral("1-") + QString::number(ScanEngine::max_thread_limit));

    // All these handlers share one signature, so a single loop can connect them. Label6 is a push
    // button too, in spite of its name.
    const std::pair<QPushButton*, void (TForm48::*)()> commands[] = {
        {ui->Button1, &TForm48::Button1Click},   {ui->Button2, &TForm48::Button2Click},
        {ui->Button3, &TForm48::Button3Click},   {ui->Button4, &TForm48::Button4Click},
        {ui->Button6, &TForm48::Button6Click},   {ui->Button7, &TForm48::Button7Click},
        {ui->Button9, &TForm48::Button9Click},   {ui->Button10, &TForm48::Button10Click},
        {ui->Button11, &TForm48::Button11Click}, {ui->Button12, &TForm48::Button12Click},
        {ui->Button14, &TForm48::Button14Click}, {ui->Button15, &TForm48::Button15Click},
        {ui->Button17, &TForm48::Button17Click}, {ui->Button18, &TForm48::Button18Click},
        {ui->Label6, &TForm48::Label6Click},
    };
    for (const auto& [b, fn] : commands) connect(b, &QPushButton::clicked, this, fn);
    connect(ui->Button5, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->Edit1, &QLineEdit::returnPressed, this, &TForm48::Button1Click);

    // The live settings reach a running scan at once.
    for (const char* key : {"TForm48.CheckBox6", "TForm48.CheckBox19", "TForm48.CheckBox2",
                            "TForm48.Memo1", "TForm48.Memo3", "TForm48.Edit3", "TForm48.Edit4"})
        listeners_ << c_.store.listen(QString::fromLatin1(key), [this] { livesettingschanged(); });
    // This flag is not part of ScanSettings: the engine keeps it as an atomic of its own, so it
    // bypasses livesettingschanged. The call after the listener hands over the value the store
    // already holds.
    listeners_ << c_.store.listen(QStringLiteral("TForm48.CheckBox1"), [this] {
        engine_.setnoqueuegrowth(c_.store.flag(QStringLiteral("TForm48.CheckBox1")));
    });
    engine_.setnoqueuegrowth(c_.store.flag(QStringLiteral("TForm48.CheckBox1")));
    connect(ui->SpinEdit1, &QSpinBox::valueChanged, this,
            [this](int v) { engine_.setbackupinterval(v); });
    engine_.setbackupfolder(c_.programfolder);

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(1000);
    connect(timer1_, &QTimer::timeout, this, &TForm48::countdown);
    timer2_ = new QTimer(this);
    timer2_->setObjectName(QStringLiteral("Timer2"));
    timer2_->setInterval(1000);
    connect(timer2_, &QTimer::timeout, this, &TForm48::speed);

    // The engine sends listschanged once per look, so the slot has to call takeviewchanges each
    // time; otherwise no further signal would follow.
    connect(&engine_, &ScanEngine::listschanged, this, &TForm48::syncviews);
    connect(&engine_, &ScanEngine::countschanged, this, &TForm48::recheckcounts);
    connect(&engine_, &ScanEngine::workerended, this, &TForm48::workerended);
    // Serves a start that had to wait for workers of an earlier scan. Button1Click saw no threads
    // then and left the pause button disabled, so it is enabled here once the new workers run.
    connect(&engine_, &ScanEngine::started, this, [this] {
        ui->Button2->setEnabled(true);
        ui->Label2->setText(QStringLiteral("потоки (") + QString::number(engine_.threadcount()) +
                            u')');
    });

    ui->ListBox2->installEventFilter(this);
    ui->ListBox1->installEventFilter(this);
    buildmenus();
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), ui->ListBox1);
    find->setContext(Qt::WidgetShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        if (windows_.opensearch) windows_.opensearch(2);
    });
    // The engine exists before this window and may already hold lists and counts, so the views are
    // filled once without waiting for a signal.
    syncviews();
    recheckcounts();
}

QListView* TForm48::queueview() const
{
    return ui->ListBox2;
}

QListView* TForm48::foundview() const
{
    return ui->ListBox1;
}

widgets::CodeEdit* TForm48::queueeditor() const
{
    return ui->SynEdit1;
}

QPushButton* TForm48::startbutton() const
{
    return ui->Button1;
}

QPushButton* TForm48::pausebutton() const
{
    return ui->Button2;
}

QSpinBox* TForm48::backupinterval() const
{
    return ui->SpinEdit1;
}

TForm48::~TForm48()
{
    // The listeners capture this window, so they must be gone from the store before it is; a later
    // settings change would otherwise call into a destroyed object.
    for (int id : listeners_) c_.store.unlisten(id);
}

void TForm48::buildmenus()
{
    ui->ListBox2->setContextMenuPolicy(Qt::CustomContextMenu);
    ui->ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The current item can remain current after it has been deselected, so both helpers also check
    // the selection before they act on it.
    const auto copyselected = [this](QListView* view) {
        const QModelIndex i = view->currentIndex();
        if (i.isValid() && view->selectionModel()->isSelected(i))
            QApplication::clipboard()->setText(i.data().toString());
    };
    const auto openselected = [this](QListView* view) {
        const QModelIndex i = view->currentIndex();
        if (!i.isValid() || !view->selectionModel()->isSelected(i)) {
            c_.messages.showmessage(QStringLiteral("пожалуйста выделите нужный элемент"));
            return;
        }
        c_.messages.shellopen(i.data().toString());
    };
    // The helper lambdas are locals of buildmenus, which has long returned when a menu opens. They
    // are therefore captured by value; a reference would dangle.
    connect(ui->ListBox2, &QWidget::customContextMenuRequested, this, [=, this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(
            QStringLiteral("добавить ссылки из списка парсинга (из главного окна программы)"), this,
            &TForm48::Button11Click);
        menu.addAction(ui->Button9->text() == queuefinishcaption
                           ? queuefinishcaption
                           : QStringLiteral("редактировать список"),
                       this, &TForm48::Button9Click);
        menu.addAction(QStringLiteral("применить фильтры к списку очереди ссылок"), this,
                       &TForm48::N20Click);
        menu.addAction(QStringLiteral("скопировать все"), this,
                       [this] { QApplication::clipboard()->setText(joinlines(engine_.queue())); });
        menu.addAction(QStringLiteral("скопировать выделенную ссылку"), this,
                       [this, copyselected] { copyselected(ui->ListBox2); });
        menu.addAction(QStringLiteral("просмотреть страничку в интернете"), this,
                       [this, openselected] { openselected(ui->ListBox2); });
        menu.addAction(QStringLiteral("поиск по списку ссылок"), this, [this] {
            if (windows_.opensearch) windows_.opensearch(3);
        });
        menu.addAction(QStringLiteral("очистить список"), this, [this] {
            engine_.clearqueue();
            syncviews();
            recheckcounts();
        });
        // For a scrolling view the requested position is in viewport coordinates, so it is the
        // viewport that maps it to the screen. exec blocks until a choice is made, which lets the
        // menu live on the stack.
        menu.exec(ui->ListBox2->viewport()->mapToGlobal(at));
    });
    connect(ui->ListBox1, &QWidget::customContextMenuRequested, this, [=, this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("скопировать все"), this,
                       [this] { QApplication::clipboard()->setText(joinlines(found_.lines())); });
        menu.addAction(QStringLiteral("скопировать выделенную ссылку"), this,
                       [this, copyselected] { copyselected(ui->ListBox1); });
        menu.addAction(QStringLiteral("просмотреть страничку в интернете"), this,
                       [this, openselected] { openselected(ui->ListBox1); });
        menu.addAction(QStringLiteral("поиск по списку ссылок (Ctrl+F)"), this, [this] {
            if (windows_.opensearch) windows_.opensearch(2);
        });
        menu.addAction(QStringLiteral("отсортировать по алфавиту"), this, &TForm48::N13Click);
        menu.addAction(QStringLiteral("сохранить в файл"), this, &TForm48::N12Click);
        menu.addAction(QStringLiteral("очистить список"), this, [this] {
            engine_.clearfound();
            syncviews();
            recheckcounts();
        });
        menu.exec(ui->ListBox1->viewport()->mapToGlobal(at));
    });
}

// Takes a full snapshot of the scan settings from the store. It is not purely a read: depth fields
// that cannot be used are rewritten in the store.
ScanSettings TForm48::readsettings()
{
    project::SettingsStore& s = c_.store;
    ScanSettings o;
    o.exclude = s.flag(QStringLiteral("TForm48.CheckBox6"));
    o.exclusions = splitlines(s.text(QStringLiteral("TForm48.Memo1")));
    o.include = s.flag(QStringLiteral("TForm48.CheckBox19"));
    o.inclusions = splitlines(s.text(QStringLiteral("TForm48.Memo3")));
    o.includeall = s.flag(QStringLiteral("TForm48.CheckBox2"));
    // With "3" and "abc" both depths become 0, which turns the depth test off, and both fields are
    // set to "0" to show it. With "5" and "2" the upper depth is raised to 5.
    if (!readscannerdepth(s.text(project::keys::scanner_depth_from),
                          s.text(project::keys::scanner_depth_to), o.depthfrom, o.depthto)) {
        s.settext(project::keys::scanner_depth_from, QStringLiteral("0"));
        s.settext(project::keys::scanner_depth_to, QStringLiteral("0"));
    }
    o.removeparams = s.flag(QStringLiteral("TForm90.CheckBox1"));
    o.paramnames = s.text(QStringLiteral("TForm90.Memo1"));
    o.queuerules = scannerrules(s.text(QStringLiteral("TForm88.Memo1")));
    o.foundrules1 = scannerrules(s.text(QStringLiteral("TForm88.Memo2")));
    o.filters = readlinkfilters(s);
    // The second rule text for found links comes out of the link filters, so they must have been
    // read by this point.
    o.foundrules2 = scannerrules(o.filters.rules);
    o.prefix = o.filters.automaticprefix ? QString() : o.filters.prefix;
    o.useproxies = s.flag(QStringLiteral("TForm54.CheckBox2"));
    // A pause text that is no number counts as no pause.
    o.pausems = project::readint32(trimtext(s.text(QStringLiteral("TForm48.Edit5")))).value_or(0);
    return o;
}

void TForm48::livesettingschanged()
{
    // Only the live parts change: the rest of the running snapshot stays as the start took it.
    const ScanSettings now = readsettings();
    // This is a copy, so the edits below reach the workers only through setsettings, which hands
    // them over together.
    ScanSettings running = engine_.settings();
    running.exclude = now.exclude;
    running.exclusions = now.exclusions;
    running.include = now.include;
    running.inclusions = now.inclusions;
    running.includeall = now.includeall;
    running.depthfrom = now.depthfrom;
    running.depthto = now.depthto;
    engine_.setsettings(running);
}

QStringList TForm48::mainlist() const
{
    return c_.store.list(project::keys::link_list)->items();
}

// Moves the engine's changes into the two views. Taking them also clears them in the engine, so
// whatever is taken here must be applied here; no other place gets a second chance at it.
void TForm48::syncviews()
{
    const ScanViewChanges changes = engine_.takeviewchanges();
    // Lines are appended before they are taken from the front, since the taken ones may include
    // lines just added. From A, B, C with D appended and two taken, C, D remains.
    project::SettingsList* queue = c_.store.list(keys::scanner_queue.view());
    if (changes.queuereset)
        queue->setitems(changes.queueitems);
    else if (!changes.queueappended.isEmpty() || changes.queuetaken > 0)
        queue->appendandtake(changes.queueappended, changes.queuetaken);
    // Comes last because each returned line carries its final row number. If A goes back to row 0
    // of C, D, the list becomes A, C, D; inserted earlier, it would be counted among the lines to
    // take.
    queue->insertrows(changes.queuereturned);
    found_.apply(changes, engine_.foundcount());
    recheckcounts();
}

// Each count is fetched by a separate call while workers run, so the panels may show slightly
// different moments. The thread label is left alone at zero threads, so the text workerended sets
// stays.
void TForm48::recheckcounts()
{
    panels_[0]->setText(QStringLiteral(" ссылок в очереди: ") +
                        QString::number(engine_.queuecount()));
    panels_[1]->setText(QStringLiteral(" ссылок в очереди (вместе с обработанными): ") +
                        QString::number(engine_.seencount()));
    panels_[2]->setText(QStringLiteral(" найдено ссылок: ") +
                        QString::number(engine_.foundcount()));
    const int failed = engine_.failedcount();
    panels_[4]->setText(failed == 0
                            ? QString()
                            : QStringLiteral(" не удалось загрузить: ") + QString::number(failed));
    if (engine_.threadcount() > 0)
        ui->Label2->setText(QStringLiteral("потоки (") + QString::number(engine_.threadcount()) +
                            u')');
}

QString TForm48::statuspanel(int panel) const
{
    return panel >= 0 && panel < 5 ? panels_[panel]->text() : QString();
}

QString TForm48::threadlabel() const
{
    return ui->Label2->text();
}

void TForm48::showEvent(QShowEvent* event)
{
    c_.host.localiseform(48);
    QDialog::showEvent(event);
}

void TForm48::hideEvent(QHideEvent* event)
{
    // Whichever way the window goes (its close button, Esc, "свернуть"), the search window over
    // its lists goes with it; a minimised window is not gone.
    if (!event->spontaneous() && windows_.closesearch) windows_.closesearch();
    QDialog::hideEvent(event);
}

// Starts a new scan or continues a queue that is not empty. The start button is disabled from here
// until the last worker ends, the pause countdown runs out or a backup is restored.
void TForm48::Button1Click()
{
    // An open queue editor is closed first, so that its lines are in the engine before the check
    // for an empty queue below and before the workers start.
    if (!ui->SynEdit1->isHidden()) Button9Click();
    engine_.resetfailedcount();
    if (c_.services.useragents) c_.services.useragents->restart();
    if (c_.services.proxies)
        c_.services.proxies->loadproxylist(c_.store.list(project::keys::proxy_list)->items());
    recheckcounts();
    const QString start = c_.store.text(QStringLiteral("TForm48.Edit1"));
    if (start.isEmpty() && engine_.queuecount() == 0) {
        c_.messages.showmessage(QStringLiteral("Пожалуйста, введите стартовый url."));
        return;
    }
    int threads = 10;
    const std::optional<int> typed =
        project::readint32(c_.store.text(QStringLiteral("TForm48.Edit2")).trimmed());
    // Text that is no number gives 10 threads, while a number outside the range gives 50, even one
    // that is too small: "abc" becomes 10, "0" and "80" become 50, "7" stays. The corrected value
    // is written back to the field.
    if (!typed) {
        c_.store.settext(QStringLiteral("TForm48.Edit2"), QStringLiteral("10"));
    } else if (*typed < 1 || *typed > ScanEngine::max_thread_limit) {
        threads = ScanEngine::max_thread_limit;
        c_.store.settext(QStringLiteral("TForm48.Edit2"), QStringLiteral("50"));
    } else {
        threads = *typed;
    }
    ui->Button1->setEnabled(false);
    engine_.setbackupinterval(ui->SpinEdit1->value());
    // Samples of the previous scan would distort the first speed figures of this one.
    speedsamples_.clear();
    timer2_->start();
    engine_.start(start, threads, readsettings());
    syncviews();
    // No threads yet means the start is waiting for earlier workers; the started signal then
    // enables the pause button.
    if (engine_.threadcount() > 0) {
        ui->Button2->setEnabled(true);
        ui->Label2->setText(QStringLiteral("потоки (") + QString::number(engine_.threadcount()) +
                            u')');
    }
}

// Only requests the pause and returns, without waiting for the workers. The 50 one-second ticks
// are an upper limit: workerended stops the countdown sooner when the last worker is gone.
void TForm48::Button2Click()
{
    engine_.pause();
    ui->Button2->setEnabled(false);
    countdown_ = 50;
    timer1_->start();
}

void TForm48::countdown()
{
    --countdown_;
    // When the time is up the start button is released even if workers are still alive. That is
    // allowed because the engine lets a new start wait for them.
    if (countdown_ <= 0) {
        ui->Button1->setText(scanstartcaption);
        ui->Button1->setEnabled(true);
        timer1_->stop();
        return;
    }
    ui->Button1->setText(scanstartcaption + QStringLiteral(" (") + QString::number(countdown_) +
                         u')');
}

void TForm48::speed()
{
    // A sample was just added, so first, last and the division have at least one to work with. The
    // first tick after a start compares the sample with itself and shows 0,00.
    speedsamples_ << engine_.loadedcount();
    while (speedsamples_.size() > 10) speedsamples_.removeFirst();
    const double v =
        double(speedsamples_.last() - speedsamples_.first()) / double(speedsamples_.size());
    panels_[3]->setText(u' ' + QString::number(v, 'f', 2).replace(u'.', u',') +
                        QStringLiteral(" документов в секунду"));
}

// Runs after every worker's end, but everything below the early return belongs to the end of the
// whole scan.
void TForm48::workerended(int remaining)
{
    ui->Label2->setText(QStringLiteral("потоки (") + QString::number(remaining) + u')');
    syncviews();
    // With no workers left, running() is still true when a start is waiting for this very moment.
    // The controls must then keep their scanning state, as the new scan is about to begin.
    if (remaining >= 1 || engine_.running()) return;
    ui->Button1->setText(scanstartcaption);
    ui->Button1->setEnabled(true);
    ui->Button2->setEnabled(false);
    timer1_->stop();
    timer2_->stop();
    panels_[3]->clear();
    ui->Label2->setText(QStringLiteral("потоки "));
    if (c_.host.closing()) return;
    c_.messages.beep();
    // The hand-over needs a scan that ran out by itself and the user's option for it; a paused
    // scan only gets its controls reset and the beep.
    if (engine_.stopflag() || !c_.store.flag(QStringLiteral("TForm48.CheckBox3"))) return;
    // The hand-over: the found links in discovery order, also when the list shows the notice.
    Button15Click();
    project::SettingsList* main = c_.store.list(project::keys::link_list);
    // A take count of 0 makes this a plain append. The links come from the engine because the
    // model holds none while it shows the notice.
    main->appendandtake(engine_.found(), 0);
    c_.host.setstatuspanel(0, QStringLiteral(" элементов к обработке: ") +
                                  QString::number(main->count()));
    c_.host.setmainpage(0);
    c_.host.ToolButton2Click();
    c_.host.resizetabs();
    close();
}

void TForm48::Button4Click()
{
    // While the notice is shown the model has no lines to pass on. Unlike the automatic hand-over,
    // this command adds to the main list without clearing it.
    if (found_.shownotice() || found_.rowCount() == 0) return;
    project::SettingsList* main = c_.store.list(project::keys::link_list);
    main->appendandtake(found_.lines(), 0);
    c_.host.setstatuspanel(0, QStringLiteral(" элементов к обработке: ") +
                                  QString::number(main->count()));
}

void TForm48::Button15Click()
{
    project::SettingsList* main = c_.store.list(project::keys::link_list);
    main->clear();
    c_.host.setstatuspanel(0, QStringLiteral(" элементов к обработке ") +
                                  QString::number(main->count()));
}

void TForm48::Button6Click()
{
    // The engine empties the seen set along with the queue, so pages already visited can be queued
    // again by a later scan.
    engine_.clearqueue();
    engine_.resetfailedcount();
    syncviews();
}

void TForm48::Button7Click()
{
    engine_.clearfound();
    engine_.resetfailedcount();
    syncviews();
}

// Toggles between the queue view and the text editor: the first call loads the queue into the
// editor, the next one sends the text back.
void TForm48::Button9Click()
{
    // isHidden() reports whether the editor itself was hidden, whatever the state of the window,
    // whereas isVisible() would also be false while the window is closed.
    if (ui->SynEdit1->isHidden()) {
        ui->Button9->setEnabled(false);
        ui->SynEdit1->show();
        ui->ListBox2->hide();
        ui->SynEdit1->setPlainText(scannerloadingtext);
        widgets::setmemotext(ui->SynEdit1, engine_.queue().join(u'\n'));
        ui->SynEdit1->setFocus();
        ui->Button9->setText(queuefinishcaption);
        ui->Button9->setEnabled(true);
        return;
    }
    ui->SynEdit1->hide();
    ui->ListBox2->show();
    ui->Button9->setText(QStringLiteral("редактировать/добавить ссылки"));
    ui->Button9->setEnabled(false);
    QStringList lines;
    for (const QString& line : widgets::memotext(ui->SynEdit1).split(u'\n'))
        if (!line.isEmpty()) lines << line;
    // The edited text replaces the whole queue, with blank lines dropped. The seen set is left as
    // it is, so a link deleted in the editor still counts as seen.
    engine_.setqueue(lines);
    syncviews();
    ui->Button9->setEnabled(true);
}

void TForm48::Button10Click()
{
    // Taken from the engine rather than the model, so the copy is complete even when the list
    // shows only its notice.
    QApplication::clipboard()->setText(joinlines(engine_.foundsorted()));
}

void TForm48::Button11Click()
{
    // The lines go in without a check against the seen set, so links that were already visited can
    // be queued again this way.
    engine_.appendqueue(mainlist());
    syncviews();
}

void TForm48::Button12Click()
{
    QString failed;
    if (!engine_.writebackup(&failed))
        c_.messages.showerror(QStringLiteral("Не удалось записать файл ") +
                              QDir::toNativeSeparators(failed));
}

void TForm48::Button14Click()
{
    // The question is asked only when there is something to overwrite; with both lists empty the
    // restore goes ahead at once.
    if ((found_.rowCount() > 0 || engine_.queuecount() > 0) &&
        !c_.messages.askyesno(QStringLiteral("Вы уверены, что хотите восстановить список очереди "
                                             "и список ссылок из бекапа (затерев текущие)?")))
        return;
    // File names are joined to the folder directly, so it has to end with a separator. All three
    // files must exist before the engine is touched, which prevents a restore from a partial set.
    const QString folder = c_.programfolder;
    for (const QString& name : {backupqueue, backupseen, backupfound})
        if (!QFileInfo::exists(folder + name)) {
            c_.messages.showmessage(QStringLiteral("файл бекапа не найден"));
            return;
        }
    const auto lines = [&folder](const QString& name) {
        QStringList out;
        for (const QString& l : splitlines(readsidefile(folder + name)))
            if (!l.isEmpty()) out << l;
        return out;
    };
    engine_.restore(lines(backupqueue), lines(backupseen), lines(backupfound));
    // The restore pauses a running scan, and the start button is released without waiting for its
    // workers, since the next start waits for them if needed.
    ui->Button1->setEnabled(true);
    syncviews();
}

void TForm48::Button17Click()
{
    // Created on first use and kept for later openings; as a child of this window it is deleted
    // with it.
    if (!tform88_) tform88_ = new TForm88(c_.store, this);
    widgets::openmodal(*tform88_);
}

void TForm48::Label6Click()
{
    if (!tform90_) tform90_ = new TForm90(c_.store, this);
    widgets::openmodal(*tform90_);
}

void TForm48::Button3Click()
{
    if (windows_.showfilters) windows_.showfilters();
}

void TForm48::Button18Click()
{
    const QStringList failed = engine_.failed();
    QApplication::clipboard()->setText(joinlines(failed));
    c_.messages.showmessage(QStringLiteral("Скопировано ссылок: ") +
                            QString::number(failed.size()));
}

void TForm48::N20Click()
{
    // Passes the full snapshot, so this also brings a running scan the settings that
    // livesettingschanged leaves out, such as proxies, pause and rules.
    engine_.applyqueuefilters(readsettings());
    syncviews();
}

void TForm48::N13Click()
{
    if (found_.shownotice()) return;
    engine_.sortfound();
    syncviews();
}

void TForm48::N12Click()
{
    const QString path = c_.messages.getsavefilename(
        QString(), QString(), QStringLiteral("текстовые файлы (*.txt);;все файлы (*)"));
    if (path.isEmpty()) return;
    // The extension is added only when the name has none: "links" becomes "links.txt" and
    // "links.csv" stays. Anything after the last dot counts, so "site.com" is also left as typed.
    const QString file = QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".txt") : path;
    if (!writesidelines(file, engine_.foundsorted()))
        c_.messages.showmessage(QStringLiteral("Не удалось сохранить файл!"));
}

void TForm48::deletequeueselection()
{
    // The rows refer to the view as it was at the last look, and the engine allows for lines taken
    // since. They must therefore be passed on before syncviews takes newer changes.
    engine_.deletequeuerows(selectedrows(ui->ListBox2));
    syncviews();
}

void TForm48::deletefoundselection()
{
    // The notice line stands for links the list cannot show: deleting it deletes nothing.
    if (found_.shownotice()) return;
    engine_.deletefoundrows(selectedrows(ui->ListBox1));
    syncviews();
}

bool TForm48::eventFilter(QObject* watched, QEvent* event)
{
    // Delete is handled for both lists and consumed here, so the view does not see it. Any other
    // key only refreshes the counts and goes on to the list as usual.
    if (event->type() == QEvent::KeyPress && (watched == ui->ListBox2 || watched == ui->ListBox1)) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            if (watched == ui->ListBox2)
                deletequeueselection();
            else
                deletefoundselection();
            return true;
        }
        recheckcounts();
    }
    return QDialog::eventFilter(watched, event);
}

void TForm48::pressscannerpause()
{
    Button2Click();
}

void TForm48::pressscannerclearqueue()
{
    Button6Click();
}

void TForm48::pressscannerclearfound()
{
    Button7Click();
}

void TForm48::setscannerseenlinks(const QStringList& sortedlinks)
{
    // The reader has put the stored queue into the store; the engine takes it with the set.
    const QStringList queue = c_.store.list(keys::scanner_queue.view())->items();
    // The found links are handed back unchanged because restore replaces all three lists; without
    // them the current ones would be lost. It also pauses a running scan.
    engine_.restore(queue, sortedlinks, engine_.found());
    syncviews();
}

void TForm48::setscannerstatus(int panel, const QString& text)
{
    // The text lasts only until recheckcounts or the speed timer next writes to the same panel. A
    // number outside 0 to 4 is ignored.
    if (panel >= 0 && panel < 5) panels_[panel]->setText(text);
}

} // namespace hv::links

#include "moc_scanner_window.cpp"
