#include "app/report_window.h"

#include "engine/result_codes.h"
#include "engine/run_report.h"
#include "platform/messages.h"
#include "project/settings_store.h"
#include "text/core/text_core.h"
#include "ui_report_window.h"
#include "widgets/settings_binder.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QStyledItemDelegate>

namespace hv::app {

namespace {

const int sectionwidths[] = {50, 350, 300, 200, 900};

// A red text stays red on a selected line.
class ReportDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant colour = index.data(Qt::ForegroundRole);
        if (colour.canConvert<QBrush>())
            option->palette.setBrush(QPalette::HighlightedText, colour.value<QBrush>());
    }
};

} // namespace

int ReportModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(lines_.size());
}

int ReportModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant ReportModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= lines_.size()) return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ForegroundRole:
        break;
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
    case missingpicturesrole:
    case missingfilesrole:
        if (column != statuscolumn) return QVariant();
        break;
    default:
        return QVariant();
    }
    if (column == numbercolumn)
        return role == Qt::DisplayRole ? QVariant(QString::number(index.row() + 1)) : QVariant();
    const engine::ReportLineParts parts = engine::splitreportline(lines_.at(index.row()));
    if (role == missingpicturesrole) return parts.missingpictures;
    if (role == missingfilesrole) return parts.missingfiles;
    if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) {
        QStringList tip;
        if (!parts.missingpictures.isEmpty())
            tip << QStringLiteral("не загружены изображения:") << parts.missingpictures;
        if (!parts.missingfiles.isEmpty())
            tip << QStringLiteral("не загружены файлы:") << parts.missingfiles;
        return tip.isEmpty() ? QVariant() : QVariant(tip.join(u'\n'));
    }
    QString raw;
    switch (column) {
    case addresscolumn:
        raw = parts.address;
        break;
    case statuscolumn:
        raw = parts.result;
        break;
    case useragentcolumn:
        raw = parts.useragent;
        break;
    case proxycolumn:
        raw = parts.proxy;
        break;
    default:
        return QVariant();
    }
    const ReportCell shown = cell(column, raw, parts.missingpictures, parts.missingfiles);
    if (role == Qt::ForegroundRole) return shown.red ? QVariant(QBrush(Qt::red)) : QVariant();
    return shown.text;
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    static const QStringList titles = {QStringLiteral("№"), QStringLiteral("адрес документа"),
                                       QStringLiteral("статус"), QStringLiteral("user agent"),
                                       QStringLiteral("proxy")};
    return section >= 0 && section < titles.size() ? QVariant(titles.at(section)) : QVariant();
}

void ReportModel::appendlines(const QStringList& lines)
{
    if (lines.isEmpty()) return;
    const int first = int(lines_.size());
    beginInsertRows(QModelIndex(), first, first + int(lines.size()) - 1);
    lines_.append(lines);
    endInsertRows();
}

void ReportModel::clear()
{
    if (lines_.isEmpty()) return;
    beginRemoveRows(QModelIndex(), 0, int(lines_.size()) - 1);
    lines_.clear();
    endRemoveRows();
}

ReportCell ReportModel::cell(int column, const QString& raw, const QStringList& missingpictures,
                             const QStringList& missingfiles)
{
    if (column == statuscolumn) {
        // Only the whole status text is a code: "01" or a path stays as it is.
        bool number = false;
        const int code = raw.toInt(&number);
        if (number && QString::number(code) == raw) {
            const QString message = engine::resultmessage(code);
            if (!message.isEmpty()) return {message, true};
        }
        // The count goes first: a path is often wider than the column.
        QStringList missing;
        if (!missingpictures.isEmpty())
            missing << QStringLiteral("изображений: ") + QString::number(missingpictures.size());
        if (!missingfiles.isEmpty())
            missing << QStringLiteral("файлов: ") + QString::number(missingfiles.size());
        if (!missing.isEmpty())
            return {QStringLiteral("не загружено ") + missing.join(QStringLiteral(", ")) +
                        QStringLiteral(" — ") + raw,
                    true};
    }
    if (column == proxycolumn && raw.isEmpty())
        return {QStringLiteral("прокси не используется"), false};
    return {raw, false};
}

TForm70::TForm70(engine::RunReport& report, project::SettingsStore& store,
                 platform::Messages& messages, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), ui(std::make_unique<Ui::TForm70>()),
      report_(report), messages_(messages)
{
    ui->setupUi(this);
    new widgets::SettingsBinder(store, this);

    QTableView* view = ui->ListBox1_70;
    view->setModel(&model_);
    view->setItemDelegate(new ReportDelegate(view));
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 2);
    QHeaderView* header = view->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    for (int i = 0; i < 5; ++i) header->resizeSection(i, sectionwidths[i]);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    status_ = new QLabel(ui->StatusBar1);
    status_->setObjectName(QStringLiteral("StatusBar1Panel0"));
    status_->setMinimumWidth(50);
    ui->StatusBar1->addWidget(status_);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [this](const char* name, const QString& text, void (TForm70::*handler)()) {
        QAction* a = menu_->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
    };
    item("N1", QStringLiteral("просмотреть страничку в браузере"), &TForm70::N1Click);
    item("N2", QStringLiteral("открыть файл на диске"), &TForm70::N2Click);
    item("N3", QStringLiteral("открыть папку с файлом"), &TForm70::N3Click);
    menu_->addSeparator();
    item("url1", QStringLiteral("скопировать url-адреса не загруженных документов в буфер"),
         &TForm70::url1Click);
    item("url2", QStringLiteral("скопировать url-адреса загруженных документов в буфер"),
         &TForm70::url2Click);
    item("N7", QStringLiteral("скопировать весь отчет в буфер"), &TForm70::N7Click);
    menu_->addSeparator();
    item("N6", QStringLiteral("очистить лог парсинга"), &TForm70::N6Click);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& at) { menu_->popup(view->viewport()->mapToGlobal(at)); });
    connect(view, &QAbstractItemView::doubleClicked, this, [this] { N1Click(); });

    auto* close = new QAction(this);
    close->setObjectName(QStringLiteral("FClose"));
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);

    report_.setmaximumlines(ui->SpinEdit1->value());
    connect(ui->SpinEdit1, &QSpinBox::valueChanged, this,
            [this](int n) { report_.setmaximumlines(n); });

    // Lines arrive from the workers' threads; they are shown a few dozen at a time.
    flushtimer_.setObjectName(QStringLiteral("flushtimer"));
    flushtimer_.setSingleShot(true);
    flushtimer_.setInterval(40);
    connect(&flushtimer_, &QTimer::timeout, this, &TForm70::flush);
    connect(&report_, &engine::RunReport::lineadded, this, &TForm70::lineadded,
            Qt::QueuedConnection);
    connect(&report_, &engine::RunReport::cleared, this, &TForm70::reportcleared,
            Qt::QueuedConnection);
    // Lines already in the report (a window made after the first run).
    model_.appendlines(report_.lines());
}

TForm70::~TForm70() = default;

void TForm70::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!centred_ && parentWidget()) {
        centred_ = true;
        const QRect owner = parentWidget()->window()->frameGeometry();
        move(owner.center() - rect().center());
    }
}

void TForm70::lineadded(const QString& line, qint64 savedcount)
{
    pending_.append(line);
    lastsaved_ = savedcount;
    statusdue_ = true;
    if (!flushtimer_.isActive()) flushtimer_.start();
}

void TForm70::reportcleared()
{
    // Lines not shown yet went with the report.
    pending_.clear();
    pendingclear_ = true;
    if (!flushtimer_.isActive()) flushtimer_.start();
}

void TForm70::flush()
{
    flushtimer_.stop();
    const bool added = !pending_.isEmpty();
    if (pendingclear_) {
        pendingclear_ = false;
        model_.clear();
    }
    if (added) {
        model_.appendlines(pending_);
        pending_.clear();
        // The last line as near the top as the list can scroll.
        if (ui->CheckBox1->isChecked() && isVisible()) ui->ListBox1_70->scrollToBottom();
    }
    if (statusdue_) {
        // Also after a line that emptied the report: then the saved count stands alone.
        statusdue_ = false;
        const qint64 lines = model_.rowCount();
        QString text = QStringLiteral(" сохранено: ") + QString::number(lastsaved_);
        if (lastsaved_ < lines) text += QStringLiteral(" из ") + QString::number(lines);
        setstatus(text);
    }
}

void TForm70::clearrunreport()
{
    report_.clear();
}

void TForm70::setstatus(const QString& text)
{
    status_->setText(text);
}

QString TForm70::statustext() const
{
    return status_->text();
}

ReportOptions TForm70::options() const
{
    return {ui->SpinEdit1->value(), ui->CheckBox1->isChecked(), ui->CheckBox2->isChecked()};
}

void TForm70::setoptions(const ReportOptions& options)
{
    ui->SpinEdit1->setValue(options.maximumlines);
    ui->CheckBox1->setChecked(options.autoscroll);
    ui->CheckBox2->setChecked(options.keepreport);
}

QString TForm70::selectedline() const
{
    const QModelIndex current = ui->ListBox1_70->currentIndex();
    if (!current.isValid() || !ui->ListBox1_70->selectionModel()->isRowSelected(current.row()))
        return QString();
    return model_.lines().value(current.row());
}

void TForm70::N1Click()
{
    const QString line = selectedline();
    if (line.isEmpty()) return;
    messages_.shellopen(engine::splitreportline(line).address);
}

void TForm70::N2Click()
{
    const QString line = selectedline();
    if (line.isEmpty()) return;
    messages_.shellopen(engine::splitreportline(line).result);
}

void TForm70::N3Click()
{
    const QString line = selectedline();
    if (line.isEmpty()) return;
    messages_.showinfolder(engine::splitreportline(line).result);
}

void TForm70::copyaddresses(bool saved)
{
    flush();
    QStringList out;
    for (const QString& line : model_.lines()) {
        const engine::ReportLineParts parts = engine::splitreportline(line);
        // A result code has at most two characters; a saved file's path is longer.
        if ((parts.result.size() > 2) == saved) out.append(parts.address);
    }
    QApplication::clipboard()->setText(joinlines(out));
}

void TForm70::url1Click()
{
    copyaddresses(false);
}

void TForm70::url2Click()
{
    copyaddresses(true);
}

void TForm70::N7Click()
{
    flush();
    QStringList out;
    out.reserve(model_.lines().size());
    for (QString line : model_.lines()) {
        line.remove(u';');
        line.replace(QLatin1String("{1}"), QLatin1String(";"));
        line.replace(QLatin1String("{2}"), QLatin1String(";"));
        line.replace(QLatin1String("{3}"), QLatin1String(";"));
        // The missing pictures and files of a document that lacks some.
        line.replace(QLatin1String("{4}"), QLatin1String(";"));
        line.replace(QLatin1String("{5}"), QLatin1String(";"));
        out.append(line);
    }
    QApplication::clipboard()->setText(joinlines(out));
}

void TForm70::N6Click()
{
    report_.clear();
}

} // namespace hv::app

#include "moc_report_window.cpp"
