/*
 * Resolves page references against the page address, or a given prefix, by plain string tests, and
 * answers small questions about links. The two list routines drop repeats before resolving, then
 * climb "../" steps, skip dead references, join the rest to a root or folder and filter the
 * result. Two spellings of one address can therefore both come out. resolvedownloadurl takes a
 * single reference and has its own, case-insensitive rules.
 */
#include "text/url/url_links.h"

#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"

#include <QSet>

namespace hv {

namespace {

const QString http = QStringLiteral("http://");
const QString https = QStringLiteral("https://");

// The text cut at its last "/", that "/" excluded; nothing is left when it holds none.
QString uplevel(const QString& s)
{
    const qsizetype slash = s.lastIndexOf(u'/');
    return slash < 0 ? QString() : s.left(slash);
}

QStringList withoutrepeats(const QStringList& lines)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& l : lines)
        if (!seen.contains(l)) {
            seen.insert(l);
            out.append(l);
        }
    return out;
}

bool holdsany(const QString& s, const QStringList& parts, Qt::CaseSensitivity cs)
{
    for (const QString& p : parts)
        if (s.contains(p, cs)) return true;
    return false;
}

// Marks by which a reference without a scheme is taken to name a host, as in "site.ru/a.jpg".
// holdsany finds them anywhere in the text.
const QStringList& hostendings()
{
    static const QStringList e = {QStringLiteral(".ru"),  QStringLiteral(".com"),
                                  QStringLiteral(".de"),  QStringLiteral(".info"),
                                  QStringLiteral(".su"),  QStringLiteral(".au"),
                                  QStringLiteral(".org"), QStringLiteral(".net")};
    return e;
}

// Must run before a reference is joined to a folder: an empty one would turn into the folder
// address itself.
bool islinktonowhere(const QString& line)
{
    return line.isEmpty() || line.startsWith(QStringLiteral("mailto:")) ||
           line.startsWith(QStringLiteral("javascript"));
}

} // namespace

QString getsiteroot(const QString& address)
{
    QString rest = address;
    QString root;
    // The scheme goes first, or the search for the "/" that closes the host would stop inside
    // "//".
    for (const QString& scheme : {http, https})
        if (rest.startsWith(scheme)) {
            root = scheme;
            rest = rest.mid(scheme.size());
            break;
        }
    if (rest.startsWith(QStringLiteral("www."))) {
        root += QStringLiteral("www.");
        rest = rest.mid(4);
    }
    const qsizetype slash = rest.indexOf(u'/');
    return root + (slash < 0 ? rest : rest.left(slash));
}

ImageUrls makeimageurlsabsolute(const QStringList& references, const QString& pageaddress,
                                const QString& prefix, bool automatic, bool phpimages)
{
    QString base = prefix;
    if (base.endsWith(u'/') || base.endsWith(u'\\')) base.chop(1);
    const QString folder = uplevel(pageaddress);
    const QString root = getsiteroot(pageaddress);

    ImageUrls result;
    QStringList lines = withoutrepeats(references);
    // Copied after the repeats are gone and before any rewriting, so index i names the same
    // reference in both lists.
    QStringList sources = lines;

    for (QString& line : lines) {
        if (line.startsWith(QStringLiteral("../.."))) line = uplevel(uplevel(folder)) + line.mid(5);
        if (line.startsWith(QStringLiteral(".."))) line = uplevel(folder) + line.mid(2);
        if (line.startsWith(u'.')) line = line.mid(1);
        // A "?" after the last dot is a query on a picture file: "a.jpg?w=5" becomes "a.jpg". In
        // "pic.php?f=b.jpg" the last dot comes later, so the text stays whole and still passes the
        // ending test.
        const qsizetype question = line.indexOf(u'?');
        if (question >= 0 && !phpimages && question > line.lastIndexOf(u'.'))
            line = line.left(line.lastIndexOf(u'?'));
    }

    QStringList urls, kept;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (islinktonowhere(line)) continue;
        if (!line.startsWith(http) && !line.startsWith(https) &&
            !line.startsWith(QStringLiteral("www"))) {
            if (line.startsWith(u'/'))
                line = automatic ? QString(root + line) : QString(base + u'/' + line);
            else if (!holdsany(line, hostendings(), Qt::CaseSensitive))
                line = (automatic ? folder : base) + u'/' + line;
        }
        if (!line.startsWith(QStringLiteral("http"))) continue;
        if (!phpimages) {
            static const QStringList pictureendings = {
                QStringLiteral(".jpg"), QStringLiteral(".bmp"), QStringLiteral(".png"),
                QStringLiteral(".gif"), QStringLiteral("jpeg"), QStringLiteral("jpgx")};
            if (!pictureendings.contains(lowercasetext(line.right(4)))) {
                result.dropped = true;
                continue;
            }
        }
        urls.append(line);
        kept.append(sources[i]);
    }
    result.urls = urls;
    result.sources = kept;
    return result;
}

QStringList extractpagelinks(const QStringList& references, const QString& pageaddress,
                             const QString& prefix)
{
    const QString page = replaceall(pageaddress, QStringLiteral("\\"), QStringLiteral("/"));
    const QString root = getsiteroot(page);
    const QString folder = uplevel(page);

    QStringList lines;
    for (const QString& ref : references) {
        QString line = replaceall(ref, QStringLiteral("&amp;"), QStringLiteral("&"));
        // Cutting the fragment before repeats are removed makes "a.htm#x" and "a.htm#y" one link;
        // "#top" becomes empty and is skipped later.
        const qsizetype hash = line.indexOf(u'#');
        lines.append(hash < 0 ? line : line.left(hash));
    }
    lines = withoutrepeats(lines);

    const QString up = QStringLiteral("../");
    for (QString& line : lines) {
        if (line.startsWith(up)) {
            QString base = folder.startsWith(http) ? folder.mid(http.size()) : folder;
            while (line.startsWith(up)) {
                line = line.mid(up.size());
                if (base.contains(u'/')) base = uplevel(base);
            }
            line = base + u'/' + line;
        }
        if (line.startsWith(u'.')) line = line.mid(1);
    }

    static const QStringList pageendings = {QStringLiteral(".htm"),   QStringLiteral(".html"),
                                            QStringLiteral(".shtm"),  QStringLiteral(".shtml"),
                                            QStringLiteral(".xml"),   QStringLiteral(".php"),
                                            QStringLiteral(".asp"),   QStringLiteral(".phtml"),
                                            QStringLiteral(".mhtml"), QStringLiteral(".cfm")};
    QStringList out;
    for (QString line : lines) {
        if (islinktonowhere(line)) continue;
        if (line.startsWith(u'/')) line = (prefix.isEmpty() ? root : prefix) + line;
        // probe serves the decision only, so line keeps its case. Its first segment loses a known
        // page ending, and a dot still left marks a host: "site.ru/x" is kept, while "page.htm"
        // shrinks to "page" and is joined to the folder or prefix.
        QString probe = lowercasetext(line);
        if (!probe.startsWith(http) && !probe.startsWith(https) &&
            !probe.startsWith(QStringLiteral("www"))) {
            const qsizetype slash = probe.indexOf(u'/');
            if (slash >= 0) probe = probe.left(slash);
            for (const QString& ending : pageendings) {
                const qsizetype at = probe.indexOf(ending);
                if (at >= 0) probe = probe.left(at);
            }
            if (!probe.contains(u'.')) line = (prefix.isEmpty() ? folder : prefix) + u'/' + line;
        }
        if (line.size() < 3 || line == http) continue;
        out.append(line);
    }
    return out;
}

QString resolvedownloadurl(const QString& reference, const QString& pageaddress)
{
    const auto clean = [](const QString& s) {
        return replaceall(replaceall(s, QStringLiteral("\\"), QStringLiteral("/")),
                          QStringLiteral("&amp;"), QStringLiteral("&"));
    };
    QString ref = clean(reference);
    QString rest = clean(pageaddress);

    QString prefix;
    for (const QString& scheme : {http, https})
        if (rest.startsWith(scheme, Qt::CaseInsensitive)) {
            prefix = scheme;
            rest = rest.mid(scheme.size());
            break;
        }
    if (rest.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)) {
        prefix += QStringLiteral("www.");
        rest = rest.mid(4);
    }
    const qsizetype last = rest.lastIndexOf(u'/');
    const qsizetype first = rest.indexOf(u'/');
    const QString folder = prefix + (last < 0 ? rest : rest.left(last));
    const QString root = prefix + (first < 0 ? rest : rest.left(first));

    if (ref.startsWith(u'/')) ref = root + ref;
    const QString lower = lowercasetext(ref);
    if (!lower.startsWith(http) && !lower.startsWith(https) &&
        !lower.startsWith(QStringLiteral("www."))) {
        static const QStringList endings =
            hostendings() + QStringList{QStringLiteral(".biz"), QStringLiteral(".ws")};
        if (!holdsany(ref, endings, Qt::CaseInsensitive)) ref = folder + u'/' + ref;
    }
    return ref;
}

bool isabsolutepath(const QString& text)
{
    // A Linux path from the root is as local as a drive path.
    if (text.startsWith(u'/')) return true;
    const QString mark = text.mid(1, 2);
    return mark == QStringLiteral(":/") || mark == QStringLiteral(":\\");
}

QString getentryurl(const QString& entry)
{
    const qsizetype at = entry.indexOf(QStringLiteral("[PARAM]:"));
    return at < 0 ? entry : entry.left(at);
}

bool matchmask(const QString& text, const QString& mask)
{
    QString m = mask;
    if (m.startsWith(u'*')) m = m.mid(1);
    // A closing star goes only when it is the last one left; otherwise it yields an empty part,
    // which the loop skips. "*abc*" becomes "abc" and takes the plain search.
    if (m.endsWith(u'*') && m.indexOf(u'*') == m.size() - 1) m.chop(1);
    if (!m.contains(u'*')) return pos1(m, text) > 0;

    // Each part must begin after the whole match of the part before it, so "ab*bc" asks for
    // "ab" and then a further "bc", as the filters that write such masks mean it.
    int from = 1;
    for (const QString& part : m.split(u'*')) {
        if (part.isEmpty()) continue;
        const int at = pos1(part, text, from);
        if (at == 0) return false;
        // For "ab*bc" in "abc", "ab" is found at 1 and from becomes 3, where no "bc" follows, so
        // the mask fails; "abbc" matches.
        from = at + int(part.size());
    }
    return true;
}

QString deleteurlparams(const QString& address, const QString& names)
{
    QString addr = replaceallci(address, QStringLiteral("&amp;"), QStringLiteral("&"));

    QString list = trimtext(names);
    // Names may come as "?id=" or "&id"; the marks are put back for the search below.
    for (const QChar c : {QChar(u'?'), QChar(u'&'), QChar(u'=')}) list.remove(c);
    QStringList keys;
    for (const QString& line : splitlines(list)) {
        const QString key = trimtext(line);
        if (!key.isEmpty()) keys.append(key);
    }

    for (const QString& key : keys) {
        // The leading mark and the "=" keep "id" from matching inside "pid=" or "id2=".
        const int amp = pos1(u'&' + key + u'=', addr);
        const int question = pos1(u'?' + key + u'=', addr);
        if (amp == 0 && question == 0) continue;
        // When both forms occur, the later one is removed.
        const bool ampform = amp != 0 && (question == 0 || amp > question);
        const int start = ampform ? amp : question;
        const int next = pos1(QStringLiteral("&"), addr, start + 1);
        // The last parameter goes with its own mark, so "?id=5" alone leaves no "?". An "&" form
        // is cut up to the next "&": "?a=1&id=5&b=2" has start 5 and next 10, leaving "?a=1&b=2".
        // A "?" form keeps its "?" and takes the following "&", so "?id=5&b=2" leaves "?b=2".
        if (next == 0 || next == addr.size())
            delete1(addr, start, int(addr.size()));
        else if (ampform)
            delete1(addr, start, next - start);
        else
            delete1(addr, start + 1, next - start);
    }
    return addr;
}

} // namespace hv
