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
#include "widgets/code_edit.h"
#include "widgets/modal_windows.h"
#include "widgets/settings_binder.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace hv::links {

namespace {

const QString startcaption = QStringLiteral("начать/продолжить сканирование");
const QString loadingtext = QStringLiteral("идет загрузка списка ссылок...");
const QString editcaption = QStringLiteral("редактировать список очереди");
const QString finishcaption = QStringLiteral("закончить редактирование");
const QString backupqueue = QStringLiteral("backup_all.txt");
const QString backupseen = QStringLiteral("backup_all_full.txt");
const QString backupfound = QStringLiteral("backup_urls.txt");

QString slot(const char* name)
{
    return QString::fromLatin1(name);
}

// A memo with Ctrl+A selecting its whole text.
QPlainTextEdit* memo(const char* name, QWidget* parent)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    auto* all = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), m);
    all->setContext(Qt::WidgetShortcut);
    QObject::connect(all, &QShortcut::activated, m, &QPlainTextEdit::selectAll);
    return m;
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QCheckBox* checkbox(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLineEdit* edit(const char* name, QWidget* parent, int width = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (width > 0) e->setMaximumWidth(width);
    return e;
}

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

void ScanFoundModel::apply(const ScanViewChanges& c, qsizetype foundcount)
{
    const bool notice = foundcount > notice_limit;
    if (notice) {
        if (!notice_) {
            beginResetModel();
            notice_ = true;
            lines_.clear();
            endResetModel();
        }
        return;
    }
    if (c.foundreset || notice_) {
        beginResetModel();
        notice_ = false;
        lines_ = c.foundreset ? c.founditems : lines_;
        endResetModel();
        return;
    }
    if (c.foundappended.isEmpty()) return;
    beginInsertRows({}, int(lines_.size()), int(lines_.size() + c.foundappended.size() - 1));
    lines_ += c.foundappended;
    endInsertRows();
}

int ScanFoundModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return notice_ ? 1 : int(lines_.size());
}

QVariant ScanFoundModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    if (notice_) return notice();
    return lines_.value(index.row());
}

TForm90::TForm90(project::SettingsStore& store, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm90"));
    setWindowTitle(QStringLiteral(" Удаление перечисленных параметров из списка ссылок очереди"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        checkbox("CheckBox1",
                 QStringLiteral("удалять перечисленные параметры из ссылок списка очереди"), this));
    layout->addWidget(memo("Memo1", this));
    auto* done = button("Button1", QStringLiteral("готово"), this);
    layout->addWidget(done, 0, Qt::AlignRight);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    new widgets::SettingsBinder(store, this);
    resize(460, 320);
}

TForm88::TForm88(project::SettingsStore& store, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm88"));
    setWindowTitle(QStringLiteral(" Настройка поиск-замены для списков ссылок сканера сайтов"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("что заменить|на что заменить"), this));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("поиск-замена для списка очереди"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("поиск-замена для списка найденных ссылок"), this), 0,
                    1);
    grid->addWidget(memo("Memo1", this), 1, 0);
    grid->addWidget(memo("Memo2", this), 1, 1);
    layout->addLayout(grid);
    auto* done = button("Button1", QStringLiteral("готово"), this);
    layout->addWidget(done, 0, Qt::AlignRight);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    new widgets::SettingsBinder(store, this);
    resize(640, 360);
}

TForm48::TForm48(LinkToolsContext context, ScanEngine& engine, Windows windows, QWidget* parent)
    : QDialog(parent), c_(context), engine_(engine), windows_(std::move(windows))
{
    setObjectName(QStringLiteral("TForm48"));
    setWindowTitle(QStringLiteral(" Сканер сайтов"));
    auto* root = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* label1 = new QLabel(QStringLiteral("стартовый url:"), this);
    auto* edit1 = edit("Edit1", this);
    label1->setBuddy(edit1);
    top->addWidget(label1);
    top->addWidget(edit1, 1);
    auto* label3 = new QLabel(QStringLiteral("потоки:"), this);
    auto* edit2 = edit("Edit2", this, 50);
    label3->setBuddy(edit2);
    top->addWidget(label3);
    top->addWidget(edit2);
    auto* label5 = new QLabel(QStringLiteral("пауза (мс)"), this);
    auto* edit5 = edit("Edit5", this, 60);
    label5->setBuddy(edit5);
    top->addWidget(label5);
    top->addWidget(edit5);
    button1_ = button("Button1", startcaption, this);
    button2_ = button("Button2", QStringLiteral("приостановить"), this);
    button2_->setEnabled(false);
    top->addWidget(button1_);
    top->addWidget(button2_);
    label2_ = new QLabel(QStringLiteral("потоки "), this);
    label2_->setObjectName(QStringLiteral("Label2"));
    top->addWidget(label2_);
    root->addLayout(top);

    auto* options = new QGridLayout;
    auto* cb6 =
        checkbox("CheckBox6", QStringLiteral("не добавлять в очередь ссылки, содержащие"), this);
    auto* cb19 =
        checkbox("CheckBox19", QStringLiteral("добавлять в очередь только ссылки с"), this);
    auto* cb2 = checkbox("CheckBox2", QStringLiteral("и/или"), this);
    auto* memo1 = memo("Memo1", this);
    auto* memo3 = memo("Memo3", this);
    memo1->setMaximumHeight(70);
    memo3->setMaximumHeight(70);
    options->addWidget(cb6, 0, 0);
    options->addWidget(memo1, 1, 0);
    auto* incl = new QHBoxLayout;
    incl->addWidget(cb19);
    incl->addWidget(cb2);
    incl->addStretch();
    options->addLayout(incl, 0, 1);
    options->addWidget(memo3, 1, 1);
    auto* side = new QVBoxLayout;
    auto* depth = new QHBoxLayout;
    auto* label4 = new QLabel(QStringLiteral("глубина:"), this);
    auto* edit3 = edit("Edit3", this, 40);
    auto* edit4 = edit("Edit4", this, 40);
    const QString depthhint =
        QStringLiteral("задать глубину ссылок для списка очереди (0 - отключено)");
    edit3->setToolTip(depthhint);
    edit4->setToolTip(depthhint);
    label4->setBuddy(edit3);
    depth->addWidget(label4);
    depth->addWidget(edit3);
    depth->addWidget(new QLabel(QStringLiteral("-"), this));
    depth->addWidget(edit4);
    depth->addStretch();
    side->addLayout(depth);
    auto* backup = new QHBoxLayout;
    auto* label7 = new QLabel(QStringLiteral("бекап каждые"), this);
    spin1_ = new QSpinBox(this);
    spin1_->setObjectName(QStringLiteral("SpinEdit1"));
    spin1_->setRange(0, 7000000);
    spin1_->setToolTip(QStringLiteral("автоматически делать бекап каждые n загруженных сылок "
                                      "очереди  (не добавленных, а загруженных)"));
    label7->setBuddy(spin1_);
    backup->addWidget(label7);
    backup->addWidget(spin1_);
    backup->addStretch();
    side->addLayout(backup);
    auto* label6 = new QPushButton(QStringLiteral("удаление параметров"), this);
    label6->setObjectName(QStringLiteral("Label6"));
    label6->setFlat(true);
    auto* tools = new QHBoxLayout;
    tools->addWidget(label6);
    tools->addWidget(button("Button17", QStringLiteral("поиск-замена"), this));
    tools->addWidget(button("Button3", QStringLiteral("фильтры ссылок"), this));
    side->addLayout(tools);
    options->addLayout(side, 0, 2, 2, 1);
    root->addLayout(options);
    auto* flags = new QHBoxLayout;
    flags->addWidget(checkbox("CheckBox1", QStringLiteral("не пополнять очередь"), this));
    flags->addWidget(checkbox(
        "CheckBox3", QStringLiteral("запускать парсинг контента после окончания работы сканера"),
        this));
    flags->addStretch();
    root->addLayout(flags);

    auto* lists = new QSplitter(Qt::Vertical, this);
    auto* upper = new QWidget(lists);
    auto* upperlayout = new QHBoxLayout(upper);
    upperlayout->setContentsMargins(0, 0, 0, 0);
    queue_ = new QListView(upper);
    queue_->setObjectName(QStringLiteral("ListBox2"));
    queue_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    queue_->setUniformItemSizes(true);
    queue_->setAccessibleName(QStringLiteral("очередь"));
    editor_ = new widgets::CodeEdit(upper);
    editor_->setObjectName(QStringLiteral("SynEdit1"));
    editor_->setlinenumbers(true);
    editor_->setwordwrap(true);
    editor_->hide();
    upperlayout->addWidget(queue_, 1);
    upperlayout->addWidget(editor_, 1);
    auto* queuebuttons = new QVBoxLayout;
    button9_ = button("Button9", editcaption, upper);
    queuebuttons->addWidget(button9_);
    queuebuttons->addWidget(button(
        "Button11",
        QStringLiteral("добавить ссылки из списка парсинга (из главного окна программы)"), upper));
    queuebuttons->addWidget(button("Button6", QStringLiteral("очистить список очереди"), upper));
    queuebuttons->addStretch();
    upperlayout->addLayout(queuebuttons);
    auto* lower = new QWidget(lists);
    auto* lowerlayout = new QHBoxLayout(lower);
    lowerlayout->setContentsMargins(0, 0, 0, 0);
    foundlist_ = new QListView(lower);
    foundlist_->setObjectName(QStringLiteral("ListBox1"));
    foundlist_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    foundlist_->setUniformItemSizes(true);
    foundlist_->setAccessibleName(QStringLiteral("найденные ссылки"));
    foundlist_->setModel(&found_);
    lowerlayout->addWidget(foundlist_, 1);
    auto* foundbuttons = new QVBoxLayout;
    foundbuttons->addWidget(
        button("Button4", QStringLiteral("добавить полученные ссылки к списку парсинга"), lower));
    foundbuttons->addWidget(button("Button15", QStringLiteral("очистить список парсинга"), lower));
    foundbuttons->addWidget(
        button("Button7", QStringLiteral("очистить список найденных ссылок"), lower));
    foundbuttons->addWidget(
        button("Button10", QStringLiteral("скопировать все в буфер обмена"), lower));
    foundbuttons->addWidget(
        button("Button18", QStringLiteral("скопировать список незагруженных ссылок в буфер обмена"),
               lower));
    foundbuttons->addWidget(button("Button12", QStringLiteral("сделать бекап"), lower));
    foundbuttons->addWidget(button("Button14", QStringLiteral("восстановить"), lower));
    foundbuttons->addStretch();
    auto* close = button("Button5", QStringLiteral("свернуть"), lower);
    close->setToolTip(QStringLiteral("закрыть окно сканера без остановки процесса"));
    foundbuttons->addWidget(close);
    lowerlayout->addLayout(foundbuttons);
    root->addWidget(lists, 1);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    for (QLabel*& p : panels_) {
        p = new QLabel(status);
        status->addWidget(p, 1);
    }
    root->addWidget(status);

    new widgets::SettingsBinder(c_.store, this);
    edit2->setToolTip(QStringLiteral("1-") + QString::number(ScanEngine::max_thread_limit));

    const auto clicked = [this](const char* name, void (TForm48::*fn)()) {
        connect(findChild<QPushButton*>(QString::fromLatin1(name)), &QPushButton::clicked, this,
                fn);
    };
    clicked("Button1", &TForm48::Button1Click);
    clicked("Button2", &TForm48::Button2Click);
    clicked("Button3", &TForm48::Button3Click);
    clicked("Button4", &TForm48::Button4Click);
    clicked("Button6", &TForm48::Button6Click);
    clicked("Button7", &TForm48::Button7Click);
    clicked("Button9", &TForm48::Button9Click);
    clicked("Button10", &TForm48::Button10Click);
    clicked("Button11", &TForm48::Button11Click);
    clicked("Button12", &TForm48::Button12Click);
    clicked("Button14", &TForm48::Button14Click);
    clicked("Button15", &TForm48::Button15Click);
    clicked("Button17", &TForm48::Button17Click);
    clicked("Button18", &TForm48::Button18Click);
    clicked("Label6", &TForm48::Label6Click);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(edit1, &QLineEdit::returnPressed, this, &TForm48::Button1Click);

    // The live settings reach a running scan at once.
    for (const char* key : {"TForm48.CheckBox6", "TForm48.CheckBox19", "TForm48.CheckBox2",
                            "TForm48.Memo1", "TForm48.Memo3", "TForm48.Edit3", "TForm48.Edit4"})
        listeners_ << c_.store.listen(QString::fromLatin1(key), [this] { livesettingschanged(); });
    listeners_ << c_.store.listen(QStringLiteral("TForm48.CheckBox1"), [this] {
        engine_.setnoqueuegrowth(c_.store.flag(QStringLiteral("TForm48.CheckBox1")));
    });
    engine_.setnoqueuegrowth(c_.store.flag(QStringLiteral("TForm48.CheckBox1")));
    connect(spin1_, &QSpinBox::valueChanged, this, [this](int v) { engine_.setbackupinterval(v); });
    engine_.setbackupfolder(c_.programfolder);

    timer1_ = new QTimer(this);
    timer1_->setInterval(1000);
    connect(timer1_, &QTimer::timeout, this, &TForm48::countdown);
    timer2_ = new QTimer(this);
    timer2_->setInterval(1000);
    connect(timer2_, &QTimer::timeout, this, &TForm48::speed);

    connect(&engine_, &ScanEngine::listschanged, this, &TForm48::syncviews);
    connect(&engine_, &ScanEngine::countschanged, this, &TForm48::recheckcounts);
    connect(&engine_, &ScanEngine::workerended, this, &TForm48::workerended);
    connect(&engine_, &ScanEngine::started, this, [this] {
        button2_->setEnabled(true);
        label2_->setText(QStringLiteral("потоки (") + QString::number(engine_.threadcount()) +
                         u')');
    });

    queue_->installEventFilter(this);
    foundlist_->installEventFilter(this);
    buildmenus();
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), foundlist_);
    find->setContext(Qt::WidgetShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        if (windows_.opensearch) windows_.opensearch(2);
    });
    syncviews();
    recheckcounts();
    resize(980, 680);
}

TForm48::~TForm48()
{
    for (int id : listeners_) c_.store.unlisten(id);
}

void TForm48::buildmenus()
{
    queue_->setContextMenuPolicy(Qt::CustomContextMenu);
    foundlist_->setContextMenuPolicy(Qt::CustomContextMenu);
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
    connect(queue_, &QWidget::customContextMenuRequested, this, [=, this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(
            QStringLiteral("добавить ссылки из списка парсинга (из главного окна программы)"), this,
            &TForm48::Button11Click);
        menu.addAction(button9_->text() == finishcaption ? finishcaption
                                                         : QStringLiteral("редактировать список"),
                       this, &TForm48::Button9Click);
        menu.addAction(QStringLiteral("применить фильтры к списку очереди ссылок"), this,
                       &TForm48::N20Click);
        menu.addAction(QStringLiteral("скопировать все"), this,
                       [this] { QApplication::clipboard()->setText(joinlines(engine_.queue())); });
        menu.addAction(QStringLiteral("скопировать выделенную ссылку"), this,
                       [=] { copyselected(queue_); });
        menu.addAction(QStringLiteral("просмотреть страничку в интернете"), this,
                       [=] { openselected(queue_); });
        menu.addAction(QStringLiteral("поиск по списку ссылок"), this, [this] {
            if (windows_.opensearch) windows_.opensearch(3);
        });
        menu.addAction(QStringLiteral("очистить список"), this, [this] {
            engine_.clearqueue();
            syncviews();
            recheckcounts();
        });
        menu.exec(queue_->viewport()->mapToGlobal(at));
    });
    connect(foundlist_, &QWidget::customContextMenuRequested, this, [=, this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("скопировать все"), this,
                       [this] { QApplication::clipboard()->setText(joinlines(found_.lines())); });
        menu.addAction(QStringLiteral("скопировать выделенную ссылку"), this,
                       [=] { copyselected(foundlist_); });
        menu.addAction(QStringLiteral("просмотреть страничку в интернете"), this,
                       [=] { openselected(foundlist_); });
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
        menu.exec(foundlist_->viewport()->mapToGlobal(at));
    });
}

ScanSettings TForm48::readsettings()
{
    project::SettingsStore& s = c_.store;
    ScanSettings o;
    o.exclude = s.flag(QStringLiteral("TForm48.CheckBox6"));
    o.exclusions = splitlines(s.text(QStringLiteral("TForm48.Memo1")));
    o.include = s.flag(QStringLiteral("TForm48.CheckBox19"));
    o.inclusions = splitlines(s.text(QStringLiteral("TForm48.Memo3")));
    o.includeall = s.flag(QStringLiteral("TForm48.CheckBox2"));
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
    o.foundrules2 = scannerrules(o.filters.rules);
    o.prefix = o.filters.automaticprefix ? QString() : o.filters.prefix;
    o.useproxies = s.flag(QStringLiteral("TForm54.CheckBox2"));
    o.pausems = project::readint32(trimtext(s.text(QStringLiteral("TForm48.Edit5")))).value_or(0);
    return o;
}

void TForm48::livesettingschanged()
{
    // Only the live parts change: the rest of the running snapshot stays as the start took it.
    const ScanSettings now = readsettings();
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

void TForm48::syncviews()
{
    const ScanViewChanges changes = engine_.takeviewchanges();
    project::SettingsList* queue = c_.store.list(keys::scanner_queue.view());
    if (changes.queuereset)
        queue->setitems(changes.queueitems);
    else if (!changes.queueappended.isEmpty() || changes.queuetaken > 0)
        queue->appendandtake(changes.queueappended, changes.queuetaken);
    found_.apply(changes, engine_.foundcount());
    recheckcounts();
}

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
        label2_->setText(QStringLiteral("потоки (") + QString::number(engine_.threadcount()) +
                         u')');
}

QString TForm48::statuspanel(int panel) const
{
    return panel >= 0 && panel < 5 ? panels_[panel]->text() : QString();
}

QString TForm48::threadlabel() const
{
    return label2_->text();
}

void TForm48::showEvent(QShowEvent* event)
{
    c_.host.localiseform(48);
    QDialog::showEvent(event);
}

void TForm48::closeEvent(QCloseEvent* event)
{
    if (windows_.closesearch) windows_.closesearch();
    QDialog::closeEvent(event);
}

void TForm48::Button1Click()
{
    if (!editor_->isHidden()) Button9Click();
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
    if (!typed) {
        c_.store.settext(QStringLiteral("TForm48.Edit2"), QStringLiteral("10"));
    } else if (*typed < 1 || *typed > ScanEngine::max_thread_limit) {
        threads = ScanEngine::max_thread_limit;
        c_.store.settext(QStringLiteral("TForm48.Edit2"), QStringLiteral("50"));
    } else {
        threads = *typed;
    }
    button1_->setEnabled(false);
    engine_.setbackupinterval(spin1_->value());
    speedsamples_.clear();
    timer2_->start();
    engine_.start(start, threads, readsettings());
    syncviews();
    if (engine_.threadcount() > 0) {
        button2_->setEnabled(true);
        label2_->setText(QStringLiteral("потоки (") + QString::number(engine_.threadcount()) +
                         u')');
    }
}

void TForm48::Button2Click()
{
    engine_.pause();
    button2_->setEnabled(false);
    countdown_ = 50;
    timer1_->start();
}

void TForm48::countdown()
{
    --countdown_;
    if (countdown_ <= 0) {
        button1_->setText(startcaption);
        button1_->setEnabled(true);
        timer1_->stop();
        return;
    }
    button1_->setText(startcaption + QStringLiteral(" (") + QString::number(countdown_) + u')');
}

void TForm48::speed()
{
    speedsamples_ << engine_.loadedcount();
    while (speedsamples_.size() > 10) speedsamples_.removeFirst();
    const double v =
        double(speedsamples_.last() - speedsamples_.first()) / double(speedsamples_.size());
    panels_[3]->setText(u' ' + QString::number(v, 'f', 2).replace(u'.', u',') +
                        QStringLiteral(" документов в секунду"));
}

void TForm48::workerended(int remaining)
{
    label2_->setText(QStringLiteral("потоки (") + QString::number(remaining) + u')');
    syncviews();
    if (remaining >= 1 || engine_.running()) return;
    button1_->setText(startcaption);
    button1_->setEnabled(true);
    button2_->setEnabled(false);
    timer1_->stop();
    timer2_->stop();
    panels_[3]->clear();
    label2_->setText(QStringLiteral("потоки "));
    if (c_.host.closing()) return;
    c_.messages.beep();
    if (engine_.stopflag() || !c_.store.flag(QStringLiteral("TForm48.CheckBox3"))) return;
    // The hand-over: the found links in discovery order, also when the list shows the notice.
    Button15Click();
    project::SettingsList* main = c_.store.list(project::keys::link_list);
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

void TForm48::Button9Click()
{
    if (editor_->isHidden()) {
        button9_->setEnabled(false);
        editor_->show();
        queue_->hide();
        editor_->setPlainText(loadingtext);
        editor_->setPlainText(engine_.queue().join(u'\n'));
        editor_->setFocus();
        button9_->setText(finishcaption);
        button9_->setEnabled(true);
        return;
    }
    editor_->hide();
    queue_->show();
    button9_->setText(QStringLiteral("редактировать/добавить ссылки"));
    button9_->setEnabled(false);
    QStringList lines;
    for (const QString& line : editor_->toPlainText().split(u'\n'))
        if (!line.isEmpty()) lines << line;
    engine_.setqueue(lines);
    syncviews();
    button9_->setEnabled(true);
}

void TForm48::Button10Click()
{
    QApplication::clipboard()->setText(joinlines(engine_.foundsorted()));
}

void TForm48::Button11Click()
{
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
    if ((found_.rowCount() > 0 || engine_.queuecount() > 0) &&
        !c_.messages.askyesno(QStringLiteral("Вы уверены, что хотите восстановить список очереди "
                                             "и список ссылок из бекапа (затерев текущие)?")))
        return;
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
    button1_->setEnabled(true);
    syncviews();
}

void TForm48::Button17Click()
{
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
        QString(), QString(), QStringLiteral("текстовые файлы (*.txt);;все файлы (*.*)"));
    if (path.isEmpty()) return;
    const QString file = QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".txt") : path;
    if (!writesidelines(file, engine_.foundsorted()))
        c_.messages.showmessage(QStringLiteral("Не удалось сохранить файл!"));
}

void TForm48::deletequeueselection()
{
    engine_.deletequeuerows(selectedrows(queue_));
    syncviews();
}

void TForm48::deletefoundselection()
{
    // The notice line stands for links the list cannot show: deleting it deletes nothing.
    if (found_.shownotice()) return;
    engine_.deletefoundrows(selectedrows(foundlist_));
    syncviews();
}

bool TForm48::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == queue_ || watched == foundlist_)) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            if (watched == queue_)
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
    engine_.restore(queue, sortedlinks, engine_.found());
    syncviews();
}

void TForm48::setscannerstatus(int panel, const QString& text)
{
    if (panel >= 0 && panel < 5) panels_[panel]->setText(text);
}

} // namespace hv::links
