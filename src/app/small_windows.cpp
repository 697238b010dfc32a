#include "app/small_windows.h"

#include "app/session.h"
#include "platform/messages.h"
#include "project/settings_store.h"
#include "ui_about_window.h"
#include "ui_ban_notice_window.h"
#include "ui_progress_window.h"
#include "ui_synonymizer_info_window.h"
#include "widgets/maker_addresses.h"
#include "widgets/window_work.h"

#include <QApplication>
#include <QStyle>

namespace hv::app {

// The windows here are dialogs, not Qt::Tool windows: Qt hands the keys of an active tool window
// to its owner's shortcuts, so Esc in the progress window would show the main window's content
// page and leave the window and its operation running.
TForm65::TForm65(std::atomic_bool& progress_stop_flag, QWidget* parent)
    : QDialog(parent, Qt::WindowStaysOnTopHint), ui(std::make_unique<Ui::TForm65>()),
      progress_stop_flag_(progress_stop_flag)
{
    ui->setupUi(this);
    ui->Gauge1->setRange(0, 100);
    ui->Gauge1->setValue(0);
    ui->Gauge1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: #c0dcc0; }"));
    connect(ui->Button1, &QPushButton::clicked, this, [this] { progress_stop_flag_ = true; });
    // Closed in any way (the button of the title bar, Esc, the operation's end, the program's
    // close-down).
    widgets::stopwhenclosed(*this, [this] { progress_stop_flag_ = true; });
    adjustSize();
}

TForm65::~TForm65() = default;

void TForm65::setpercent(int percent)
{
    ui->Gauge1->setValue(qBound(0, percent, 100));
}

TForm72::TForm72(Session& session, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm72>()), session_(session)
{
    ui->setupUi(this);
    // Modal to the user, yet shown without a nested loop: the run's end goes on.
    setWindowModality(Qt::ApplicationModal);
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TForm72::Timer1Timer);
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::close);
    // Closed in any way, the program's close-down too: no restart after it.
    widgets::stopwhenclosed(*this, [this] { closed(); });
    adjustSize();
}

TForm72::~TForm72() = default;

void TForm72::showEvent(QShowEvent* event)
{
    bool number = false;
    const int seconds = session_.store().text(QStringLiteral("TForm1.Edit114")).toInt(&number);
    countdown_ = number && seconds > 0 ? seconds : 0;
    if (countdown_ > 0) {
        showcountdown();
        ui->Label3->show();
        Timer1.start();
    }
    QDialog::showEvent(event);
}

void TForm72::showcountdown()
{
    ui->Label3->setText(QStringLiteral("процесс парсинга будет возобновлен через ") +
                        QString::number(countdown_) + QStringLiteral(" секунд"));
}

void TForm72::Timer1Timer()
{
    if (countdown_ <= 0) return;
    --countdown_;
    showcountdown();
    if (countdown_ > 0) return;
    Timer1.stop();
    close();
    // The restart is refused like any start while a worker of the stopped run is alive.
    if (start_ && session_.canstartrun()) start_();
}

void TForm72::closed()
{
    Timer1.stop();
    countdown_ = 0;
    ui->Label3->hide();
}

TForm6::TForm6(platform::Messages& messages, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm6>())
{
    ui->setupUi(this);
    ui->Image1->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    // The synonymizer is described on the maker's site, where the build gives its address.
    for (QToolButton* link : {ui->Image1, ui->Label4}) {
        widgets::showwhenaddressset(link, widgets::MakerAddress::Site);
        connect(link, &QToolButton::clicked, this, [&messages] {
            messages.shellopen(widgets::makeraddress(widgets::MakerAddress::Site));
        });
    }
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::close);
    adjustSize();
}

TForm6::~TForm6() = default;

TForm36::TForm36(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TForm36>())
{
    ui->setupUi(this);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    const QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        ui->Image1->hide();
    else
        ui->Image1->setPixmap(icon.pixmap(64, 64));
    QFont big = ui->Label1->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    ui->Label1->setFont(big);
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::close);
    adjustSize();
}

TForm36::~TForm36() = default;

} // namespace hv::app

#include "moc_small_windows.cpp"
