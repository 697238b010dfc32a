#include "app/program_instance.h"

#include "app/main_window.h"
#include "platform/program_folder_lock.h"
#include "widgets/qt_messages.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QSystemTrayIcon>

#include <cstdio>

namespace hv::app {

namespace {

// What a start on a held folder did, for whoever turns it on
// (QT_LOGGING_RULES="harvella.instance.info=true").
Q_LOGGING_CATEGORY(instancelog, "harvella.instance", QtWarningMsg)

// How long a later start waits for the running program's answer: about as long as a user waits
// for a window after a double click, and then the message says why none came.
constexpr int answerwaitms = 1500;

// A platform without a screen a user sees: a message box there would wait for ever.
bool unseenplatform()
{
    const QString name = QGuiApplication::platformName();
    return name == u"offscreen" || name == u"minimal";
}

} // namespace

int handoverstart(const QString& folder)
{
    if (platform::askrunningprogramtoshow(folder, answerwaitms)) {
        qCInfo(instancelog, "the program running on %s shows its main window",
               qUtf8Printable(folder));
        return 0;
    }
    const QString text =
        QStringLiteral("Harvella II уже запущена с этой папкой программы:\n") +
        QDir::toNativeSeparators(folder) +
        QStringLiteral("\n\nВторая копия программы с той же папкой записала бы свои настройки и "
                       "список ссылок поверх настроек первой, поэтому она не запускается. "
                       "Перейдите в окно уже запущенной программы.\n\nЧтобы работать в двух "
                       "копиях программы сразу, запустите вторую с другой папкой программы, "
                       "указав её в переменной окружения HARVELLA_HOME.");
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    if (!unseenplatform()) widgets::QtMessages().showmessage(text);
    return 1;
}

void showonrequest(platform::ProgramFolderServer& server, TForm1& form)
{
    server.onshow([&form] {
        form.traymessagehandler(QSystemTrayIcon::Trigger);
        // A question or a settings window that waits keeps its place over the main window.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->raise();
            modal->activateWindow();
        }
        qCInfo(instancelog, "main window brought to the front at a later start's request (%s, %s)",
               form.isVisible() ? "visible" : "hidden",
               form.isMinimized() ? "minimised" : "not minimised");
    });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &server, [&server] { server.close(); });
}

} // namespace hv::app
