/*
 * Puts the scheduler's state on screen and does for it what it asks of its host. Buttons, radios,
 * timer ticks and the Session's signals go into state_, which calls back to load a project, start
 * a run or refresh the widgets; the end of that run comes back as the Session's loadnextproject
 * signal and moves the pass on. The job list is a model that reads its rows straight from state_
 * and holds only the row count its views have been told of, so each change of the list has to
 * reach it through sync or removejob.
 */
#include "app/scheduler_window.h"

#include "app/session.h"
#include "project/settings_list.h"
#include "ui_scheduler_window.h"
#include "widgets/screen_reader.h"

#include <QDir>
#include <QKeyEvent>
#include <QPainter>

namespace hv::app {

namespace {

const QColor donecolor(0xC0, 0xDC, 0xC0);    // money green
const QColor skippedcolor(0x80, 0x00, 0x00); // maroon
// Pixels from the row's left edge; the number has 31 of them (33 - 2) before the path begins.
constexpr int numberleft = 2;
constexpr int pathleft = 33;

// What a job line shows, left to right: its number from 1, then the project's path.
struct JobLine {
    QString number;
    QString path;
};

// Used for both painting and the accessible text, so the two agree; row 0 gives the number 1. It
// asks the model only for DisplayRole, so data can call it for another role without recursion.
JobLine jobline(const QModelIndex& index)
{
    return {QString::number(index.row() + 1), index.data(Qt::DisplayRole).toString()};
}

} // namespace

// ---- job list ----

SchedulerJobModel::SchedulerJobModel(const SchedulerState& state, QObject* parent)
    : QAbstractListModel(parent), state_(state), rows_(int(state.jobs().size()))
{
}

// Answers with the announced count, not the current size of the job list: views must see the old
// number until the insertion or removal has been declared to them. Rows have no children, hence 0
// under a valid parent.
int SchedulerJobModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

QVariant SchedulerJobModel::data(const QModelIndex& index, int role) const
{
    // Checked against the list itself, which during a removal is already shorter than rows_.
    if (!index.isValid() || index.row() >= state_.jobs().size()) return {};
    if (role == Qt::DisplayRole) return state_.jobs().at(index.row());
    if (role == JobStateRole) return int(state_.jobstate(index.row()));
    if (role == Qt::AccessibleTextRole) {
        const JobLine line = jobline(index);
        return widgets::spokenrow({line.number, line.path});
    }
    return {};
}

void SchedulerJobModel::sync()
{
    // state_.removejob reports the change while the model's removejob has its own removal open; a
    // second one must not be started inside it.
    if (removing_) return;
    const int n = int(state_.jobs().size());
    // Files are only ever appended; the list only shrinks whole (cleared) or by removejob.
    if (n > rows_) {
        // Going from 2 rows to 5 announces rows 2 to 4.
        beginInsertRows({}, rows_, n - 1);
        rows_ = n;
        endInsertRows();
    } else if (n < rows_) {
        beginRemoveRows({}, n, rows_ - 1);
        rows_ = n;
        endRemoveRows();
    }
    // Job states can change without the length changing, so the state of every row is reported as
    // changed each time.
    if (n > 0) emit dataChanged(index(0), index(n - 1), {JobStateRole});
}

// Removes a row from the middle of the list, which sync could not do: seeing only a smaller count,
// it would announce the last rows as gone, and the views would keep their selection on the wrong
// jobs. The state passed in must be the one the model reads.
void SchedulerJobModel::removejob(SchedulerState& state, int row)
{
    if (row < 0 || row >= rows_) return;
    beginRemoveRows({}, row, row);
    removing_ = true;
    state.removejob(row);
    removing_ = false;
    // Brought up to date before endRemoveRows, when the views ask for the count again.
    rows_ = int(state_.jobs().size());
    endRemoveRows();
}

void SchedulerJobDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    QColor color =
        selected ? option.palette.highlightedText().color() : option.palette.text().color();
    // A done or skipped job keeps its own colour even when selected; a pending one takes the
    // palette's text colour chosen above.
    switch (SchedulerState::JobState(index.data(SchedulerJobModel::JobStateRole).toInt())) {
    case SchedulerState::JobState::done:
        color = donecolor;
        break;
    case SchedulerState::JobState::skipped:
        color = skippedcolor;
        break;
    case SchedulerState::JobState::pending:
        break;
    }
    painter->setPen(color);
    painter->setFont(option.font);
    const QRect r = option.rect;
    const JobLine line = jobline(index);
    painter->drawText(r.adjusted(numberleft, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      line.number);
    painter->drawText(r.adjusted(pathleft, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, line.path);
    painter->restore();
}

// ---- window ----

TForm74::TForm74(Session& session, QWidget* parent, SchedulerState::Clock clock)
    // A window of its own, not a Qt::Tool window, whose keys Qt would hand to the main window's
    // shortcuts (Esc there shows the content page, F5 starts a run).
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), ui(std::make_unique<Ui::TForm74>()),
      session_(session),
      clock_(clock ? std::move(clock)
                   : SchedulerState::Clock([] { return QDateTime::currentDateTime(); })),
      state_(*this, clock_)
{
    ui->setupUi(this);
    model_ = new SchedulerJobModel(state_, this);
    ui->ListBox1->setModel(model_);
    ui->ListBox1->setItemDelegate(new SchedulerJobDelegate(ui->ListBox1));
    ui->ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list has the keyboard focus when a job is selected, so its Delete and Backspace are
    // caught in eventFilter before the view handles them.
    ui->ListBox1->installEventFilter(this);

    // Left untouched, the pickers hold a time that is refused as past once the clock has moved on.
    const QDateTime now = clock_();
    ui->DateTimePicker1->setDate(now.date());
    ui->DateTimePicker2->setTime(now.time());
    // Stays off until setscanner supplies a scanner to run such jobs.
    ui->RadioButton4->setEnabled(false);

    // One second, because the countdown takes one off its number on each tick.
    for (QTimer* t : {&Timer1, &Timer2, &Timer3}) t->setInterval(1000);
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer2.setObjectName(QStringLiteral("Timer2"));
    Timer3.setObjectName(QStringLiteral("Timer3"));
    connect(&Timer1, &QTimer::timeout, this, &TForm74::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &TForm74::Timer2Timer);
    connect(&Timer3, &QTimer::timeout, this, &TForm74::Timer3Timer);

    connect(ui->Button1, &QPushButton::clicked, this, &TForm74::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm74::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm74::Button3Click);
    // Bound to clicked, not toggled: statechanged sets these radios from the state, and a toggled
    // handler would call setstartmode again and throw the phase back to idle.
    connect(ui->RadioButton1, &QRadioButton::clicked, this,
            [this] { state_.setstartmode(SchedulerState::StartMode::atonce); });
    connect(ui->RadioButton2, &QRadioButton::clicked, this,
            [this] { state_.setstartmode(SchedulerState::StartMode::scheduled); });
    // Bound to toggled, so that the switch made by setscanner reaches the state too; of the two
    // radios that change, only the one turned on counts.
    connect(ui->RadioButton3, &QRadioButton::toggled, this, [this](bool on) {
        if (on) state_.setjobkind(SchedulerState::JobKind::tabrun);
    });
    connect(ui->RadioButton4, &QRadioButton::toggled, this, [this](bool on) {
        if (on) state_.setjobkind(SchedulerState::JobKind::scanner);
    });
    // A countdown already going keeps the number it began with; the new interval counts from the
    // next one.
    connect(ui->SpinEdit1, &QSpinBox::valueChanged, this,
            [this](int seconds) { state_.setinterval(seconds); });

    // The end of a run (or a start that found nothing to do) hands the pass on.
    connect(&session_, &Session::loadnextproject, this, &TForm74::Loadnextproject);
    // Another command cleared scheduler_active: the pass loads nothing more.
    connect(&session_, &Session::scheduleractivechanged, this, [this](bool active) {
        if (!active) state_.stoppass();
    });
    // Brings the caption, radios, pickers and timers in line with the initial state.
    statechanged();
}

TForm74::~TForm74()
{
    // A pass cannot outlive the window that drives it; the window hears nothing more.
    disconnect(&session_, nullptr, this, nullptr);
    // Comes after the disconnect, or the Session's signal could lead through stoppass back to the
    // widgets of a window being destroyed.
    if (state_.active()) session_.setscheduleractive(false);
}

void TForm74::setscanner(SiteScannerControl* scanner)
{
    scanner_ = scanner;
    ui->RadioButton4->setEnabled(scanner != nullptr);
    // Checking the other radio also sets the job kind back to tabrun through its toggled handler.
    if (!scanner && ui->RadioButton4->isChecked()) ui->RadioButton3->setChecked(true);
}

void TForm74::Button1Click()
{
    // The dialog must not leave the program in another current folder.
    const QString folder = QDir::currentPath();
    const QStringList files = session_.messages().getopenfilenames(
        QString(), folder, QStringLiteral("Файл проекта программы (hvp) (*.hvp)"));
    QDir::setCurrent(folder);
    // Also after Cancel: every job back to not run.
    state_.addjobs(files);
}

void TForm74::Button2Click()
{
    // Handed over on every press and before it is acted on; pressbutton looks at the time only
    // when it is to begin a scheduled wait.
    state_.setscheduledtime(QDateTime(ui->DateTimePicker1->date(), ui->DateTimePicker2->time()));
    state_.pressbutton();
}

void TForm74::Button3Click()
{
    state_.clearjobs();
}

void TForm74::Loadnextproject()
{
    state_.loadnextproject();
}

void TForm74::performstart()
{
    state_.performstart();
}

void TForm74::repeatparsing()
{
    state_.repeatparsing();
}

void TForm74::Timer1Timer()
{
    ui->Label1->setText(state_.clocktext());
}

void TForm74::Timer2Timer()
{
    state_.tickscheduled();
}

void TForm74::Timer3Timer()
{
    state_.tickcountdown();
}

void TForm74::showEvent(QShowEvent* event)
{
    // Later shows leave the window where the user has put it.
    if (!placed_ && parentWidget()) {
        // Centred on its owner the first time, tall enough for its wrapped labels at the width
        // it takes (a window's minimum size does not count the lines a label wraps into).
        adjustSize();
        if (hasHeightForWidth()) resize(width(), qMax(height(), heightForWidth(width())));
        // An owner starting at x 100 and 800 wide has its centre at 499; a window 400 wide has its
        // own at 199, so it goes to 300.
        move(parentWidget()->frameGeometry().center() - rect().center());
        placed_ = true;
    }
    // Fills the label now instead of a second later, at the first tick.
    Timer1Timer();
    Timer1.start();
    QWidget::showEvent(event);
}

void TForm74::hideEvent(QHideEvent* event)
{
    // Only the clock label stops: Timer2 and Timer3 run on, so a hidden window still starts its
    // passes.
    Timer1.stop();
    QWidget::hideEvent(event);
}

bool TForm74::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->ListBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            removeselectedjob();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm74::removeselectedjob()
{
    const QModelIndexList selected = ui->ListBox1->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return;
    // Goes through the model, not straight to state_, so that the views learn which row went.
    model_->removejob(state_, selected.first().row());
}

// ---- SchedulerHost ----

SchedulerHost::Loaded TForm74::loadproject(const QString& path)
{
    bool loaded = false;
    {
        // Nobody may have to answer a box for the chain to go on.
        Session::QuietMessages quiet(session_);
        loaded = session_.loadproject(path);
    }
    // Read after a failed load too, when it counts whatever the store holds; skipsjob drops an
    // unread project before it looks at the links.
    const int links = session_.store().list(u"TForm1.ListBox1")->count();
    if (!loaded) {
        session_.showstatus(1, QStringLiteral("не удалось загрузить проект: ") + path);
        return {false, links > 0};
    }
    project::ProjectServices& services = session_.projectservices();
    services.setstatuspanel0(QStringLiteral(" элементов к обработке ") + QString::number(links));
    services.setmaincaption(QStringLiteral("Harvella (") + path + u')');
    return {true, links > 0};
}

bool TForm74::runmaystart()
{
    return session_.canstartrun();
}

void TForm74::startrun()
{
    // A start command that has been set takes precedence over starting the engine directly.
    if (startcommand_)
        startcommand_();
    else
        session_.engine().websnew();
}

void TForm74::startscanner()
{
    if (!scanner_) return;
    scanner_->showscanner();
    // The scanner window settles before its start is pressed.
    QTimer::singleShot(100, this, [this] {
        // Tested again because setscanner may have taken the scanner away during the 100
        // milliseconds.
        if (scanner_) scanner_->pressscanstart();
    });
}

void TForm74::showmessage(const QString& text)
{
    session_.messages().showmessage(text);
}

// May be called at any time and as often as needed: it derives everything from the getters, and
// each countdown tick comes through here.
void TForm74::statechanged()
{
    ui->Button2->setText(state_.caption());
    const bool pickers = state_.pickersenabled();
    ui->DateTimePicker1->setEnabled(pickers);
    ui->DateTimePicker2->setEnabled(pickers);
    const bool atonce = state_.startmode() == SchedulerState::StartMode::atonce;
    ui->RadioButton1->setChecked(atonce);
    ui->RadioButton2->setChecked(!atonce);
    // A timer already running is not started again, since that would begin its second anew and
    // delay the tick.
    if (!state_.timer2on())
        Timer2.stop();
    else if (!Timer2.isActive())
        Timer2.start();
    if (!state_.timer3on())
        Timer3.stop();
    else if (!Timer3.isActive())
        Timer3.start();
    // May come back as a signal to stoppass, which finds the phase already changed and does
    // nothing.
    session_.setscheduleractive(state_.active());
    // Reports only real changes, not each tick; busy_ is set before the signal so that a nested
    // call does not report the same change twice.
    if (state_.busy() != busy_) {
        busy_ = state_.busy();
        emit busychanged(busy_);
    }
}

void TForm74::jobschanged()
{
    if (model_) model_->sync();
}

} // namespace hv::app

#include "moc_scheduler_window.cpp"
