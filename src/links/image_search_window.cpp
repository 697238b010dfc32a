#include "links/image_search_window.h"

#include "documents/workbench_project.h"
#include "links/image_search_parser.h"
#include "net/http_client.h"
#include "net/macros/image_search_macro.h"
#include "net/main_thread_download.h"
#include "platform/messages.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"
#include "text/url/url_encoding.h"
#include "ui_image_search_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSet>

#include <cmath>

namespace hv::links {

namespace {

const QString startcaption = QStringLiteral("начать парсинг");
const QString continuecaption = QStringLiteral("продолжить");
const QString cancelcaption = QStringLiteral("отмена");
const QString pausecaption = QStringLiteral("приостановить");

// The wait after each result page.
constexpr int page_pause_ms = 770;

} // namespace

TForm58::TForm58(LinkToolsContext context, ImageDownloadEngine& engine,
                 documents::WorkbenchProject& project, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm58>()), c_(context), engine_(engine)
{
    ui->setupUi(this);
    ui->Edit2->setText(c_.programfolder + QStringLiteral("content"));
    ui->ListBox1->setModel(&engine_.queue().model());
    ui->Gauge1->hide();
    ui->Button3->hide();

    paste_ = new QAction(QStringLiteral("вставить из буфера"), this);
    paste_->setObjectName(QStringLiteral("N1"));
    connect(paste_, &QAction::triggered, this,
            [this] { ui->Edit1->insertPlainText(QApplication::clipboard()->text()); });
    ui->Edit1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->Edit1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(paste_);
        menu.exec(ui->Edit1->mapToGlobal(at));
    });

    connect(ui->Button1, &QPushButton::clicked, this, &TForm58::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm58::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm58::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm58::Button4Click);
    // Appending needs no reset of the list's thumbnails.
    connect(&engine_, &ImageDownloadEngine::pictureadded, this,
            [&project](const QString& path) { project.appendpicture(path); });
    // The end call of the last worker: the stop button goes and a new start is possible.
    connect(&engine_, &ImageDownloadEngine::finished, this, [this] {
        ui->Button3->hide();
        if (!searching_) ui->Button1->setEnabled(true);
    });
    if (engine_.busy()) {
        ui->Button1->setEnabled(false);
        ui->Button3->setText(pausecaption);
        ui->Button3->show();
    }
}

TForm58::~TForm58() = default;

void TForm58::showEvent(QShowEvent* event)
{
    c_.host.localiseform(58);
    QDialog::showEvent(event);
}

void TForm58::Button1Click()
{
    if (searching_ || engine_.busy()) return;
    QStringList queries, encoded;
    for (const QString& line : splitlines(ui->Edit1->toPlainText())) {
        const QString e = percentencodecyrillic(line);
        if (e.isEmpty()) continue;
        queries << line;
        encoded << e;
    }
    if (queries.isEmpty()) {
        c_.messages.showmessage(QStringLiteral("Введите хотя бы один запрос..."));
        return;
    }
    search_stop_flag = false;
    ui->Button1->setEnabled(false);
    ui->Button3->setText(cancelcaption);
    ui->Button3->show();

    if (ui->Button1->text() == continuecaption && engine_.queue().count() > 0) {
        ui->Button1->setText(startcaption);
        startdownloads();
        return;
    }
    ui->Button1->setText(startcaption);
    engine_.queue().clear();
    if (!search(queries, encoded)) return;
    startdownloads();
}

bool TForm58::search(const QStringList& queries, const QStringList& encoded)
{
    searching_ = true;
    ImageSearchOptions o;
    o.wanted = ui->SpinEdit1->value();
    o.size = ui->ComboBox1->currentIndex();
    o.width = ui->SpinEdit2->value();
    o.height = ui->SpinEdit3->value();
    o.nofilter = ui->CheckBox4->isChecked();
    o.folders = ui->CheckBox3->isChecked();
    const auto stopped = [this] { return search_stop_flag.load() || c_.host.closing(); };

    QSet<QString> met;
    for (qsizetype q = 0; q < queries.size(); ++q) {
        QString joined;
        for (const int offset : imagesearchoffsets(o.wanted)) {
            if (stopped()) {
                endsearch();
                return false;
            }
            ui->Gauge1->show();
            HttpRequest request;
            request.url = imagesearchpageurl(encoded.at(q), o, offset);
            request.stop = &search_stop_flag;
            const HttpResponse answer =
                c_.host.downloads().download(request, DownloadStyle::second, nullptr);
            if (answer.ok) {
                joined += imagesearchpagetext(answer);
                waitms(page_pause_ms, search_stop_flag, [] { QCoreApplication::processEvents(); });
            }
            ui->Gauge1->setValue(int(std::nearbyint(double(offset) / o.wanted * 100.0)));
        }
        QStringList added;
        for (const QString& entry : imagesearchentries(joined, queries.at(q), o)) {
            if (met.contains(entry)) continue;
            met.insert(entry);
            added << entry;
        }
        engine_.queue().append(added);
    }
    // A stop in the last page's pause still ends the search without downloads.
    if (stopped()) {
        endsearch();
        return false;
    }
    searching_ = false;
    ui->Gauge1->hide();
    return true;
}

void TForm58::endsearch()
{
    searching_ = false;
    ui->Button3->hide();
    ui->Gauge1->hide();
    ui->Button1->setEnabled(!engine_.busy());
}

void TForm58::startdownloads()
{
    if (ui->CheckBox2->isChecked() && !c_.host.closing()) {
        ImageDownloadOptions o;
        o.savefolder = ui->Edit2->text();
        o.addtoproject = ui->CheckBox1->isChecked();
        if (engine_.start(o) > 0) {
            ui->Button3->setText(pausecaption);
            ui->Button3->show();
            return;
        }
    }
    ui->Button3->hide();
    ui->Button1->setEnabled(!engine_.busy());
}

void TForm58::Button3Click()
{
    const bool wassearch = ui->Button3->text() == cancelcaption;
    search_stop_flag = true;
    engine_.pause();
    ui->Button3->hide();
    if (wassearch) ui->Button1->setText(continuecaption);
    // The start button comes back when the search loop has ended or the last worker has.
}

void TForm58::Button4Click()
{
    QStringList lines = engine_.queue().lines();
    if (lines.isEmpty()) return;
    if (lines.first().contains(QStringLiteral("[foldename]")))
        for (QString& line : lines) line = splitimageentry(line).link;
    QApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")));
}

void TForm58::Button2Click()
{
    const QString folder = engine_.mapsavefolder(ui->Edit2->text());
    ensurefolder(folder);
    c_.messages.shellopen(folder);
}

} // namespace hv::links

#include "moc_image_search_window.cpp"
