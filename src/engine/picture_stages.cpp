// The pictures and files of a document.

#include "engine/item_record.h"
#include "engine/item_stages.h"
#include "engine/pictures.h"
#include "engine/result_codes.h"
#include "engine/run.h"
#include "engine/safe_paths.h"
#include "net/http_client.h"
#include "net/macros/download_file_macro.h"
#include "net/request_settings.h"
#include "net/rotation.h"
#include "text/core/letter_case.h"
#include "text/core/text_core.h"
#include "text/core/transliteration.h"
#include "text/files/file_helpers.h"
#include "text/files/output_writers.h"
#include "text/files/temporary_files.h"
#include "text/html/html_tag_extraction.h"
#include "text/macros/user_marks.h"
#include "text/url/url_encoding.h"
#include "text/url/url_links.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace hv::engine {

namespace {

const QString imagespathtag = QStringLiteral("IMAGESPATH_");
const QString imagesnamestag = QStringLiteral("IMAGESNAMES_");
const QString downloadnamestag = QStringLiteral("DOWNLOADFILENAMES_");

// The text after `tag` on the first line of `text` that holds it; that line is deleted from
// the text when `remove` is set. False when no line holds the tag. In a run's item only the
// user's own tag names anything (user_marks.h); the value is used without marks.
bool takeline(QString& text, const QString& plaintag, bool remove, QString& value)
{
    const QString tag = macroopener(plaintag);
    if (findtext(text, tag) < 0) return false;
    QStringList lines = splitlines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype at = lines[i].indexOf(tag);
        if (at < 0) continue;
        value = withoutmarks(lines[i].mid(at + tag.size()));
        if (remove) {
            lines.removeAt(i);
            text = joinlines(lines);
        }
        return true;
    }
    return false;
}

// Whether a search of the item's text for a tag can find anything: not where openers must
// carry the user mark and the text is the item's page as decoded, which holds none.
bool mayholdmarkedtag(const ItemRecord& it, const QString& text)
{
    return !(MarkedOpeners::active() && &text == &it.pagetext && it.pagetextasdecoded());
}

void replacechars(QString& text, const QString& chars, QChar by)
{
    for (const QChar ch : chars) text.replace(ch, by);
}

// The part of a path or address after its last "/".
QString lastpart(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The extension of a file name: from its last "." on, empty without one.
QString extensionof(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

// One picture of the document on its way to the disk.
struct Picture {
    QString address; // encoded; later the local address whose last part names the file
    QString request; // what is requested (the address before the script-picture renaming)
    QString path;    // the file on disk
    bool numbered = false;
};

// A free name in the picture folder, reserved on disk so that no other worker takes it.
void choosename(Run& run, ItemRecord& it, Picture& p, const QString& picturename)
{
    const RunSnapshot& o = run.opt();
    std::lock_guard lock(run.context.thread_lock);
    if (o.opt_image_names_from_boundary) run.image_name_counter = 1;
    const QString folder = p.path.left(p.path.lastIndexOf(u'/') + 1);
    const QString extension = extensionof(lastpart(p.path));
    QString base = QStringLiteral("image");
    if (o.opt_image_names_from_boundary) {
        const QString named =
            translitfilename(picturename.isEmpty() ? withoutmarks(it.boundarytexts[0])
                                                   : picturename,
                             o.opt_image_names_dash_text, o.opt_image_names_space_text,
                             o.opt_image_names_translit, o.opt_image_names_lowercase)
                .left(57);
        if (!named.isEmpty()) base = named;
    }
    const QString stem = folder + base;
    // A name is free when a file can be created under it that did not exist: the look and the
    // reservation are one call, so the folder, which every worker's files change, is touched
    // once while the others wait for the lock.
    enum class Taken { created, exists, failed };
    const auto take = [](const QString& candidate) {
        const int fd = filecalls().open.load()(QFile::encodeName(candidate).constData(),
                                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return Taken::created;
        }
        return errno == EEXIST ? Taken::exists : Taken::failed;
    };
    for (;;) {
        const qint64 number = ++run.image_name_counter;
        const QString numberedname = stem + u'_' + QString::number(number) + extension;
        QString candidate = o.opt_image_names_from_boundary ? stem + extension : numberedname;
        p.numbered = !o.opt_image_names_from_boundary;
        Taken taken = take(candidate);
        if (taken == Taken::exists && candidate != numberedname) {
            candidate = numberedname;
            p.numbered = true;
            taken = take(candidate);
        }
        if (taken == Taken::exists) continue;
        p.path = candidate;
        // A name that cannot be created is still reserved the way any file is written, which
        // fails the same way; the picture then counts as missing.
        if (taken == Taken::failed) reservefile(candidate);
        return;
    }
}

// A picture whose name is kept, on its way to the disk. It is fetched into a file of the picture
// folder that has no name (or, where the disk cannot make one, a hidden name of the program's
// own that no picture is given, ".picture-" + process id + "-" + serial) and is named only once
// it is whole, when its bytes can decide which name that is. A picture that gets no name leaves
// nothing behind; a hidden file a killed process left is removed by the next run that writes
// into the folder (RunContext::clearleftovers).
class PictureFile {
public:
    explicit PictureFile(const QString& folder) : folder_(QFile::encodeName(folder)) {}
    ~PictureFile() { discard(); }
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    bool open()
    {
        fd_ = openunnamed(folder_, O_RDWR, 0600);
        if (fd_ >= 0) return true;
        fd_ = createowntemporary(folder_, picturekind, O_RDWR, hidden_);
        return fd_ >= 0;
    }
    bool write(QByteArrayView bytes)
    {
        if (!writeall(fd_, bytes.data(), size_t(bytes.size()))) return false;
        size_ += bytes.size();
        return true;
    }
    // The picture holds something; it can be read by others (a web server), not only by its
    // owner as a temporary file, where the disk holds modes at all.
    bool finish() { return size_ > 0 && setfilemode(fd_, 0644); }
    qint64 size() const { return size_; }

    enum class Named { named, taken, failed };
    // Gives the picture the name unless something stands there: a link never replaces, so a
    // file made there however recently, by this run or another program, stays as it is.
    Named nameas(const QString& target)
    {
        const QByteArray to = QFile::encodeName(target);
        if (hidden_.isEmpty()) {
            char self[32];
            std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
            if (linkfile(AT_FDCWD, self, to.constData(), AT_SYMLINK_FOLLOW) == 0) {
                discard();
                return Named::named;
            }
            if (errno == EEXIST) return Named::taken;
            if (!linkunsupported(errno)) return Named::failed;
            // A disk with unnamed files but no links to them: the picture moves into a hidden
            // file with a name.
            fd_ = nameunnamedcopy(fd_, folder_, picturekind, hidden_);
            if (fd_ < 0 || !setfilemode(fd_, 0644)) return Named::failed;
        }
        // A hidden file is whole and goes by its name from here on; its close is looked at, as
        // a network file system may report a failed write only there.
        if (fd_ >= 0 && ::close(fd_) != 0) {
            fd_ = -1;
            return Named::failed;
        }
        fd_ = -1;
        if (linkfile(AT_FDCWD, hidden_.constData(), to.constData(), 0) == 0) {
            discard();
            return Named::named;
        }
        if (errno == EEXIST) return Named::taken;
        if (!linkunsupported(errno)) return Named::failed;
        // A disk without hard links (FAT, exFAT): the rename replaces nothing where the file
        // system can promise it, else only a file another program makes between the look and
        // the rename could be replaced.
        if (!renamenoreplace(hidden_, to)) return errno == EEXIST ? Named::taken : Named::failed;
        hidden_.clear();
        discard();
        return Named::named;
    }
    // Whether the file at the path holds exactly the picture's bytes.
    bool sameas(const QString& path) const
    {
        const QFileInfo info(path);
        if (!info.isFile() || info.size() != size_) return false;
        QFile other(path);
        if (!other.open(QIODevice::ReadOnly)) return false;
        // The picture is read through a descriptor of its own: a FUSE file system (fusefat)
        // may give the descriptor a file was written through zeros for what it wrote.
        char self[32];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
        const int mine =
            ::open(hidden_.isEmpty() ? self : hidden_.constData(), O_RDONLY | O_CLOEXEC);
        if (mine < 0) return false;
        constexpr qint64 chunk = 64 * 1024;
        QByteArray bytes(chunk, Qt::Uninitialized);
        bool same = true;
        for (qint64 at = 0; same && at < size_;) {
            const ssize_t n = ::pread(mine, bytes.data(), size_t(std::min(chunk, size_ - at)), at);
            if (n < 0 && errno == EINTR) continue;
            same = n > 0 && other.read(qint64(n)) == QByteArrayView(bytes.constData(), n);
            at += std::max<ssize_t>(n, 0);
        }
        ::close(mine);
        return same;
    }
    // The picture let go: it has its name, or it is not wanted.
    void discard()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (!hidden_.isEmpty()) ::unlink(hidden_.constData());
        hidden_.clear();
    }

private:
    QByteArray folder_;
    QByteArray hidden_; // the file's name where it could not be made without one
    int fd_ = -1;
    qint64 size_ = 0;
};

// Fetches the picture into `sink`; the number of bytes taken, or -1 unless a complete answer
// below 400 came. A script-generated picture is requested with the run's user agent, cookies
// and header line and the page as referrer; any other as its address stands, with the client's
// own defaults.
qint64 fetchpicture(Run& run, const ItemRecord& it, const Picture& p,
                    const std::function<bool(QByteArrayView)>& sink)
{
    HttpRequest request;
    if (run.opt().opt_php_images) {
        request = run.services.newrequest(
            replaceall(p.request, QStringLiteral("&amp;"), QStringLiteral("&")),
            &run.context.run_stop_flag);
        request.referer = it.requestaddress;
    } else {
        request.url = p.address;
        request.stop = &run.context.run_stop_flag;
    }
    request.followredirects = true;
    qint64 taken = 0;
    request.bodysink = [&](QByteArrayView bytes) {
        taken += bytes.size();
        return sink(bytes);
    };
    return httprequest(request).ok ? taken : -1;
}

// A picture whose own name is kept takes that name when it is free or when the file there
// holds the same picture (one picture on many pages is one file); otherwise the first of
// "name_2", "name_3", ... for which the same holds. Sites give the pictures of every article
// the same few names, and a file of another picture, of this run or an earlier one, is never
// replaced. Under thread_lock the look and the naming are one step for the run's workers.
// `unfinished`: the picture taken is one that only items under way point at (this one now
// among them), which a stop may yet take away.
bool keepname(Run& run, PictureFile& file, QString& path, bool& unfinished)
{
    unfinished = false;
    const QString extension = extensionof(lastpart(path));
    const QString stem = path.left(path.size() - extension.size());
    std::lock_guard lock(run.context.thread_lock);
    QHash<QString, KeptPictureNames::Taken>& names = run.kept_picture_names.names;
    QHash<QString, int>& underway = run.kept_picture_names.unfinished;
    // The same picture already there: one more item points at it.
    const auto share = [&](const QString& candidate) {
        file.discard();
        path = candidate;
        const auto at = underway.find(candidate);
        if (at != underway.end()) {
            ++*at;
            unfinished = true;
        }
        return true;
    };
    auto known = names.find(path);
    if (known != names.end()) {
        for (const QString& candidate : known->bysize.values(file.size()))
            if (file.sameas(candidate)) return share(candidate);
    }
    for (qint64 number = known != names.end() ? known->next : 1;; ++number) {
        const QString candidate =
            number == 1 ? path : stem + u'_' + QString::number(number) + extension;
        const PictureFile::Named named = file.nameas(candidate);
        if (named == PictureFile::Named::failed) return false;
        const bool taken = named == PictureFile::Named::taken;
        const bool same = taken && file.sameas(candidate);
        // The numbers are remembered once the name was found taken by another picture.
        if (taken && !same && known == names.end()) known = names.insert(path, {});
        if (known != names.end()) {
            known->next = number + 1;
            known->bysize.insert(taken ? QFileInfo(candidate).size() : file.size(), candidate);
        }
        if (taken && !same) continue;
        if (same) return share(candidate);
        path = candidate;
        underway.insert(candidate, 1);
        unfinished = true;
        return true;
    }
}

// The reference the document gets for a picture whose local address is `address`.
QString localreference(const RunSnapshot& o, const ItemRecord& it, const QString& address)
{
    QString name = lastpart(address);
    name.replace(u'%', u'_');
    QString reference;
    if (o.opt_image_names_only) {
        reference = name;
    } else if (o.opt_image_absolute_paths) {
        QString path = it.picturefolderpath + u'/' + name;
        path.replace(u'\\', u'/');
        // A path from the root already brings its own "/".
        reference =
            (path.startsWith(u'/') ? QStringLiteral("file://") : QStringLiteral("file:///")) + path;
    } else {
        reference = it.picturefoldername + u'/' + name;
    }
    return reference.replace(u' ', QStringLiteral("%20"));
}

enum class PicturesEnd { done, stopped };

// Stopped when the run was stopped before every picture was fetched.
PicturesEnd downloadpictures(ItemContext& c)
{
    Run& run = c.run;
    ItemRecord& it = c.item;
    const RunSnapshot& o = run.opt();
    it.picturesbroken = false;
    it.pictureshandled = false;
    it.missingpictures.clear();

    QString copy = replaceall(it.pagetext, QStringLiteral("<NIMG>"), QStringLiteral("<img src=\""));
    copy = replaceall(copy, QStringLiteral("</NIMG>"), QStringLiteral("\">"));
    DocumentValues values;
    const QString references = getimgsrcs(copy, &values);
    const ImageUrls found =
        makeimageurlsabsolute(splitlines(references), it.requestaddress, o.opt_image_prefix,
                              o.opt_image_prefix_auto, o.opt_php_images);
    it.picturesdropped = values.image_dropped || found.dropped;

    QString picturename;
    if (mayholdmarkedtag(it, it.pagetext) &&
        takeline(it.pagetext, imagesnamestag, !o.preview_flag, picturename)) {
        picturename.remove(u'\\');
        picturename.remove(u'/');
        picturename.remove(u'.');
    }

    QStringList replacements;
    const qsizetype count = found.urls.size();
    if (count > 0) {
        {
            std::lock_guard lock(run.context.thread_lock);
            ensurefolder(it.picturefolderpath);
        }
        // What a killed run left half-written there goes before this run's first picture.
        run.context.clearleftovers(it.picturefolderpath);
    }
    for (qsizetype i = 0; i < count; ++i) {
        Picture p;
        p.address = encodeurl(found.urls[i]);
        p.request = p.address;
        // The stop ends the item between two pictures in every run.
        if (run.context.run_stop_flag.load()) return PicturesEnd::stopped;
        run.previewstep(QStringLiteral("загрузка изображений ") + QString::number(i + 1) + u'/' +
                        QString::number(count));
        // The saved file never carries "%": the document refers to it with "_" in its place.
        QString name = lastpart(p.address);
        name.replace(u'%', u'_');
        if (o.opt_php_images) {
            replacechars(name, QStringLiteral("?=&"), u'-');
            static const QStringList endings{QStringLiteral(".jpg"), QStringLiteral(".bmp"),
                                             QStringLiteral(".png"), QStringLiteral(".gif"),
                                             QStringLiteral("jpeg")};
            if (!endings.contains(lowercasetext(name.right(4)))) {
                name += o.opt_php_image_extension;
                p.address += o.opt_php_image_extension;
            }
            replacechars(p.address, QStringLiteral("?=&"), u'-');
        }
        // A name that is no file name of its own is numbered like a renamed picture.
        const bool usable =
            !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..");
        p.path = it.picturefolderpath + u'/' + (usable ? name : QStringLiteral("image"));
        const bool rename = !o.opt_keep_image_names || !usable;
        if (rename) choosename(run, it, p, picturename);

        bool saved = false;
        if (rename) {
            // The picture takes the place of the empty file reserved for it.
            ReplacingFile file(p.path);
            saved = file.open() &&
                    fetchpicture(run, it, p, [&](QByteArrayView b) { return file.write(b); }) > 0 &&
                    file.commit();
            if (saved) it.ownfiles.append(p.path);
        } else {
            PictureFile file(it.picturefolderpath);
            bool unfinished = false;
            saved =
                file.open() &&
                fetchpicture(run, it, p, [&](QByteArrayView b) { return file.write(b); }) >= 0 &&
                file.finish() && keepname(run, file, p.path, unfinished);
            if (saved && unfinished) it.unfinishedpictures.append(p.path);
        }
        // A failed request, an error answer or an empty one, a full or read-only disk: no
        // picture. The name reserved for it is let go; a kept name is left to whatever stands
        // there.
        if (!saved) {
            if (rename) QFile::remove(p.path);
            // A transfer the stop cut short says nothing about the picture.
            if (run.context.run_stop_flag.load()) return PicturesEnd::stopped;
            it.picturesbroken = true;
            it.missingpictures.append(p.request);
        }
        it.pictureshandled = true;
        ++run.images_in_folder_count;
        if (!saved) {
            // The document keeps the picture's own web address. Any local name would be a
            // name another picture has or may get: a kept name is another page's picture of
            // that name or one an earlier run left, and a numbered one is taken again by the
            // next run that counts from 1. From the web the picture is the page's own, and
            // shows once its server gives it.
            replacements.append(p.request);
            continue;
        }
        it.previewfiles.append(p.path);

        // The document points at the file that holds its own picture.
        p.address = p.address.left(p.address.lastIndexOf(u'/') + 1) + lastpart(p.path);
        replacements.append(localreference(o, it, p.address));
    }
    it.pagetext =
        replacesources(it.pagetext, found.sources.mid(0, replacements.size()), replacements);
    return PicturesEnd::done;
}

// The sources as a keyword tree with failure links (Aho-Corasick), so that every place any
// source stands is found in one pass over the text, however many pictures a page has.
class SourceMatcher {
public:
    explicit SourceMatcher(const QStringList& sources, qsizetype count)
    {
        nodes_.emplace_back();
        for (qsizetype i = 0; i < count; ++i) {
            const QString& source = sources[i];
            if (source.isEmpty()) continue;
            int node = 0;
            for (const QChar ch : source) {
                auto [at, added] = nodes_[size_t(node)].next.try_emplace(ch.unicode(), 0);
                if (added) {
                    at->second = int(nodes_.size());
                    nodes_.emplace_back();
                    nodes_.back().depth = nodes_[size_t(node)].depth + 1;
                }
                node = nodes_[size_t(node)].next.at(ch.unicode());
            }
            // The first of equal sources is the one that counts.
            if (nodes_[size_t(node)].source < 0) nodes_[size_t(node)].source = i;
            firstchars_.insert(source.front().unicode());
        }
        // Failure links breadth first; each node also learns the nearest shorter match.
        std::vector<int> queue;
        for (const auto& [ch, child] : nodes_[0].next) queue.push_back(child);
        for (size_t q = 0; q < queue.size(); ++q) {
            const int node = queue[q];
            for (const auto& [ch, child] : nodes_[size_t(node)].next) {
                int f = nodes_[size_t(node)].fail;
                while (f != 0 && !nodes_[size_t(f)].next.contains(ch)) f = nodes_[size_t(f)].fail;
                const auto to = nodes_[size_t(f)].next.find(ch);
                const int fail =
                    to != nodes_[size_t(f)].next.end() && to->second != child ? to->second : 0;
                nodes_[size_t(child)].fail = fail;
                nodes_[size_t(child)].output =
                    nodes_[size_t(fail)].source >= 0 ? fail : nodes_[size_t(fail)].output;
                queue.push_back(child);
            }
        }
    }

    // Calls found(start, source) for every occurrence of every source, by end position.
    template <class Found> void scan(QStringView text, Found&& found) const
    {
        int node = 0;
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t ch = text[i].unicode();
            if (node == 0 && !firstchars_.contains(ch)) continue;
            for (;;) {
                const auto to = nodes_[size_t(node)].next.find(ch);
                if (to != nodes_[size_t(node)].next.end()) {
                    node = to->second;
                    break;
                }
                if (node == 0) break;
                node = nodes_[size_t(node)].fail;
            }
            for (int m = nodes_[size_t(node)].source >= 0 ? node : nodes_[size_t(node)].output;
                 m > 0; m = nodes_[size_t(m)].output)
                found(i + 1 - nodes_[size_t(m)].depth, nodes_[size_t(m)].source);
        }
    }

private:
    struct Node {
        std::unordered_map<char16_t, int> next;
        int fail = 0;
        int output = 0; // the nearest node down the failure links that ends a source; 0: none
        qsizetype source = -1;
        qsizetype depth = 0;
    };
    std::vector<Node> nodes_;
    std::unordered_set<char16_t> firstchars_;
};

} // namespace

QString replacesources(const QString& text, const QStringList& sources,
                       const QStringList& replacements, Qt::CaseSensitivity sensitivity)
{
    // Every place a source stands, in text order, the longest source first at one place.
    struct Hit {
        qsizetype at, source;
    };
    std::vector<Hit> hits;
    const qsizetype count = std::min(sources.size(), replacements.size());
    if (count == 0) return text;
    // Letter case ignored: the text and the sources are matched folded one unit for one, so the
    // places found are the places in the text.
    const auto fold = [](const QString& s) {
        QString f = s;
        for (QChar& c : f) c = c.toCaseFolded();
        return f;
    };
    const bool ignorecase = sensitivity == Qt::CaseInsensitive;
    QStringList foldedsources;
    if (ignorecase)
        for (qsizetype i = 0; i < count; ++i) foldedsources << fold(sources[i]);
    const QString foldedtext = ignorecase ? fold(text) : QString();
    SourceMatcher(ignorecase ? foldedsources : sources, count)
        .scan(ignorecase ? QStringView(foldedtext) : QStringView(text),
              [&](qsizetype at, qsizetype source) {
                  hits.push_back({at, source});
              });
    if (hits.empty()) return text;
    std::sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) {
        if (a.at != b.at) return a.at < b.at;
        return sources[a.source].size() > sources[b.source].size();
    });
    QString result;
    result.reserve(text.size());
    qsizetype done = 0;
    for (const Hit& h : hits) {
        if (h.at < done) continue;
        result += QStringView(text).mid(done, h.at - done);
        result += replacements[h.source];
        done = h.at + sources[h.source].size();
    }
    result += QStringView(text).mid(done);
    return result;
}

void beginpicturefolder(ItemContext& c)
{
    Run& run = c.run;
    const RunSnapshot& o = run.opt();
    if (o.opt_images_per_folder > 0 &&
        run.images_in_folder_count.load() > o.opt_images_per_folder) {
        run.images_in_folder_count = 0;
        run.images_folder =
            o.opt_images_folder_base + u'_' + QString::number(run.image_folder_number.load());
        ++run.image_folder_number;
    }
}

QString takeimagespath(ItemContext& c)
{
    QString imagespath;
    if (mayholdmarkedtag(c.item, c.item.pagetext))
        takeline(c.item.pagetext, imagespathtag, !c.run.opt().preview_flag, imagespath);
    return imagespath;
}

void setpicturefolder(ItemContext& c, const QString& imagespath)
{
    Run& run = c.run;
    ItemRecord& it = c.item;
    const RunSnapshot& o = run.opt();
    if (!o.opt_load_images) return;
    QString folder = it.contentfolder;
    if (folder.endsWith(u'/')) folder.chop(1);
    it.picturefoldername = run.images_folder;
    QString named = imagespath;
    replacechars(named, QStringLiteral(":*?\"<>|"), u'_');
    // The document's own folder name stays inside its content folder.
    named = safesubpath(named);
    if (!named.isEmpty()) it.picturefoldername = named;
    it.picturefolderpath = o.opt_images_only ? folder : folder + u'/' + it.picturefoldername;
}

void takedownloadfilename(ItemContext& c, QString& text)
{
    ItemRecord& it = c.item;
    it.downloadfilename.clear();
    QString name;
    if (!mayholdmarkedtag(it, text) || !takeline(text, downloadnamestag, true, name)) return;
    name = makefilenameslug(name);
    name.replace(u'/', u'\\');
    replacechars(name, QStringLiteral(":*?\"<>|"), u'_');
    it.downloadfilename = name;
}

QString expanddocumentfiles(ItemContext& c, const QString& text)
{
    Run& run = c.run;
    ItemRecord& it = c.item;
    run.previewstep(QStringLiteral("загрузка файлов"));
    DownloadFileOutcome outcome;
    QString expanded = expanddownloadfilemacro(
        text,
        downloadfileoptions(run.opt(), it.contentfolder, it.downloadfilename, it.requestaddress),
        run.context, run.services, &outcome);
    it.missingfiles += outcome.missing;
    it.ownfiles += outcome.saved;
    if (outcome.stopped) it.cutshort = true;
    return expanded;
}

void letgoownfiles(ItemContext& c)
{
    Run& run = c.run;
    ItemRecord& it = c.item;
    if (it.cutshort)
        for (const QString& path : std::as_const(it.ownfiles)) QFile::remove(path);
    it.ownfiles.clear();
    if (it.unfinishedpictures.isEmpty()) return;
    // Under the lock: no other worker takes a picture for its own as it goes.
    std::lock_guard lock(run.context.thread_lock);
    QHash<QString, int>& underway = run.kept_picture_names.unfinished;
    for (const QString& path : std::as_const(it.unfinishedpictures)) {
        const auto at = underway.find(path);
        if (at == underway.end()) continue;
        if (!it.cutshort) {
            underway.erase(at);
        } else if (--*at == 0) {
            underway.erase(at);
            QFile::remove(path);
        }
    }
    it.unfinishedpictures.clear();
}

StageEnd loadpictures(ItemContext& c)
{
    const RunSnapshot& o = c.run.opt();
    ItemRecord& it = c.item;
    // A document outside the length limits fetches no pictures and keeps its length code.
    if (it.lengthrejected) return StageEnd::next;
    if (o.opt_load_images && downloadpictures(c) == PicturesEnd::stopped) {
        // A stopped preview leaves at once. In a run the document, whose pictures are not all
        // there, is not written: the item is made again whole by the next run.
        if (o.preview_flag)
            it.abandoned = true;
        else
            it.cutshort = true;
        return StageEnd::enditem;
    }
    if ((it.picturesbroken || it.picturesdropped) && o.opt_skip_broken_images) {
        it.resultcode = code::brokenimages;
        return StageEnd::enditem;
    }
    if (!it.pictureshandled && o.opt_skip_without_images) {
        it.resultcode = code::noimages;
        return StageEnd::enditem;
    }
    return StageEnd::next;
}

} // namespace hv::engine
