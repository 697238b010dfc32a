#pragma once
// Small windows around the main window: the progress of long link-list operations (TForm65),
// the ban notice that restarts a stopped run (TForm72), the synonymizer note (TForm6) and the
// about box (TForm36).

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

namespace Ui {
class TForm6;
class TForm36;
class TForm65;
class TForm72;
} // namespace Ui

namespace hv::platform {
class Messages;
}

namespace hv::app {

class Session;

// " Прогресс": stays on top while a link-list operation runs; "остановить" or closing the
// window asks the operation to stop after its current item.
class TForm65 : public QDialog {
    Q_OBJECT
public:
    TForm65(std::atomic_bool& progress_stop_flag, QWidget* parent = nullptr);
    ~TForm65() override;

    // The gauge, 0 to 100.
    void setpercent(int percent);

    std::unique_ptr<Ui::TForm65> ui;

private:
    std::atomic_bool& progress_stop_flag_;
};

// " Оповещение": a run stopped because a page failed to load. With a restart delay in the
// main window's Edit114 it counts the seconds down and then starts the active tab's run again;
// closing it cancels the restart.
class TForm72 : public QDialog {
    Q_OBJECT
public:
    TForm72(Session& session, QWidget* parent = nullptr);
    ~TForm72() override;

    // The main window's start command of the active tab.
    void setstartcommand(std::function<void()> start) { start_ = std::move(start); }

    // Seconds left, 0 when no countdown runs.
    int countdown() const { return countdown_; }
    // One tick of the 1-second Timer1 (tests call it instead of waiting).
    void Timer1Timer();

    std::unique_ptr<Ui::TForm72> ui;
    QTimer Timer1{this};

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showcountdown();
    void closed();

    Session& session_;
    std::function<void()> start_;
    int countdown_ = 0;
};

// " Информация о встроенном синонимайзере": where the synonym base lives.
class TForm6 : public QDialog {
    Q_OBJECT
public:
    TForm6(platform::Messages& messages, QWidget* parent = nullptr);
    ~TForm6() override;
    std::unique_ptr<Ui::TForm6> ui;
};

// " О программе": the about box.
class TForm36 : public QDialog {
    Q_OBJECT
public:
    explicit TForm36(QWidget* parent = nullptr);
    ~TForm36() override;
    std::unique_ptr<Ui::TForm36> ui;
};

} // namespace hv::app
