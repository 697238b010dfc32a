#include "app/proxy_window.h"

#include "app/session.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "text/core/text_core.h"
#include "ui_proxy_window.h"
#include "widgets/settings_binder.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>

namespace hv::app {

namespace {

project::SettingsList& proxylist(Session& session)
{
    return *session.store().list(u"TForm54.ListBox1");
}

} // namespace

TForm54::TForm54(Session& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), ui(std::make_unique<Ui::TForm54>()),
      session_(session)
{
    ui->setupUi(this);
    panel0_ = new QLabel(ui->StatusBar1);
    panel0_->setObjectName(QStringLiteral("StatusPanel0"));
    ui->StatusBar1->addWidget(panel0_, 1);

    N1 = new QAction(QStringLiteral("копировать список в буфер"), this);
    N1->setObjectName(QStringLiteral("N1"));
    ui->ListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    ui->ListBox1->addAction(N1);
    connect(N1, &QAction::triggered, this, &TForm54::N1Click);
    ui->ListBox1->installEventFilter(this);

    // The list, the two switches and the time-out are project settings.
    new widgets::SettingsBinder(session_.store(), this);

    connect(ui->Button1, &QPushButton::clicked, this, &TForm54::Button1Click);
    ProxyChecker& checker = session_.proxychecker();
    // The Session puts each passed server into the list; the caption follows.
    connect(&checker, &ProxyChecker::passed, this, [this] { updatecaption(); });
    connect(&checker, &ProxyChecker::progress, this, &TForm54::checkprogress);
    connect(&checker, &ProxyChecker::finished, this,
            [this] { ui->Button1->setEnabled(!session_.proxychecker().busy()); });
    ui->Button1->setEnabled(!checker.busy());
    updatecaption();
}

TForm54::~TForm54() = default;

void TForm54::Button1Click()
{
    ProxyChecker& checker = session_.proxychecker();
    // The threads of the last check still share its list: no second check beside them.
    if (checker.busy()) return;
    project::SettingsList& list = proxylist(session_);
    QStringList lines;
    const QString pasted = ui->RichEdit2->toPlainText();
    if (!pasted.isEmpty()) {
        list.clear();
        lines = splitlines(pasted);
    } else if (list.count() == 0) {
        session_.messages().showmessage(
            QStringLiteral("Добавьте список proxy-серверов в текстовое поле."));
        return;
    } else {
        lines = list.items();
        ui->RichEdit2->setPlainText(lines.join(u'\n'));
        list.clear();
    }
    updatecaption();
    ProxyCheckOptions options;
    options.proxytimeoutms = session_.requestsettings().proxy_timeout_ms();
    options.target = target_;
    if (checker.start(ProxyChecker::preparechecklist(lines), options) > 0)
        ui->Button1->setEnabled(false);
}

void TForm54::updatecaption()
{
    setWindowTitle(QStringLiteral("Список прокси-серверов (") +
                   QString::number(proxylist(session_).count()) + u')');
}

void TForm54::N1Click()
{
    QGuiApplication::clipboard()->setText(proxylist(session_).text());
}

QString TForm54::statustext() const
{
    return panel0_->text();
}

void TForm54::checkprogress(int done, int total)
{
    panel0_->setText(QStringLiteral(" Прогресс: ") + QString::number(done) + u'/' +
                     QString::number(total));
    updatecaption();
}

void TForm54::showEvent(QShowEvent* event)
{
    if (!placed_ && parentWidget()) {
        adjustSize();
        move(parentWidget()->frameGeometry().center() - rect().center());
        placed_ = true;
    }
    updatecaption();
    QDialog::showEvent(event);
}

bool TForm54::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->ListBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            removeselected();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm54::removeselected()
{
    const QModelIndexList selected = ui->ListBox1->selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    std::vector<int> rows;
    for (const QModelIndex& index : selected) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    project::SettingsList& list = proxylist(session_);
    QStringList kept;
    const QStringList items = list.items();
    for (int i = 0; i < items.size(); ++i)
        if (!std::binary_search(rows.begin(), rows.end(), i)) kept << items.at(i);
    list.setitems(kept);
    updatecaption();
}

} // namespace hv::app

#include "moc_proxy_window.cpp"
