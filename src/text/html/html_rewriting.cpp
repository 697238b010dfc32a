#include "text/html/html_rewriting.h"

#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"
#include "text/html/html_tag_extraction.h"
#include "text/html/html_to_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace hv {

namespace {

const QString img = QStringLiteral("img");
constexpr QLatin1StringView src_key("src=");

QString forwardslashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// The folder of a document path, up to and including its last "/" or "\", written with "/".
QString documentfolder(const QString& documentPath)
{
    return forwardslashes(folderpart(documentPath));
}

// A src value that is not a local path, read relative to the document's folder after one
// leading slash is dropped.
QString relativepicturepath(const QString& src, const QString& documentPath)
{
    // For a document "C:\site\p.html" the value "\img\a.png" becomes "img/a.png" and then
    // "C:/site/img/a.png".
    QString r = forwardslashes(src);
    if (r.startsWith(QLatin1Char('/'))) r.remove(0, 1);
    return documentfolder(documentPath) + r;
}

bool isfile(const QString& path)
{
    // False for a folder as well as for a path where nothing stands; a symbolic link counts by
    // what it points to.
    return QFileInfo(path).isFile();
}

QString tidytagtext(QString t)
{
    // Line breaks become blanks before the collapsing, so the two blanks left by a CR LF are
    // collapsed with the others.
    t.replace(CR, QLatin1Char(' '));
    t.replace(LF, QLatin1Char(' '));
    return trimtext(collapsedoubleblanks(t, 17));
}

// The tag text with its attribute value replaced.
QString withvalue(QStringView t, const AttributeValue& v, const QString& value)
{
    // With start 9 and length 5, the first nine characters stay, the new value follows, and the
    // rest goes on from index 14; quotes around the value are therefore kept.
    return t.left(v.start) + value + t.mid(v.start + v.length);
}

bool haspictureending(const QString& name)
{
    static const char* const endings[] = {".jpg", ".jpeg", ".png", ".gif", ".bmp", ".webp"};
    const QString l = lowercasetext(name);
    for (const char* e : endings)
        if (l.size() > qsizetype(qstrlen(e)) && l.endsWith(QLatin1String(e))) return true;
    return false;
}

// A relative value whose ".." segments climb out of the document's folder.
bool leavesfolder(const QString& src)
{
    // The leading slash is dropped exactly as in relativepicturepath, so the check sees the path
    // that will be opened; change both together. "a/../b.png" cleans to "b.png" and stays inside,
    // "a/../../b.png" cleans to "../b.png" and climbs out.
    QString r = forwardslashes(src);
    if (r.startsWith(QLatin1Char('/'))) r.remove(0, 1);
    const QString clean = QDir::cleanPath(r);
    return clean == QLatin1String("..") || clean.startsWith(QLatin1String("../"));
}

// Calls f(tagtext, value) for each img tag with a src value; f writes the tag's replacement and
// returns true, or returns false to leave the tag as it is.
template <class F> QString rewriteimgtags(const QString& html, F&& f)
{
    return rewritetags(html, [&](QStringView t, QString& out) {
        if (!istagnamed(t, img)) return false;
        const AttributeValue v = findattributevalue(t, src_key);
        if (!v.found()) return false;
        return f(t, v, out);
    });
}

} // namespace

std::optional<QString> localpicturepath(const QString& src, bool ignoreCase)
{
    const QString w = forwardslashes(src);
    if (!w.startsWith(QLatin1String("file:///"),
                      ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive))
        return std::nullopt;
    const QString rest = w.mid(8);
    const bool drive = rest.size() >= 2 && rest[1] == u':' && rest[0].isLetter();
    return drive ? rest : u'/' + rest;
}

QString rebaseimgsrcs(const QString& html, const QString& newBase, bool allPictures)
{
    QString base = forwardslashes(newBase);
    // One trailing slash is taken off because the join below adds its own; a base of "/" becomes
    // empty and still gives "/name".
    if (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return rewriteimgtags(html, [&](QStringView t, const AttributeValue& v, QString& out) {
        const QString value = v.in(t).toString();
        if (!allPictures) {
            const auto path = localpicturepath(value);
            if (!path || !isfile(*path)) return false;
        }
        out += u'<' + withvalue(t, v, base + u'/' + filenamepart(value)) + u'>';
        return true;
    });
}

void copylocalimages(const QString& html, const QString& targetFolder, const QString& documentPath)
{
    QString target = forwardslashes(targetFolder);
    if (!target.endsWith(QLatin1Char('/'))) target += u'/';
    foreachtag(html, [&](QStringView t, qsizetype, qsizetype) {
        if (!istagnamed(t, img)) return;
        const AttributeValue v = findattributevalue(t, src_key);
        if (!v.found()) return;
        const QString value = v.in(t).toString();
        const QString name = filenamepart(value);
        // Documents come from the web: only picture files, and never a climb out of the
        // document's folder.
        if (!haspictureending(name)) return;
        QString source;
        if (const auto path = localpicturepath(value)) {
            source = *path;
        } else {
            if (leavesfolder(value)) return;
            // A web address also comes this way; joined to the document's folder it normally names
            // no file, so the check below skips it.
            source = relativepicturepath(value, documentPath);
        }
        if (!isfile(source)) return;
        // All copies land in one folder under their bare names, so of two different pictures with
        // the same name only the first is copied.
        QFile::copy(source, target + name); // never overwrites; a failed copy is skipped
    });
}

// Gives only the pictures not yet in listed, in page order and in their own spelling. Paths are
// compared in lower case, so two that differ only in case count as one. Relative values are not
// looked up.
QStringList listlocalimages(const QString& html, const QStringList& listed)
{
    QStringList added;
    QSet<QString> held;
    for (const QString& p : listed) held.insert(lowercasetext(p));
    foreachtag(html, [&](QStringView t, qsizetype, qsizetype) {
        if (!istagnamed(t, img)) return;
        const AttributeValue v = findattributevalue(t, src_key);
        if (!v.found()) return;
        const auto path = localpicturepath(v.in(t).toString());
        if (!path || !isfile(*path)) return;
        if (held.contains(lowercasetext(*path))) return;
        held.insert(lowercasetext(*path));
        added.append(*path);
    });
    return added;
}

// The callback returns true without writing anything, which removes the tag. A web address is
// looked up as a relative path, so its tag goes too unless a file happens to stand there; an img
// without a src stays.
QString deletemissingimgtags(const QString& html, const QString& documentPath)
{
    return rewriteimgtags(html, [&](QStringView t, const AttributeValue& v, QString&) {
        const QString value = v.in(t).toString();
        const auto path = localpicturepath(value, true);
        return !isfile(path ? *path : relativepicturepath(value, documentPath));
    });
}

// Every other attribute, such as alt or width, is lost; an img without a src value is left whole.
QString simplifyimgtags(const QString& html)
{
    return rewriteimgtags(html, [&](QStringView t, const AttributeValue& v, QString& out) {
        out += QLatin1String("<img src=\"") + v.in(t) + QLatin1String("\">");
        return true;
    });
}

QString collapsetagwhitespace(const QString& html)
{
    return rewritetags(html, [&](QStringView t, QString& out) {
        out += u'<' + tidytagtext(t.toString()) + u'>';
        return true;
    });
}

QString addtagattribute(const QString& html, const QString& name, const QString& attribute)
{
    return rewritetags(html, [&](QStringView t, QString& out) {
        // An opening tag of the name, not one whose name is joined to a "/" ("br/").
        if (!istagnamed(t, name) || !istagnamedraw(t, name)) return false;
        // The attribute goes to the end of the tag and is tidied together with it. Nothing looks
        // for the same attribute already there, so a second call adds it again.
        out += u'<' + tidytagtext(t + u' ' + attribute) + u'>';
        return true;
    });
}

QString wrapparagraphs(const QString& text)
{
    static const char* const marks[] = {"<p", "<P", "</P", "</p", "<h", "<H"};
    QStringList lines = splitlines(text);
    for (QString& line : lines) {
        if (line.isEmpty()) continue;
        bool marked = false;
        // The marks are looked for anywhere in the line and only as beginnings, so "<pre>" and
        // "<hr>" also keep a line from being wrapped.
        for (const char* m : marks) marked = marked || line.contains(QLatin1String(m));
        if (!marked) line = QStringLiteral("<p>") + line + QStringLiteral("</p>");
    }
    return joinlines(lines);
}

QString remaphrefs(const QString& html, const QString& mapping, const QString& separator)
{
    // Each value is replaced once, by the first line that names it, so a long mapping costs one
    // look-up per link and a new address is never mapped again.
    QHash<QString, QString> newaddress;
    for (const QString& line : splitlines(mapping)) {
        // pos1 counts from 1. For "a.html=b.html" and "=" it gives 7, so from is the first 6
        // characters and the new address starts at index 7. A line without the separator, or one
        // that begins with it, is skipped.
        const int at = pos1(separator, line);
        if (at <= 1) continue;
        const QString from = line.left(at - 1);
        if (!newaddress.contains(from))
            newaddress.insert(from, line.mid(at - 1 + separator.size()));
    }
    if (newaddress.isEmpty()) return html;
    return rewritetags(html, [&](QStringView t, QString& out) {
        if (!istagnamed(t, QStringLiteral("a"))) return false;
        const AttributeValue v = findattributevalue(t, QLatin1StringView("href="));
        if (!v.found()) return false;
        // The whole value must match, including case. Since each link is looked up once, a mapping
        // may swap two addresses.
        const auto to = newaddress.constFind(v.in(t).toString());
        if (to == newaddress.cend()) return false;
        out += u'<' + withvalue(t, v, *to) + u'>';
        return true;
    });
}

QString inserttextattag(const QString& html, const QString& name, const QString& text, int n,
                        bool before)
{
    QString tagname = name;
    tagname.remove(QLatin1Char('<'));
    tagname.remove(QLatin1Char('>'));
    if (tagname.isEmpty() || n < 1) return html;
    int seen = 0;
    return rewritetags(html, [&](QStringView t, QString& out) {
        // The order of the tests matters: seen grows only for tags of the name and stops at n. For
        // n = 2 the first match raises it to 1 and is kept, the second raises it to 2 and gets the
        // text. Closing tags match the name too, so in "<p>a</p>" the second is "</p>".
        if (seen >= n || !istagnamed(t, tagname) || ++seen < n) return false;
        const QString tag = u'<' + t + u'>';
        out += before ? text + tag : tag + text;
        return true;
    });
}

} // namespace hv
