/*
 * Sends the cells of a CSV table to a script or an image search, one row at a time, and writes the
 * results back. A start method sets the row range and queues the first step; each step reads the
 * table in the object's thread, hands copies to a worker through offthread, and the queued result
 * writes the cell and begins the next step. The worker shares only the stop_ flag with the run.
 * That flag is not cleared again, so after a stop a new CsvWebRun is needed.
 */
#include "export/csv_web.h"

#include "export/csv_operations.h"

#include "net/macros/download_file_macro.h"
#include "text/core/codec1251.h"
#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/core/transliteration.h"
#include "text/files/file_helpers.h"
#include "text/files/text_files.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <thread>

namespace hv::exporting {

namespace {

// The value is cut at the next ";" and loses its blanks and quotes: 'text/html; Charset="UTF-8";
// x=1' gives "utf-8". The lowercase result is what decodescriptanswer compares.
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
    // In a form body "=" divides the name from the value, so it cannot be part of the name.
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
    // A charset name Qt does not know is treated like a missing one.
    if (!decoder.isValid()) return decode1251(answer.body);
    return decoder.decode(answer.body);
}

QString scriptanswercell(const QString& answer)
{
    QString cell;
    // Joining the lines keeps the cell free of line breaks; the lines "a" and "b" become "a b "
    // with the last blank kept.
    for (const QString& line : splitlines(trimtext(answer))) cell += line + u' ';
    return cell;
}

QString scriptfailuresmessage(int failed)
{
    return QStringLiteral("Скрипт не ответил на запросов: ") + QString::number(failed) +
           QStringLiteral(". Их ячейки не изменены.");
}

// The comparison is case-sensitive, so "Small" gives 0.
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
        // An address without a path has no file name, and the last part of its host must not pass
        // for an ending.
        if (slash < 0) return QString();
        path = path.mid(slash);
    }
    // The query and fragment go before the last "/" and "." are looked for, because they may hold
    // both: "/a/b.jpg?x=c.d/e" has to give ".jpg".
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

// Both folder and counter are changed for the caller, which passes them on to the next picture.
// The counter is not raised after a path is returned: the next call steps over the file if it was
// written and uses the number again if it was not.
QString getfilenametocells(QString& folder, const QString& address, const QString& key,
                           int& counter)
{
    QString name = translitfilename(key, QStringLiteral("-"), QStringLiteral("-"), true, true);
    if (name.isEmpty()) name = QStringLiteral("image");
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\')) folder += u'/';
    ensurefolder(folder);
    if (!QFileInfo(folder).isDir()) return no_picture_folder;
    const QString ending = pictureending(address.left(177));
    // Both sides of the later comparison are absolute and cleaned, so a relative folder or one
    // with ".." still matches.
    const QString dir = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The name and counter are read at each call, so the path follows the fallback name and every
    // counter step. With name "cat", and cat_1.jpg and cat_2.jpg in the folder, it ends at
    // cat_3.jpg.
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

namespace {

// What one row of a picture run found and wrote.
struct PictureRow {
    bool found = false; // the search gave addresses: the cell takes `result`
    QString result;
    bool stopped = false;
    bool nofolder = false;
    QString folder; // the folder and counter as the row leaves them for the next
    int counter = 1;
};

// One row of a picture run, on a thread of its own: the search, then in download mode the
// pictures one by one until the row has its count. The stop is looked at after each request.
PictureRow picturerow(const QString& key, const PictureOptions& options,
                      const RequestServices& services, const QString& folder, int counter,
                      const std::atomic<bool>& stop)
{
    static const QStringList pictureendings = {QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
                                               QStringLiteral(".gif"), QStringLiteral(".png")};
    PictureRow row;
    row.folder = folder;
    row.counter = counter;
    const QString found = searchimages(key, options.sizecode, 1, services, options.pausems, &stop);
    // The stop is tested before the addresses, so an aborted search is not taken for one that
    // found nothing.
    if (stop.load()) {
        row.stopped = true;
        return row;
    }
    const QStringList addresses = splitlines(found);
    // With found still false, the caller leaves the cell as it was.
    if (addresses.isEmpty()) return row;
    row.found = true;
    const int count = std::max(options.count, 1);
    if (!options.download) {
        row.result = addresses.mid(0, count).join(options.separator);
        return row;
    }
    // Counts the pictures finished before the current one. With count 2 and enough usable
    // addresses, the first raises it to 1 and goes on; the second finds 1 < 1 false and leaves the
    // loop.
    int taken = 0;
    for (qsizetype j = 0; j < addresses.size();) {
        const QString& address = addresses[j];
        const bool lastaddress = j == addresses.size() - 1;
        const qsizetype dot = address.lastIndexOf(u'.');
        // An address without a dot is compared whole and so matches no ending; one with a query
        // after ".jpg" does not match either.
        const QString ending = lowercasetext(dot < 0 ? address : address.mid(dot));
        if (!pictureendings.contains(ending) && !lastaddress) {
            ++j;
            continue;
        }
        const QString path = getfilenametocells(row.folder, address, key, row.counter);
        if (path == no_picture_folder) {
            row.nofolder = true;
            return row;
        }
        downloadurltofile(address, path, &stop);
        if (stop.load()) {
            row.stopped = true;
            return row;
        }
        // The file on disk shows whether the download worked. A failure leaves taken alone, so the
        // next address is tried in its place.
        if (!QFileInfo::exists(path) && !lastaddress) {
            ++j;
            continue;
        }
        if (!lastaddress) {
            if (!row.result.isEmpty()) row.result += options.separator;
            row.result += path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
        }
        if (taken < count - 1 && !lastaddress) {
            ++taken;
            ++j;
            continue;
        }
        break;
    }
    return row;
}

} // namespace

// The table is held by reference and must outlive the run. The hooks may be empty, as each call
// tests them first.
CsvWebRun::CsvWebRun(CsvTable& table, WebRunHooks hooks, QObject* parent)
    : QObject(parent), table_(table), hooks_(std::move(hooks))
{
}

// The worker uses this object to queue its result, so it has to end before the members go.
// Destroying a std::thread that is still joinable would also end the program.
CsvWebRun::~CsvWebRun()
{
    stop_->store(true);
    if (thread_.joinable()) thread_.join();
}

void CsvWebRun::stop()
{
    stop_->store(true);
}

// Call this in the object's thread, and only when the previous work has returned: the join would
// otherwise hold up the window until that request ends. Without the join, assigning to a joinable
// std::thread would terminate the program.
template <class Work, class Done> void CsvWebRun::offthread(Work work, Done done)
{
    // The last row's thread has handed its result over and is ending.
    if (thread_.joinable()) thread_.join();
    thread_ = std::thread([this, work = std::move(work), done = std::move(done)]() mutable {
        auto result = work();
        // The run outlives its thread (its destructor joins it); a call queued for a run that is
        // gone is dropped with it.
        QMetaObject::invokeMethod(
            this,
            [done = std::move(done), result = std::move(result)]() mutable {
                done(std::move(result));
            },
            Qt::QueuedConnection);
    });
}

void CsvWebRun::end()
{
    // Cleared before the signal, so a slot connected to finished already sees the run as over.
    running_ = false;
    emit finished(end_);
}

void CsvWebRun::startscript(const ScriptOptions& options)
{
    running_ = true;
    end_ = {};
    script_ = options;
    first_ = std::max(options.startrow, 1);
    // Column 0 would make getlastcellinrow return the full row count; a last row of 0 leaves the
    // range empty instead.
    last_ = options.column < 1 ? 0 : table_.getlastcellinrow(options.column);
    row_ = first_;
    // The first step is queued, so even an empty range emits finished only after this method has
    // returned.
    QMetaObject::invokeMethod(this, &CsvWebRun::nextscriptrow, Qt::QueuedConnection);
}

void CsvWebRun::nextscriptrow()
{
    if (script_.column < 1 || row_ > last_) return end();
    // The row about to be sent is counted: from row 3 to row 10 the first call reports 1 of 8.
    if (hooks_.onrow) hooks_.onrow(row_ - first_ + 1, last_ - first_ + 1);
    if (stop_->load()) {
        end_.stopped = true;
        return end();
    }
    QString value = table_.cell(row_, script_.column);
    value.replace(CRLF, QStringLiteral(" "));
    value = trimtext(value);
    HttpRequest request;
    request.url = scriptaddress(script_.address);
    request.method = HttpRequest::Method::Post;
    request.body = encodeformfield(scriptfieldname(script_.fieldname), value);
    request.stop = stop_.get();
    // The request holds only a bare pointer to the flag; the captured shared pointer keeps the
    // flag alive while the request runs.
    offthread([request, stop = stop_] { return httprequest(request); },
              [this](HttpResponse answer) {
                  // An aborted request must not be counted as failed, so the stop is looked at
                  // before the answer.
                  if (stop_->load()) {
                      end_.stopped = true;
                      return end();
                  }
                  if (!answer.ok) {
                      ++end_.failed;
                  } else {
                      table_.setcell(row_, script_.column,
                                     scriptanswercell(decodescriptanswer(answer)));
                      if (hooks_.changed) hooks_.changed(row_, script_.column);
                  }
                  ++row_;
                  // This does not nest deeper with each row: the step starts a thread and returns,
                  // and the next result arrives as a new event.
                  nextscriptrow();
              });
}

void CsvWebRun::startpictures(const PictureOptions& options, const RequestServices& services)
{
    running_ = true;
    end_ = {};
    end_.folder = options.folder;
    pictures_ = options;
    services_ = services;
    // Numbering starts again for each run and then carries on from row to row.
    counter_ = 1;
    first_ = std::max(options.startrow, 1);
    last_ = options.keycolumn < 1 ? 0 : table_.getlastcellinrow(options.keycolumn);
    row_ = first_;
    QMetaObject::invokeMethod(this, &CsvWebRun::nextpicturerow, Qt::QueuedConnection);
}

void CsvWebRun::nextpicturerow()
{
    const PictureOptions& o = pictures_;
    if (o.keycolumn < 1 || o.picturecolumn < 1) return end();
    for (; row_ <= last_; ++row_) {
        // Here only the rows already passed are counted, so the first call reports 0, unlike the
        // script run.
        if (hooks_.onrow) hooks_.onrow(row_ - first_, last_ - first_ + 1);
        if (stop_->load()) {
            end_.stopped = true;
            return end();
        }
        // Rows whose picture cell is filled are passed over in this loop without starting a
        // thread, unless overwrite is set.
        if (table_.cell(row_, o.picturecolumn).isEmpty() || o.overwrite) break;
    }
    if (row_ > last_) return end();
    // The key is read here and the options, services, folder and counter are copied, because the
    // worker must not touch the table or the run's members.
    offthread([key = table_.cell(row_, o.keycolumn), o, services = services_, folder = end_.folder,
               counter = counter_,
               stop = stop_] { return picturerow(key, o, services, folder, counter, *stop); },
              [this](PictureRow row) {
                  // Taken over before the stop is tested, so finished reports the folder as
                  // getfilenametocells left it.
                  end_.folder = row.folder;
                  counter_ = row.counter;
                  // The stop may come after the worker's last look at the flag, so it is read
                  // again. The row's cell then stays unchanged, though pictures already saved for
                  // it are not removed here.
                  if (row.stopped || stop_->load()) {
                      end_.stopped = true;
                      return end();
                  }
                  if (row.nofolder) {
                      end_.nofolder = true;
                      return end();
                  }
                  if (row.found) {
                      table_.setcell(row_, pictures_.picturecolumn, row.result);
                      if (hooks_.changed) hooks_.changed(row_, pictures_.picturecolumn);
                  }
                  ++row_;
                  nextpicturerow();
              });
}
} // namespace hv::exporting
