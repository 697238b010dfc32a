#include "text/html/html_to_text.h"

#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace hv {

qsizetype tagclose(QStringView text, qsizetype open)
{
    const qsizetype last = std::min(text.size() - 1, open + tag_scan_limit);
    const QChar* d = text.data();
    for (qsizetype q = open + 1; q <= last; ++q) {
        if (d[q] == u'>') return q;
        if (d[q] == u'<') return -1;
    }
    return -1;
}

bool matchesci(QStringView text, qsizetype pos, QLatin1StringView lowered)
{
    if (pos < 0 || pos + lowered.size() > text.size()) return false;
    const QChar* d = text.data() + pos;
    for (qsizetype k = 0; k < lowered.size(); ++k) {
        char16_t c = d[k].unicode();
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
        if (c != char16_t(lowered[k].unicode())) return false;
    }
    return true;
}

namespace {

bool containsword(const char16_t* s, qsizetype n, const char16_t* word, qsizetype m)
{
    for (qsizetype i = 0; i + m <= n; ++i) {
        if (s[i] != word[0]) continue;
        qsizetype k = 1;
        while (k < m && s[i + k] == word[k]) ++k;
        if (k == m) return true;
    }
    return false;
}

bool tagnamed(QStringView tagtext, const QString& name, bool dropslashes)
{
    // Every tag of every page goes through here, so the texts are built in buffers that each
    // thread keeps: the tag text lower-cased with a blank on each side, "/" dropped and line
    // breaks made blanks, and the name lower-cased with a blank on each side.
    thread_local std::vector<char16_t> sbuf, wbuf;
    if (qsizetype(sbuf.size()) < tagtext.size() + 2) sbuf.resize(tagtext.size() + 2);
    if (qsizetype(wbuf.size()) < name.size() + 2) wbuf.resize(name.size() + 2);
    char16_t* word = wbuf.data();
    qsizetype m = 0;
    word[m++] = u' ';
    for (QChar c : name) word[m++] = lowerchar(c).unicode();
    word[m++] = u' ';

    char16_t* s = sbuf.data();
    qsizetype n = 0;
    s[n++] = u' ';
    const char16_t* in = reinterpret_cast<const char16_t*>(tagtext.data());
    for (qsizetype k = 0; k < tagtext.size(); ++k) {
        const char16_t c = in[k];
        if (c == u'/' && dropslashes) continue;
        s[n++] = (c == u'\r' || c == u'\n') ? u' ' : lowerchar(QChar(c)).unicode();
    }
    s[n++] = u' ';
    if (!containsword(s, n, word, m)) return false;
    // A quote flips the state; a character stays when the state after it is "outside", so the
    // opening quote and the quoted part go and the closing quote stays.
    bool inside = false;
    qsizetype kept = 0;
    for (qsizetype k = 0; k < n; ++k) {
        if (s[k] == u'"') inside = !inside;
        if (!inside) s[kept++] = s[k];
    }
    return containsword(s, kept, word, m);
}

// Finds "<script"/"<style" blocks. A block starting at i ends at the first later position j
// that either holds an opening tag that abandons the block or its closing tag; only a closing
// tag within limit + 1 characters removes it. The text from i on is always the original text
// (everything removed lies before i), so the abandoning and closing positions can be listed
// once in advance and the look-ahead of every block becomes a step along those lists.
QString deleteblocks(const QString& html, QLatin1StringView open, QLatin1StringView close,
                     qsizetype limit, bool quotedopenabandons)
{
    std::vector<qsizetype> opens, abandons, closes;
    qsizetype p = 0;
    while ((p = html.indexOf(QLatin1Char('<'), p)) >= 0) {
        if (matchesci(html, p, open)) {
            opens.push_back(p);
            if (quotedopenabandons || p == 0 || html[p - 1] != u'"') abandons.push_back(p);
        } else if (matchesci(html, p, close)) {
            closes.push_back(p);
        }
        ++p;
    }
    if (opens.empty() || closes.empty()) return html;

    constexpr qsizetype none = std::numeric_limits<qsizetype>::max();
    QString out;
    out.reserve(html.size());
    qsizetype copied = 0; // the text before it is settled
    size_t a = 0, c = 0;
    for (size_t o = 0; o < opens.size();) {
        const qsizetype i = opens[o];
        if (i < copied) {
            ++o;
            continue;
        }
        while (a < abandons.size() && abandons[a] <= i) ++a;
        while (c < closes.size() && closes[c] <= i) ++c;
        const qsizetype ja = a < abandons.size() ? abandons[a] : none;
        const qsizetype jc = c < closes.size() ? closes[c] : none;
        if (jc < ja && jc - i <= limit + 1) {
            out += QStringView(html).mid(copied, i - copied);
            copied = jc + close.size(); // what moved to i is examined again
        } else {
            ++o;
        }
    }
    if (copied == 0) return html;
    out += QStringView(html).mid(copied);
    return out;
}

// The entity table of the converter, applied row by row in this order; the replacements are
// the ones stored documents were made with, also where they differ from the named character.
struct EntityRow {
    const char16_t* entity;
    const char16_t* with;
};
constexpr EntityRow entity_rows[] = {
    {u"&nbsp;", u" "},   {u"&#160;", u" "},     {u"&quot;", u"\""},  {u"&amp;", u"&"},
    {u"&lt;", u"<"},     {u"&gt;", u">"},       {u"&curren;", u"¤"}, {u"&brvbar;", u"¦"},
    {u"&sect;", u"§"},   {u"&copy;", u"©"},     {u"&laquo;", u"«"},  {u"&raquo;", u"»"},
    {u"&reg;", u"®"},    {u"&lsaquo;", u"‹"},   {u"&rsaquo;", u"›"}, {u"&#8211;", u"-"},
    {u"&#8212;", u"-"},  {u"&#8221;", u"\""},   {u"&#8220;", u"\""}, {u"&mdash;", u"-"},
    {u"&rarr;", u"-"},   {u"&times;", u"-"},    {u"&ndash;", u"-"},  {u"&iexcl;", u"?"},
    {u"&tilde;", u"~"},  {u"&ensp;", u" "},     {u"&emsp;", u" "},   {u"&thinsp;", u" "},
    {u"&zwnj;", u" "},   {u"&zwj;", u" "},      {u"&rdquo;", u"\""}, {u"&bdquo;", u"\""},
    {u"&ldquo;", u"\""}, {u"&Dagger;", u"‡"},   {u"&dagger;", u"†"}, {u"&permil;", u"‰"},
    {u"&euro;", u"€"},   {u"&#039;", u"'"},     {u"&#150;", u"-"},   {u"&#8217;", u"'"},
    {u"&#8216;", u"'"},  {u"&agrave;", u"a"},   {u"&minus;", u"-"},  {u"&acute;", u"'"},
    {u"&uuml;", u"u"},   {u"&lsquo;", u"‘"},    {u"&deg;", u"°"},    {u"&ccedil;", u"c"},
    {u"&ouml;", u"o"},   {u"&not;", u"¬"},      {u"&hellip;", u"…"}, {u"&rsquo;", u"’"},
    {u"&sbquo;", u"‚"},  {u"&frac34;", u"3/4"}, {u"&#65279;", u"e"}, {u"&shy;", u"-"},
    {u"&eacute;", u" "}, {u"&#8209;", u""},     {u"&#8200;", u""},   {u"&plusmn;", u"±"},
    {u"&prime;", u"'"},  {u"&egrave;", u"e"},   {u"&#9472;", u"-"},  {u"&cedil;", u","},
    {u"&#8213;", u"-"},  {u"&cent;", u"c"},     {u"&euml;", u"e"},   {u"&pound;", u"f"},
    {u"&#769;", u"'"},   {u"&#12288;", u" "},   {u"&uarr;", u"^"},   {u"&#324;", u"n"},
    {u"&#380;", u"z"},   {u"&#322;", u"1"},     {u"&#8203;", u""},   {u"&#8722;", u"-"},
    {u"&#215;", u"x"},   {u"&#33;", u"!"},
};
static_assert(std::size(entity_rows) == 78);
constexpr qsizetype exact_case_row = 33; // "&Dagger;" matches with exactly this letter case

// replaceallci of one entity, which always starts with "&": only the places of "&" are
// compared, each character upper-cased as the platform does, so a row costs one fast search.
QString replaceentity(const QString& text, const QString& entity, const QString& with,
                      bool exactcase)
{
    const QString upper = exactcase ? entity : platformupper(entity);
    QString out;
    qsizetype copied = 0;
    qsizetype i = 0;
    const QChar* d = text.constData();
    while ((i = text.indexOf(QLatin1Char('&'), i)) >= 0) {
        if (i + upper.size() > text.size()) break;
        bool match = true;
        for (qsizetype k = 1; k < upper.size() && match; ++k) {
            const QChar c = d[i + k];
            match = exactcase ? c == upper[k] : (!c.isSurrogate() ? c.toUpper() : c) == upper[k];
        }
        if (!match) {
            ++i;
            continue;
        }
        if (copied == 0) out.reserve(text.size());
        out.append(d + copied, i - copied);
        out += with;
        copied = i = i + upper.size();
    }
    if (copied == 0) return text;
    out.append(d + copied, text.size() - copied);
    return out;
}

QString replaceentities(QString text)
{
    for (qsizetype r = 0; r < qsizetype(std::size(entity_rows)); ++r) {
        if (!text.contains(QLatin1Char('&'))) break; // no row can match any more
        text = replaceentity(text, QString::fromUtf16(entity_rows[r].entity),
                             QString::fromUtf16(entity_rows[r].with), r == exact_case_row);
    }
    return text;
}

// A kept tag loses its style and class attributes (also at the end of a longer attribute
// name); an unquoted value ends at a blank, a quoted one at the first quote of either kind.
QString cleankepttag(QStringView tagtext)
{
    QString t = tagtext.toString();
    QString l = lowercasetext(t);
    for (qsizetype k = 0; k < t.size(); ++k) {
        const QStringView at = QStringView(l).mid(k);
        if (!at.startsWith(QLatin1String("style=")) && !at.startsWith(QLatin1String("class=")))
            continue;
        const qsizetype v = k + 6;
        if (v >= t.size()) continue;
        const bool quoted = t[v] == u'"' || t[v] == u'\'';
        qsizetype e = quoted ? v + 1 : v;
        if (e >= t.size()) continue;
        for (; e < t.size(); ++e) {
            const QChar c = t[e];
            if (c == u'"' || c == u'\'' || (!quoted && c == u' ') || e == t.size() - 1) break;
        }
        t.remove(k, e - k + 1);
        l.remove(k, e - k + 1);
    }
    return trimtext(collapsedoubleblanks(t, 3));
}

} // namespace

QString collapsedoubleblanks(QString text, int passes)
{
    const QString two = QStringLiteral("  ");
    const QString one = QStringLiteral(" ");
    for (int k = 0; k < passes && text.contains(two); ++k) text = replaceall(text, two, one);
    return text;
}

bool istagnamed(QStringView tagtext, const QString& name)
{
    return tagnamed(tagtext, name, true);
}

bool istagnamedraw(QStringView tagtext, const QString& name)
{
    return tagnamed(tagtext, name, false);
}

QString deletescriptblocks(const QString& html)
{
    return deleteblocks(html, QLatin1StringView("<script"), QLatin1StringView("</script>"), 55000,
                        false);
}

QString deletestyleblocks(const QString& html)
{
    return deleteblocks(html, QLatin1StringView("<style"), QLatin1StringView("</style>"), 27000,
                        true);
}

QString htmltotext(const QString& html, const QString& keptTags, bool keepListedTags,
                   bool joinSourceLines, bool trimLines, bool deleteBlankLines)
{
    const QStringList kept = splitlines(keptTags);
    QString text = deletestyleblocks(deletescriptblocks(html));
    text = replaceentities(text);
    if (joinSourceLines) {
        text.replace(LF, QLatin1Char(' '));
        text.remove(CR);
    }

    const QString paragraphend = QStringLiteral("{cpx}");
    const QString linebreak = QStringLiteral("{cbr}");
    text = rewritetags(text, [&](QStringView t, QString& out) {
        if (keepListedTags) {
            for (const QString& name : kept) {
                if (!name.isEmpty() && istagnamed(t, name)) {
                    out += u'<' + cleankepttag(t) + u'>';
                    return true;
                }
            }
        }
        // A later test that holds overrides an earlier one.
        if (istagnamed(t, QStringLiteral("li")) || istagnamed(t, QStringLiteral("div")))
            out += LF;
        else if (istagnamed(t, QStringLiteral("br")))
            out += linebreak;
        else if (istagnamedraw(t, QStringLiteral("/p")))
            out += paragraphend;
        return true;
    });

    text = replaceallci(text, linebreak, QString(LF) + CR);
    text = replaceallci(text, paragraphend, QString(LF));
    if (trimLines) text = trimlinesright(trimlinesleft(text));
    if (deleteBlankLines) text = deleteblanklines(text);
    return dropfinalcrlf(text);
}

QString htmltotext(const QString& html, const HtmlToTextOptions& o)
{
    return htmltotext(html, o.kept_tags, o.keep_listed_tags, o.join_source_lines, o.trim_lines,
                      o.delete_blank_lines);
}

} // namespace hv
