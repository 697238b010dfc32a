/*
 * Collects the addresses of img and a tags, deletes tags by name, and turns line breaks into HTML.
 * The tag routines share one path: the tag scan hands over each tag text, istagnamed picks the
 * tags, and findattributevalue marks the value as a range inside that text. The line-break
 * routines work on plain text without the tag scan, replacing breaks first and dropping empty
 * paragraphs last.
 */
#include "text/html/html_tag_extraction.h"

#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/html/html_to_text.h"

namespace hv {

// For the tag text img src="a.jpg" and the key src= the key stands at 4, the quote at 8, and the
// result is start 9, length 5.
AttributeValue findattributevalue(QStringView tagtext, QLatin1StringView key, bool doubleQuoteOnly)
{
    qsizetype k = -1;
    for (qsizetype p = 0; p + key.size() <= tagtext.size(); ++p) {
        if (matchesci(tagtext, p, key)) {
            k = p;
            break;
        }
    }
    if (k < 0) return {};
    const qsizetype v = k + key.size();
    const QChar opener = v < tagtext.size() ? tagtext[v] : QChar();
    const bool quoted = opener == u'"' || opener == u'\'';
    const qsizetype first = quoted ? v + 1 : v;
    qsizetype e = first;
    for (; e < tagtext.size(); ++e) {
        const QChar c = tagtext[e];
        if (c == u'"') break;
        if (c == u'\'' && !(doubleQuoteOnly && opener == u'"')) break;
        // Only a blank ends an unquoted value here, so a tab or line break stays part of it; a
        // quote of either kind ends it too, by the tests above.
        if (!quoted && c == u' ') break;
    }
    // A key that ends the tag text gives a start equal to the text's size and length 0, which
    // still counts as found, with an empty value.
    return {std::min(first, tagtext.size()), std::max<qsizetype>(0, e - first)};
}

QString getimgsrcs(const QString& html, DocumentValues* run)
{
    QString joined;
    foreachtag(html, [&](QStringView t, qsizetype, qsizetype) {
        if (!istagnamed(t, QStringLiteral("img"))) return;
        const AttributeValue v = findattributevalue(t, QLatin1StringView("src="));
        if (!v.found()) return;
        joined += v.in(t);
        joined += CRLF;
    });
    joined.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList lines = splitlines(joined);
    const qsizetype dropped = lines.removeAll(QString());
    // The flag is only set, never cleared, so it survives later calls with the same run.
    if (dropped > 0 && run) run->image_dropped = true;
    return joinlines(lines);
}

QString extracthrefs(const QString& html)
{
    QString joined;
    foreachtag(html, [&](QStringView t, qsizetype, qsizetype) {
        if (!istagnamed(t, QStringLiteral("a"))) return;
        // With double quotes required, an address such as "o'neil.html" is not cut at its
        // apostrophe.
        const AttributeValue v = findattributevalue(t, QLatin1StringView("href="), true);
        if (!v.found()) return;
        QString value = v.in(t).toString();
        // A quoted value may run over several source lines; a CR LF left inside would split one
        // address into two lines of the result.
        value.remove(CRLF);
        value.remove(QLatin1Char('\t'));
        joined += value;
        joined += CRLF;
    });
    joined.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return joinlines(splitlines(joined));
}

QString deletetags(const QString& html, const QString& name)
{
    // Returning true with nothing written makes the tag vanish, while the text between an opening
    // and a closing tag stays.
    return rewritetags(html, [&](QStringView t, QString&) { return istagnamed(t, name); });
}

namespace {

// Every CR LF or LF CR pair and every other CR or LF becomes the break text.
QString replacelinebreaks(const QString& text, const QString& breakText)
{
    QString out;
    out.reserve(text.size());
    const QChar* d = text.constData();
    const qsizetype n = text.size();
    qsizetype copied = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = d[i];
        if (c != CR && c != LF) continue;
        out.append(d + copied, i - copied);
        // Only two different break characters form a pair, so LF LF counts as two breaks and CR LF
        // LF also as two.
        if (i + 1 < n && (d[i + 1] == CR || d[i + 1] == LF) && d[i + 1] != c) ++i;
        out += breakText;
        copied = i + 1;
    }
    out.append(d + copied, n - copied);
    return out;
}

// Deletes "<p></p>" (any letter case) until none is left, also where a deletion brings the
// parts of another one together: each character goes onto the result, and the result drops
// its end whenever that end is an empty paragraph, so the work stays linear.
QString dropemptyparagraphs(const QString& text)
{
    const QLatin1StringView empty("<p></p>");
    if (!text.contains(empty, Qt::CaseInsensitive)) return text;
    QString out;
    out.reserve(text.size());
    const QChar* d = text.constData();
    qsizetype copied = 0;
    qsizetype gt = 0;
    while ((gt = text.indexOf(QLatin1Char('>'), gt)) >= 0) {
        ++gt;
        out.append(d + copied, gt - copied);
        copied = gt;
        // Only a ">" can complete an empty paragraph, so testing after each one is enough:
        // "<p><p></p></p>" shrinks to "<p>" at the third and to nothing at the fourth.
        if (out.size() >= empty.size() && matchesci(out, out.size() - empty.size(), empty))
            out.chop(empty.size());
    }
    out.append(d + copied, text.size() - copied);
    return out;
}

} // namespace

QString linebreakstohtml(const QString& text, const QString& breakText,
                         const QString& semicolonText, bool replaceSemicolons,
                         bool dropEmptyParagraphs)
{
    QString t = trimtext(text);
    // Semicolons go before the breaks, so those inside breakText stay untouched and a line break
    // inside semicolonText is converted as well.
    if (replaceSemicolons) t = replaceall(t, QStringLiteral(";"), semicolonText);
    QString br = breakText;
    if (lowercasetext(br) == QLatin1String("<p>")) {
        // "a", CR LF, "b" becomes "<p>a</p><p>b</p>"; a text without a break gets no paragraph
        // tags.
        if (t.contains(CR) || t.contains(LF))
            t = QStringLiteral("<p>") + t + QStringLiteral("</p>");
        br = QStringLiteral("</p><p>");
    }
    t = replacelinebreaks(t, br);
    if (dropEmptyParagraphs) t = dropemptyparagraphs(t);
    return t;
}

QString linebreakstobr(const QString& text)
{
    return replacelinebreaks(trimtext(text), QStringLiteral("<br>"));
}

QString cuttosentenceend(const QString& text, int start)
{
    // A start below 1 counts as 1. A full stop at the very end needs no test, since the whole text
    // is returned then anyway.
    for (qsizetype i = std::max(start, 1) - 1; i + 1 < text.size(); ++i) {
        if (text[i] != u'.') continue;
        const QChar next = text[i + 1];
        if (next == u' ' || next == CR || next == u'<') return text.left(i + 1);
    }
    return text;
}

} // namespace hv
