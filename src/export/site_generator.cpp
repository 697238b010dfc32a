#include "export/site_generator.h"

#include "export/line_tagged_writers.h"
#include "text/core/letter_case.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"
#include "text/files/output_writers.h"
#include "text/macros/macro_file_lines.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>
#include <utility>

#include <sys/stat.h>

namespace hv::exporting {

namespace {

const QString lfcr = QStringLiteral("\n\r");

QString escapeattribute(const QString& text)
{
    QString out = text;
    out.replace(u'"', QStringLiteral("&quot;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    return out;
}

QString escapetitle(const QString& text)
{
    QString out = text;
    return out.replace(u'<', QStringLiteral("&lt;"));
}

// A file name shown in a page: text, never markup.
QString htmltext(const QString& text)
{
    QString out = text;
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    return out.replace(u'>', QStringLiteral("&gt;"));
}

// A document's text, title or group name as a page shows it: as it is, but for a NUL, which
// would end the whole page when its lines are split.
QString pagevalue(QString text)
{
    if (text.contains(QChar(0))) text.replace(QChar(0), QChar(QChar::ReplacementCharacter));
    return text;
}

// What a link to a document and its page's title line show: the title as the user wrote it,
// or else the file name as text.
QString linkedtitle(const ExportNode& node)
{
    if (!node.attributes.title.isEmpty()) return pagevalue(node.attributes.title);
    return htmltext(pagevalue(gettitleorname(node)));
}

// The page name a document's file name gives, without its extension. Leading dots go first: a
// page whose name begins with one is hidden, and many servers refuse to serve it.
QString documentpagebase(const ExportNode& node)
{
    QString name = filenamepart(node.text);
    qsizetype dots = 0;
    while (dots < name.size() && name[dots] == u'.') ++dots;
    name.remove(0, dots);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) name.truncate(dot);
    if (name.isEmpty()) name = QStringLiteral("page");
    return translitpagename(name);
}

// The most a file system takes for one name, in the bytes it stores.
constexpr qsizetype maxnamebytes = 255;

// base + suffix + ext, the base cut at its end (never inside a surrogate pair) until the name
// fits on disk.
QString fittedname(const QString& base, const QString& suffix, const QString& ext)
{
    const qsizetype fixed = QFile::encodeName(suffix + ext).size();
    qsizetype length = base.size();
    qsizetype bytes = QFile::encodeName(base).size();
    while (length > 0 && bytes + fixed > maxnamebytes) {
        qsizetype take = 1;
        if (length >= 2 && base[length - 1].isLowSurrogate() && base[length - 2].isHighSurrogate())
            take = 2;
        bytes -= QFile::encodeName(base.sliced(length - take, take)).size();
        length -= take;
    }
    return base.left(length) + suffix + ext;
}

QString listingname(int page, const QString& ext)
{
    if (page == 0) return QStringLiteral("index") + ext;
    return QStringLiteral("cat_") + QString::number(page) + ext;
}

// The listing pages the second pass makes: one for every group with children, one more for
// every further ten documents among its direct children.
int listingpagecount(const ExportDocuments& docs, const std::vector<std::vector<int>>& children)
{
    int pages = 0;
    for (const ExportNode& group : docs.nodes) {
        if (!group.group || children[size_t(group.index)].empty()) continue;
        int documents = 0;
        for (int child : children[size_t(group.index)])
            if (!docs.nodes[size_t(child)].group) ++documents;
        pages += documents > 0 ? 1 + (documents - 1) / 10 : 1;
    }
    return pages;
}

// Every document's own page name, in tree order: names that two documents' file names give
// alike ("a/1.txt" and "b/1.txt", "Ёлка" and "Елка"), or that a listing page or the sitemap
// has, take the first free "-1", "-2", ... as equal titles do in a content run. Letter case
// does not make names differ: the site may be served from a file system that ignores it. A
// name too long for the file system is cut to fit before its number and extension, and so
// still differs from every other.
std::vector<QString> documentpagenames(const ExportDocuments& docs, int listingpages,
                                       const QString& ext)
{
    QSet<QString> taken;
    const auto key = [](const QString& name) { return lowercasetext(name); };
    for (int p = 0; p < listingpages; ++p) taken.insert(key(listingname(p, ext)));
    taken.insert(key(QStringLiteral("sitemap") + ext));
    std::vector<QString> names(docs.nodes.size());
    for (size_t i = 0; i < docs.nodes.size(); ++i) {
        const ExportNode& node = docs.nodes[i];
        if (node.group) continue;
        const QString base = documentpagebase(node);
        QString name = fittedname(base, QString(), ext);
        for (int n = 1; taken.contains(key(name)); ++n)
            name = fittedname(base, u'-' + QString::number(n), ext);
        taken.insert(key(name));
        names[i] = name;
    }
    return names;
}

// What the later passes keep of a document in a group's listing: its announce, made from the
// text the first pass read, and that text's fingerprint, by which the third pass sees whether
// the text it reads again is still the same.
struct ListedDocument {
    QString announce;
    bool whole = false;
    size_t fingerprint = 0;
};

// A listing page as the second pass plans it: its title, the documents it lists in order and
// the pagination line its group's pages end with (none when the group has one page).
struct ListingPage {
    QString title;
    std::vector<int> documents;
    int pager = -1;
};

size_t fingerprint(const QString& text)
{
    return qHash(QStringView(text), size_t(text.size()));
}

// A file as its disk knows it, whatever path leads there; none where nothing stands.
std::optional<std::pair<quint64, quint64>> fileidentity(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return std::pair<quint64, quint64>(quint64(st.st_dev), quint64(st.st_ino));
}

// The first document (in tree order) whose own file a page of the site would replace: a site
// generated into the documents' folder would destroy the documents it is made from. Compared
// as the disk knows the files, whatever path leads there.
QString replaceddocument(const ExportDocuments& docs, const std::vector<QString>& pagenames,
                         int listingpages, const QString& ext, const QString& folder)
{
    QSet<std::pair<quint64, quint64>> pages;
    const auto addpage = [&pages](const QString& path) {
        if (const auto id = fileidentity(path)) pages.insert(*id);
    };
    for (const ExportNode& node : docs.nodes)
        if (!node.group) addpage(folder + pagenames[size_t(node.index)]);
    for (int p = 0; p < listingpages; ++p) addpage(folder + listingname(p, ext));
    addpage(folder + QStringLiteral("sitemap") + ext);
    if (pages.isEmpty()) return {};
    for (const ExportNode& node : docs.nodes) {
        if (node.group) continue;
        const auto id = fileidentity(node.textfile);
        if (id && pages.contains(*id)) return node.textfile;
    }
    return {};
}

} // namespace

SiteLanguage sitelanguage(const QString& language)
{
    const QString lang = lowercasetext(language);
    if (lang == u"rus")
        return {QStringLiteral(", cтраница: "), QStringLiteral("\">читать далее >></a>"),
                QStringLiteral("страницы: "), QStringLiteral("\">Карта сайта</a>"),
                QStringLiteral("Карта сайта")};
    if (lang == u"eng")
        return {QStringLiteral(", page: "), QStringLiteral("\">read more >></a>"),
                QStringLiteral("pages: "), QStringLiteral("\">Site map</a>"),
                QStringLiteral("Site map")};
    return {};
}

QString translitpagename(const QString& name)
{
    static const char* const table[] = {"a", "b",  "v",  "g",  "d", "e", "j", "z", "i", "y", "k",
                                        "l", "m",  "n",  "o",  "p", "r", "s", "t", "u", "f", "x",
                                        "c", "ch", "sh", "sh", "_", "i", "_", "e", "u", "a"};
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x0410 && u <= 0x042F)
            out += QLatin1String(table[u - 0x0410]);
        else if (u >= 0x0430 && u <= 0x044F)
            out += QLatin1String(table[u - 0x0430]);
        else if (u == 0x0401 || u == 0x0451)
            out += u'e';
        else if (u == u' ')
            out += u'_';
        else
            out += c;
    }
    return out;
}

QString gettitleorname(const ExportNode& node)
{
    if (!node.attributes.title.isEmpty()) return node.attributes.title;
    const QString name = filenamepart(node.text);
    // A name that is all ending (".htm") is shown whole rather than as nothing.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

QString makeannounce(const QString& text, const QString& limittext, bool* whole)
{
    const qsizetype length = text.size();
    qsizetype limit = wholenumber(limittext, 587);
    bool intag = false;
    for (qsizetype i = 0; i < length;) {
        // Position 0 reads the first character, as position 1 does.
        const QChar c = text[std::max<qsizetype>(i - 1, 0)];
        // Every character from a "<" up to and with the next ">" lengthens the limit.
        if (c == u'<') intag = true;
        if (intag) ++limit;
        if (c == u'>') intag = false;
        if (i >= limit) break;
        ++i;
    }
    qsizetype cut = std::max<qsizetype>(limit, 0);
    if (!intag) {
        while (cut < length && cut >= 1 && text[cut - 1] != u' ') ++cut;
    } else {
        const qsizetype close = text.indexOf(u'>', std::max<qsizetype>(limit - 1, 0));
        cut = close < 0 ? length : close + 2;
    }
    if (whole) *whole = length <= cut;
    const qsizetype more = text.indexOf(QStringLiteral("<!--more-->"));
    QString announce = more >= 0 ? text.left(more) : text.left(cut);
    while (!announce.isEmpty() && (announce.back() == u' ' || announce.back() == u','))
        announce.chop(1);
    return announce;
}

QString sitecharset(bool utf8)
{
    return QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=%1\" />")
        .arg(utf8 ? QStringLiteral("utf-8") : QStringLiteral("windows-1251"));
}

QString makedochead(const ExportNode& node, const QString& sitename, bool utf8)
{
    const QString t = node.attributes.title.isEmpty() ? htmltext(filenamepart(node.text))
                                                      : escapetitle(node.attributes.title);
    QString head = sitecharset(utf8) + lfcr + QStringLiteral("<title>") + t +
                   QStringLiteral(" | ") + escapetitle(sitename) + QStringLiteral("</title>");
    if (!node.attributes.tags.isEmpty())
        head += lfcr + QStringLiteral("<meta name=\"keywords\" content=\"") +
                escapeattribute(node.attributes.tags) + QStringLiteral("\" />");
    if (!node.attributes.description.isEmpty())
        head += lfcr + QStringLiteral("<meta name=\"description\" content=\"") +
                escapeattribute(node.attributes.description) + QStringLiteral("\" />");
    return head;
}

QString makelistinghead(const QString& pagetitle, const QString& sitename, bool utf8)
{
    return sitecharset(utf8) + lfcr + QStringLiteral("<title>Статьи раздела: ") +
           escapetitle(pagetitle) + QStringLiteral(" | ") + escapetitle(sitename) +
           QStringLiteral("</title>");
}

QString makesitemaphead(const QString& sitemaptitle, const QString& sitename, bool utf8)
{
    return sitecharset(utf8) + lfcr + QStringLiteral("<title>") + escapetitle(sitemaptitle) +
           QStringLiteral(" | ") + escapetitle(sitename) + QStringLiteral("</title>");
}

QString linktarget(const QString& name)
{
    // The ASCII characters that would end the attribute, start markup or a reference, or mean
    // something in an address ("%", "#", "?", ":" before any "/", blanks and controls, which a
    // browser drops) are percent-encoded, so the link needs no escaping. Every other character
    // stays itself: the page's own encoding carries it, and a browser sends it as the UTF-8
    // the name has on disk whatever that encoding is, while a percent-encoded byte would be
    // read by some tools in the page's encoding.
    static const QByteArray keep = QByteArrayLiteral("-._~!$'()*+,;=@");
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') ||
            (u >= u'A' && u <= u'Z') || keep.contains(char(u)))
            out += c;
        else
            out += u'%' + QString::number(u, 16).toUpper().rightJustified(2, u'0');
    }
    return out;
}

SitePageText::SitePageText(const QString& usertext)
{
    normalize(usertext, std::vector<char>(size_t(usertext.size()), 1));
}

void SitePageText::put(const QString& macro, const QString& value, bool uservalue)
{
    const qsizetype at = find(macro);
    if (at < 0) return;
    // The page is split and joined already, and the macro holds no line break: splitting and
    // joining it again can change only the value and the rest of the line it stands in (up to
    // and with that line's CR LF), unless a NUL in the value ends the whole page there.
    const qsizetype after = at + macro.size();
    const qsizetype lineend = text_.indexOf(CR, after) + 2;
    if (value.contains(QChar(0)) || lineend < after + 2) {
        const QString text = text_.left(at) + value + QStringView(text_).mid(after);
        std::vector<char> user(user_.begin(), user_.begin() + at);
        user.insert(user.end(), size_t(value.size()), uservalue ? 1 : 0);
        user.insert(user.end(), user_.begin() + after, user_.end());
        normalize(text, user);
        return;
    }
    const QString piece = value + QStringView(text_).sliced(after, lineend - after);
    std::vector<char> user(size_t(value.size()), uservalue ? 1 : 0);
    user.insert(user.end(), user_.begin() + after, user_.begin() + lineend);
    QString joined;
    std::vector<char> joineduser;
    normalized(piece, user, joined, joineduser);
    text_.replace(at, lineend - at, joined);
    user_.erase(user_.begin() + at, user_.begin() + lineend);
    user_.insert(user_.begin() + at, joineduser.begin(), joineduser.end());
}

bool SitePageText::holds(const QString& macro) const
{
    return find(macro) >= 0;
}

void SitePageText::expandfiles(std::int64_t line)
{
    if (!text_.contains(QStringLiteral("<FILE="))) return;
    QString out;
    for (qsizetype at = 0; at < text_.size();) {
        qsizetype end = at;
        while (end < text_.size() && user_[size_t(end)] == user_[size_t(at)]) ++end;
        const QString part = text_.mid(at, end - at);
        out += user_[size_t(at)] && part.contains(QStringLiteral("<FILE="))
                   ? expandfilemacrosimple(part, line)
                   : part;
        at = end;
    }
    text_ = out;
}

qsizetype SitePageText::find(const QString& macro) const
{
    for (qsizetype at = text_.indexOf(macro); at >= 0; at = text_.indexOf(macro, at + 1)) {
        const auto begin = user_.begin() + at;
        if (std::all_of(begin, begin + macro.size(), [](char c) { return c != 0; })) return at;
    }
    return -1;
}

void SitePageText::normalize(const QString& text, const std::vector<char>& user)
{
    normalized(text, user, text_, user_);
}

void SitePageText::normalized(const QString& text, const std::vector<char>& user, QString& out,
                              std::vector<char>& outuser)
{
    // joinlines(splitlines(text)), each character keeping whose it is.
    out.clear();
    outuser.clear();
    out.reserve(text.size() + 2);
    outuser.reserve(size_t(text.size()) + 2);
    qsizetype n = text.indexOf(QChar(0));
    if (n < 0) n = text.size();
    const QStringView t = QStringView(text).left(n);
    for (qsizetype start = 0; start < n;) {
        const qsizetype i = findanyof(t, start, u"\r\n");
        out.append(t.mid(start, i - start));
        outuser.insert(outuser.end(), user.begin() + start, user.begin() + i);
        out.append(CRLF);
        outuser.insert(outuser.end(), 2, 1);
        if (i >= n) break;
        start = i + ((t[i] == CR && i + 1 < n && t[i + 1] == LF) ? 2 : 1);
    }
}

SiteResult generatesite(const ExportDocuments& docs, const SiteOptions& o,
                        const std::atomic<bool>& stop, const ExportProgress& progress)
{
    SiteResult result;
    if (documentfolder(o.folder).isEmpty()) {
        result.refused = true;
        return result;
    }
    const SiteLanguage lang = sitelanguage(o.language);
    const QString ext = o.php ? QStringLiteral(".php") : QStringLiteral(".htm");
    const QString folder = documentfolder(o.folder) + u'/';
    // Only the user's texts (the template and the custom blocks) hold macros; what the
    // documents bring in is text, never searched for one.
    const SitePageText usertemplate(joinlines(splitlines(o.templatetext)));
    QString custom[3];
    for (int k = 0; k < 3; ++k) custom[k] = joinlines(splitlines(o.custom[k]));
    const int count = int(docs.nodes.size());

    std::vector<std::vector<int>> children(static_cast<size_t>(count));
    for (const ExportNode& node : docs.nodes) {
        if (node.parentindex >= 0) children[size_t(node.parentindex)].push_back(node.index);
    }
    const int listingpages = listingpagecount(docs, children);
    const std::vector<QString> pagenames = documentpagenames(docs, listingpages, ext);
    result.replaceddocument = replaceddocument(docs, pagenames, listingpages, ext, folder);
    if (!result.replaceddocument.isEmpty()) return result;
    // A document is listed when its parent is a group: its group then has children.
    const auto listed = [&docs](const ExportNode& node) {
        return node.parentindex >= 0 && docs.nodes[size_t(node.parentindex)].group;
    };

    // First pass: the documents are read, and of each listed one its announce is kept; the
    // texts themselves are read again when their pages are made, so that the run holds one at
    // a time whatever the size of the project.
    std::vector<ListedDocument> announces(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (progress) progress(i, count);
        if (stop.load()) {
            result.stopped = true;
            return result;
        }
        const ExportNode& node = docs.nodes[size_t(i)];
        if (node.group || !listed(node)) continue;
        const QString text = docs.documenttext(node);
        ListedDocument& d = announces[size_t(i)];
        d.announce = pagevalue(makeannounce(text, o.announcelength, &d.whole));
        d.fingerprint = fingerprint(text);
    }

    // Second pass: the menu, and which documents each listing page lists.
    QStringList menu;
    std::vector<ListingPage> listings;
    QStringList pagers;
    int pageno = 0;
    for (const ExportNode& group : docs.nodes) {
        if (!group.group || children[size_t(group.index)].empty()) continue;
        const QString name = pagevalue(group.text);
        QString indent;
        for (int l = 0; l < group.level; ++l) indent += QStringLiteral("&nbsp;&nbsp&nbsp;");
        if (group.level > 0) indent += QStringLiteral("- ");
        const QString first = listingname(pageno, ext);
        menu << o.menuopen + indent + QStringLiteral("<a href=\"") + linktarget(first) +
                    QStringLiteral("\" title=\"") + escapeattribute(name) + QStringLiteral("\">") +
                    name + QStringLiteral("</a>") + o.menuclose;
        if (int(listings.size()) <= pageno) listings.resize(size_t(pageno) + 1);
        listings[size_t(pageno)].title = name;
        const int firstpage = pageno;
        int sub = 1;
        QString pager;
        int entries = 0;
        bool firstdocument = true;
        for (int child : children[size_t(group.index)]) {
            if (docs.nodes[size_t(child)].group) continue;
            if (firstdocument) {
                pager +=
                    QStringLiteral("<a href=\"") + linktarget(first) + QStringLiteral("\">1</a> ");
                firstdocument = false;
            }
            if (entries == 10) {
                ++pageno;
                ++sub;
                if (int(listings.size()) <= pageno) listings.resize(size_t(pageno) + 1);
                pager += QStringLiteral("<a href=\"") + linktarget(listingname(pageno, ext)) +
                         QStringLiteral("\">") + QString::number(sub) + QStringLiteral("</a> ");
                entries = 0;
            }
            listings[size_t(pageno)].title = name + lang.pagesuffix + QString::number(sub);
            listings[size_t(pageno)].documents.push_back(child);
            ++entries;
        }
        if (pageno > firstpage) {
            for (int p = firstpage; p <= pageno; ++p)
                listings[size_t(p)].pager = int(pagers.size());
            pagers << lang.pagesprefix + pager;
        }
        ++pageno;
    }
    menu << o.menuopen + QStringLiteral("<a href=\"sitemap") + ext + lang.sitemaplink + o.menuclose;
    const QString menutext = joinlines(menu);

    const auto encode = [&o](const QString& text) {
        return o.utf8 ? utf8withmark(text) : encode1251withreferences(text);
    };
    // The custom blocks are the user's own code: a macro in one is filled by a later step.
    const auto withcustom = [&custom](SitePageText& page) {
        page.put(QStringLiteral("<HV_CUSTOM!>"), custom[0], true);
        page.put(QStringLiteral("<HV_CUSTOM2!>"), custom[1], true);
        page.put(QStringLiteral("<HV_CUSTOM3!>"), custom[2], true);
    };
    // Every page goes to disk as soon as it is made; the first that cannot ends the run, the
    // pages before it staying written.
    ensurefolder(documentfolder(o.folder));
    const auto write = [&result](const QString& path, const QByteArray& bytes) {
        if (!replacefile(path, bytes)) {
            result.failedfile = path;
            return false;
        }
        ++result.written;
        return true;
    };

    // Third pass: the document pages, each from its text read again. A document whose text
    // changed on disk since the first pass gets its announce made anew from the text its page
    // shows: the listing pages, written after, then agree with the pages they lead to.
    int documentpages = 0;
    for (int i = 0; i < count; ++i) {
        const ExportNode& node = docs.nodes[size_t(i)];
        if (node.group) continue;
        const QString text = docs.documenttext(node);
        if (listed(node)) {
            ListedDocument& d = announces[size_t(i)];
            if (fingerprint(text) != d.fingerprint)
                d.announce = pagevalue(makeannounce(text, o.announcelength, &d.whole));
        }
        QString content = pagevalue(text);
        if (o.titleatstart)
            content = joinlines({o.titleopen + linkedtitle(node) + o.titleclose}) + content;
        SitePageText page(usertemplate);
        page.put(QStringLiteral("<HV_MENU!>"), menutext);
        page.put(QStringLiteral("<HV_CONTENT!>"), content);
        withcustom(page);
        page.put(QStringLiteral("<HV_META!>"), pagevalue(makedochead(node, o.sitename, o.utf8)));
        page.put(QStringLiteral("<HV_TITLE!>"), pagevalue(node.attributes.title));
        page.put(QStringLiteral("<HV_DESCRIPTION!>"), pagevalue(node.attributes.description));
        page.put(QStringLiteral("<HV_TAGS!>"), pagevalue(node.attributes.tags));
        page.expandfiles(documentpages);
        if (!write(folder + pagenames[size_t(i)], encode(page.text()))) return result;
        ++documentpages;
    }

    // Fourth pass: the listing pages.
    for (size_t p = 0; p < listings.size(); ++p) {
        QStringList lines;
        for (int child : listings[p].documents) {
            const ExportNode& doc = docs.nodes[size_t(child)];
            const ListedDocument& d = announces[size_t(child)];
            const QString docpage = linktarget(pagenames[size_t(child)]);
            const QString more =
                d.whole ? QString() : QStringLiteral(" <a href=\"") + docpage + lang.readmore;
            lines << o.listopen + o.titleopen + QStringLiteral("<a href=\"") + docpage +
                         QStringLiteral("\">") + linkedtitle(doc) + QStringLiteral("</a>") +
                         o.titleclose + lfcr + d.announce + more + lfcr + QStringLiteral("<br>") +
                         lfcr + o.listclose;
        }
        if (listings[p].pager >= 0) lines << pagers[listings[p].pager];
        SitePageText page(usertemplate);
        page.put(QStringLiteral("<HV_MENU!>"), menutext);
        page.put(QStringLiteral("<HV_CONTENT!>"), joinlines(lines));
        withcustom(page);
        page.put(QStringLiteral("<HV_META!>"),
                 makelistinghead(listings[p].title, o.sitename, o.utf8));
        page.put(QStringLiteral("<HV_TITLE!>"), QStringLiteral("category"));
        page.put(QStringLiteral("<HV_DESCRIPTION!>"), QString());
        page.put(QStringLiteral("<HV_TAGS!>"), QString());
        const QString path = folder + listingname(int(p), ext);
        if (!write(path, encode(page.text()))) return result;
        if (p == 0) result.indexfile = path;
    }

    // The sitemap page. What the listings needed goes first: the sitemap's own text grows with
    // the documents too.
    std::vector<ListedDocument>().swap(announces);
    std::vector<ListingPage>().swap(listings);
    QStringList sitemap;
    for (const ExportNode& node : docs.nodes) {
        if (node.group) continue;
        sitemap << o.listopen + QStringLiteral("<a href=\"") +
                       linktarget(pagenames[size_t(node.index)]) + QStringLiteral("\">") +
                       linkedtitle(node) + QStringLiteral("</a>") + o.listclose;
    }
    SitePageText page(usertemplate);
    page.put(QStringLiteral("<HV_MENU!>"), menutext);
    page.put(QStringLiteral("<HV_META!>"), makesitemaphead(lang.sitemaptitle, o.sitename, o.utf8));
    withcustom(page);
    page.put(QStringLiteral("<HV_TITLE!>"), QStringLiteral("sitemap"));
    page.put(QStringLiteral("<HV_DESCRIPTION!>"), QString());
    page.put(QStringLiteral("<HV_TAGS!>"), QString());
    // Without a place for the content, the sitemap's lines are the whole page.
    QString sitemaptext = joinlines(sitemap);
    if (page.holds(QStringLiteral("<HV_CONTENT!>"))) {
        page.put(QStringLiteral("<HV_CONTENT!>"), sitemaptext);
        sitemaptext = page.text();
    }
    const QString sitemappath = folder + QStringLiteral("sitemap") + ext;
    if (!write(sitemappath, encode(sitemaptext))) return result;
    // A tree without a group that holds anything has no index page: the sitemap, written
    // always, is what the site shows.
    if (result.indexfile.isEmpty()) result.indexfile = sitemappath;
    return result;
}

} // namespace hv::exporting
