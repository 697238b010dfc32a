#include "app/request_settings_windows.h"

#include "ui_additional_settings_window.h"
#include "ui_conditions_window.h"
#include "ui_program_options_window.h"

#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

namespace hv::app {

QStringList stockuseragents()
{
    return {
        QStringLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)"),
        QStringLiteral("Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; Trident/4.0)"),
        QStringLiteral("Mozilla/5.0 (Windows; U; Windows NT 6.1; ru; rv:1.9.2.13) Gecko/20101203 "
                       "Firefox/3.6.13 sputnik 2.1.0.18 YB/4.3.0"),
        QStringLiteral("Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)"),
    };
}

TForm40::TForm40(project::SettingsStore& store, QWidget* parent)
    : MacroSettingsWindow(parent), ui(std::make_unique<Ui::TForm40>())
{
    // A dialog of its own, not a tool window like the other settings windows.
    setWindowFlags(Qt::Dialog);
    ui->setupUi(this);
    ui->Image1->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const QStringList captions = {QStringLiteral("MSIE 6.0"), QStringLiteral("MSIE 8.0"),
                                  QStringLiteral("Firefox 3.6"), QStringLiteral("Googlebot")};
    const QStringList agents = stockuseragents();
    for (int i = 0; i < agents.size(); ++i) {
        QAction* item = PopupMenu1->addAction(captions[i]);
        item->setObjectName(QStringLiteral("UserAgent%1").arg(i + 1));
        item->setToolTip(agents[i]);
        connect(item, &QAction::triggered, this, [this, a = agents[i]] { adduseragent(a); });
    }
    connect(ui->Image1, &QToolButton::clicked, this, &TForm40::Image1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm40::translatorrequested);
    // Every setting shows at once where the screen has room for it; on a smaller screen the
    // settings scroll inside a window that still fits (the title bar and the buttons below
    // need their own room). The nested rows measured their labels before the labels had their
    // texts and keep that width until invalidated; measured as they were, the settings scrolled
    // sideways with the long labels cut.
    for (QLayout* row : ui->ScrollContents->findChildren<QLayout*>()) row->invalidate();
    const QSize content = ui->ScrollContents->minimumSizeHint();
    const int room = screen()->availableGeometry().height() - 160;
    ui->ScrollBox1->setMinimumSize(content.width() +
                                       ui->ScrollBox1->verticalScrollBar()->sizeHint().width(),
                                   qBound(100, room, content.height()));
    finishsetup(store, ui->Button1);
}

TForm40::~TForm40() = default;

void TForm40::Image1Click()
{
    PopupMenu1->popup(QCursor::pos() + QPoint(0, 10));
}

void TForm40::adduseragent(const QString& line)
{
    // A new paragraph is a new line of the memo; an empty memo gets it as its first.
    ui->edit2->appendPlainText(line);
}

TForm82::TForm82(project::SettingsStore& store, QWidget* parent)
    : MacroSettingsWindow(parent), ui(std::make_unique<Ui::TForm82>())
{
    ui->setupUi(this);
    finishsetup(store, ui->Button1);
}

TForm82::~TForm82() = default;

TForm83::TForm83(project::SettingsStore& store, QWidget* parent)
    : MacroSettingsWindow(parent), ui(std::make_unique<Ui::TForm83>())
{
    ui->setupUi(this);
    finishsetup(store, ui->Button1);
}

TForm83::~TForm83() = default;

} // namespace hv::app

#include "moc_request_settings_windows.cpp"
