#pragma once
// The scheduler window: a list of saved projects run one after another, at once or at a set
// time, and again after a pause.

#include "app/scheduler_state.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TForm74;
}

namespace hv::app {

class Session;

// The site scanner as a scanner job reaches it: its window shown, then its start button
// ("начать/продолжить сканирование") pressed.
class SiteScannerControl {
public:
    virtual ~SiteScannerControl() = default;
    virtual void showscanner() = 0;
    virtual void pressscanstart() = 0;
};

// The job list as the view shows it: the project paths, with each job's state under JobStateRole;
// a screen reader reads a job by its number and path, as its line shows them.
class SchedulerJobModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int JobStateRole = Qt::UserRole + 1;

    explicit SchedulerJobModel(const SchedulerState& state, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // After the state's jobs changed: files appended, the list cleared or states changed.
    void sync();
    // Removes one job from the state, as a removal of its row.
    void removejob(SchedulerState& state, int row);

private:
    const SchedulerState& state_;
    int rows_ = 0;
    bool removing_ = false;
};

// A job line: the number 2 pixels and the path 33 pixels from the left edge, in money green
// when done and maroon when skipped.
class SchedulerJobDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// " Планировщик": the job list of project files and the start, schedule and repeat of a pass.
// A tool window that stays on top and is never modal; the pass goes on when it is closed.
class TForm74 : public QWidget, private SchedulerHost {
    Q_OBJECT
public:
    // clock: the time the window reads (tests give their own).
    explicit TForm74(Session& session, QWidget* parent = nullptr, SchedulerState::Clock clock = {});
    ~TForm74() override;

    SchedulerState& state() { return state_; }
    SchedulerJobModel& jobs() { return *model_; }

    // The main window's start command (the run of the tab the project chose). Without one,
    // a job starts the content run.
    void setstartcommand(std::function<void()> start) { startcommand_ = std::move(start); }
    // The site scanner; scanner jobs can be chosen only while there is one.
    void setscanner(SiteScannerControl* scanner);

    void Button1Click(); // add project files
    void Button2Click(); // start, schedule, stop or cancel, by the state
    void Button3Click(); // empty the job list
    void Loadnextproject();
    void performstart();
    void repeatparsing();
    void Timer1Timer(); // the clock
    void Timer2Timer(); // the set time
    void Timer3Timer(); // the countdown to the next pass

    std::unique_ptr<Ui::TForm74> ui;
    QTimer Timer1{this}, Timer2{this}, Timer3{this};

signals:
    // The scheduler left or went back to idle: the main window's scheduler button blinks
    // (Timer4) while it is busy and shows its idle image when it is not.
    void busychanged(bool busy);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // SchedulerHost
    Loaded loadproject(const QString& path) override;
    bool runmaystart() override;
    void startrun() override;
    void startscanner() override;
    void showmessage(const QString& text) override;
    void statechanged() override;
    void jobschanged() override;

    void removeselectedjob();

    Session& session_;
    SchedulerState::Clock clock_;
    SchedulerState state_;
    SchedulerJobModel* model_ = nullptr;
    std::function<void()> startcommand_;
    SiteScannerControl* scanner_ = nullptr;
    bool busy_ = false;
    bool placed_ = false;
};

} // namespace hv::app
