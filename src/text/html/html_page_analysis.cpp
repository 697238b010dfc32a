/*
 * Searches pages as plain strings, without building a tree: a lower-cased copy is searched and the
 * positions found are used in the original, so lowercasetext must keep every length. The article
 * search cuts the page to its body, strips scripts and styles, and takes the div named by an
 * attribute line if there is one. Otherwise it masks picture divs, scores the text between
 * successive div, td and table tags, and weighs the three winners against each other. The mask has
 * to be set before the scoring and is undone as the last step.
 */
#include "text/html/html_page_analysis.h"

#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/html/html_tag_extraction.h"
#include "text/html/html_to_text.h"

namespace hv {

namespace {

// The text of the element whose opening stands at `open` (0-based) in the lower-cased page l:
// from after the first ">" to before the first closing text; none when either is missing, the
// ">" comes only after the closing, or the text is shorter than two characters.
std::optional<QString> elementtext(const QString& html, const QString& l, qsizetype open,
                                   QLatin1StringView closing)
{
    const qsizetype close = l.indexOf(closing, open);
    if (close < 0) return std::nullopt;
    const qsizetype gt = l.indexOf(QLatin1Char('>'), open);
    if (gt < 0 || gt > close) return std::nullopt;
    const qsizetype start = gt + 1;
    const qsizetype last = close - 1;
    if (start >= last) return std::nullopt;
    return html.mid(start, last - start + 1);
}

// The tag text comes without its "<", so "/div" is a closing tag and "div class=x" an opening one.
bool isclosingtag(QStringView tagtext)
{
    return tagtext.startsWith(u'/');
}

} // namespace

QString getpagetitle(const QString& html)
{
    const QString l = lowercasetext(html);
    const qsizetype title = l.indexOf(QLatin1String("<title"));
    if (title >= 0) {
        if (auto t = elementtext(html, l, title, QLatin1StringView("</title"))) {
            // The cut keeps what stands before the bar as it is: "Home | Site" gives "Home " with
            // its blank. A title that begins with "|" gives an empty result and does not fall
            // through to the headings.
            const qsizetype bar = t->indexOf(u'|');
            return bar < 0 ? *t : t->left(bar);
        }
    }
    const qsizetype h1 = l.indexOf(QLatin1String("<h1"));
    if (h1 >= 0) {
        if (auto t = elementtext(html, l, h1, QLatin1StringView("</h1"))) return *t;
    }
    // The last h2 whose 1-based position p is below half the length: 2p < n.
    const qsizetype lastallowed = (l.size() - 1) / 2 - 1; // 0-based
    // For a page of 10 characters lastallowed is 3, for an empty one -1. A negative start would
    // make lastIndexOf count from the end of the text, so such short pages must not reach it.
    if (lastallowed >= 0) {
        const qsizetype h2 = l.lastIndexOf(QLatin1String("<h2"), lastallowed);
        if (h2 >= 0) {
            if (auto t = elementtext(html, l, h2, QLatin1StringView("</h2"))) return *t;
        }
    }
    return QString();
}

// Whatever stands before the heading goes with it, since the cut is made after the ">" of the
// first closing h1 or h2. In "<h1>A</h1>Text" the closing is found at 5 and its ">" at 9, so
// "Text" is left.
QString dropleadingheading(const QString& text)
{
    // Only a heading that ends before position 787 is dropped, so only the start is searched.
    constexpr qsizetype limit = 787;
    const QString l = lowercasetext(text.left(limit + 8));
    const qsizetype h1 = l.indexOf(QLatin1String("</h1"));
    const qsizetype h2 = l.indexOf(QLatin1String("</h2"));
    const qsizetype heading = (h1 < 0) ? h2 : (h2 < 0 ? h1 : std::min(h1, h2));
    if (heading < 0) return text;
    const qsizetype gt = text.indexOf(QLatin1Char('>'), heading);
    if (gt < 0 || gt + 2 >= limit) return text; // gt + 2: 1-based position after the ">"
    return text.mid(gt + 1);
}

// Each closing div is paired with the opening just before it, then the pair is forgotten, so an
// outer div whose last inner div has closed is not measured. The walk reads html while the masks
// go into out, which works because "div" and "{i}" have the same length.
QString protectimageblocks(const QString& html)
{
    QString out = html;
    qsizetype openlt = -1, opengt = -1; // the innermost open div, 0-based
    const QString div = QStringLiteral("div");
    const QString masked = QStringLiteral("{i}");
    auto mask = [&](qsizetype lt, qsizetype gt) {
        // Same length, so no position moves.
        const QString tag = replaceallci(out.mid(lt, gt - lt + 1), div, masked);
        out.replace(lt, tag.size(), tag);
    };
    foreachtag(html, [&](QStringView t, qsizetype lt, qsizetype gt) {
        if (!istagnamed(t, div)) return;
        if (!isclosingtag(t)) {
            openlt = lt;
            opengt = gt;
            return;
        }
        if (openlt < 0) return;
        // The characters strictly between the two tags: with the opening's ">" at 20 and the
        // closing's "<" at 50 it is 29.
        const qsizetype length = lt - opengt - 1;
        if (length < 450) {
            const QString c = lowercasetext(html.mid(opengt + 1, length));
            const bool picture =
                c.contains(QLatin1String("img")) && c.contains(QLatin1String("src"));
            const bool flash = c.contains(QLatin1String("flash player")) && length < 317;
            if (picture || flash) {
                mask(openlt, opengt);
                mask(lt, gt);
            }
        }
        openlt = opengt = -1;
    });
    return out;
}

// Lines are matched case-sensitively, and those the page does not hold at all are dropped first.
// After the first matching div the depth counts openings and closings, so nested divs stay inside
// the result. A div that is never closed gives an empty result.
QString findsampleblock(const QString& html, const QString& attributeList)
{
    QStringList lines;
    for (const QString& line : splitlines(attributeList))
        if (!line.isEmpty() && html.contains(line)) lines.append(line);
    if (lines.isEmpty()) return QString();

    const QString div = QStringLiteral("div");
    bool found = false, done = false;
    qsizetype depth = 0, start = 0;
    QString result;
    foreachtag(html, [&](QStringView t, qsizetype lt, qsizetype gt) {
        // The callback has no way to end the walk, so done makes it pass over the tags that follow
        // the finished block.
        if (done || !istagnamed(t, div)) return;
        if (!found) {
            for (const QString& line : lines) {
                if (t.contains(line)) {
                    found = true;
                    start = gt + 1;
                    break;
                }
            }
        }
        if (!found) return;
        depth += isclosingtag(t) ? -1 : 1;
        if (depth < 1) {
            // When the line matched a closing tag, the depth falls to -1 at once and start lies
            // behind lt; the max turns that negative length into an empty result.
            result = html.mid(start, std::max<qsizetype>(0, lt - start));
            done = true;
        }
    });
    return result;
}

// Blocks here are the stretches between two neighbouring tags of the name, opening or closing, not
// whole elements. Only characters outside tags count toward the score, but the density check
// measures the stretch with its markup. Text after the last tag of the name is never a candidate.
std::optional<ArticleBlock> bestblockoftag(const QString& html, const QString& name)
{
    const QString l = lowercasetext(html);
    const bool td = name == QLatin1String("td");
    bool inside = false, intag = false;
    qsizetype depth = 0, count = 0, segstart = 0;
    std::optional<ArticleBlock> best;
    qsizetype bestscore = 0;

    // A segment is dense enough when it has more than 230 characters per link (one more than
    // its "<a " count) and at most one form field.
    // The needles are UTF-16 views: Qt 6.4's count with a Latin-1 needle gives -1 for a segment
    // shorter than the needle, which made a one- or two-character segment "dense".
    auto dense = [&](QStringView seg) {
        // With one link the divisor is 2, so 460 characters give exactly 230 and fail, while 461
        // pass. Starting at 1 also keeps the division valid for a stretch without links.
        const qsizetype links = 1 + seg.count(QStringView(u"<a "));
        const qsizetype fields =
            seg.count(QStringView(u"<option")) + seg.count(QStringView(u"<input"));
        // For td, a stretch that touches a table tag is refused, so a cell's text is not taken
        // together with the edge of a table.
        if (td && (seg.contains(QLatin1String("<table")) || seg.contains(QLatin1String("</table"))))
            return false;
        return double(seg.size()) / double(links) > 230.0 && fields < 2;
    };

    const qsizetype n = html.size();
    const QChar* d = html.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = d[i];
        if (c == u'<') intag = true;
        if (c == u'>') intag = false;
        if (c == u'<') {
            const qsizetype q = tagclose(html, i);
            if (q >= 0) {
                const QStringView t(d + i + 1, q - i - 1);
                if (istagnamed(t, name)) {
                    if (!inside) {
                        inside = true;
                    } else if (count > bestscore &&
                               dense(QStringView(l).mid(segstart, i - segstart))) {
                        bestscore = count;
                        // With segstart 5 and the next tag's "<" at 12, the block gets start 6,
                        // end 13 and 7 characters of text. Only a strictly higher count gets here,
                        // so the first of two equal blocks stays.
                        best = ArticleBlock{count, segstart + 1, i + 1,
                                            html.mid(segstart, i - segstart)};
                    }
                    depth += isclosingtag(t) ? -1 : 1;
                    if (depth == 0) inside = false;
                    segstart = q + 1;
                    count = 0;
                    intag = false; // the walk goes on after the tag's ">"
                    i = q;
                    continue;
                }
            }
        }
        if (inside && !intag && c != u'>') ++count;
    }
    return best;
}

QString detectarticletext(const QString& html, const QString& attributeList, bool useAttributes)
{
    QString page = html;
    {
        const QString l = lowercasetext(page);
        const qsizetype b = l.indexOf(QLatin1String("<body"));
        // The first opening and the last closing are used. Without a closing the whole page is
        // kept; with only a closing the page is cut from its beginning up to there.
        const qsizetype e = l.lastIndexOf(QLatin1String("</body"));
        // Compared as 1-based positions with 0 for "none".
        if (b + 1 < e + 1)
            page = page.mid(std::max<qsizetype>(b, 0), e - std::max<qsizetype>(b, 0));
    }
    page = deletestyleblocks(deletescriptblocks(page));
    page = replaceallci(page, QStringLiteral("<!--noindex-->"), QString());
    // Decoding comes before the last two markers are removed, so those written with escaped
    // brackets are removed too.
    page = replaceallci(page, QStringLiteral("&lt;"), QStringLiteral("<"));
    page = replaceallci(page, QStringLiteral("&gt;"), QStringLiteral(">"));
    page = replaceallci(page, QStringLiteral("<!-- Яндекс.Директ -->"), QString());
    page = replaceallci(page, QStringLiteral("<!--/noindex-->"), QString());

    const QString index = QStringLiteral("index");
    if (useAttributes && !attributeList.isEmpty()) {
        const QString sample = findsampleblock(page, attributeList);
        // This return comes before protectimageblocks, so the sample holds no masks to undo. An
        // empty sample falls through to the scoring.
        if (!sample.isEmpty()) return trimtext(deletetags(dropleadingheading(sample), index));
    }

    page = protectimageblocks(page);
    const auto div = bestblockoftag(page, QStringLiteral("div"));
    const auto td = bestblockoftag(page, QStringLiteral("td"));
    const auto table = bestblockoftag(page, QStringLiteral("table"));
    auto score = [](const std::optional<ArticleBlock>& b) { return b ? double(b->score) : 0.0; };
    auto text = [](const std::optional<ArticleBlock>& b) { return b ? b->text : QString(); };

    // A td block must score at least 1.7 times the div block: against a div of 1000, a td of 1800
    // wins (about 1059) and one of 1600 loses (about 941). With neither, the score is 0 and the
    // text empty, so any table block wins below.
    double chosenscore = score(td) / 1.7 >= score(div) ? score(td) : score(div);
    QString chosen = score(td) / 1.7 >= score(div) ? text(td) : text(div);
    // A table must score more than double the choice so far: against 1000, 2000 is not enough and
    // 2001 is.
    if (chosenscore < score(table) / 2.0) chosen = text(table);

    return replaceallci(trimtext(deletetags(dropleadingheading(chosen), index)),
                        QStringLiteral("{i}"), QStringLiteral("div"));
}

} // namespace hv
