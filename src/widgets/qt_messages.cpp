/*
 * Puts messages, questions and file choices to the user in modal dialogs, and hands files, folders
 * and addresses to the desktop to open. The dialogs take the window active at the moment of the
 * call as their parent. An opening attempt that fails ends in tellwhere, which either raises a box
 * that blocks until it is dismissed or, for a courtesy opening, shows a small notice that closes
 * by itself. notice_ holds the latest such notice, and a new one closes its predecessor first.
 */
#include "widgets/qt_messages.h"

#include "widgets/file_dialogs.h"

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

namespace hv::widgets {

using platform::Answer;

namespace {
// Looked up afresh on each call, so a dialog opened from another dialog belongs to that one. Null
// when no window of the program is active; the box then has no owner.
QWidget* parent()
{
    return QApplication::activeWindow();
}
QString title(const QString& caption)
{
    return caption.isEmpty() ? QStringLiteral("Harvella II") : caption;
}
} // namespace

QtMessages::~QtMessages()
{
    delete notice_;
}

void QtMessages::showmessage(const QString& text)
{
    QMessageBox::information(parent(), title({}), text);
}

void QtMessages::showerror(const QString& text)
{
    QMessageBox::critical(parent(), title({}), text);
}

// Only an explicit Yes gives true; every other way out of the box counts as no.
bool QtMessages::askyesno(const QString& text, const QString& caption)
{
    return QMessageBox::question(parent(), title(caption), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Whatever is neither Yes nor No becomes Cancel, so closing the box without choosing never passes
// for a No.
Answer QtMessages::askyesnocancel(const QString& text, const QString& caption)
{
    const auto r = QMessageBox::question(parent(), title(caption), text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return r == QMessageBox::Yes ? Answer::Yes : r == QMessageBox::No ? Answer::No : Answer::Cancel;
}

std::optional<QString> QtMessages::asktext(const QString& prompt, const QString& value)
{
    // ok tells a cancelled prompt from an accepted empty one: the first gives nullopt, the second
    // an empty string. The text alone could not.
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

const QString noexplorer = QStringLiteral("Не удалось открыть проводник системы!");

// Says what the desktop could not open, beside the window it concerns, and closes by itself;
// never while the pointer rests on it, so that the path can be selected and copied at leisure.
// A tool tip's kind of window: it never takes the focus or becomes the active window, so the
// keys stay with the window the user works in and no dialog is ever parented to a notice that
// is about to go.
class OpenNotice final : public QFrame {
public:
    OpenNotice(const QString& text, int lifems, QWidget* window) : QFrame(window, Qt::ToolTip)
    {
        setObjectName(QStringLiteral("opennotice"));
        // Closing also frees the notice, whether the timer or the button does it, so nobody who
        // closes it may delete it as well.
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFrameShape(QFrame::StyledPanel);
        setFrameShadow(QFrame::Raised);
        setBackgroundRole(QPalette::ToolTipBase);
        setForegroundRole(QPalette::ToolTipText);
        setAutoFillBackground(true);
        setAccessibleName(QStringLiteral("уведомление"));

        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("opennoticetext"));
        // Paths and addresses may hold characters such as < or &, which must appear as typed and
        // not be read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->setForegroundRole(QPalette::ToolTipText);
        auto* close = new QToolButton(this);
        close->setObjectName(QStringLiteral("opennoticeclose"));
        close->setText(QStringLiteral("×"));
        close->setAutoRaise(true);
        close->setAccessibleName(QStringLiteral("закрыть уведомление"));
        close->setToolTip(QStringLiteral("закрыть уведомление"));
        connect(close, &QToolButton::clicked, this, &QWidget::close);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 8, 4, 8);
        row->addWidget(label, 1);
        row->addWidget(close, 0, Qt::AlignTop);

        lifetime_.setObjectName(QStringLiteral("lifetime"));
        lifetime_.setSingleShot(true);
        // Only sets the length; the countdown begins in showbesidewindow, once the notice is in
        // place.
        lifetime_.setInterval(lifems);
        connect(&lifetime_, &QTimer::timeout, this, &QWidget::close);
    }

    // Shows the notice under its window, right-aligned with it, so that it hides none of the
    // window's controls; above the window when there is no room below, and in the corner of
    // the screen when there is neither (or no window).
    void showbesidewindow()
    {
        const QWidget* window = parentWidget();
        const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
        const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
        adjustSize();
        // A long path could make the notice wider than the screen. On a room 800 wide it is held
        // to 788, leaving the gap on both sides.
        resize(std::min(width(), room.width() - 2 * gap), height());
        // Placed by its outer size, known once it is shown (a desktop may frame it).
        show();
        const QSize outer = frameGeometry().size();
        // The corner position, kept unless a place by the window is found below. QRect::right() is
        // the last pixel inside, hence the + 1: with a room of 0 to 799 and an outer width of 300,
        // x is 494, the notice covers 494 to 793 and 6 pixels stay free.
        QPoint at(room.right() - outer.width() - gap + 1, room.bottom() - outer.height() - gap + 1);
        if (window) {
            const QRect area = window->frameGeometry();
            // Lines up the right edges: a window ending at 699 and a notice 300 wide give x = 400.
            // The clamp keeps it on the screen, and the inner max keeps the upper bound from
            // falling below the lower one, which std::clamp does not allow, when the notice is
            // wider than the room.
            const int x = std::clamp(area.right() - outer.width() + 1, room.left(),
                                     std::max(room.left(), room.right() - outer.width() + 1));
            // With a window bottom of 399, a height of 80 and a room bottom of 599, 485 fits and
            // the notice covers 406 to 485. With a bottom of 550 it would reach 636, so the place
            // above is tried.
            if (area.bottom() + gap + outer.height() <= room.bottom())
                at = QPoint(x, area.bottom() + gap + 1);
            else if (area.top() - gap - outer.height() >= room.top())
                at = QPoint(x, area.top() - gap - outer.height());
        }
        move(at);
        lifetime_.start();
        // The notice takes no focus, so a screen reader has to be told of it by an explicit alert.
        QAccessibleEvent said(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&said);
    }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        lifetime_.stop();
        QFrame::enterEvent(event);
    }
    // Starts the full interval again, not what was left of it when the pointer came in.
    void leaveEvent(QEvent* event) override
    {
        lifetime_.start();
        QFrame::leaveEvent(event);
    }

private:
    static constexpr int gap = 6;
    QTimer lifetime_{this};
};

} // namespace

void QtMessages::tellwhere(platform::OpenPurpose purpose, const QString& failure,
                           const QString& label, const QString& where)
{
    // What failed, then the path or address on a line of its own, selectable so that it can be
    // copied.
    const QString text = failure + QStringLiteral("\n\n") + label + where;
    // This branch returns at once, while the box below holds the caller until the user dismisses
    // it.
    if (purpose == platform::OpenPurpose::courtesy) {
        shownotice(text);
        return;
    }
    QMessageBox box(QMessageBox::Information, title({}), text, QMessageBox::Ok, parent());
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}

void QtMessages::shownotice(const QString& text)
{
    if (notice_) notice_->close();
    // With an active window as parent the notice is destroyed along with it; without one, only its
    // own closing or the destructor of QtMessages frees it.
    auto* notice = new OpenNotice(text, noticems, parent());
    notice_ = notice;
    notice->showbesidewindow();
}

bool QtMessages::shellopen(const QString& target, platform::OpenPurpose purpose)
{
    const QFileInfo info(target);
    const bool local = info.exists();
    if (desktopopen(local ? QUrl::fromLocalFile(target) : QUrl::fromUserInput(target))) return true;
    if (local && info.isDir())
        tellwhere(purpose, noexplorer, QStringLiteral("Папка: "),
                  QDir::toNativeSeparators(info.absoluteFilePath()));
    else if (local)
        tellwhere(purpose, QStringLiteral("Не удалось открыть файл программой системы!"),
                  QStringLiteral("Файл: "), QDir::toNativeSeparators(info.absoluteFilePath()));
    else
        tellwhere(purpose, QStringLiteral("Не удалось открыть адрес в браузере системы!"),
                  QStringLiteral("Адрес: "), target);
    return false;
}

bool QtMessages::showinfolder(const QString& file, platform::OpenPurpose purpose)
{
    const QFileInfo info(file);
    // Selecting the file in its folder is tried first; merely opening the folder is the fallback,
    // and only when both fail is the user told.
    if (filemanagerselect(info.absoluteFilePath()) ||
        desktopopen(QUrl::fromLocalFile(info.absolutePath())))
        return true;
    tellwhere(purpose, noexplorer, QStringLiteral("Файл: "),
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
    // --print-reply makes dbus-send wait for the answer, so its exit code shows whether the call
    // worked. Its own limit of 2000 ms lies below the 3000 ms wait that follows, so it normally
    // ends by itself. The file goes as a percent-encoded URL, a space as %20.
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
    // Still running after the wait: it is killed and given up to a second to end before ask is
    // destroyed. A program that could not be started is not running and skips this.
    if (ask.state() != QProcess::NotRunning) {
        ask.kill();
        ask.waitForFinished(1000);
    }
    return false;
}

} // namespace hv::widgets
