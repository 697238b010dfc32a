// The main window's run host: start, pause, preview, progress, the run's end and Timer9.

#include "app/main_window.h"

#include "app/main_window_internal.h"
#include "app/report_window.h"
#include "app/scheduler_window.h"
#include "app/session.h"
#include "links/link_run.h"
#include "platform/messages.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "ui_main_window.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <limits>

namespace hv::app {

namespace {

const QString busytext = QStringLiteral("Пожалуйста, дождитесь завершения предыдущей операции.");

} // namespace

void TForm1::busy()
{
    session_.messages().showmessage(busytext);
}

// Start for both kinds of run, chosen by the page that is open. The refusals come first, so that a
// press which starts nothing leaves the last run's report and status as they were; the report is
// cleared only once the list is known to hold an entry.
void TForm1::ToolButton2Click()
{
    // A start beside a run or its last workers changes nothing at all.
    if (!session_.canstartrun()) {
        busy();
        return;
    }
    project::SettingsList* list = store().list(project::keys::link_list);
    // index(0) names a real row only when the list has one, hence the check on the count.
    if (list->count() > 0) ui->ListBox1->setCurrentIndex(list->index(0));
    // During a scheduler pass an empty list must not hold things up with a message box, so the
    // next project is asked for instead. stopzaplanirovanniyparsing() clears the flag read here,
    // and after it an empty list gives the ordinary message.
    if (session_.scheduleractive() && list->count() == 0) {
        emit session_.loadnextproject();
        return;
    }
    if (list->count() == 0) {
        session_.messages().showmessage(
            QStringLiteral("Нет ни одной ссылки для парсинга!\n\rДобавьте хотя бы одну в список "
                           "ссылок для парсинга."));
        return;
    }
    if (!store().flag(project::keys::keep_run_report)) report_->clearrunreport();
    report_->setstatus(QStringLiteral(" сохранено: 0 из 0"));
    if (linkspage()) {
        // Timer9Timer() picks its counters by this flag: false reads the link run's, true the
        // engine's, which runstarted() sets.
        content_run_flag_ = false;
        // A content run's start and end write the auto-project through the Session; a link
        // run's here. At its end the entries done leave the file's list, their links being in
        // the output file now.
        session_.autoproject().savenow();
        if (linkrun_) linkrun_->links();
        session_.autoproject().savenow();
        return;
    }
    session_.engine().websnew(engine::RunStart{});
}

// Both kinds of run are told to stop, whichever is going, and the scheduler pass ends too, so that
// an emptied list does not bring in the next project. The start button stays off until
// idlewindow() or Timer3 gives it back, whichever comes first.
void TForm1::ToolButton5Click()
{
    session_.engine().stop();
    if (linkrun_) linkrun_->stop();
    stopzaplanirovanniyparsing();
    ui->ToolButton5->setEnabled(false);
    setstatuspanel(1, QStringLiteral(" докачка элементов и завершение потоков"));
    Timer3.start();
}

// The workers may still be finishing when this fires. A start pressed then is still held back by
// canstartrun() in ToolButton2Click(), which shows the busy message.
void TForm1::Timer3Timer()
{
    ui->ToolButton2->setEnabled(true);
    Timer3.stop();
}

// Gives the start button back by hand; as after Timer3, canstartrun() still decides whether a
// press starts anything.
void TForm1::N36Click()
{
    ui->ToolButton2->setEnabled(true);
}

void TForm1::ToolButton7Click()
{
    // The button is off for the length of the call, so that a second press cannot come in if the
    // preview handles events, for instance while its message is open.
    ui->ToolButton7->setEnabled(false);
    ListBox1DblClick();
    ui->ToolButton7->setEnabled(true);
}

void TForm1::ListBox1DblClick()
{
    if (linkspage()) {
        content_run_flag_ = false;
        if (linkrun_) linkrun_->linkspreview();
        return;
    }
    webpreview();
}

// Answers from the start button's state and not from the engine, so any code that enables or
// disables that button also changes this answer. It can turn false through Timer3 while the last
// workers are still ending.
bool TForm1::runactive() const
{
    return !ui->ToolButton2->isEnabled();
}

void TForm1::webpreview(bool templatepreview)
{
    const QModelIndexList selected = ui->ListBox1->selectionModel()->selectedIndexes();
    const QModelIndex current = ui->ListBox1->currentIndex();
    // Qt keeps a current index after the selection is cleared, so being current is not enough: the
    // entry must be selected as well. webpreview(int) relies on this when its index does not
    // exist.
    const bool hasselection = !selected.isEmpty() && current.isValid() &&
                              ui->ListBox1->selectionModel()->isSelected(current);
    if (!hasselection) {
        session_.messages().showmessage(
            QStringLiteral("Сперва выделите нужную ссылку для предпросмотра."));
        return;
    }
    preview_link_index_ = current.row();
    engine::RunStart start;
    start.preview = true;
    start.template_preview = templatepreview;
    start.preview_entry = current.data().toString();
    session_.engine().websnew(start);
}

void TForm1::StartTimer9()
{
    clock_.start();
    Timer9.start();
}

void TForm1::StopTimer9()
{
    Timer9.stop();
    setstatuspanel(2, QString());
}

void TForm1::Timer9Timer()
{
    // Both stay 0 when there is no current run or no link run, and the clock is then given 0 of 0.
    qint64 done = 0, total = 0;
    if (content_run_flag_) {
        if (const auto run = session_.engine().currentrun()) {
            done = run->run_done_count.load();
            total = run->run_total.load();
        }
    } else if (linkrun_) {
        done = linkrun_->link_run_position();
        total = linkrun_->link_run_total();
    }
    setstatuspanel(2, clock_.tick(done, total));
}

void TForm1::Timer4Timer()
{
    schedulerblink_ = !schedulerblink_;
    ui->ToolButton27->setIcon(
        style()->standardIcon(schedulerblink_ ? QStyle::SP_BrowserStop : QStyle::SP_BrowserReload));
}

void TForm1::ToolButton27Click()
{
    scheduler_->show();
    scheduler_->raise();
    scheduler_->activateWindow();
}

// The icon is set outright because Timer4 may have stopped on either picture. With the blink flag
// back at false, the first tick of a later pass shows the stop picture.
void TForm1::stopzaplanirovanniyparsing()
{
    session_.setscheduleractive(false);
    Timer4.stop();
    schedulerblink_ = false;
    ui->ToolButton27->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
}

void TForm1::runstarted(const engine::RunStarted& started)
{
    content_run_flag_ = true;
    previewrunning_ = started.preview;
    ui->ToolButton5->setEnabled(true);
    ui->ToolButton2->setEnabled(false);
    // A timer left from stopping the run before would otherwise enable the start button in the
    // middle of this one.
    Timer3.stop();
    setstatuspanel0(itemcounttext + QString::number(started.total));
    ui->ProgressBar1->setValue(0);
    ui->Panel3->show();
    setstatuspanel(1, QStringLiteral(" парсинг контента"));
    ui->Label6->setText(started.preview ? QStringLiteral("загрузка файлов для предпросмотра")
                                        : QStringLiteral("загружено элементов: 0 из ") +
                                              QString::number(started.total));
    if (!started.preview) StartTimer9();
}

void TForm1::runprogress(qint64 done, qint64 total)
{
    // The progress bar takes int, so larger counts are held at its limit: a total of 3000000000
    // becomes 2147483647. The texts below use the full numbers.
    ui->ProgressBar1->setMaximum(int(std::min<qint64>(total, std::numeric_limits<int>::max())));
    ui->ProgressBar1->setValue(int(std::min<qint64>(done, std::numeric_limits<int>::max())));
    if (previewrunning_) {
        ui->Label6->setText(QStringLiteral("загрузка файлов для предпросмотра"));
        return;
    }
    // The check on total avoids a division by zero and gives 0%. For 2 of 3 the quotient is 66.67
    // and the tip shows 67%. A preview has returned before this, so it leaves the tray tip alone.
    const int percent = total > 0 ? roundhalfeven(double(done) / double(total) * 100.0) : 0;
    Ic(3, 0,
       producttitle + QStringLiteral("\nпарсинг контента: ") + QString::number(done) + u'/' +
           QString::number(total) + QStringLiteral(" (") + QString::number(percent) +
           QStringLiteral("%)"));
    ui->Label6->setText(QStringLiteral("загружено элементов: ") + QString::number(done) +
                        QStringLiteral(" из ") + QString::number(total));
}

void TForm1::previewstep(const QString& step)
{
    ui->Label6->setText(QStringLiteral("загрузка файлов для предпросмотра: ") + step);
}

// Undoes what runstarted() set up, for full runs and previews alike. StopTimer9() is called even
// after a preview, which never started that timer; it then just clears the panel.
void TForm1::idlewindow(int remaining)
{
    ui->ToolButton5->setEnabled(false);
    ui->ToolButton2->setEnabled(true);
    // The run's end has given the start button back: the pause's timer has nothing left to do.
    Timer3.stop();
    setstatuspanel0(itemcounttext + QString::number(remaining));
    ui->ProgressBar1->setValue(0);
    ui->Panel3->hide();
    StopTimer9();
    setstatuspanel(1, QString());
    Ic(3, 0, producttitle);
}

void TForm1::runfinished(const engine::RunEnded& ended)
{
    idlewindow(ended.remaining);
    if (!ended.preview) session_.messages().beep();
}

void TForm1::previewfinished(int code, const QString& file, const QStringList& files, bool stopped)
{
    idlewindow(store().list(project::keys::link_list)->count());
    // The result is stored before the signal, so that whoever handles previewready() can read it.
    // A stopped preview is stored too but is not announced.
    lastpreview_ = {code, file, files, stopped};
    previewrunning_ = false;
    if (!stopped) emit previewready();
}

// Selects the entry in the list and previews it as if the user had chosen it. True means that this
// call set the engine running: a run already under way gives false, and so does a row that does
// not exist. With 10 entries, index 10 is invalid, the selection is cleared and the call below
// only shows its message.
bool TForm1::webpreview(int index)
{
    QItemSelectionModel* selection = ui->ListBox1->selectionModel();
    const QModelIndex entry = ui->ListBox1->model()->index(index, 0);
    if (entry.isValid())
        selection->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
    else
        selection->clearSelection();
    const bool wasrunning = session_.engine().running();
    // Without an argument this is the bool overload, not a call to itself.
    webpreview();
    return !wasrunning && session_.engine().running();
}

} // namespace hv::app
