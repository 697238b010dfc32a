#include "links/link_harvest_run.h"

#include "links/link_filters.h"
#include "links/link_pages.h"
#include "platform/messages.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "project/store_listeners.h"
#include "text/core/letter_case.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"
#include "text/files/text_files.h"
#include "text/url/url_links.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace hv::links {

namespace {

const QString producttitle = QStringLiteral("Harvella II");
const QString itemcounttext = QStringLiteral(" элементов к обработке ");
const QString currentitemtext = QStringLiteral("текущий элемент");
// The main list's file, kept every 100 entries so that a crash loses little of a long run.
const QString linklistfile = QStringLiteral("urllist.hvl");
const QString paramtag = QStringLiteral("[PARAM]:");

int roundhalfeven(double value)
{
    return int(std::nearbyint(value));
}

// The entry's "[PARAM]:" part, carried by every link taken from its page.
QString parampart(const QString& entry)
{
    const qsizetype at = entry.indexOf(paramtag);
    return at < 0 ? QString() : entry.mid(at);
}

// After its fetch the run deletes the entry it processed and no other: the first entry when it
// still is that entry, else the first equal to it; a list the user emptied, sorted or cleared
// meanwhile loses nothing else. True when one was deleted.
bool deleteprocessed(project::SettingsList& list, const QString& entry)
{
    if (list.count() == 0) return false;
    if (list.at(0) == entry) return list.removeat(0);
    const int at = int(list.items().indexOf(entry));
    return at >= 0 && list.removeat(at);
}

} // namespace

LinkHarvestRun::LinkHarvestRun(LinkToolsContext context) : c_(context) {}

void LinkHarvestRun::links()
{
    using namespace project::keys;
    if (running_) return;
    LinkToolsHost& host = c_.host;
    project::SettingsStore& store = c_.store;

    validate_parsing_links(store);
    project::SettingsList& list = *store.list(link_list);
    if (list.count() == 0) {
        c_.messages.showmessage(QStringLiteral("Нечего парсить, добавьте ссылки для парсинга."));
        return;
    }
    if (store.flag(link_start_content_run)) store.setflag(link_replace_list, true);
    if (!store.flag(link_open_output) && !store.flag(link_replace_list))
        store.setflag(link_replace_list, true);
    store.settext(link_list_undo_text, list.text());
    if (!store.flag(keep_run_report)) host.clearrunreport();

    running_ = true;
    host.setpauseenabled(true);
    host.setstartenabled(false);
    // Compared without regard to letter case: the program's own case table. A run on a list
    // that still holds any entry a stopped run left, into the same output file, goes on from
    // what that run found, so its output holds the links of both parts, each once: in this
    // session from memory, after a close or a crash from the program folder. Any other run
    // starts afresh, and the stopped run's state is dropped. While a run goes on from it, the
    // state stays on disk until the run stops (a newer state) or ends: a crash meanwhile leaves
    // the entries done since in the list, and the next run goes on from the state again.
    Harvest harvest;
    std::optional<StoppedLinkRun> stopped = std::move(stopped_);
    stopped_.reset();
    if (!stopped) stopped = readstoppedlinkrun(stoppedfile());
    if (stopped && stopped->goeson(list.items(), outputpath())) {
        harvest.found = stopped->foundset();
        harvest.output = std::move(stopped->output);
        harvest.linksizes = std::move(stopped->linksizes);
    } else {
        QFile::remove(stoppedfile());
    }
    stopped.reset();
    held_.clear();
    stop_ = false;
    const LinkPageSettings settings = readlinkpagesettings(store);
    const int total = list.count();
    total_ = total;
    position_ = 0;
    host.setrunprogress(0, total);
    host.StartTimer9();
    int done = 0;

    for (;;) {
        if (list.count() == 0) {
            finish(End::normal, harvest);
            return;
        }
        if (stop_ || host.closing()) {
            finish(End::stopped, harvest);
            return;
        }
        const QString entry = list.at(0);
        const QString param = parampart(entry);
        // The entry stays whole in the list: a stop or a close before its end keeps its
        // "[PARAM]:" part.
        const QString address = getentryurl(entry);

        host.showrunpanel(true);
        host.setstatuspanel(0, itemcounttext + QString::number(list.count()));
        host.setrunlabel(currentitemtext + QStringLiteral(": ") + address);
        host.setrunprogress(done, total);
        position_ = done;
        total_ = total;
        const int percent = roundhalfeven(double(done) / double(total) * 100.0);
        host.Ic(3, 0,
                producttitle + QStringLiteral("\nпарсинг ссылок: ") + QString::number(done) + u'/' +
                    QString::number(total) + QStringLiteral(" (") + QString::number(percent) +
                    QStringLiteral("%)"));
        host.processwindowevents();
        // A stop or a close the events brought is seen before a request goes out.
        if (stop_ || host.closing()) continue;

        const FetchedPage page = fetchlinkpage(address, settings.utf8, c_, stop_);
        if (page.stopped) continue; // not processed: it stays, and the stop is seen above
        if (page.ok) {
            for (const QString& link : pagelinks(page.text, address, !page.local, settings)) {
                const QString key = lowercasetext(link);
                if (harvest.found.contains(key)) continue;
                harvest.found.insert(key);
                harvest.output.append(link + param);
                harvest.linksizes.append(link.size());
            }
        }

        ++done;
        if (!host.closing()) {
            host.setrunprogress(done, total);
            host.processwindowevents();
        }
        // Its links are in memory only until the output file is written: the entry stays in
        // the auto-project's list until then, so a crash loses no entry.
        if (deleteprocessed(list, entry)) held_.append(entry);
        if (done % 100 == 0) writesidefile(c_.programfolder + linklistfile, list.text());
        requestpause();
        if (!host.closing())
            host.setstatuspanel(1, QStringLiteral(" найдено ссылок: ") +
                                       QString::number(harvest.output.size()));
    }
}

void LinkHarvestRun::requestpause()
{
    const QString field = c_.store.text(c_.host.mainpage() == 1 ? project::keys::link_request_pause
                                                                : project::keys::request_pause);
    const int ms = project::readint32(field).value_or(0);
    if (roundhalfeven(ms / 10.0) <= 0 || c_.host.closing()) return;
    LinkToolsHost& host = c_.host;
    host.setstatuspanel(1, QStringLiteral(" пауза"));
    waitms(ms, stop_, [&host] { host.processwindowevents(); });
    if (!host.closing()) host.setstatuspanel(1, QString());
}

void LinkHarvestRun::idlewindow(int remaining)
{
    LinkToolsHost& host = c_.host;
    host.setstatuspanel(1, QString());
    host.setrunprogress(0, int(total_));
    host.setstatuspanel(0, itemcounttext + QString::number(remaining));
    host.setrunlabel(currentitemtext);
    host.showrunpanel(false);
    host.StopTimer9();
}

bool LinkHarvestRun::writeoutput(const QString& path, const QStringList& output)
{
    if (writesidefile(path, joinlines(output))) return true;
    if (!c_.host.closing())
        c_.messages.showmessage(QStringLiteral("Не удалось сохранить файл ") + path);
    return false;
}

QString LinkHarvestRun::outputpath() const
{
    QString field = c_.store.text(project::keys::link_output_path);
    if (field.isEmpty()) field = default_link_output;
    return linktoolpath(field, c_.programfolder);
}

QString LinkHarvestRun::stoppedfile() const
{
    return c_.programfolder + stoppedlinkrunfile;
}

void LinkHarvestRun::finish(End end, Harvest& harvest)
{
    using namespace project::keys;
    running_ = false;
    LinkToolsHost& host = c_.host;
    project::SettingsStore& store = c_.store;
    project::SettingsList& list = *store.list(link_list);
    const QString path = outputpath();
    const QString folder = linkoutputfolder(path);
    QStringList& output = harvest.output;
    const QString collected = output.join(CRLF);

    if (end == End::stopped) {
        // Once the program closes, the run only writes what it collected.
        const bool closing = host.closing();
        if (!closing) {
            host.setpauseenabled(false);
            host.setstartenabled(true);
            idlewindow(list.count());
            host.setrunprogress(0, int(total_));
            host.Ic(3, 0, producttitle);
        }
        // The state before the output file: a crash between the two finds the links in the
        // state, and the entries done still in the auto-project's list (they are held until
        // both are written).
        stopped_ = StoppedLinkRun{path, list.items(), output, std::move(harvest.linksizes)};
        writestoppedlinkrun(stoppedfile(), *stopped_);
        // The file's own folder only; its parents must exist.
        if (!folder.isEmpty()) QDir().mkdir(folder);
        const bool written = writeoutput(path, output);
        held_.clear();
        if (closing) return;
        if (written && store.flag(link_open_output))
            c_.messages.shellopen(path, platform::OpenPurpose::courtesy);
        host.showcollectedlinks(collected);
        return;
    }

    if (!folder.isEmpty()) QDir().mkpath(folder);
    if (store.flag(link_replace_list)) list.setitems(output);
    const bool written = writeoutput(path, output);
    // Only once the output holds both parts: a crash before finds the stopped run's state.
    QFile::remove(stoppedfile());
    held_.clear();
    // A close in the pause after the last entry: the run has ended, but once the program
    // closes nothing follows it, no content run, no next project, no window.
    if (host.closing()) return;
    host.setstatuspanel(1, QString());
    host.setrunprogress(0, int(total_));
    idlewindow(list.count());
    c_.messages.beep();
    host.Ic(3, 0, producttitle);
    host.setpauseenabled(false);
    host.setstartenabled(true);
    host.setstatuspanel(1, QString());
    if (!written) {
        // The links are not lost: the user can still copy them.
        host.showcollectedlinks(collected);
        return;
    }
    // Opening the output is a courtesy: the content run or the scheduler's next job follows at
    // once whether the desktop could open it or not.
    if (store.flag(link_open_output)) c_.messages.shellopen(path, platform::OpenPurpose::courtesy);
    if (store.flag(link_start_content_run)) {
        host.setmainpage(0);
        host.resizetabs();
        host.processwindowevents();
        host.websnew();
    } else if (host.scheduleractive()) {
        host.loadnextproject();
    }
}

void LinkHarvestRun::linkspreview()
{
    LinkToolsHost& host = c_.host;
    project::SettingsStore& store = c_.store;
    if (!host.startenabled()) {
        c_.messages.showmessage(
            QStringLiteral("Дождитесь завершения функции предпросмотра/парсинга"));
        return;
    }
    const auto idle = [&host] {
        host.setstartenabled(true);
        host.setpauseenabled(false);
    };
    host.setstartenabled(false);
    host.setpauseenabled(true);
    host.setpreviewstatus(QStringLiteral("всего ссылок: -"));
    host.setpreviewtext(QStringLiteral("Загрузка кода..."));
    host.processwindowevents();
    validate_parsing_links(store);

    const QStringList selected = host.selectedlinks();
    if (selected.isEmpty()) {
        c_.messages.showmessage(QStringLiteral("пожалуйста выделите нужный элемент из списка"));
        idle();
        return;
    }
    stop_ = false;
    const LinkPageSettings settings = readlinkpagesettings(store);
    if (!store.flag(project::keys::keep_run_report)) host.clearrunreport();
    if (!project::readint32(settings.filters.depthfrom) ||
        !project::readint32(settings.filters.depthto))
        c_.messages.showmessage(
            QStringLiteral("Глубина ссылок задана неверно (смотрите фильтры ссылок)!"));

    // The list entry stays as it is; the preview works on its own copy of the address.
    QString address = getentryurl(selected.first());
    if (!isabsolutepath(address) && !address.startsWith(u"http://") &&
        !address.startsWith(u"https://"))
        address.prepend(u"http://");
    if (host.closing()) return;
    const FetchedPage page = fetchlinkpage(address, settings.utf8, c_, stop_);
    if (host.closing()) return;
    if (page.stopped) {
        host.setpreviewtext(QString());
        idle();
        return;
    }

    QString result;
    if (page.ok && !page.text.isEmpty()) {
        host.setpreviewtext(QStringLiteral("Обработка кода..."));
        QStringList links = pagelinks(page.text, address, !page.local, settings);
        if (!settings.ruletext.isEmpty()) links.removeDuplicates();
        result = links.join(CRLF);
    } else {
        result = QStringLiteral("Документ, который вы пытаетесь загрузить, пуст.\r\nВозможные "
                                "приины: невалидная ссылка, вас заблокировал сайт, вы загружаете "
                                "пустой документ");
    }
    host.setpreviewcaption(QStringLiteral("Предпросмотр элемента: ") +
                           (page.local ? QString() : page.address));
    if (!result.isEmpty()) {
        host.setpreviewtext(result);
        host.setpreviewstatus(QStringLiteral("всего ссылок: ") +
                              QString::number(splitlines(result).size()));
        host.showpreview();
    } else {
        host.setpreviewtext(QStringLiteral("Не найдено ни одной ссылки."));
        host.setpreviewstatus(QStringLiteral("всего ссылок: 0"));
        if (c_.messages.askyesno(
                QStringLiteral("Не найдено не одной ссылки\n\rСбросить все фильтры?")))
            resetlinkfilters(store);
    }
    idle();
}

} // namespace hv::links
