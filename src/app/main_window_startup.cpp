// The main window's start-up and close-down, with the tray icon.

#include "app/main_window.h"

#include "app/function_windows.h"
#include "app/main_window_internal.h"
#include "app/proxy_window.h"
#include "app/report_window.h"
#include "app/scheduler_window.h"
#include "app/session.h"
#include "app/side_files.h"
#include "links/link_run.h"
#include "platform/messages.h"
#include "platform/termination.h"
#include "project/project_writer.h"
#include "project/settings_store.h"
#include "text/files/output_writers.h"
#include "text/tools/synonymizer.h"
#include "ui_main_window.h"
#include "widgets/window_work.h"
#include "workbench/workbench_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace hv::app {

namespace {

// How long the close waits for the workers of a run to finish their items. Every transfer is
// aborted by the stop, so they end long before; the bound only keeps a stuck disk from holding
// the close for ever.
constexpr int closewaitms = 60000;
// What a forced close-down leaves of the process's bound for its writes after the waits and for
// the program's end.
constexpr int forcedmarginms = 500;

} // namespace

// Creation (FormCreate): what is read before the window is shown.
void TForm1::FormCreate()
{
    placefirststartfiles(session_.programfolder());
    panel_zoom_percent_ = readzoom(sidefile(zoomfile));
    bool ok = false;
    const QString exclusions = readsidefile(sidefile(scannerexclusionsfile), &ok);
    store().settext(u"TForm1.Memo1", ok ? exclusions : QString());
    store().settext(u"TForm1.Memo3", QString());
    // A missing base is no error: the synonymizer starts empty. A base that is there but cannot
    // be read is reported.
    const QString base = sidefile("data.txt");
    if (QFileInfo::exists(base)) {
        session_.setsynonyms(loadsynonymbaseatstart(session_.messages(), base));
    }
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

// First showing (FormShow): the state of the last use comes back.
void TForm1::FormShow()
{
    // Before the auto-project, whose boundary names win over the table's.
    if (functionwindows_->localisation().hasentries())
        functionwindows_->localisation().localiseform(1);
    store().settext(u"TForm9.RichEdit1", QString());
    // The bulk window's cut bounds start empty; the workbench fills them from its settings file.
    store().settext(project::toolkeys::cut_start_bound, QString());
    store().settext(project::toolkeys::cut_end_bound, QString());
    Ic(1, 0, QStringLiteral("Harvella II (идет загрузка списка ссылок)"));
    bool ok = false;
    const QString filters = readsidefile(sidefile(linkfilterfile), &ok);
    store().settext(u"TForm9.RichEdit2", ok ? filters : QString());
    // Before the first close there is no auto-project yet, and the defaults stay as they are.
    if (QFileInfo::exists(sidefile(autoprojectfile)))
        session_.loadproject(sidefile(autoprojectfile));
    resizetabs();
    ReportOptions options = report_->options();
    readprogramoptions(sidefile(programoptionsfile), options);
    report_->setoptions(options);
    checkprivilegies();
    showitemcount();
    Ic(3, 0, producttitle);
    ui->ToolButton2->setEnabled(true);
    // Only now, with the last use's state read in whole, may a change write the auto-project.
    session_.autoproject().start();
}

void TForm1::checkprivilegies()
{
    if (replacefile(sidefile(writetestfile), QByteArray())) return;
    session_.messages().showmessage(
        QStringLiteral("У программы нет прав на запись/создание файлов, из-за этого могут быть "
                       "сбои (или зависания) в работе программы!!!\n\nРазрешите запись в папку "
                       "программы (") +
        session_.programfolder() +
        QStringLiteral(") или укажите другую папку в переменной окружения HARVELLA_HOME."));
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (closed_) {
        QMainWindow::closeEvent(event);
        return;
    }
    // A second close while the first waits for the workers changes nothing.
    if (closing_) {
        event->ignore();
        return;
    }
    if (!FormClose()) {
        event->ignore();
        return;
    }
    closed_ = true;
    QMainWindow::closeEvent(event);
}

void TForm1::interrupted()
{
    if (closed_) return;
    if (std::exchange(signalled_, true)) {
        forceend();
        return;
    }
    // A close-down under way, past its question, ends by itself.
    if (closing_) return;
    // Every other window goes, and with it what it started, before anything is asked. The
    // workbench stays on the screen with the documents the question may be about; or the
    // question of the user's own close stays, when it waits already.
    widgets::hideotherwindows(*this, asking_ ? QApplication::activeModalWidget()
                                             : static_cast<QWidget*>(workbench_.data()));
    const auto close = [this] {
        // A second signal may have ended it meanwhile.
        if (closed_ || closing_ || forced_) return;
        if (workbench_)
            workbench_->parkopendocument(documents::DocumentSession::CacheFailure::report);
        if (documents::hasunsaveddocuments(session_.workbenchproject())) {
            // The question may wait for nobody, and a signal is followed by SIGKILL when the
            // program does not end: what goes on behind the windows stops first, or it would be
            // cut off half-way.
            stopwork();
            session_.proxychecker().stop();
            session_.massdownloads().abort();
            session_.imagedownloads().abort();
            session_.scanner().pause();
        }
        // The user's own close may be asking already: its answer decides.
        if (!asking_) this->close();
    };
    // A bulk run of the workbench, stopped as its window went, serves the window's events inside
    // its documents, this call among them: it ends once this returns, and what it wrote counts.
    if (workbench_)
        workbench_->afterbulkrun(close);
    else
        close();
}

void TForm1::forceend()
{
    if (std::exchange(forced_, true)) return;
    forcedeadline_.setRemainingTime(platform::secondsignalboundms - forcedmarginms);
    // Every other window goes, and with it the question if it waits: its nested loop ends and
    // the close-down it held goes on without the answer.
    widgets::hideotherwindows(*this);
    if (closing_) {
        if (closebound_ && closebound_->isActive())
            closebound_->start(std::min(closebound_->remainingTime(), closewait()));
        return;
    }
    if (!asking_) close();
}

int TForm1::closewait() const
{
    return forced_ ? int(forcedeadline_.remainingTime()) : closewaitms;
}

void TForm1::stopwork()
{
    // No run that ends now may load the next job of a pass, and no wait for a set time or
    // countdown to the next pass may start one.
    scheduler_->state().stopall();
    stopzaplanirovanniyparsing();
    session_.engine().close();
    if (linkrun_) linkrun_->stop();
    // What a command waits for or goes on with when it comes is cut short.
    downloads_.abortall();
}

// Closing (FormClose). The workers of a run are stopped and waited for before the link list,
// the auto-project and the preview folder are written or removed, so that what is saved is what
// they left and nothing writes into a folder being removed. After a second signal nothing is
// asked or shown, and the waits end in time for the process's bound.
bool TForm1::FormClose()
{
    if (!askworkbenchclose()) return false;
    closing_ = true;
    // The open workbench document's text is kept in its cache file, as by every command that
    // hands the documents on; after a signal, what was typed after a "нет" included.
    if (workbench_) workbench_->parkopendocument(documents::DocumentSession::CacheFailure::quiet);
    // Every other window goes first, and with it what it started (a window stops its own work as
    // it closes); the work that outlives its window is stopped below.
    widgets::hideotherwindows(*this);
    writesidelines(sidefile(zoomfile), {QString::number(panel_zoom_percent_)});
    if (!writesidefile(sidefile(scannerexclusionsfile), store().text(u"TForm1.Memo1")) && !forced_)
        session_.messages().showmessage(
            QStringLiteral("Программе не удалось сохранить файл настроек! Проверьте права на "
                           "запись в папку программы."));
    Ic(2, 0, QString());

    stopwork();
    // Nothing later goes out.
    downloads_.close();
    if (!session_.canstartrun()) {
        setstatuspanel(1, QStringLiteral(" завершение потоков…"));
        // Events are handled meanwhile: the workers' last calls come through them, and so does
        // the run's end once the last worker has gone. The thread sleeps between them; the
        // bound's timer wakes it if nothing else does.
        QTimer bound;
        bound.setSingleShot(true);
        bound.start(closewait());
        closebound_ = &bound;
        while (!session_.canstartrun() && bound.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        closebound_ = nullptr;
        QCoreApplication::processEvents();
    }
    // A proxy check hands out no further line; its requests are cut short by the stop.
    session_.stopproxycheck(closewait());
    // The download tools hand out nothing more; their transfers are cut short, so no file
    // stands half-written under its name.
    session_.stopdownloadtools(closewait());
    // The site scanner stops, its transfers are cut short and its workers joined.
    session_.stopscanner(closewait());

    writesidefile(sidefile(linklistfile), store().list(project::keys::link_list)->text());
    writesidefile(sidefile(linkfilterfile), store().text(u"TForm9.RichEdit2"));
    // A write in the background still under way ends first, so this one is the one that stays.
    session_.autoproject().stop();
    project::saveproj(store(), sidefile(autoprojectfile),
                      forced_ ? session_.quietmessages() : session_.messages());
    writeprogramoptions(sidefile(programoptionsfile), report_->options());
    deletefolder(sidefile(previewfolder));
    report_->close();
    scheduler_->close();
    proxywindow_->close();
    closing_ = false;
    return true;
}

void TForm1::Ic(int n, int, const QString& hint)
{
    // The tip holds at most 127 characters.
    const QString tip = hint.left(127);
    switch (n) {
    case 1:
        traytip_ = tip;
        tray_->setIcon(windowIcon());
        tray_->setToolTip(tip);
        tray_->show();
        trayshown_ = true;
        break;
    case 2:
        tray_->hide();
        trayshown_ = false;
        break;
    case 3:
        traytip_ = tip;
        tray_->setToolTip(tip);
        break;
    default:
        break;
    }
}

void TForm1::setuptray()
{
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { traymessagehandler(reason); });
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu4"));
    QAction* open = menu->addAction(QStringLiteral("открыть Harvella"));
    open->setObjectName(QStringLiteral("OpenHarvella1"));
    open->setVisible(false);
    connect(open, &QAction::triggered, this,
            [this] { traymessagehandler(QSystemTrayIcon::Trigger); });
    menu->addSeparator();
    tray_->setContextMenu(menu);
}

void TForm1::traymessagehandler(int reason)
{
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) return;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TForm1::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
    // Without a tray nothing could bring a hidden window back: it minimises as usual.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    QTimer::singleShot(0, this, [this] {
        if (isMinimized()) hide();
    });
}

} // namespace hv::app
