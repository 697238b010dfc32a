/*
 * Shortens marked passages of a text, or marks the place where they would be shortened. Both
 * public functions go through expandteaser, which splits each macro use into settings and text,
 * looks for a cut position, and applies it before trimming and the one-line treatment. A text for
 * which no cut is found stays whole, so a short passage gets neither a cut nor a marker.
 */
#include "text/macros/macro_short_text.h"

#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/macros/macro_scanner.h"
#include "text/macros/macro_text_blocks.h"

#include <optional>
#include <vector>

namespace hv {

namespace {

struct Teaser {
    QString text;
    // Stays 250 when len is missing, unquoted or not an integer.
    int limit = 250;
    bool crop = false;
    QStringList ends;
};

// The value of key="..." in the head; std::nullopt when the head has no such quoted value.
std::optional<QStringView> quotedvalue(QStringView head, QLatin1StringView key)
{
    const qsizetype at = head.indexOf(key);
    if (at < 0) return std::nullopt;
    const qsizetype open = at + key.size();
    // The quote must follow the key directly, and only the key's first occurrence is tried.
    if (open >= head.size() || head[open] != u'"') return std::nullopt;
    const qsizetype close = head.indexOf(u'"', open + 1);
    if (close < 0) return std::nullopt;
    return head.mid(open + 1, close - open - 1);
}

// The head ends with the first "/" of its "//>", the text follows the "//>". A use written
// without "//>" is read as '<SHORT len="5">text</SHORT>': the head ends at its first ">".
Teaser readteaser(QStringView enclosed)
{
    Teaser t;
    QStringView head;
    // Searched before the plain ">", so a ">" inside a quoted end value does not end the head.
    if (const qsizetype at = enclosed.indexOf(u"//>"); at >= 0) {
        head = enclosed.left(at + 1);
        t.text = enclosed.mid(at + 3).toString();
    } else if (const qsizetype gt = enclosed.indexOf(u'>'); gt >= 0) {
        head = enclosed.left(gt);
        t.text = enclosed.mid(gt + 1).toString();
    } else {
        t.text = enclosed.toString();
    }
    if (const auto len = quotedvalue(head, QLatin1StringView("len="))) {
        bool ok = false;
        const int value = len->toInt(&ok);
        if (ok) t.limit = value;
    }
    t.crop = lowercasetext(head.toString()).contains(QLatin1StringView("crop"));
    // "|" separates the end strings: end=".|?" gives "." and "?". Empty ones are dropped because
    // they would match at every position.
    if (const auto end = quotedvalue(head, QLatin1StringView("end=")))
        for (const QString& e : splitlines(end->toString().replace(u'|', CRLF)))
            if (!e.isEmpty()) t.ends.append(e);
    return t;
}

struct Cut {
    qsizetype at = -1; // -1: no cut, the text stays whole
    // Length of the end string that stays before the cut; 0 with crop or at a word boundary.
    qsizetype kept = 0;
};

// Without end strings the cut falls at the first non-letter after a letter seen past the limit:
// limit 5 turns "Hello world foo" into "Hello world". With end "?", "Is it so? Yes" gives "Is it
// so?", or "Is it so" with crop.
Cut findcut(const Teaser& t)
{
    const QString& s = t.text;
    // Where each end string next occurs at or after the walk (-1: nowhere any more), so the
    // walk looks ahead only once per occurrence.
    constexpr qsizetype unknown = -2;
    std::vector<qsizetype> next(t.ends.size(), unknown);
    bool ready = t.ends.isEmpty();
    bool wordseen = false;
    bool intag = false;
    qsizetype visible = 0;
    qsizetype kept = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const bool letter = isletter(c);
        const bool pastlimit = visible >= t.limit && !intag;
        if (letter && pastlimit) wordseen = true;
        if (pastlimit && ((!letter && wordseen) || !ready)) {
            bool found = false;
            for (qsizetype e = 0; e < t.ends.size(); ++e) {
                // An occurrence the walk has passed, perhaps inside a tag, is stale and searched
                // for again.
                if (next[e] == unknown || (next[e] >= 0 && next[e] < i))
                    next[e] = s.indexOf(t.ends[e], i);
                if (next[e] < 0) continue;
                found = true;
                if (next[e] == i) {
                    ready = true;
                    if (!t.crop) kept = t.ends[e].size();
                }
            }
            if (ready) return Cut{i, kept};
            // No end string follows any more, so a later word boundary will do.
            if (!found) ready = true;
        }
        if (c == u'<')
            intag = true;
        else if (c == u'>')
            intag = false;
        // The ">" has already cleared intag and counts, so "<b>Hi" counts as 3.
        if (!intag) ++visible;
    }
    return Cut{};
}

QString expandteaser(const QString& text, const RunOptions& opt, const char16_t* open,
                     const char16_t* close, bool more)
{
    MacroForm form;
    // The opener lacks its ">", so the enclosed text begins with the head that readteaser parses.
    form.open = QString::fromUtf16(open);
    form.close = QString::fromUtf16(close);
    form.continuation = MacroContinuation::next;
    return expandmacro(text, form, [&](const MacroUse& use) {
        const Teaser t = readteaser(use.text);
        const Cut cut = findcut(t);
        QString result = t.text;
        if (cut.at >= 0) {
            if (more)
                result.insert(cut.at + cut.kept, QLatin1StringView("<!--more-->"));
            else
                result.truncate(cut.at + cut.kept);
        }
        return csvlinetreatment(trimtext(result), opt);
    });
}

} // namespace

QString expandshortmacro(const QString& text, const RunOptions& opt)
{
    return expandteaser(text, opt, u"<SHORT", u"</SHORT>", false);
}

QString expandimoremacro(const QString& text, const RunOptions& opt)
{
    return expandteaser(text, opt, u"<IMORE", u"</IMORE>", true);
}

} // namespace hv
