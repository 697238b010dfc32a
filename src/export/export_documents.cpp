/*
 * Turns the project's tree into a flat pre-order list and holds the text rules the export writers
 * share. takeexportdocuments fills the list, documentrange picks the span of indices to walk, and
 * documenttext and parentgrouptext look up what a writer needs for one node. A node's index is
 * also its position in the list, so the order must stay as it was filled. taketitle builds on
 * takeheadingtitle, filestem and cutunits. The XML functions first test whether a text needs any
 * change and rebuild it only then.
 */
#include "export/export_documents.h"

#include "text/core/codec1251.h"
#include "text/core/letter_case.h"
#include "text/core/rounding.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"
#include "text/files/text_files.h"

#include <QFileInfo>

namespace hv::exporting {

// Groups return before loadtext is asked, so a replacement reader is not called for them.
// Splitting and rejoining gives the lines of a file one kind of ending, whatever it used.
QString ExportDocuments::documenttext(const ExportNode& node) const
{
    if (node.group) return QString();
    if (loadtext) return loadtext(node);
    bool ok = false;
    const QString text = readsidefile(node.textfile, &ok);
    return ok ? joinlines(splitlines(text)) : QString();
}

// The range test guards the vector access, since parentindex is -1 at the top level. A parent that
// is not a group counts as not found, and ok may be null.
QString ExportDocuments::parentgrouptext(const ExportNode& node, bool* ok) const
{
    const bool found = node.parentindex >= 0 && node.parentindex < int(nodes.size()) &&
                       nodes[size_t(node.parentindex)].group;
    if (ok) *ok = found;
    return found ? nodes[size_t(node.parentindex)].text : QString();
}

// A linear search, so calling it for each node of a walk costs quadratic time. The first match
// wins, and -1 says the id is gone.
int ExportDocuments::indexofid(int id) const
{
    for (const ExportNode& node : nodes) {
        if (node.id == id) return node.index;
    }
    return -1;
}

ExportDocuments takeexportdocuments(const documents::DocumentSource& source)
{
    ExportDocuments docs;
    const int count = source.nodecount();
    docs.nodes.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int id = source.nodeat(i);
        ExportNode node;
        node.id = id;
        // Each pass appends exactly one node, which keeps index equal to the position in the list;
        // parentindex and documentrange count on that.
        node.index = i;
        node.group = source.isgroup(id);
        node.level = source.level(id);
        const int parent = source.parent(id);
        // nonode becomes -1 so that a single range test in parentgrouptext covers it.
        node.parentindex = parent == documents::nonode ? -1 : source.absoluteindex(parent);
        node.text = source.text(id);
        if (!node.group) {
            node.attributes = source.attributes(source.slot(id));
            // A changed document is read from its cache copy, because the file at its own path
            // does not hold the edits.
            node.textfile =
                source.state(id) == documents::ChangedState ? source.cachefilename(id) : node.text;
        }
        docs.nodes.push_back(std::move(node));
    }
    docs.doc_count = source.doc_count();
    return docs;
}

// In pre-order the nodes below a group follow it directly with a greater level, so the range ends
// at the first node that is not deeper. With levels 0, 1, 2, 1, 0 and the group at index 1, the
// walk passes index 2, stops at index 3 and gives start 2, end 3.
DocumentRange documentrange(const ExportDocuments& docs, bool all, int selectedgroupid)
{
    const int count = int(docs.nodes.size());
    if (all) return {0, count};
    const int g = docs.indexofid(selectedgroupid);
    if (g < 0) return {};
    const int level = docs.nodes[size_t(g)].level;
    int end = g + 1;
    while (end < count && docs.nodes[size_t(end)].level > level) ++end;
    if (end == g + 1) return {};
    return {g + 1, end};
}

// The range also holds nested groups, which are walked but not counted.
int countselected(const ExportDocuments& docs, int selectedgroupid)
{
    const DocumentRange range = documentrange(docs, false, selectedgroupid);
    int count = 0;
    for (int i = range.start; i < range.end; ++i) {
        if (!docs.nodes[size_t(i)].group) ++count;
    }
    return count;
}

QString progresstext(int current, int end)
{
    // The factor 100.0 makes the division a floating-point one, so the fraction reaches the
    // rounding; 1 of 4 gives 25. An end of 0 gives 0 instead of a division by zero.
    const int percent = end > 0 ? roundhalfeven(100.0 * current / end) : 0;
    return QStringLiteral(" выполнено: %1%").arg(percent);
}

namespace {

// The line (counted from 0 by the one split rule) that holds the character at offset.
int lineofoffset(const QString& text, qsizetype offset)
{
    int line = 0;
    for (qsizetype i = 0; i < offset && i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == CR) {
            if (i + 1 < text.size() && text[i + 1] == LF) {
                if (i + 1 == offset) return line;
                ++i;
            }
            ++line;
        } else if (c == LF) {
            ++line;
        }
    }
    return line;
}

bool isheadingstart(const QString& text, qsizetype i)
{
    return i + 2 < text.size() && text[i] == u'<' && (text[i + 1] == u'h' || text[i + 1] == u'H') &&
           text[i + 2] >= u'1' && text[i + 2] <= u'9';
}

// Both spellings of the letter are searched and the nearer one wins. A miss is -1 and has to be
// sorted out before std::min, which would otherwise prefer it.
qsizetype firstclosingheading(const QString& text, qsizetype from)
{
    const qsizetype lower = text.indexOf(QStringLiteral("</h"), from);
    const qsizetype upper = text.indexOf(QStringLiteral("</H"), from);
    if (lower < 0) return upper;
    if (upper < 0) return lower;
    return std::min(lower, upper);
}

} // namespace

QString takeheadingtitle(const QString& text)
{
    QStringList lines = splitlines(text);
    bool insidetag = false;
    bool textseen = false;
    // Only the first 2999 characters are searched for the start of a heading; one that begins
    // later counts as none.
    const qsizetype last = std::min<qsizetype>(2999, text.size());
    for (qsizetype i = 0; i < last; ++i) {
        const QChar c = text[i];
        if (c == u'<') insidetag = true;
        if (c == u'>') insidetag = false;
        // Letters from Latin "A" up to Cyrillic "я" count as text, while digits and spaces lie
        // below the range. A number in front of the heading therefore does not stop it from
        // becoming the title.
        if (!insidetag && c.unicode() >= 0x41 && c.unicode() <= 0x44F) textseen = true;
        if (!isheadingstart(text, i)) continue;
        const qsizetype close = text.indexOf(u'>', i);
        // With no ">" from here to the end, no later heading can have one either.
        if (close < 0) break;
        const qsizetype end = firstclosingheading(text, close);
        if (end < 0) continue;
        if (textseen) break;
        const QString inner = text.mid(close + 1, end - close - 1);
        const int line = lineofoffset(text, close);
        if (line < lines.size()) lines.removeAt(line);
        lines.prepend(inner);
        return joinlines(lines);
    }
    // The empty line keeps the promise that the first line is the title, so taketitle can take it
    // off without losing body text.
    lines.prepend(QString());
    return joinlines(lines);
}

QString replaceunderscores(const QString& text)
{
    QString result = text;
    result.replace(u'_', u' ');
    return result;
}

// Pieces that are empty or one to three spaces long are dropped; the others lose at most one space
// at each end.
QStringList splittags(const QString& tags)
{
    QStringList result;
    for (QString piece : tags.split(u',')) {
        if (piece.isEmpty() || piece == u" " || piece == u"  " || piece == u"   ") continue;
        if (piece.startsWith(u' ')) piece.remove(0, 1);
        if (piece.endsWith(u' ')) piece.chop(1);
        result.append(piece);
    }
    return result;
}

QString filestem(const QString& path)
{
    const QString name = filenamepart(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.left(dot);
}

QString cutunits(const QString& text, int n)
{
    if (text.size() <= n) return text;
    // text[n] exists because the size is greater than n here. With n 300 and a pair at 299 and
    // 300, the result has 299 units.
    if (n > 0 && text[n - 1].isHighSurrogate() && text[n].isLowSurrogate()) --n;
    return text.left(n);
}

// The title comes from the first line, from slottitle or from the leading heading, in that order
// of choice. Only the slottitle case leaves text untouched. An empty result falls back to the file
// name, and the 300-unit limit comes last so that it holds for each source.
QString taketitle(QString& text, const QString& slottitle, const QString& path, bool fromfirstline)
{
    QString title;
    if (fromfirstline) {
        QStringList lines = splitlines(text);
        if (!lines.isEmpty()) {
            title = lines.takeFirst();
            for (const char* tag :
                 {"<h1>", "<h2>", "<h3>", "<h4>", "</h1>", "</h2>", "</h3>", "</h4>"})
                title = replaceallci(title, QString::fromLatin1(tag), QString());
            text = joinlines(lines);
        }
    } else if (!slottitle.isEmpty()) {
        title = slottitle;
    } else {
        QStringList lines = splitlines(takeheadingtitle(text));
        if (!lines.isEmpty()) title = lines.takeFirst();
        text = joinlines(lines);
    }
    if (title.isEmpty()) title = replaceunderscores(filestem(path));
    return cutunits(title, 300);
}

QString withextension(const QString& path, const QString& extension)
{
    const QString name = filenamepart(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) return path;
    // The comparison lowers only the path's side, so extension must be given in lower case and
    // without its dot. A name ending in "XML" then keeps its spelling when "xml" is asked for.
    if (lowercasetext(name.mid(dot + 1)) == extension) return path;
    return folderpart(path) + name.left(dot + 1) + extension;
}

PathParts splitoutputpath(const QString& path)
{
    const QString name = filenamepart(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) return {path, QString()};
    return {folderpart(path) + name.left(dot), name.mid(dot)};
}

// Creates nothing, so a caller must write the file or raise number before the next call, or the
// same name comes back.
QString nextpartname(const PathParts& parts, int& number)
{
    for (;; ++number) {
        const QString name =
            parts.base + QStringLiteral("_part_") + QString::number(number) + parts.extension;
        if (!QFileInfo::exists(name)) return name;
    }
}

namespace {

bool forbiddeninxml(char16_t c)
{
    return (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF;
}

// Leaves out the characters XML 1.0 forbids and the lone surrogates; each kept character goes
// through put.
template <class Put> void forxmlchars(const QString& text, Put&& put)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
                put(c);
                // The low half is consumed together with its high half; seen alone in the next
                // pass, it would be dropped.
                put(text[++i].unicode());
            }
            continue;
        }
        if (QChar::isLowSurrogate(c) || forbiddeninxml(c)) continue;
        put(c);
    }
}

// Has to agree with forxmlchars on what is left out, or a text that needs filtering would be
// returned as it is.
bool needsxmlwork(const QString& text, bool markup, bool quote, bool cdata)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c) || forbiddeninxml(c)) return true;
        if (markup && (c == u'&' || c == u'<' || c == u'>')) return true;
        if (quote && c == u'"') return true;
        if (cdata && c == u'>' && i >= 2 && text[i - 1] == u']' && text[i - 2] == u']') return true;
    }
    return false;
}

QString escaped(const QString& text, bool quote)
{
    if (!needsxmlwork(text, true, quote, false)) return text;
    QString out;
    out.reserve(text.size() + 16);
    // Each source character is replaced once, so the "&" of an inserted entity is not escaped
    // again.
    forxmlchars(text, [&](char16_t c) {
        switch (c) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            if (quote) {
                out += QStringLiteral("&quot;");
                break;
            }
            out += QChar(c);
            break;
        default:
            out += QChar(c);
        }
    });
    return out;
}

} // namespace

QString xmltext(const QString& text)
{
    return escaped(text, false);
}

QString xmlattribute(const QString& text)
{
    return escaped(text, true);
}

QString cdatatext(const QString& text)
{
    if (!needsxmlwork(text, false, false, true)) return text;
    QString out;
    out.reserve(text.size() + 16);
    // Filtering comes before the split: leaving out a forbidden character between "]]" and ">" can
    // form a new "]]>".
    forxmlchars(text, [&](char16_t c) { out += QChar(c); });
    return out.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
}

QByteArray encode1251withreferences(const QString& text)
{
    // A text the code page holds whole, as most are, is encoded in one go: every character
    // gives one byte, and a "?" where the text has none says one was missing.
    {
        QByteArray out = encode1251(text);
        bool whole = true;
        for (qsizetype at = out.indexOf('?'); at >= 0 && whole; at = out.indexOf('?', at + 1))
            whole = text[at] == u'?';
        if (whole) return out;
    }
    QByteArray out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // ASCII is copied here, a real "?" included, so a "?" seen after append1251 below can only
        // mean a missing character.
        if (c.unicode() < 0x80) {
            out.append(char(c.unicode()));
            continue;
        }
        char32_t code = c.unicode();
        // A surrogate pair becomes one reference to its code point, so U+1F600 is written with the
        // number 128512.
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text[i + 1]);
            ++i;
        } else {
            const qsizetype before = out.size();
            append1251(out, QStringView(&text.constData()[i], 1));
            if (out.back() != '?') continue;
            out.truncate(before);
        }
        out.append("&#").append(QByteArray::number(quint32(code))).append(';');
    }
    return out;
}

QByteArray utf8withmark(const QString& text)
{
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// A number too large for int also takes the fallback; zero and negative numbers are returned as
// read.
int wholenumber(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

} // namespace hv::exporting
