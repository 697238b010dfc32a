#include "export/csv_web.h"

#include "export/csv_operations.h"

#include "net/macros/download_file_macro.h"
#include "net/main_thread_download.h"
#include "text/core/codec1251.h"
#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/core/transliteration.h"
#include "text/files/file_helpers.h"
#include "text/files/text_files.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QStringDecoder>

#include <thread>

namespace hv::exporting {

namespace {

// Runs the work on a thread of its own while this thread goes on handling its events, as
// MainThreadDownloads does for a request; the work ends early through its own stop flag.
template <class Work> auto waitoffthread(Work work)
{
    using Result = decltype(work());
    QObject context;
    QEventLoop loop;
    Result result{};
    bool done = false;
    std::thread worker([&] {
        Result r = work();
        QMetaObject::invokeMethod(
            &context,
            [&, r = std::move(r)]() mutable {
                result = std::move(r);
                done = true;
                loop.quit();
            },
            Qt::QueuedConnection);
    });
    while (!done) loop.exec();
    worker.join();
    return result;
}

QString charsetof(const QString& contenttype)
{
    const QString lowered = lowercasetext(contenttype);
    const qsizetype at = lowered.indexOf(QStringLiteral("charset="));
    if (at < 0) return QString();
    QString charset = lowered.mid(at + 8);
    const qsizetype end = charset.indexOf(u';');
    if (end >= 0) charset.truncate(end);
    charset = trimtext(charset);
    if (charset.size() >= 2 && charset.startsWith(u'"') && charset.endsWith(u'"'))
        charset = charset.mid(1, charset.size() - 2);
    return charset;
}

} // namespace

QString scriptaddress(const QString& typed)
{
    QString url = trimtext(typed);
    if (!lowercasetext(url).startsWith(QStringLiteral("http")))
        url.prepend(QStringLiteral("http://"));
    return url;
}

QString scriptfieldname(const QString& typed)
{
    QString name = typed;
    name.remove(u'=');
    return trimtext(name);
}

QString decodescriptanswer(const HttpResponse& answer)
{
    if (detectbom(answer.body) != TextEncoding::Ansi) return decodebybom(answer.body);
    const QString charset = charsetof(answer.contenttype);
    if (charset.isEmpty() || charset == QStringLiteral("windows-1251") ||
        charset == QStringLiteral("cp1251"))
        return decode1251(answer.body);
    if (charset == QStringLiteral("utf-8") || charset == QStringLiteral("utf8"))
        return QString::fromUtf8(answer.body);
    QStringDecoder decoder(charset.toLatin1().constData());
    if (!decoder.isValid()) return decode1251(answer.body);
    return decoder.decode(answer.body);
}

QString scriptanswercell(const QString& answer)
{
    QString cell;
    for (const QString& line : splitlines(trimtext(answer))) cell += line + u' ';
    return cell;
}

QString scriptfailuresmessage(int failed)
{
    return QStringLiteral("Скрипт не ответил на запросов: ") + QString::number(failed) +
           QStringLiteral(". Их ячейки не изменены.");
}

ScriptRun runscript(CsvTable& table, const ScriptOptions& options, MainThreadDownloads& downloads,
                    const std::atomic<bool>& stop, const WebRunHooks& hooks)
{
    ScriptRun run;
    if (options.column < 1) return run;
    const QString url = scriptaddress(options.address);
    const QString name = scriptfieldname(options.fieldname);
    const ColumnRange range{options.column, std::max(options.startrow, 1),
                            table.getlastcellinrow(options.column)};
    const int total = range.last - range.first + 1;
    for (int r = range.first; r <= range.last; ++r) {
        if (hooks.onrow) hooks.onrow(r - range.first + 1, total);
        if (stop.load()) {
            run.stopped = true;
            break;
        }
        QString value = table.cell(r, options.column);
        value.replace(CRLF, QStringLiteral(" "));
        value = trimtext(value);
        HttpRequest request;
        request.url = url;
        request.method = HttpRequest::Method::Post;
        request.body = encodeformfield(name, value);
        request.stop = &stop;
        const HttpResponse answer = downloads.download(request, DownloadStyle::second, {});
        if (stop.load()) {
            run.stopped = true;
            break;
        }
        if (!answer.ok) {
            ++run.failed;
            continue;
        }
        table.setcell(r, options.column, scriptanswercell(decodescriptanswer(answer)));
        if (hooks.changed) hooks.changed(r, options.column);
    }
    return run;
}

int picturesizecode(const QString& text)
{
    if (text == QStringLiteral("small")) return 1;
    if (text == QStringLiteral("medium")) return 2;
    if (text == QStringLiteral("large")) return 3;
    return 0;
}

QString pictureending(const QString& address)
{
    QString path = trimtext(address);
    const qsizetype scheme = path.indexOf(QStringLiteral("://"));
    if (scheme >= 0) {
        const qsizetype slash = path.indexOf(u'/', scheme + 3);
        if (slash < 0) return QString();
        path = path.mid(slash);
    }
    const qsizetype query = path.indexOf(u'?');
    if (query >= 0) path.truncate(query);
    const qsizetype fragment = path.indexOf(u'#');
    if (fragment >= 0) path.truncate(fragment);
    const QString segment = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = segment.lastIndexOf(u'.');
    if (dot < 0) return QString();
    const QString ending = segment.mid(dot + 1);
    if (ending.isEmpty() || ending.size() > 10) return QString();
    for (const QChar c : ending)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return QString();
    return u'.' + ending;
}

QString getfilenametocells(QString& folder, const QString& address, const QString& key,
                           int& counter)
{
    QString name = translitfilename(key, QStringLiteral("-"), QStringLiteral("-"), true, true);
    if (name.isEmpty()) name = QStringLiteral("image");
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\')) folder += u'/';
    ensurefolder(folder);
    if (!QFileInfo(folder).isDir()) return no_picture_folder;
    const QString ending = pictureending(address.left(177));
    const QString dir = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    auto candidate = [&]() -> QString {
        return folder + name + u'_' + QString::number(counter) + ending;
    };
    // A name that would leave the folder (it cannot, with the characters the file name keeps,
    // but the folder is the user's) falls back to the plain one.
    if (QDir::cleanPath(QFileInfo(candidate()).absolutePath()) != dir)
        name = QStringLiteral("image");
    while (QFileInfo::exists(candidate())) ++counter;
    return candidate();
}

PictureRun addpictures(CsvTable& table, const PictureOptions& options,
                       const RequestServices& services, const std::atomic<bool>& stop,
                       const WebRunHooks& hooks)
{
    PictureRun run;
    run.folder = options.folder;
    if (options.keycolumn < 1 || options.picturecolumn < 1) return run;
    const int count = std::max(options.count, 1);
    int counter = 1;
    const int first = std::max(options.startrow, 1);
    const int last = table.getlastcellinrow(options.keycolumn);
    static const QStringList pictureendings = {QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
                                               QStringLiteral(".gif"), QStringLiteral(".png")};
    for (int r = first; r <= last; ++r) {
        if (hooks.onrow) hooks.onrow(r - first, last - first + 1);
        if (stop.load()) {
            run.stopped = true;
            return run;
        }
        if (!table.cell(r, options.picturecolumn).isEmpty() && !options.overwrite) continue;
        const QString key = table.cell(r, options.keycolumn);
        const QString found = waitoffthread([&] {
            return searchimages(key, options.sizecode, 1, services, options.pausems, &stop);
        });
        if (stop.load()) {
            run.stopped = true;
            return run;
        }
        const QStringList addresses = splitlines(found);
        if (addresses.isEmpty()) continue;

        QString result;
        if (!options.download) {
            result = addresses.mid(0, count).join(options.separator);
        } else {
            int taken = 0;
            for (qsizetype j = 0; j < addresses.size();) {
                const QString& address = addresses[j];
                const bool lastaddress = j == addresses.size() - 1;
                const qsizetype dot = address.lastIndexOf(u'.');
                const QString ending = lowercasetext(dot < 0 ? address : address.mid(dot));
                if (!pictureendings.contains(ending) && !lastaddress) {
                    ++j;
                    continue;
                }
                const QString path = getfilenametocells(run.folder, address, key, counter);
                if (path == no_picture_folder) {
                    run.nofolder = true;
                    return run;
                }
                waitoffthread([&] { return downloadurltofile(address, path, &stop); });
                if (stop.load()) {
                    run.stopped = true;
                    return run;
                }
                if (!QFileInfo::exists(path) && !lastaddress) {
                    ++j;
                    continue;
                }
                if (!lastaddress) {
                    if (!result.isEmpty()) result += options.separator;
                    result +=
                        path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
                }
                if (taken < count - 1 && !lastaddress) {
                    ++taken;
                    ++j;
                    continue;
                }
                break;
            }
        }
        table.setcell(r, options.picturecolumn, result);
        if (hooks.changed) hooks.changed(r, options.picturecolumn);
    }
    return run;
}

} // namespace hv::exporting
