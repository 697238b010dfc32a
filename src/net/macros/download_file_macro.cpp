#include "net/macros/download_file_macro.h"

#include "net/http_client.h"
#include "net/request_settings.h"
#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"
#include "text/files/output_writers.h"
#include "text/files/temporary_files.h"
#include "text/macros/macro_scanner.h"
#include "text/macros/macro_text_blocks.h"
#include "text/macros/user_marks.h"
#include "text/rules/rule_engine.h"
#include "text/url/url_links.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace hv {

namespace {

const QString preview_note = QStringLiteral("(загрузка файлов при предпросмотре отключена)");

// The longest extension a server's file name may give a saved file.
constexpr qsizetype max_server_extension = 100;

const MacroForm& downloadform()
{
    static const MacroForm form{QStringLiteral("<DOWNLOADFILE>"), QStringLiteral("</DOWNLOADFILE>"),
                                MacroArgument::none, QString(), MacroContinuation::next};
    return form;
}

// Where a call saves: the folder below the save folder ("/"-separated, never leaving it) and
// the start of the file names.
struct Target {
    QString folder;
    QString prefix;
};

Target maketarget(const DownloadFileOptions& o)
{
    QString folder = o.folder_name;
    folder.remove(u'/');
    folder.remove(u'\\');
    QString prefix = o.name_prefix;
    prefix.replace(u'/', u'\\');
    for (int i = 0; i < 3; ++i)
        prefix = replaceall(prefix, QStringLiteral("\\\\"), QStringLiteral("\\"));
    if (qsizetype cut = prefix.indexOf(u'\\'); cut >= 0) {
        folder = prefix.left(cut);
        prefix = prefix.mid(cut + 1);
        for (int i = 0; i < 6 && (cut = prefix.indexOf(u'\\')) >= 0; ++i) {
            folder += u'\\' + prefix.left(cut);
            prefix = prefix.mid(cut + 1);
        }
    }
    prefix = prefix.left(87);
    if (prefix.isEmpty()) prefix = QStringLiteral("file");
    // The folders come from settings and templates, which may be filled from page content.
    QStringList parts;
    for (const QString& part : folder.split(u'\\'))
        if (!part.isEmpty() && part != u"." && part != u"..") parts.append(part);
    folder = parts.isEmpty() ? QStringLiteral("files") : parts.join(u'/');
    return Target{folder, prefix};
}

// The address as the document writes it, its escapes kept: a server names its files by them
// ("%CE%F2..." on a Windows-1251 site, "%2F" or "%23" inside a name), so decoding them would
// fetch another address. The client escapes blanks and other letters on the way.
QString cleanaddress(QString address)
{
    if (address.contains(QStringLiteral("[FIRST_REPLACE(")) ||
        address.contains(QStringLiteral("[BEFORE_IMG_REPLACE(")) ||
        address.contains(QStringLiteral("[REPLACE("))) {
        address = expandfirstreplacemacro(address);
        address = expandbeforeimgreplacemacro(address);
        address = expandreplacemacro(address);
    }
    removemarks(address);
    address.remove(CRLF);
    address.replace(u'\\', u'/');
    return trimtext(address);
}

// The address read as text, its escapes decoded: what the extension is taken from, and blank
// when the address holds nothing to fetch.
QString decodedaddress(const QString& address)
{
    QString text = QUrl::fromPercentEncoding(address.toUtf8());
    text.remove(CRLF);
    return trimtext(text);
}

bool iscontrol(QChar c)
{
    return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0);
}

// An extension as the answer or the address suggests it: nothing in it may lead out of the
// folder or break the name.
QString safeextension(QString ext)
{
    ext.removeIf([](QChar c) { return c == u'/' || c == u'\\' || iscontrol(c); });
    return ext.left(max_server_extension);
}

QString detectextension(const HttpResponse* answer, const QString& address)
{
    static const struct {
        const char* type;
        const char* ext;
    } types[] = {
        {"application/pdf", ".pdf"}, {"application/zip", ".zip"}, {"application/x-wav", ".wav"},
        {"image/gif", ".gif"},       {"image/jpeg", ".jpg"},      {"image/jpg", ".jpg"},
        {"image/png", ".png"},       {"image/tiff", ".tiff"},     {"image/bmp", ".bmp"},
        {"text/richtext", ".rtf"},   {"text/plain", ".txt"},      {"video/mpeg", ".mpg"},
        {"video/quicktime", ".mov"}, {"video/x-msvideo", ".avi"},
    };
    if (answer) {
        const QString type = answer->mediatype();
        for (const auto& t : types)
            if (type == QLatin1String(t.type)) return QString::fromLatin1(t.ext);
        if (!answer->contentdisposition.isEmpty()) {
            const QString name = searchreplace(answer->contentdisposition,
                                               QStringLiteral("filename=\"{get}\"|{get}"), true);
            const qsizetype dot = name.lastIndexOf(u'.');
            return safeextension(dot >= 0 ? name.mid(dot) : name);
        }
    }
    const qsizetype dot = address.lastIndexOf(u'.');
    if (dot < 0) return QString();
    const QString ext = lowercasetext(address.mid(dot));
    for (const QChar c : {u'/', u'?', u'=', u'&'})
        if (ext.contains(c)) return QString();
    return safeextension(ext);
}

// A download on its way into the target folder, under a hidden name of the program's own that
// no file is ever chosen by (".download-" + process id + "-" + serial); it disappears unless it
// is given its name, and one a killed process left is removed by the next run that saves into
// the folder.
class PartFile {
public:
    explicit PartFile(const QString& folder) : folder_(QFile::encodeName(folder)) {}
    ~PartFile() { discard(); }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    bool open()
    {
        if (folder_.endsWith('/')) folder_.chop(1);
        fd_ = createowntemporary(folder_, downloadkind, O_WRONLY, path_);
        return fd_ >= 0;
    }
    bool write(QByteArrayView bytes)
    {
        if (!writeall(fd_, bytes.data(), size_t(bytes.size()))) return false;
        size_ += bytes.size();
        return true;
    }
    // Saved files are read by others (a web server), not private as temporary files are,
    // where the disk holds modes at all.
    bool finish() { return fd_ >= 0 && size_ > 0 && setfilemode(fd_, 0644); }
    void discard()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (!path_.isEmpty()) ::unlink(path_.constData());
        path_.clear();
    }
    // The name given unless something stands there.
    bool nameas(const QString& path)
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (!renamenoreplace(path_, QFile::encodeName(path))) return false;
        path_.clear();
        return true;
    }

private:
    QByteArray folder_;
    QByteArray path_;
    int fd_ = -1;
    qint64 size_ = 0;
};

struct Call {
    const DownloadFileOptions& options;
    RunContext& run;
    const RequestServices& services;
    Target target;
    QString folderpath; // save folder + folder, with "/" at the end
    bool skipped;
    int counter = 0;
    // The stop cut a download short.
    bool stopped = false;
};

// Fetches the address into the call's folder; the name it was saved under (in a skipped
// preview, the name it would have had), or the empty text.
QString fetchandsave(Call& call, const QString& address)
{
    const DownloadFileOptions& o = call.options;
    HttpRequest request = call.services.newrequest(resolvedownloadurl(address, o.page_address),
                                                   &call.run.run_stop_flag);
    // Files keep their cookies whether or not the cookie manager is on.
    request.cookies = &call.services.requests->cookies();
    request.referer = o.page_address;
    request.followredirects = true;
    request.method = o.post ? HttpRequest::Method::FormPost : HttpRequest::Method::Get;

    const bool hadfolder = QFileInfo(call.folderpath).isDir();
    ensurefolder(call.folderpath);
    // What a killed run left half-written there goes before this run's first file.
    call.run.clearleftovers(call.folderpath);
    QString extension;
    PartFile part(call.folderpath);
    if (!call.skipped) {
        request.bodysink = [&part](QByteArrayView bytes) { return part.write(bytes); };
        const HttpResponse answer = part.open() ? httprequest(request) : HttpResponse();
        if (!answer.ok || !part.finish()) {
            // A transfer that failed as the stop came may have been cut short by it.
            if (!answer.ok && call.run.run_stop_flag.load()) call.stopped = true;
            // A failed download leaves nothing behind, not even the folder made for it.
            part.discard();
            if (!hadfolder) QDir().rmdir(call.folderpath);
            return QString();
        }
        extension = detectextension(&answer, decodedaddress(request.url));
    } else {
        extension = detectextension(nullptr, decodedaddress(request.url));
    }
    if (!o.fixed_extension.isEmpty()) extension = o.fixed_extension;
    if (!extension.isEmpty() && !extension.startsWith(u'.')) extension.prepend(u'.');

    const QString& prefix = call.target.prefix;
    const std::lock_guard<std::mutex> lock(call.run.thread_lock);
    ++call.counter;
    QString name = prefix + extension;
    if (QFileInfo::exists(call.folderpath + name)) {
        --call.counter;
        do {
            ++call.counter;
            name = prefix + u'_' + QString::number(call.counter) + extension;
        } while (QFileInfo::exists(call.folderpath + name));
    }
    if (!call.skipped && !part.nameas(call.folderpath + name)) return QString();
    return name;
}

QString withslash(QString folder)
{
    folder.replace(u'\\', u'/');
    if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
    return folder;
}

} // namespace

DownloadFileOptions downloadfileoptions(const RunOptions& opt, const QString& savefolder,
                                        const QString& downloadfilename, const QString& pageaddress)
{
    DownloadFileOptions o;
    o.save_folder = savefolder;
    o.folder_name = opt.opt_files_folder;
    o.name_prefix = downloadfilename.isEmpty() ? opt.opt_files_prefix : downloadfilename;
    o.fixed_extension = opt.opt_files_extension;
    const QString ext = QStringLiteral("{ext}");
    if (const qsizetype at = o.name_prefix.indexOf(ext); o.fixed_extension.isEmpty() && at >= 0) {
        o.fixed_extension = o.name_prefix.mid(at + ext.size());
        o.name_prefix = o.name_prefix.left(at);
    }
    o.path_prefix = opt.opt_files_path_prefix;
    o.preview = opt.preview_flag;
    o.download_in_preview = opt.opt_files_in_preview;
    o.one_file_per_document = opt.opt_files_one_per_document;
    o.post = opt.opt_files_post;
    o.page_address = pageaddress;
    return o;
}

QString expanddownloadfilemacro(const QString& document, const DownloadFileOptions& options,
                                RunContext& run, const RequestServices& services,
                                DownloadFileOutcome* outcome)
{
    Call call{options,   run,
              services,  maketarget(options),
              QString(), options.preview && !options.download_in_preview};
    call.folderpath = withslash(options.save_folder) + call.target.folder + u'/';

    QString doc = document;
    QString reference;
    bool onefile = false;
    qsizetype from = 0;
    for (;;) {
        const MacroMatch m = findmacrouse(doc, downloadform(), from);
        if (!m.found()) break;
        if (!onefile) reference.clear();
        const QString raw = m.use.text.toString();
        const QString address = cleanaddress(raw);
        QString name;
        if (!decodedaddress(address).isEmpty() && !onefile) {
            name = fetchandsave(call, address);
            if (call.stopped) {
                // What follows is not fetched: the document is made again whole.
                if (outcome) outcome->stopped = true;
                break;
            }
            if (outcome) {
                if (name.isEmpty())
                    outcome->missing.append(resolvedownloadurl(address, options.page_address));
                else if (!call.skipped)
                    outcome->saved.append(call.folderpath + name);
            }
        }
        // The name may come from the server's answer: it goes into the document as text.
        makeinert(name);
        if (!name.isEmpty())
            reference =
                (options.path_prefix.isEmpty() ? call.target.folder + u'/' : options.path_prefix) +
                name;
        if (options.one_file_per_document && !reference.isEmpty()) onefile = true;
        reference.replace(u'\\', u'/');

        // The address text elsewhere in the document (an href beside the macro) gets the same
        // path; the inserted path itself is left alone even where it holds the address text.
        const QString replacement = reference + (call.skipped ? preview_note : QString());
        QString before = doc.left(m.start);
        QString after = doc.mid(m.end);
        if (!raw.isEmpty()) {
            before = replaceall(before, raw, replacement);
            after = replaceall(after, raw, replacement);
        }
        // One position further than where the use began, also when it gave nothing.
        from = before.size() + 1;
        doc = before + replacement + after;
    }
    return doc;
}

bool downloadurltofile(const QString& address, const QString& path, const std::atomic<bool>* stop)
{
    HttpRequest request;
    request.url = address;
    request.stop = stop;
    return downloadurltofile(std::move(request), path);
}

bool downloadurltofile(HttpRequest request, const QString& path)
{
    ReplacingFile file(path);
    if (!file.open()) return false;
    request.followredirects = true;
    request.bodysink = [&file](QByteArrayView bytes) { return file.write(bytes); };
    // An unfinished answer leaves the file as it was (the writer removes its temporary file).
    return httprequest(request).ok && file.commit();
}

} // namespace hv
