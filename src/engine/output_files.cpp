#include "engine/output_files.h"

#include "engine/item_stages.h"
#include "engine/pictures.h"
#include "engine/result_codes.h"
#include "engine/run.h"
#include "engine/safe_paths.h"
#include "platform/program_folder.h"
#include "text/core/codec1251.h"
#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/core/transliteration.h"
#include "text/files/file_helpers.h"
#include "text/files/output_writers.h"
#include "text/files/text_files.h"
#include "text/macros/user_marks.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace hv::engine {

namespace {

const QByteArray utf8mark = QByteArrayLiteral("\xEF\xBB\xBF");

// A folder name taken from document text, with its "/"; "unknown/" when nothing usable is left.
QString subfoldername(const QString& name)
{
    const QString safe = safesubpath(name);
    return (safe.isEmpty() ? QStringLiteral("unknown") : safe) + u'/';
}

// A single file name from document text, or the empty text when it is not usable.
QString singlename(QString name)
{
    name.remove(u'/');
    name.remove(u'\\');
    return safesubpath(name);
}

QString folderof(const QString& path)
{
    return path.left(path.lastIndexOf(u'/') + 1);
}

// Another document of this run has the path: written already, or handed out to a document
// not yet written. `own` is the name this document was handed.
bool takeninrun(const OutputState& s, const QString& path, const QString& own)
{
    const QString key = lowercasetext(path);
    if (s.written_file_names.contains(key)) return true;
    return key != lowercasetext(own) && s.recent_file_names.contains(key);
}

// The path, or when another document of this run has it, the first of "-1", "-2", ... before
// its extension that is free, as equal titles get.
QString freeinrun(const OutputState& s, const QString& path, const QString& own)
{
    if (!takeninrun(s, path, own)) return path;
    const qsizetype slash = path.lastIndexOf(u'/');
    qsizetype dot = path.lastIndexOf(u'.');
    if (dot <= slash) dot = path.size();
    for (int n = 1;; ++n) {
        const QString candidate = path.left(dot) + u'-' + QString::number(n) + path.mid(dot);
        if (!takeninrun(s, candidate, own) && !QFileInfo::exists(candidate)) return candidate;
    }
}

// N of a name "article_N" + extension, written as the run writes numbers; -1 for any other.
qint64 articlenumber(QStringView name, QStringView extension)
{
    const QStringView prefix = u"article_";
    if (!name.startsWith(prefix) || !name.endsWith(extension)) return -1;
    const QStringView digits =
        name.sliced(prefix.size(), name.size() - prefix.size() - extension.size());
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    return ok && n > 0 && digits == QString::number(n) ? n : -1;
}

// The numbers of the folder's entries named as numbered documents with this extension.
QSet<qint64> articlenumbers(const QString& folder, const QString& extension)
{
    QSet<qint64> numbers;
    QDirIterator entries(folder, {QStringLiteral("article_*")},
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot |
                             QDir::CaseSensitive);
    while (entries.hasNext()) {
        entries.next();
        const qint64 n = articlenumber(entries.fileName(), extension);
        if (n > 0) numbers.insert(n);
    }
    return numbers;
}

// The first "article_N" path of the folder that no document of this run has, handed out or
// written, and that the folder did not hold when the run first looked; the run's next number
// is left at it. Under the run's lock, after the folder's names were read.
QString freearticlename(OutputState& s, const QString& folder, const QString& extension)
{
    const QSet<qint64>& ondisk = s.folder_article_numbers[folder];
    for (;; ++s.next_article_number) {
        if (ondisk.contains(s.next_article_number)) continue;
        const QString path = folder + QStringLiteral("article_") +
                             QString::number(s.next_article_number) + extension;
        const QString key = lowercasetext(path);
        if (!s.recent_file_names.contains(key) && !s.written_file_names.contains(key)) return path;
    }
}

// The bytes of a string list's own save: every line followed by CR LF, in UTF-8 with its mark
// or in Windows-1251.
QByteArray listbytes(const QStringList& lines, bool utf8)
{
    const QString text = joinlines(lines);
    return utf8 ? utf8mark + text.toUtf8() : encode1251(text);
}

// Appends the lines to the file, each with its CR LF, the last included: the writer drops one
// final break of its text, so one more is given.
bool appendlines(const QStringList& lines, const QString& path, const QString& mode)
{
    return appendtextfile(joinlines(lines) + CRLF, path, mode);
}

// Appends a line to the loaded-links file in the encoding the file already has.
bool appendloadedlink(const QString& path, const QString& line)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(4);
    const bool utf8 = detectbom(head) == TextEncoding::Utf8Bom;
    // A file that ends inside a line (one written by hand) first gets its line ended, so that
    // the address is not glued to the last one.
    bool openline = false;
    if (f.size() > (utf8 ? 3 : 0) && f.seek(f.size() - 1)) {
        const QByteArray last = f.read(1);
        openline = last != "\n" && last != "\r";
    }
    f.close();
    return appendlines(openline ? QStringList{QString(), line} : QStringList{line}, path,
                       utf8 ? QStringLiteral("UTF8") : QStringLiteral("ANSI"));
}

// The document into the shared file of one-file mode; false when a write failed.
bool writeonefile(Run& run, ItemRecord& it, bool utf8, bool nobom)
{
    const RunSnapshot& o = run.opt();
    OutputState& s = run.output;
    const QString mode = utf8 ? QStringLiteral("UTF8") : QStringLiteral("ANSI");
    const QString& path = it.outputpath;
    QStringList lines = splitlines(it.pagetext);
    if (!o.opt_document_separator.isEmpty()) lines.append(o.opt_document_separator);
    s.onefile_buffer += lines;
    // Pictures only: the shared file is never written, so nothing is kept for it either.
    if (o.opt_images_only) {
        s.onefile_buffer.clear();
        return true;
    }
    if (o.opt_documents_per_file != 0) s.append_to_output_file = true;
    if (o.preview_flag) s.append_to_output_file = false;

    bool ok = true;
    const bool header =
        !o.opt_header_line.isEmpty() && o.opt_documents_per_file != 0 && !s.header_written;
    if (s.append_to_output_file && !nobom) {
        if (!QFileInfo::exists(path)) ok = createemptyfile(path, utf8);
        if (ok && header && writefirstline(path, o.opt_header_line, utf8)) s.header_written = true;
        ok = ok && appendlines(s.onefile_buffer, path, mode);
    } else if (s.append_to_output_file) {
        if (!QFileInfo::exists(path)) ok = writetextfile(QString(), path, mode);
        if (ok && header && appendifempty(o.opt_header_line, path, mode)) s.header_written = true;
        ok = ok && appendtextfile(joinlines(s.onefile_buffer), path, mode);
    } else {
        if (!o.opt_header_line.isEmpty()) s.onefile_buffer.prepend(o.opt_header_line);
        ok = nobom ? writetextfile(joinlines(s.onefile_buffer), path, mode)
                   : replacefile(path, listbytes(s.onefile_buffer, utf8));
        s.append_to_output_file = true;
    }
    s.onefile_buffer.clear();
    return ok;
}

} // namespace

void nameoutput(ItemContext& c)
{
    Run& run = c.run;
    ItemRecord& it = c.item;
    const RunSnapshot& o = run.opt();
    OutputState& s = run.output;

    // The document's own folder and picture folder name come from its text alone; only what the
    // run's documents share is decided under the lock.
    it.docsubfolder.clear();
    if (!it.pagetext.isEmpty()) {
        if (!it.folderparameter.isEmpty()) {
            it.docsubfolder =
                subfoldername(translitfilename(it.folderparameter, QStringLiteral("-"),
                                               QStringLiteral(" "), false, true)
                                  .left(87));
        } else if (o.opt_folders_by_first_lines) {
            const QStringList lines = splitlines(it.pagetext);
            // A folder name holds none of the program's marks.
            const QString first = withoutmarks(lines.value(0));
            if (first.isEmpty()) {
                it.docsubfolder = QStringLiteral("unknown/");
            } else {
                QString name = trimtext(
                    translitfilename(first, QStringLiteral("-"), QStringLiteral(" "), false, false)
                        .left(87));
                name.replace(u'.', u'_');
                it.docsubfolder = subfoldername(name);
            }
            if (lines.size() > 1) it.pagetext = joinlines(lines.mid(1));
        }
    }
    if ((o.opt_one_file || o.preview_flag) && !o.opt_images_only) it.docsubfolder.clear();
    const QString imagespath = takeimagespath(c);

    // The output name (nextarticlefilename). The document's folder is its own: it is made
    // before the lock, so that the workers do not wait for each other's look at the disk.
    const QString prefix = o.opt_one_file ? QStringLiteral("all_") : QString();
    QString folder = (o.preview_flag ? o.opt_preview_folder : o.save_folder);
    if (!folder.endsWith(u'/')) folder += u'/';
    folder += it.docsubfolder;
    if (!QFileInfo(folder).isDir()) ensurefolder(folder);
    // What a killed run left half-written there goes before this run's first document.
    run.context.clearleftovers(folder);

    std::unique_lock lock(run.context.thread_lock);
    if (s.recent_file_names.size() > 1000) s.recent_file_names.remove(0, 500);
    QString candidate;
    if (o.opt_one_file) {
        for (;;) {
            candidate = folder + QStringLiteral("article_") + prefix +
                        QString::number(s.next_article_number) + o.opt_extension;
            // The shared file, once begun, takes the documents that follow; its name is
            // settled before any other document looks at it.
            if (s.onefile_started) break;
            if (!s.recent_file_names.contains(lowercasetext(candidate)) &&
                !QFileInfo::exists(candidate))
                break;
            ++s.next_article_number;
        }
    } else {
        s.onefile_started = false;
        if (!s.folder_article_numbers.contains(folder)) {
            // Read once per folder and run, without the lock: a large folder takes a while.
            lock.unlock();
            QSet<qint64> numbers = articlenumbers(folder, o.opt_extension);
            lock.lock();
            if (!s.folder_article_numbers.contains(folder))
                s.folder_article_numbers.insert(folder, std::move(numbers));
        }
        candidate = freearticlename(s, folder, o.opt_extension);
    }
    beginpicturefolder(c);
    s.onefile_started = true;
    it.contentfolder = folder;
    it.outputpath = candidate;
    setpicturefolder(c, imagespath);
    if (!o.opt_one_file) s.recent_file_names.append(lowercasetext(candidate));
    ++s.file_document_count;
    if (o.opt_documents_per_file != 0 && s.file_document_count >= o.opt_documents_per_file) {
        s.onefile_started = false;
        s.file_document_count = 0;
        s.header_written = false;
        s.recent_file_names.append(lowercasetext(candidate));
    }
}

void checklength(ItemContext& c)
{
    const RunSnapshot& o = c.run.opt();
    ItemRecord& it = c.item;
    // Without limits no document is measured: that is two passes over a whole page.
    if (o.opt_min_length <= 0 && o.opt_max_length == 0) return;
    // Counted as it will be written, without the user's marks.
    const qsizetype length =
        joinedlinelength(it.pagetext) - (it.pagetextasdecoded() ? 0 : it.pagetext.count(user_mark));
    if (length < o.opt_min_length) {
        it.resultcode = code::tooshort;
        it.lengthrejected = true;
    }
    if (o.opt_max_length != 0 && length > o.opt_max_length) {
        it.resultcode = code::toolong;
        it.lengthrejected = true;
    }
}

void saveoutput(ItemContext& c)
{
    Run& run = c.run;
    ItemRecord& it = c.item;
    const RunSnapshot& o = run.opt();
    OutputState& s = run.output;
    // A name the document gives itself, kept inside its folder: taken from its text before the
    // lock. In a run's item only the user's own tag names the file (user_marks.h).
    const QString docsnames = macroopener(u"DOCSNAMES_");
    // A text without marks holds no marked opener: one look for the mark spares the search
    // for the tag in most pages, and the removal of marks after it.
    const bool marked = !it.pagetextasdecoded() && it.pagetext.contains(user_mark);
    QString ownname;
    bool named = false;
    if (!o.opt_title_in_file_names && !o.opt_one_file && !o.preview_flag &&
        (marked || !docsnames.contains(user_mark)) && findtext(it.pagetext, docsnames) >= 0) {
        QStringList lines = splitlines(it.pagetext);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const qsizetype at = lines[i].indexOf(docsnames);
            if (at < 0) continue;
            ownname = withoutmarks(lines[i].mid(at + docsnames.size()));
            lines.removeAt(i);
            it.pagetext = joinlines(lines);
            for (const QChar ch : QStringLiteral(":*?\"<>|")) ownname.replace(ch, u'_');
            ownname = safesubpath(ownname);
            named = true;
            break;
        }
    }
    // What is written holds none of the program's own marks.
    if (marked) removemarks(it.pagetext);
    const bool blank = isblanktext(it.pagetext);

    // The lock covers the naming decisions and the shared files; a document of its own is
    // encoded and written without it.
    std::unique_lock lock(run.context.thread_lock);

    if (o.preview_flag) s.utf8_no_bom_off = true;
    const bool utf8 = o.opt_save_utf8;
    const bool nobom = o.opt_save_utf8_no_bom && !s.utf8_no_bom_off;
    const QString mode = utf8 ? QStringLiteral("UTF8") : QStringLiteral("ANSI");

    // A name another document of this run has gets a number.
    const QString handed = it.outputpath;
    // The numbered name handed out at naming, when the document keeps it.
    bool numbered = !o.preview_flag && !o.opt_one_file;
    if (named && !ownname.isEmpty()) {
        numbered = false;
        it.outputpath = freeinrun(s, folderof(it.outputpath) + ownname, handed);
        const QString dir = folderof(it.outputpath);
        if (!QFileInfo(dir).isDir()) ensurefolder(dir);
    }

    // The project's loaded-links log records what was saved (or found empty) with code 0.
    const auto logproject = [&] {
        if (o.opt_save_loaded_links && it.resultcode == code::saved && !o.preview_flag)
            logloadedlink(run.context, it.documentaddress, o.current_project_path, o.save_folder);
    };

    if (blank) {
        logproject();
        it.resultcode = code::emptydocument;
        return;
    }

    bool written = true;
    if (!it.pagetext.isEmpty() && !it.lengthrejected) {
        bool reserved = false;
        if (o.opt_title_in_file_names && !o.opt_one_file && !o.preview_flag &&
            !it.titletext.isEmpty()) {
            const QString name = singlename(translitfilename(
                it.titletext, o.opt_title_name_dash_text, o.opt_title_name_space_text,
                o.opt_title_name_translit, o.opt_title_name_lowercase));
            if (!name.isEmpty()) {
                QString path = it.contentfolder + name + o.opt_extension;
                for (int n = 1;; ++n) {
                    if (!takeninrun(s, path, handed)) {
                        // The disk is asked, and the name taken there, without the lock: the
                        // name is held as this run's meanwhile, so no other document of the
                        // run chooses it and none waits for the folder.
                        const QString key = lowercasetext(path);
                        s.written_file_names.insert(key, false);
                        lock.unlock();
                        const bool exists = QFileInfo::exists(path);
                        if (!exists) reserved = reservefile(path);
                        lock.lock();
                        if (!exists) break;
                        s.written_file_names.remove(key);
                    }
                    path = it.contentfolder + name + u'-' + QString::number(n) + o.opt_extension;
                }
                it.outputpath = path;
                numbered = false;
            }
        }
        if (o.opt_one_file) {
            // One file shared by every document: its writes keep their order under the lock.
            written = writeonefile(run, it, utf8, nobom);
        } else if (!o.opt_images_only) {
            // The chosen name counts as this run's before the lock goes, so that no other
            // document of the run takes it while this one is written.
            s.written_file_names.insert(lowercasetext(it.outputpath), false);
            // A numbered name was chosen from what the folder held at the run's first look
            // there; a file made since (by another program, another run) stays as it is, and
            // the document takes the next free number.
            QString movedto;
            NextPath elsewhere;
            if (numbered) {
                elsewhere = [&](const QString& taken) {
                    std::lock_guard relock(run.context.thread_lock);
                    const QString folder = folderof(taken);
                    s.folder_article_numbers[folder].insert(
                        articlenumber(QStringView(taken).sliced(folder.size()), o.opt_extension));
                    const QString oldkey = lowercasetext(taken);
                    s.written_file_names.remove(oldkey);
                    s.recent_file_names.removeOne(oldkey);
                    movedto = freearticlename(s, folder, o.opt_extension);
                    const QString newkey = lowercasetext(movedto);
                    s.written_file_names.insert(newkey, false);
                    s.recent_file_names.append(newkey);
                    return movedto;
                };
            }
            lock.unlock();
            written = nobom ? writetextfile(it.pagetext, it.outputpath, mode, elsewhere)
                            : writelinesfile(it.outputpath, it.pagetext, utf8,
                                             it.pagetextasdecoded(), elsewhere);
            if (!written && reserved) QFile::remove(it.outputpath);
            lock.lock();
            if (!movedto.isEmpty()) it.outputpath = movedto;
            if (written) s.written_file_names[lowercasetext(it.outputpath)] = true;
        }
    }
    // A document that could not be written is neither saved nor recorded as loaded.
    if (!written)
        it.resultcode = code::writefailed;
    else
        logproject();

    s.recent_file_names.removeOne(lowercasetext(it.outputpath));

    if (written && run.loaded_links_active.load() && it.resultcode == code::saved &&
        !o.loaded_links_path.isEmpty()) {
        if (!appendloadedlink(o.loaded_links_path, it.item)) run.loaded_links_active = false;
    }
}

QString validatesavefolder(const QString& field, const QString& programfolder)
{
    const QString fallback =
        (programfolder.isEmpty() ? getexefolder() : programfolder) + QStringLiteral("content");
    QString bare = field;
    bare.remove(u'/');
    bare.remove(u'\\');
    if (bare.isEmpty()) return fallback;
    const QString folder = platform::mapwindowspath(field);
    for (int attempt = 0; attempt < 12 && !QFileInfo(folder).isDir(); ++attempt)
        QDir().mkpath(folder);
    return QFileInfo(folder).isDir() ? folder : fallback;
}

} // namespace hv::engine
