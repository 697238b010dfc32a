#include "widgets/qt_messages.h"

#include "widgets/file_dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace hv::widgets {

using platform::Answer;

namespace {
QWidget* parent()
{
    return QApplication::activeWindow();
}
QString title(const QString& caption)
{
    return caption.isEmpty() ? QStringLiteral("Harvella II") : caption;
}
} // namespace

void QtMessages::showmessage(const QString& text)
{
    QMessageBox::information(parent(), title({}), text);
}

void QtMessages::showerror(const QString& text)
{
    QMessageBox::critical(parent(), title({}), text);
}

bool QtMessages::askyesno(const QString& text, const QString& caption)
{
    return QMessageBox::question(parent(), title(caption), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

Answer QtMessages::askyesnocancel(const QString& text, const QString& caption)
{
    const auto r = QMessageBox::question(parent(), title(caption), text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return r == QMessageBox::Yes ? Answer::Yes : r == QMessageBox::No ? Answer::No : Answer::Cancel;
}

std::optional<QString> QtMessages::asktext(const QString& prompt, const QString& value)
{
    bool ok = false;
    const QString r =
        QInputDialog::getText(parent(), title({}), prompt, QLineEdit::Normal, value, &ok);
    if (!ok) return std::nullopt;
    return r;
}

QString QtMessages::getopenfilename(const QString& caption, const QString& folder,
                                    const QString& filter)
{
    return openfilename(parent(), caption, folder, filter);
}

QStringList QtMessages::getopenfilenames(const QString& caption, const QString& folder,
                                         const QString& filter)
{
    return openfilenames(parent(), caption, folder, filter);
}

QString QtMessages::getsavefilename(const QString& caption, const QString& suggested,
                                    const QString& filter)
{
    return savefilename(parent(), caption, suggested, filter);
}

QString QtMessages::getexistingfolder(const QString& caption, const QString& folder)
{
    return existingfolder(parent(), caption, folder);
}

void QtMessages::beep()
{
    QApplication::beep();
}

namespace {

// The message of a target the desktop did not open: what failed, then the path or address on
// a line of its own, selectable so that it can be copied.
void tellwhere(const QString& failure, const QString& label, const QString& where)
{
    QMessageBox box(QMessageBox::Information, title({}),
                    failure + QStringLiteral("\n\n") + label + where, QMessageBox::Ok, parent());
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}

const QString noexplorer = QStringLiteral("Не удалось открыть проводник системы!");

} // namespace

bool QtMessages::shellopen(const QString& target)
{
    const QFileInfo info(target);
    const bool local = info.exists();
    if (desktopopen(local ? QUrl::fromLocalFile(target) : QUrl::fromUserInput(target))) return true;
    if (local && info.isDir())
        tellwhere(noexplorer, QStringLiteral("Папка: "),
                  QDir::toNativeSeparators(info.absoluteFilePath()));
    else if (local)
        tellwhere(QStringLiteral("Не удалось открыть файл программой системы!"),
                  QStringLiteral("Файл: "), QDir::toNativeSeparators(info.absoluteFilePath()));
    else
        tellwhere(QStringLiteral("Не удалось открыть адрес в браузере системы!"),
                  QStringLiteral("Адрес: "), target);
    return false;
}

bool QtMessages::showinfolder(const QString& file)
{
    const QFileInfo info(file);
    if (filemanagerselect(info.absoluteFilePath()) ||
        desktopopen(QUrl::fromLocalFile(info.absolutePath())))
        return true;
    tellwhere(noexplorer, QStringLiteral("Файл: "),
              QDir::toNativeSeparators(info.absoluteFilePath()));
    return false;
}

bool QtMessages::desktopopen(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool QtMessages::filemanagerselect(const QString& file)
{
    // The call gives up quickly when no file manager answers.
    QProcess ask;
    ask.start(
        QStringLiteral("dbus-send"),
        {QStringLiteral("--session"), QStringLiteral("--print-reply"),
         QStringLiteral("--reply-timeout=2000"),
         QStringLiteral("--dest=org.freedesktop.FileManager1"),
         QStringLiteral("/org/freedesktop/FileManager1"),
         QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
         QStringLiteral("array:string:") + QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded),
         QStringLiteral("string:")});
    if (ask.waitForFinished(3000) && ask.exitStatus() == QProcess::NormalExit &&
        ask.exitCode() == 0)
        return true;
    if (ask.state() != QProcess::NotRunning) {
        ask.kill();
        ask.waitForFinished(1000);
    }
    return false;
}

} // namespace hv::widgets
