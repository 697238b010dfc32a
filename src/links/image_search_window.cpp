/*
 * Runs the picture search dialog. The query lines go to an ImageSearchRun, its entries are
 * appended to the engine's queue, whose model the list box shows, and a run that ends without
 * being stopped hands over to the engine's workers. The engine is only borrowed, so a new window
 * may find downloads already under way and takes them up. Whether something runs is told by
 * search_ and engine_.busy() together, and the start button returns only when both are idle. The
 * button captions are state too: the click handlers compare them to tell a new search from a
 * resumed one.
 */
#include "links/image_search_window.h"

#include "documents/workbench_project.h"
#include "links/image_search_parser.h"
#include "platform/messages.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"
#include "text/url/url_encoding.h"
#include "ui_image_search_window.h"
#include "widgets/window_work.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QProgressBar>

namespace hv::links {

namespace {

// These texts are compared as well as shown: Button1Click and Button3Click choose their branch by
// them, so a caption set elsewhere must match to the letter.
const QString startcaption = QStringLiteral("начать парсинг");
const QString continuecaption = QStringLiteral("продолжить");
const QString cancelcaption = QStringLiteral("отмена");
const QString pausecaption = QStringLiteral("приостановить");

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
        // While a search runs the button stays off; searchended turns it on again.
        if (!search_) ui->Button1->setEnabled(true);
    });
    // Closing the window, or the program, stops what it started as the stop button does.
    widgets::stopwhenclosed(*this, [this] { stopwork(); });
    // The stop button gets the pause caption here, or Button3Click would take the running
    // downloads for a search and offer to continue it.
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
    // The method is public, so the disabled button is not enough: a second call would overwrite
    // search_ while its run is still alive.
    if (search_ || engine_.busy()) return;
    QStringList queries, encoded;
    for (const QString& line : splitlines(ui->Edit1->toPlainText())) {
        // A line that encodes to nothing is skipped in both lists, so the same index goes on
        // pairing a query with its encoded form.
        const QString e = percentencodecyrillic(line);
        if (e.isEmpty()) continue;
        queries << line;
        encoded << e;
    }
    if (queries.isEmpty()) {
        c_.messages.showmessage(QStringLiteral("Введите хотя бы один запрос..."));
        return;
    }
    ui->Button1->setEnabled(false);
    ui->Button3->setText(cancelcaption);
    ui->Button3->show();

    // Continuing downloads what a cancelled search had collected, without searching again. With an
    // empty queue there is nothing to go on with, and a new search follows.
    if (ui->Button1->text() == continuecaption && engine_.queue().count() > 0) {
        ui->Button1->setText(startcaption);
        startdownloads();
        return;
    }
    ui->Button1->setText(startcaption);
    engine_.queue().clear();
    search(queries, encoded);
}

void TForm58::search(const QStringList& queries, const QStringList& encoded)
{
    ImageSearchOptions o;
    o.wanted = ui->SpinEdit1->value();
    o.size = ui->ComboBox1->currentIndex();
    o.width = ui->SpinEdit2->value();
    o.height = ui->SpinEdit3->value();
    o.nofilter = ui->CheckBox4->isChecked();
    o.folders = ui->CheckBox3->isChecked();
    // The window is the run's parent, so closing down the window destroys a run that has not
    // ended. The signals are connected before start() so that none is missed.
    search_ = new ImageSearchRun(queries, encoded, o, this);
    connect(search_, &ImageSearchRun::pageasked, ui->Gauge1, &QWidget::show);
    connect(search_, &ImageSearchRun::pagedone, ui->Gauge1, &QProgressBar::setValue);
    connect(search_, &ImageSearchRun::entriesfound, this,
            [this](const QStringList& entries) { engine_.queue().append(entries); });
    connect(search_, &ImageSearchRun::finished, this, &TForm58::searchended);
    search_->start();
}

void TForm58::searchended(bool stopped)
{
    // This slot is called by the run's own signal, so the run must not be deleted until control is
    // back in the event loop.
    search_->deleteLater();
    search_ = nullptr;
    ui->Gauge1->hide();
    // A stop in the last page's pause still ends the search without downloads.
    if (!stopped) {
        startdownloads();
        return;
    }
    ui->Button3->hide();
    ui->Button1->setEnabled(!engine_.busy());
}

void TForm58::startdownloads()
{
    // When the box is off, the program is closing or no worker starts, the entries stay in the
    // list and the buttons go back to idle.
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
    // Only a cancelled search turns the start button into its continuing form; a pause of
    // downloads leaves that caption alone.
    const bool wassearch = ui->Button3->text() == cancelcaption;
    if (search_) search_->stop();
    engine_.pause();
    ui->Button3->hide();
    if (wassearch) ui->Button1->setText(continuecaption);
    // The start button comes back when the search has ended or the last worker has.
}

void TForm58::stopwork()
{
    // The cancel caption can remain on the hidden button after a search, so without this test
    // closing an idle window would change the start button to continue.
    if (search_ || engine_.busy()) Button3Click();
}

void TForm58::Button4Click()
{
    QStringList lines = engine_.queue().lines();
    if (lines.isEmpty()) return;
    // The first entry speaks for all of them: the queue is cleared before a search, and one search
    // uses one folder setting throughout.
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
