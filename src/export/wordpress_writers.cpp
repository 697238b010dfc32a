/*
 * Turns a range of documents into WordPress import files, in a 1.1 and a 1.0 form. Each writer
 * walks the range once, appends one item per document to a PartItems, and calls checkpart, which
 * writes a part file and empties the store when the items come near the limit; finish writes what
 * is left. Category definitions collect for the whole run and go into the header of each file, so
 * later parts repeat the earlier ones. The 1.1 writer first cuts bracketed markers out of the
 * text. One running schedule index gives dates and statuses, and the date must be read before
 * addstatuslines moves it on.
 */
#include "export/wordpress_writers.h"

#include "export/publication_dates.h"
#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/rounding.h"
#include "text/core/text_core.h"
#include "text/core/transliteration.h"
#include "text/files/file_helpers.h"
#include "text/files/output_writers.h"
#include "text/html/html_rewriting.h"
#include "text/rules/rule_engine.h"

#include "text/files/temporary_files.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

namespace hv::exporting {

namespace {

// Closes the two elements that wxr11header and wxr10header leave open; a change to the nesting
// there has to be matched here.
const QString wxrend = QStringLiteral("</channel>\r\n</rss>\r\n");

void addline(QString& to, const QString& line)
{
    to += line;
    to += CRLF;
}

// A text as WordPress's own exporter writes names, titles and custom fields: inside CDATA, where
// every one of its importer's parsers (the XML one, the event one and the pattern one) reads
// the same characters; escaped text they read differently.
QString cdata(const QString& text)
{
    return QStringLiteral("<![CDATA[") + cdatatext(text) + QStringLiteral("]]>");
}

// The text between the first `open` and the first `close` after it, with the positions of the
// block; false when there is none.
struct Block {
    qsizetype start = -1;
    qsizetype end = -1;
    QString inner;
};
// Both marks must be found, or start stays -1, even when only the closing one is missing. For
// "[COMMENT]hi[/COMMENT]" searched from 0, the inner text runs from 9 to 11 and end is 21, one
// past the closing mark, so end - start is the length to remove.
Block findblock(const QString& text, const QString& open, const QString& close, qsizetype from)
{
    Block block;
    const qsizetype start = text.indexOf(open, from);
    if (start < 0) return block;
    const qsizetype innerstart = start + open.size();
    const qsizetype stop = text.indexOf(close, innerstart);
    if (stop < 0) return block;
    block.start = start;
    block.end = stop + close.size();
    block.inner = text.mid(innerstart, stop - innerstart);
    return block;
}

// Tells only that both marks occur, not in which order: a closing mark before the opening one
// passes too, so callers must still cope with finding no block.
bool holdsboth(const QString& text, const QString& open, const QString& close)
{
    return text.contains(open) && text.contains(close);
}

// set stays false when a document has no marker or its path has no elements; the 1.1 writer then
// falls back to the parent group.
struct ItemCategory {
    bool set = false;
    QString nicename;
    QString name;
};

// The export's category definitions from "[CATS]" paths, kept by their text after the term id.
class CategoryDefinitions {
public:
    // Cuts the path marker out of the text, adds a definition for each level not met before, and
    // returns the last level as the item's category. The definitions stay even if the caller later
    // skips the document as too short.
    ItemCategory takepath(QString& text)
    {
        ItemCategory category;
        if (!holdsboth(text, QStringLiteral("[CATS]"), QStringLiteral("[/CATS]"))) return category;
        const qsizetype open = text.indexOf(QStringLiteral("[CATS]"));
        const qsizetype close = text.indexOf(QStringLiteral("[/CATS]"));
        // 6 is the length of "[CATS]". Marks in reverse order give an empty path, hence no
        // elements and an unset category.
        const QString path = close > open ? text.mid(open + 6, close - open - 6) : QString();
        text = searchreplace(text, QStringLiteral("[CATS]{skip}[/CATS]|"), true);
        // "News///Sport***sp" gives two levels: "News", whose nicename is made from its name, and
        // "Sport" with the given nicename "sp" and the nicename of "News" as parent. Empty
        // elements, as from a doubled separator, are dropped so that they don't break the chain of
        // parents.
        QStringList elements = path.split(QStringLiteral("///"));
        elements.removeAll(QString());
        QString parent;
        for (const QString& element : elements) {
            const qsizetype stars = element.indexOf(QStringLiteral("***"));
            const bool given = stars >= 0;
            const QString name = given ? element.left(stars) : element;
            // Only the nicename is cut, whether given or made; the name goes into the definition
            // at full length.
            const QString nicename = given ? cutunits(element.mid(stars + 3), 33)
                                           : makecategoryslug(cutunits(element, 33));
            // Everything after the term id, which makes it the key for finding duplicates: the
            // same name under another parent is a different definition, while the same path in a
            // second document adds nothing. The id has to stay out of it, or no two entries would
            // ever match.
            const QString tail =
                QStringLiteral("</wp:term_id><wp:category_nicename>") + cdata(nicename) +
                QStringLiteral("</wp:category_nicename><wp:category_parent>") + cdata(parent) +
                QStringLiteral("</wp:category_parent><wp:cat_name>") + cdata(name) +
                QStringLiteral("</wp:cat_name></wp:category>");
            if (!tails_.contains(tail)) {
                tails_.append(tail);
                // The size is taken after the append, so ids start at 1 and follow the order in
                // which the definitions were first met.
                lines_.append(QStringLiteral("<wp:category><wp:term_id>") +
                              QString::number(tails_.size()) + tail);
            }
            // The next level points to its parent by nicename, exactly as written in the parent's
            // own definition, before the lowercasing below.
            parent = nicename;
            category.set = true;
            // Overwritten on each turn, so the item ends up in the deepest level of the path.
            category.name = lowercasetext(name);
            category.nicename = given ? lowercasetext(nicename) : nicename;
        }
        return category;
    }
    const QStringList& lines() const { return lines_; }

private:
    QStringList tails_;
    QStringList lines_;
};

// Moves the comment blocks out of the text into import lines. commentid belongs to the caller and
// runs on through the whole export, so ids don't start again with each document or part; a
// document skipped afterwards for its length still uses up its ids.
QStringList takecomments(QString& text, int& commentid)
{
    QStringList lines;
    if (!holdsboth(text, QStringLiteral("[COMMENT]"), QStringLiteral("[/COMMENT]"))) return lines;
    qsizetype from = 0;
    for (;;) {
        const Block block =
            findblock(text, QStringLiteral("[COMMENT]"), QStringLiteral("[/COMMENT]"), from);
        if (block.start < 0) break;
        QString inner = block.inner;
        QString author = QStringLiteral("admin");
        QString address;
        // Cuts one tagged piece out of the comment and leaves the target as it was when the pair
        // is missing or reversed, which keeps the default author. "[NAME]Ann[/NAME]Hi" has a = 0
        // and b = 9: "Ann" is taken, 16 characters are removed, and "Hi" remains as the content.
        const auto takepart = [&inner](const QString& open, const QString& close, QString& into) {
            const qsizetype a = inner.indexOf(open);
            const qsizetype b = inner.indexOf(close);
            if (a < 0 || b < 0 || a >= b) return;
            into = inner.mid(a + open.size(), b - a - open.size());
            inner.remove(a, b + close.size() - a);
        };
        takepart(QStringLiteral("[NAME]"), QStringLiteral("[/NAME]"), author);
        takepart(QStringLiteral("[EMAIL]"), QStringLiteral("[/EMAIL]"), address);
        lines << QStringLiteral("<wp:comment>")
              << QStringLiteral("<wp:comment_id>%1</wp:comment_id>").arg(commentid)
              << QStringLiteral("<wp:comment_author><![CDATA[") + cdatatext(author) +
                     QStringLiteral("]]></wp:comment_author>");
        if (!address.isEmpty())
            lines << QStringLiteral("<wp:comment_author_email>") + xmltext(address) +
                         QStringLiteral("</wp:comment_author_email>");
        // What is left of the block once name and address are cut out is the comment itself, so
        // this must come after both takepart calls.
        lines << QStringLiteral("<wp:comment_content><![CDATA[") + cdatatext(inner) +
                     QStringLiteral("]]></wp:comment_content>")
              << QStringLiteral("<wp:comment_approved>1</wp:comment_approved>")
              << QStringLiteral("</wp:comment>");
        text.remove(block.start, block.end - block.start);
        ++commentid;
        // The removal moved the following text to block.start, so the search goes on from there;
        // going on from block.end would jump over text not yet searched.
        from = block.start;
    }
    // Removes marks left without a partner, and name or address marks standing outside a block.
    // This is reached only when the text held both comment marks; otherwise the early return
    // leaves such marks in the text.
    for (const char* word : {"[COMMENT]", "[/COMMENT]", "[NAME]", "[/NAME]", "[EMAIL]", "[/EMAIL]"})
        text.remove(QString::fromLatin1(word));
    return lines;
}

// Each block becomes one custom field. The first "///" parts key from value, so "color///a///b"
// gives the key "color" and the value "a///b"; a block without a separator is a key with an empty
// value.
QStringList takecustomfields(QString& text)
{
    QStringList lines;
    if (!holdsboth(text, QStringLiteral("[POSTMETA]"), QStringLiteral("[/POSTMETA]"))) return lines;
    qsizetype from = 0;
    for (;;) {
        const Block block =
            findblock(text, QStringLiteral("[POSTMETA]"), QStringLiteral("[/POSTMETA]"), from);
        if (block.start < 0) break;
        const qsizetype separator = block.inner.indexOf(QStringLiteral("///"));
        const QString key = separator < 0 ? block.inner : block.inner.left(separator);
        const QString value = separator < 0 ? QString() : block.inner.mid(separator + 3);
        lines << QStringLiteral("<wp:postmeta>")
              << QStringLiteral("<wp:meta_key>") + cdata(key) + QStringLiteral("</wp:meta_key>")
              << QStringLiteral("<wp:meta_value>") + cdata(value) +
                     QStringLiteral("</wp:meta_value>")
              << QStringLiteral("</wp:postmeta>");
        text.remove(block.start, block.end - block.start);
        from = block.start;
    }
    return lines;
}

// Removes every date block and returns the content of the last one. An empty result means either
// no marker or an empty last marker, and the caller treats both as no date.
QString takedatemarker(QString& text)
{
    QString date;
    if (!holdsboth(text, QStringLiteral("[POST_DATE]"), QStringLiteral("[/POST_DATE]")))
        return date;
    qsizetype from = 0;
    for (;;) {
        const Block block =
            findblock(text, QStringLiteral("[POST_DATE]"), QStringLiteral("[/POST_DATE]"), from);
        if (block.start < 0) break;
        date = block.inner;
        text.remove(block.start, block.end - block.start);
        from = block.start;
    }
    return date;
}

// With a schedule the entry decides, and documents past its end are published. Without one the
// status is matched against the two Russian texts below; for other texts the result is empty and
// addstatuslines leaves the line out.
QString statusline(const WordPressOptions& options, int entryindex)
{
    if (options.scheduled) {
        const QString status = entryindex < options.schedule.size()
                                   ? splitscheduleentry(options.schedule[entryindex]).status
                                   : QStringLiteral("publish");
        return QStringLiteral("<wp:status>") + xmltext(status) + QStringLiteral("</wp:status>");
    }
    if (options.status == u"опубликована") return QStringLiteral("<wp:status>publish</wp:status>");
    if (options.status == u"черновик") return QStringLiteral("<wp:status>draft</wp:status>");
    return QString();
}

QString openclosed(bool open)
{
    return open ? QStringLiteral("open") : QStringLiteral("closed");
}

// The comment, ping and status lines; the schedule's entry is taken.
void addstatuslines(QString& items, const WordPressOptions& options, int& entryindex)
{
    addline(items, QStringLiteral("<wp:comment_status>") + openclosed(options.comments) +
                       QStringLiteral("</wp:comment_status>"));
    addline(items, QStringLiteral("<wp:ping_status>") + openclosed(options.pings) +
                       QStringLiteral("</wp:ping_status>"));
    const QString status = statusline(options, entryindex);
    if (!status.isEmpty()) addline(items, status);
    // One entry is used for each document written, also when its date came from a marker or the
    // index is already past the end. Documents skipped for their length never get here and use
    // none.
    if (options.scheduled) ++entryindex;
}

// The text's UTF-8 bytes handed to `put` a slice at a time (never between the two halves of a
// pair of surrogates), so that a text of megabytes needs no copy of its own size; false as
// soon as `put` is.
template <class Put> bool forutf8(QStringView text, Put&& put)
{
    // Counted in UTF-16 units; the bytes handed to put can be more, since a Cyrillic letter takes
    // two bytes in UTF-8.
    constexpr qsizetype slice = 32 * 1024;
    while (!text.isEmpty()) {
        qsizetype take = std::min(text.size(), slice);
        // A slice ending on the first half of a pair leaves it for the next slice, because each
        // half converted alone would not give the character. The last slice needs no test, having
        // nothing after it.
        if (take < text.size() && text[take - 1].isHighSurrogate()) --take;
        if (!put(text.left(take).toUtf8())) return false;
        text = text.sliced(take);
    }
    return true;
}

bool writeutf8(ReplacingFile& file, QStringView text)
{
    return forutf8(text, [&](const QByteArray& bytes) { return file.write(bytes); });
}

// The items made since the last part file. Beyond a few megabytes of them they wait in a file
// without a name beside the output rather than in memory: a part limit above the whole export
// (a user who wants one file) would otherwise hold every document's text until the end. The
// default part limit stays below that, so its parts are made in memory as ever.
class PartItems {
public:
    // folder: the output's, with its final separator; empty for the current folder.
    explicit PartItems(const QString& folder)
        : folder_(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder))
    {
        // The final separator is dropped, except for the root folder, where it is the whole path.
        if (folder_.size() > 1 && folder_.endsWith('/')) folder_.chop(1);
    }
    ~PartItems()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    // The object owns the descriptor; a copy would close it a second time.
    PartItems(const PartItems&) = delete;
    PartItems& operator=(const PartItems&) = delete;

    // Where the next item's lines go.
    QString& text() { return held_; }
    // Characters of items since the last part.
    qsizetype size() const { return spooled_ + held_.size(); }
    // After each item (whose last line ends with a line break, so no pair of surrogates is cut):
    // the held items go to the file once they are many. Where no file can be made or written,
    // they stay in memory.
    void settle()
    {
        if (held_.size() < heldlimit || nofile_) return;
        if (fd_ < 0) {
            fd_ = openunnamed(folder_, O_RDWR, 0600);
            if (fd_ < 0) {
                QByteArray path;
                fd_ = createowntemporary(folder_, replacingkind, O_RDWR, path);
                // With its name removed at once, the fallback file also disappears when the
                // descriptor is closed, even if the program ends early.
                if (fd_ >= 0) ::unlink(path.constData());
            }
            if (fd_ < 0) {
                nofile_ = true;
                return;
            }
        }
        // The position must be set each time: clear() shortens the file without moving it, and
        // writing on from the old place would leave a run of zero bytes before the next part's
        // items. It also has to agree with bytes_, which is all that writeto reads.
        if (::lseek(fd_, bytes_, SEEK_SET) != bytes_) {
            nofile_ = true;
            return;
        }
        qint64 written = 0;
        const bool ok = forutf8(held_, [&](const QByteArray& bytes) {
            written += bytes.size();
            return writeall(fd_, bytes.constData(), size_t(bytes.size()));
        });
        if (!ok) {
            // Bytes of a half-finished write lie past bytes_ and are never read, and the held text
            // is still whole, so nothing is lost or doubled. Earlier spooled items remain
            // readable; only further spooling stops.
            nofile_ = true;
            return;
        }
        // Changed only after the whole write succeeded, so that the counts and the held text
        // always describe the same items. written counts bytes, while held_.size() counts
        // characters.
        bytes_ += written;
        spooled_ += held_.size();
        held_.truncate(0);
    }
    // The items' UTF-8 bytes, in their order.
    bool writeto(ReplacingFile& file) const
    {
        // The spooled items are older than the held ones and so go first. Reading with pread at
        // explicit offsets leaves the object's state alone, which lets this method be const.
        QByteArray buffer;
        if (bytes_ > 0) buffer.resize(1024 * 1024);
        for (qint64 at = 0; at < bytes_;) {
            const ssize_t n = ::pread(fd_, buffer.data(),
                                      size_t(std::min<qint64>(buffer.size(), bytes_ - at)), at);
            if (n < 0 && errno == EINTR) continue;
            // Reading nothing before bytes_ is reached means the file is shorter than what was
            // stored; that counts as a failure, so no file with missing items is committed.
            if (n <= 0 || !file.write(QByteArrayView(buffer.constData(), n))) return false;
            at += n;
        }
        return writeutf8(file, held_);
    }
    void clear()
    {
        // The held items' room is kept for the next part: made anew for every part, it would
        // come fresh from the system each time, and fill page by page.
        held_.truncate(0);
        spooled_ = 0;
        // If the file can't be shortened, spooling ends for good, but the part just written is
        // unaffected and the next ones are held in memory.
        if (bytes_ > 0 && ::ftruncate(fd_, 0) != 0) nofile_ = true;
        bytes_ = 0;
    }

private:
    static constexpr qsizetype heldlimit = 2 * 1024 * 1024;
    QByteArray folder_;
    QString held_;
    // Characters in the file, kept beside the byte count because the part limit is measured in
    // characters: size() must not change when settle() moves text out of memory.
    qsizetype spooled_ = 0;
    qint64 bytes_ = 0;
    int fd_ = -1;
    bool nofile_ = false;
};

// A part or the final file: the header, the items and the end, UTF-8 with its mark.
bool writefile(const QString& path, const QString& header, const PartItems& items)
{
    ReplacingFile file(path);
    // The chain stops at the first failure, so commit is reached only when the mark, header, items
    // and end have all been written.
    return file.open() && file.write(QByteArrayView("\xEF\xBB\xBF", 3)) &&
           writeutf8(file, header) && items.writeto(file) && writeutf8(file, wxrend) &&
           file.commit();
}

// The part files and the final file of one WordPress export.
class PartWriter {
public:
    explicit PartWriter(const WordPressOptions& options)
        : parts_(splitoutputpath(options.output)), output_(options.output),
          limit_(partlimit(options.partkb))
    {
    }
    // True when the items since the last part make one.
    bool due(const PartItems& items) const { return limit_ < items.size() + 5000; }
    bool writepart(const QString& header, const PartItems& items)
    {
        const QString name = nextpartname(parts_, number_);
        ++number_;
        ++written_;
        return writefile(name, header, items);
    }
    QString finalname()
    {
        // When no part was needed the export keeps the path the user gave; otherwise the last file
        // takes the next name in the parts' series.
        if (written_ == 0) return output_;
        return nextpartname(parts_, number_);
    }
    // A part written when the items since the last one make it due; false when it could not be.
    bool checkpart(const QString& header, PartItems& items)
    {
        items.settle();
        // A limit of 1000 KB is 613500 characters, so a part is due once the items exceed 608500.
        // At 8 KB the limit is 4908, below the 5000 added in due(), and every item makes a part of
        // its own.
        if (!due(items)) return true;
        if (!writepart(header, items)) return false;
        // Cleared only after the part was written, so the items are not dropped by a failed write.
        items.clear();
        return true;
    }
    // The final file: the remaining items under the header.
    void finish(const QString& header, const PartItems& items, ExportOutcome& outcome)
    {
        // Writes a file even when no items remain, so an export without documents, or one whose
        // last item completed a part, still ends with a file of header and end. writtenfile names
        // this file only, not the earlier parts.
        ensurefolder(folderpart(output_));
        const QString name = finalname();
        if (!writefile(name, header, items)) {
            outcome.failed = true;
            return;
        }
        outcome.writtenfile = name;
    }

private:
    PathParts parts_;
    QString output_;
    int limit_;
    int number_ = 0;
    int written_ = 0;
};

// lead is the indent before each attribute line; version goes into the excerpt and wp addresses
// and has to agree with the format of the header that uses it.
QString namespaces(const QString& lead, const QString& version)
{
    return lead +
           QStringLiteral("xmlns:excerpt=\"http://wordpress.org/export/%1/excerpt/\"\r\n")
               .arg(version) +
           lead + QStringLiteral("xmlns:content=\"http://purl.org/rss/1.0/modules/content/\"\r\n") +
           lead + QStringLiteral("xmlns:wfw=\"http://wellformedweb.org/CommentAPI/\"\r\n") + lead +
           QStringLiteral("xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\r\n") + lead +
           QStringLiteral("xmlns:wp=\"http://wordpress.org/export/%1/\"\r\n").arg(version);
}

QString wxr11header(const QStringList& definitions)
{
    QString header =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
                       "<rss version=\"2.0\"\r\n") +
        namespaces(QStringLiteral(" "), QStringLiteral("1.1")) +
        QStringLiteral(">\r\n\r\n<channel>\r\n <wp:wxr_version>1.1</wp:wxr_version>\r\n");
    // The definitions gathered so far stand before the items; the extra line break is written only
    // when there are some.
    if (!definitions.isEmpty()) {
        for (const QString& line : definitions) addline(header, line);
        header += CRLF;
    }
    return header;
}

// Takes the definitions as one text whose lines already end in line breaks, unlike wxr11header,
// which gets a list and ends the lines itself.
QString wxr10header(const QString& definitions)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                          "<rss version=\"2.0\"\r\n") +
           namespaces(QStringLiteral("\t"), QStringLiteral("1.0")) +
           QStringLiteral(">\r\n<channel>\r\n") + definitions;
}

void reportprogress(const ExportProgress& progress, int current, int end)
{
    // An empty callback is allowed and means that nobody watches the progress.
    if (progress) progress(current, end);
}

} // namespace

QString longrecordsmessage(int limit)
{
    // Only 40000 is told apart; any other limit is shown as 100 000.
    return QStringLiteral("В файле импорта присутствуют записи длиннее %1 символов!")
               .arg(limit == 40000 ? QStringLiteral("40 000") : QStringLiteral("100 000")) +
           QStringLiteral("\n\r") +
           QStringLiteral("Эти записи могут не импортироваться, вы должны разбить их с помощью "
                          "специальных функций программы.");
}

// Converts kilobytes to the characters PartWriter counts, at 613.5 for each: 100 KB gives 61350.
// The minimum is taken while the value is still a double, since converting one too large for an
// int would be undefined.
int partlimit(int kilobytes)
{
    // A limit past what an int holds (above 3.5 million kilobytes) is no limit at all: the
    // export is one file, not a part for every item as a wrapped number would make it.
    return int(std::min(std::nearbyint(double(kilobytes) * 613.5),
                        double(std::numeric_limits<int>::max())));
}

QString rebasepictures(const QString& text, const CommonOptions& common)
{
    if (!common.rebasepictures) return text;
    return rebaseimgsrcs(text, common.picturebase, common.allpictures);
}

QString exporttext(const ExportDocuments& docs, const ExportNode& node, const CommonOptions& common)
{
    return rebasepictures(docs.documenttext(node), common);
}

// The folder is made before the loop because both the spool file and the parts are created in it.
// When a part can't be written the export stops at once: the parts already written stay, and no
// final file is made.
ExportOutcome writewxr11(const ExportDocuments& docs, const WordPressOptions& options,
                         const ExportProgress& progress)
{
    ExportOutcome outcome;
    PartWriter parts(options);
    ensurefolder(folderpart(options.output));
    CategoryDefinitions definitions;
    PartItems items(folderpart(options.output));
    int commentid = 1;
    int entryindex = 0;
    const DocumentRange range =
        documentrange(docs, options.common.all, options.common.selectedgroup);
    for (int i = range.start; i < range.end; ++i) {
        reportprogress(progress, i, range.end);
        const ExportNode& node = docs.nodes[size_t(i)];
        if (node.group) continue;
        QString text = docs.documenttext(node);
        // The four calls each cut their markers out of text, so they come before the length test,
        // the title and the content; otherwise the marks would count towards the length and show
        // up in the post.
        const ItemCategory pathcategory = definitions.takepath(text);
        const QStringList comments = takecomments(text, commentid);
        const QStringList fields = takecustomfields(text);
        const QString datemarker = takedatemarker(text);
        text = rebasepictures(text, options.common);
        if (text.size() < options.minlength) continue;

        const QString title =
            taketitle(text, node.attributes.title, node.text, options.common.titlefromfirstline);
        // Blank lines at both ends go and the rest is split and joined again, so the long record
        // test below measures the text as it is exported.
        text = joinlines(splitlines(deletetrailingblanklines(deleteleadingblanklines(text))));
        if (text.size() > 40000) outcome.longrecords = true;

        addline(items.text(), QStringLiteral("<item>"));
        addline(items.text(),
                QStringLiteral("<title>") + cdata(title) + QStringLiteral("</title>"));
        addline(items.text(), QStringLiteral("<dc:creator>") + xmltext(options.author) +
                                  QStringLiteral("</dc:creator>"));
        addline(items.text(), QStringLiteral("<description></description>"));
        addline(items.text(), QStringLiteral("<content:encoded><![CDATA[") + cdatatext(text) +
                                  QStringLiteral("]]></content:encoded>"));
        if (!node.attributes.description.isEmpty())
            addline(items.text(), QStringLiteral("<excerpt:encoded><![CDATA[") +
                                      cdatatext(node.attributes.description) +
                                      QStringLiteral("]]></excerpt:encoded>"));
        addline(items.text(), QStringLiteral("<wp:post_id>%1</wp:post_id>").arg(node.index));
        QString date;
        bool dated = false;
        // A date in the text wins over the schedule. With neither, or with the schedule used up,
        // no date lines are written.
        if (!datemarker.isEmpty()) {
            date = datemarker;
            dated = true;
        } else if (options.scheduled && entryindex < options.schedule.size()) {
            date = splitscheduleentry(options.schedule[entryindex]).date;
            dated = true;
        }
        if (dated) {
            addline(items.text(), QStringLiteral("<wp:post_date>") + xmltext(date) +
                                      QStringLiteral("</wp:post_date>"));
            addline(items.text(), QStringLiteral("<wp:post_date_gmt>") + xmltext(date) +
                                      QStringLiteral("</wp:post_date_gmt>"));
        }
        addstatuslines(items.text(), options, entryindex);
        addline(items.text(), QStringLiteral("<wp:post_type>post</wp:post_type>"));
        ItemCategory category = pathcategory;
        // The group is used only when the text gave no path. Its name goes in unchanged and adds
        // no definition to the header; a document outside any group gets no category line.
        if (!category.set) {
            bool ingroup = false;
            const QString group = docs.parentgrouptext(node, &ingroup);
            if (ingroup) category = {true, makecategoryslug(group), group};
        }
        if (category.set)
            addline(items.text(), QStringLiteral("<category domain=\"category\" nicename=\"") +
                                      xmlattribute(category.nicename) +
                                      QStringLiteral("\"><![CDATA[") + cdatatext(category.name) +
                                      QStringLiteral("]]></category>"));
        for (const QString& tag : splittags(node.attributes.tags)) {
            if (tag.isEmpty()) continue;
            addline(items.text(), QStringLiteral("<category domain=\"post_tag\" nicename=\"") +
                                      xmlattribute(makecategoryslug(tag)) +
                                      QStringLiteral("\"><![CDATA[") + cdatatext(tag) +
                                      QStringLiteral("]]></category>"));
        }
        // The list's lines carry no line breaks: join puts them between and addline ends the last.
        // A document without comments therefore leaves an empty line here, as one without custom
        // fields does below.
        addline(items.text(), comments.join(CRLF));
        addline(items.text(), fields.join(CRLF));
        addline(items.text(), QStringLiteral("</item>"));

        // Checked after the item is closed, so a part never splits one. The header is built anew
        // for each document and already holds the definitions its path added, so a part always
        // defines the path categories its items use.
        if (!parts.checkpart(wxr11header(definitions.lines()), items)) {
            outcome.failed = true;
            return outcome;
        }
    }
    parts.finish(wxr11header(definitions.lines()), items, outcome);
    return outcome;
}

// Differs from the 1.1 writer in its sources: categories come from the groups in the range, dates
// only from the schedule, and bracketed markers are not looked for, so they stay in the text.
ExportOutcome writewxr10(const ExportDocuments& docs, const WordPressOptions& options,
                         const ExportProgress& progress)
{
    ExportOutcome outcome;
    PartWriter parts(options);
    ensurefolder(folderpart(options.output));
    QString definitions;
    PartItems items(folderpart(options.output));
    int entryindex = 0;
    const DocumentRange range =
        documentrange(docs, options.common.all, options.common.selectedgroup);
    for (int i = range.start; i < range.end; ++i) {
        reportprogress(progress, i, range.end);
        const ExportNode& node = docs.nodes[size_t(i)];
        bool ingroup = false;
        const QString parentgroup = docs.parentgrouptext(node, &ingroup);
        // A group makes no item, only a definition under its own parent's name; it uses no
        // schedule entry and can't cause a part to be written.
        if (node.group) {
            addline(definitions,
                    QStringLiteral("<wp:category><wp:category_nicename>") + xmltext(node.text) +
                        QStringLiteral("</wp:category_nicename><wp:category_parent>") +
                        xmltext(parentgroup) +
                        QStringLiteral("</wp:category_parent><wp:cat_name><![CDATA[") +
                        cdatatext(node.text) + QStringLiteral("]]></wp:cat_name></wp:category>"));
            continue;
        }
        QString text = exporttext(docs, node, options.common);
        // The length is measured after the picture addresses were changed, as in the 1.1 writer. A
        // skipped document leaves its schedule entry to the next one.
        if (text.size() < options.minlength) continue;
        const QString title =
            taketitle(text, node.attributes.title, node.text, options.common.titlefromfirstline);
        text = joinlines(splitlines(text));
        if (text.size() > 40000) outcome.longrecords = true;

        addline(items.text(), QStringLiteral("<item>"));
        addline(items.text(),
                QStringLiteral("<title>") + xmltext(title) + QStringLiteral("</title>"));
        addline(items.text(), QStringLiteral("<dc:creator><![CDATA[") + cdatatext(options.author) +
                                  QStringLiteral("]]></dc:creator>"));
        if (ingroup)
            addline(items.text(), QStringLiteral("<category><![CDATA[") + cdatatext(parentgroup) +
                                      QStringLiteral("]]></category>"));
        for (const QString& tag : splittags(node.attributes.tags)) {
            if (tag.isEmpty()) continue;
            addline(items.text(), QStringLiteral("<category domain=\"tag\"><![CDATA[") +
                                      cdatatext(tag) + QStringLiteral("]]></category>"));
        }
        addline(items.text(), QStringLiteral("<content:encoded><![CDATA[") + cdatatext(text) +
                                  QStringLiteral("]]></content:encoded>"));
        if (!node.attributes.description.isEmpty())
            addline(items.text(), QStringLiteral("<excerpt:encoded><![CDATA[") +
                                      cdatatext(node.attributes.description) +
                                      QStringLiteral("]]></excerpt:encoded>"));
        // Past the end of the schedule the date line is left out, while statusline still gives
        // "publish". The index moves only in addstatuslines below, so date and status come from
        // the same entry.
        if (options.scheduled && entryindex < options.schedule.size())
            addline(items.text(),
                    QStringLiteral("<wp:post_date>") +
                        xmltext(splitscheduleentry(options.schedule[entryindex]).date) +
                        QStringLiteral("</wp:post_date>"));
        addstatuslines(items.text(), options, entryindex);
        addline(items.text(), QStringLiteral("</item>"));

        // A part's header holds the groups met up to this document; groups that come later appear
        // only in the following files.
        if (!parts.checkpart(wxr10header(definitions), items)) {
            outcome.failed = true;
            return outcome;
        }
    }
    parts.finish(wxr10header(definitions), items, outcome);
    return outcome;
}

} // namespace hv::exporting
