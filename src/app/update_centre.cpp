/*
 * Shows the published change log and version, and downloads the update package into the update
 * folder. Each show event starts a chain of two requests, the log and then the version, and
 * showupdateinfo ends it by turning on Button3 when the published number is above program_version.
 * Button3 starts a second chain, a HEAD for the size and then a GET for the body, ending in
 * savepackage. Each chain keeps the id of its current request in one field, infofetch_ or
 * packagefetch_, which its callbacks set back to 0 and stopdownloads cancels.
 */
#include "app/update_centre.h"

#include "net/http_client.h"
#include "net/main_thread_download.h"
#include "platform/messages.h"
#include "project/store_listeners.h"
#include "text/core/codec1251.h"
#include "text/core/text_core.h"
#include "ui_update_centre.h"
#include "widgets/maker_addresses.h"
#include "widgets/window_work.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace hv::app {

namespace {

using widgets::MakerAddress;
using widgets::makeraddress;

const QString loadfailedtext = QStringLiteral("не удалось загрузить лог изменений...");

// A log published as UTF-8 is read as such; anything else is Windows-1251, as the program's
// text files are.
QString decodetext(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end an error too, so short Windows-1251 text is
    // not taken for UTF-8. The bytes CF F0 ("Пр" in Windows-1251) fail as UTF-8, because F0 cannot
    // follow CF, and go to decode1251.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? decode1251(bytes) : text;
}

} // namespace

TForm43::TForm43(MainThreadDownloads& downloads, platform::Messages& messages,
                 const QString& programfolder, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm43>()), downloads_(downloads),
      messages_(messages), programfolder_(programfolder)
{
    ui->setupUi(this);
    auto* fclose = new QAction(this);
    fclose->setObjectName(QStringLiteral("FClose"));
    fclose->setShortcut(QKeySequence(Qt::Key_Escape));
    fclose->setShortcutContext(Qt::WindowShortcut);
    connect(fclose, &QAction::triggered, this, &QDialog::close);
    addAction(fclose);
    // The log is read-only; Ctrl+A still selects all of it.
    auto* selectall = new QAction(ui->Memo1);
    selectall->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // WidgetShortcut keeps Ctrl+A to the log while the log has the focus; other fields keep their
    // own.
    selectall->setShortcutContext(Qt::WidgetShortcut);
    connect(selectall, &QAction::triggered, ui->Memo1, &QPlainTextEdit::selectAll);
    ui->Memo1->addAction(selectall);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm43::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm43::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm43::Button3Click);
    // Its requests end with it: a closed window asks the server nothing more and shows nothing.
    widgets::stopwhenclosed(*this, [this] { stopdownloads(); });
}

TForm43::~TForm43() = default;

QString TForm43::harvellafolder() const
{
    // Joined without a separator, so programfolder_ must end with a slash.
    return programfolder_ + QStringLiteral("harvella/");
}

QString TForm43::updatefolder() const
{
    return harvellafolder() + QStringLiteral("updates/");
}

QString TForm43::packagefile() const
{
    // The name is whatever follows the last slash of the address. An address that ends in a slash,
    // or an empty one, has no name, and the fixed name stands in so that the path never names the
    // folder itself.
    QString name = QUrl(makeraddress(MakerAddress::UpdatePackage)).fileName();
    if (name.isEmpty()) name = QStringLiteral("harvella_update");
    return updatefolder() + name;
}

void TForm43::showEvent(QShowEvent* event)
{
    // The site's download area is offered only when the build names its page.
    widgets::showwhenaddressset(ui->Button1, MakerAddress::UpdateDownloadPage);
    QDialog::showEvent(event);
    loadupdateinfo();
}

// The requests for the log, the version and the package all start here, so the https and
// certificate settings hold for each of them; callers add only the method or the progress
// callback.
HttpRequest TForm43::updaterequest(MakerAddress which) const
{
    HttpRequest r;
    r.url = makeraddress(which);
    r.verifiedhttpsonly = true;
    r.trustedcertificates = trusted_;
    return r;
}

void TForm43::stopdownloads()
{
    // Each id is zeroed after its cancel, so a second call finds nothing to do.
    for (quint64* id : {&infofetch_, &packagefetch_}) {
        if (*id) downloads_.cancel(*id);
        *id = 0;
    }
}

void TForm43::loadupdateinfo()
{
    // Showing the window again while an earlier read is under way drops that read, so that two
    // chains do not write to the same fields.
    if (infofetch_) downloads_.cancel(infofetch_);
    infoloaded_ = false;
    infofetch_ = downloads_.start(
        updaterequest(MakerAddress::UpdateChangeLog), this, [this](const HttpResponse& log) {
            infofetch_ = 0;
            if (!log.ok) {
                showupdateinfo(false);
                return;
            }
            ui->Memo1->setPlainText(splitlines(decodetext(log.body)).join(u'\n'));
            // The version is asked for only once the log has come. Both requests share infofetch_,
            // so a single cancel stops the chain at either step.
            infofetch_ = downloads_.start(updaterequest(MakerAddress::UpdateVersion), this,
                                          [this](const HttpResponse& version) {
                                              infofetch_ = 0;
                                              showupdateinfo(readversion(version));
                                          });
        });
}

bool TForm43::readversion(const HttpResponse& version)
{
    QString text = decodetext(version.body);
    // A published file usually ends with a line break: "27901\r\n" becomes "27901" before it is
    // parsed. Leading blanks are left to readint32.
    while (!text.isEmpty() && (text.back() == u'\n' || text.back() == u'\r' ||
                               text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    const std::optional<int> number = project::readint32(text);
    if (!version.ok || !number) return false;
    publishedversion_ = *number;
    return true;
}

void TForm43::showupdateinfo(bool read)
{
    // Also reached when the log came but the version did not: the failure text then replaces the
    // log. With the version at 0 neither condition below holds, so the button and the label stay
    // as they were.
    if (!read) {
        publishedversion_ = 0;
        ui->Memo1->setPlainText(loadfailedtext);
    }
    if (publishedversion_ > program_version) ui->Button3->setEnabled(true);
    if (publishedversion_ != 0)
        ui->Label3->setText(QStringLiteral("версия для загрузки: ") +
                            QString::number(publishedversion_));
    ui->ProgressBar1->setValue(0);
    infoloaded_ = true;
}

void TForm43::Button1Click()
{
    // Without the page there is nowhere to go: the program is not ended for nothing.
    const QString page = makeraddress(MakerAddress::UpdateDownloadPage);
    if (page.isEmpty()) return;
    // The message with the user name and password comes before the page is opened, and the signal
    // to end the program comes last.
    messages_.showmessage(QStringLiteral("пользователь - ") +
                          makeraddress(MakerAddress::DownloadUser) + QStringLiteral(", пароль - ") +
                          makeraddress(MakerAddress::DownloadPassword));
    messages_.shellopen(page);
    emit closeprogram();
}

bool TForm43::makefolders() const
{
    return QDir().mkpath(harvellafolder()) && QDir().mkpath(updatefolder());
}

void TForm43::Button2Click()
{
    // The folder may not exist before the first download; mkpath also succeeds on a folder that is
    // already there.
    makefolders();
    messages_.shellopen(QDir::toNativeSeparators(updatefolder()));
}

void TForm43::Button3Click()
{
    // Off for the whole download, so that a second click cannot start another one over the same
    // file and the same packagefetch_.
    ui->Button3->setEnabled(false);
    makefolders();
    // The earlier package goes first, so a file that savepackage finds afterwards does not come
    // from an earlier download.
    QFile::remove(packagefile());

    HttpRequest head = updaterequest(MakerAddress::UpdatePackage);
    head.method = HttpRequest::Method::Head;
    ui->ProgressBar1->setValue(0);
    packagefetch_ = downloads_.start(head, this, [this](const HttpResponse& answer) {
        packagefetch_ = 0;
        if (!answer.ok) {
            // The failed HEAD's answer carries the error, so savepackage reports it as it would a
            // failed GET.
            savepackage(answer);
            return;
        }
        // A missing or unreadable header gives 0. The bar counts in int, so a length of 3000000000
        // is capped at 2147483647, and the progress callback holds the received count to that same
        // maximum.
        const qint64 length = answer.header("Content-Length").trimmed().toLongLong();
        ui->ProgressBar1->setMaximum(
            int(std::min<qint64>(length, std::numeric_limits<int>::max())));
        HttpRequest get = updaterequest(MakerAddress::UpdatePackage);
        get.progress = [bar = ui->ProgressBar1](qint64 received, qint64) {
            bar->setValue(int(std::min<qint64>(received, bar->maximum())));
        };
        packagefetch_ = downloads_.start(get, this, [this](const HttpResponse& package) {
            packagefetch_ = 0;
            savepackage(package);
        });
    });
}

void TForm43::savepackage(const HttpResponse& answer)
{
    const QString file = packagefile();
    QString error = answer.error;
    if (answer.ok) {
        // Through a temporary file: a broken write leaves no half package behind. Only read and
        // write permissions: the package is never run from here.
        QSaveFile out(file);
        // The package counts as saved only when the open, the full write and the commit all
        // succeed; commit puts the temporary file in place of the target. A failure at any of them
        // leaves its text in error, which ends the method below.
        if (out.open(QIODevice::WriteOnly) && out.write(answer.body) == answer.body.size() &&
            out.commit()) {
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                            QFile::ReadOther);
        } else {
            error = out.errorString();
        }
    }
    if (!error.isEmpty()) {
        // The button stays off: the window is not trusted to try again with what it read.
        messages_.showerror(error);
        return;
    }
    messages_.beep();
    if (QFileInfo::exists(file) && ui->CheckBox1->isChecked()) {
        // The program ends next: a desktop that cannot show the installer says where it is in a
        // message the user reads before the program goes.
        messages_.showinfolder(file);
        emit closeprogram();
    }
    ui->Button3->setEnabled(true);
}

} // namespace hv::app

#include "moc_update_centre.cpp"
