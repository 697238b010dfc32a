/*
 * Text operations that take a string and return a changed one, or pick a title, tags or a
 * description out of it. No function keeps state between calls: a cursor, a random source or a
 * counter comes from the caller. The picture-tag rewriters and cutbetweenbounds share one pattern:
 * positions refer to the unchanged source, and a `copied` mark says how much of it is already in
 * the output, so untouched stretches pass through as they were. A progress callback that returns
 * true stops the pass that called it.
 */
#include "workbench/operations.h"

#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/rounding.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"
#include "text/html/html_to_text.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace hv::workbench {

namespace {

constexpr qsizetype progressstep = 30001;

bool isspace(QChar c)
{
    return c == u' ' || c == u'\t' || c == CR || c == LF;
}

// The source value of the picture whose "<img" stands at `img`: looked for inside that tag
// only, "src=" in any letter case; a quoted value ends at its matching quotation mark, a bare
// one at a blank or ">". begin < 0 when the tag has no source.
struct SourceValue {
    qsizetype begin = -1;
    qsizetype end = -1;
};

// True when the text holds the lower-case ASCII word at `at`, in any letter case.
bool holdsword(QStringView text, qsizetype at, QLatin1StringView word)
{
    if (at < 0 || at + word.size() > text.size()) return false;
    for (qsizetype k = 0; k < word.size(); ++k)
        if (lowerchar(text[at + k]) != QLatin1Char(word[k])) return false;
    return true;
}

// The next "<img" at or after `from`, in any letter case; -1 when none. Looked for at the "<"
// of every tag instead of in a lower-cased copy of the whole text.
qsizetype findimg(QStringView text, qsizetype from)
{
    for (qsizetype lt = text.indexOf(u'<', from); lt >= 0; lt = text.indexOf(u'<', lt + 1))
        if (holdsword(text, lt + 1, QLatin1StringView("img"))) return lt;
    return -1;
}

SourceValue findsource(QStringView text, qsizetype img)
{
    // The tag end limits the search for "src=" but not the value, so a quoted value may itself
    // hold a ">".
    qsizetype tagend = text.indexOf(u'>', img);
    if (tagend < 0) tagend = text.size();
    qsizetype src = img;
    while (src < tagend && !holdsword(text, src, QLatin1StringView("src="))) ++src;
    if (src >= tagend) return {};
    // Four is the length of "src=". In <img src="a.png"> with img at 0 the word is found at 5,
    // begin moves from the quote at 9 to 10, and end is the closing quote at 15.
    qsizetype begin = src + 4;
    qsizetype end = begin;
    if (begin < text.size() && (text[begin] == u'"' || text[begin] == u'\'')) {
        const QChar quote = text[begin];
        ++begin;
        end = text.indexOf(quote, begin);
        if (end < 0) end = text.size();
    } else {
        while (end < text.size() && !isspace(text[end]) && text[end] != u'>') ++end;
    }
    return {begin, end};
}

// Runs over the picture tags, letting `rewrite(value)` give the new source value.
template <class Rewrite>
QString rewritesources(const QString& text, const QString& label, const StepProgress& progress,
                       Rewrite&& rewrite)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    qsizetype copied = 0;
    qsizetype nextmark = progressstep;
    qsizetype from = 0;
    while (true) {
        const qsizetype img = findimg(text, from);
        const qsizetype reached = img < 0 ? text.size() : img;
        // One jump between tags can pass several marks, so this reports until it has caught up. A
        // text of 60,002 characters reports 50% at 30,001 and 100% at 60,002.
        while (progress && reached >= nextmark) {
            const int percent = roundhalfeven(double(nextmark) * 100.0 / double(text.size()));
            // A stop still returns a whole text: the tags so far are rewritten and the rest is
            // copied as it was.
            if (progress(label + QString::number(percent) + QStringLiteral("%")))
                return out + text.mid(copied);
            nextmark += progressstep;
        }
        if (img < 0) break;
        const SourceValue v = findsource(text, img);
        if (v.begin >= 0) {
            out += QStringView(text).mid(copied, v.begin - copied);
            out += rewrite(text.mid(v.begin, v.end - v.begin));
            copied = v.end;
            from = v.end;
        } else {
            // Moves past the "<img" just found; otherwise the same tag would be found for ever.
            from = img + 4;
        }
    }
    out += QStringView(text).mid(copied);
    return out;
}

// The tag text with a blank and the addition at its end, before a closing "/".
QString withaddition(const QString& tag, const QString& addition)
{
    qsizetype end = tag.size();
    while (end > 0 && isspace(tag[end - 1])) --end;
    // A closing slash stays last: the tag text img src="a" / with the addition alt="b" becomes img
    // src="a" alt="b" /, the blanks before the slash being dropped and one put back.
    if (end > 0 && tag[end - 1] == u'/') {
        qsizetype before = end - 1;
        while (before > 0 && isspace(tag[before - 1])) --before;
        return tag.left(before) + u' ' + addition + u' ' + tag.mid(end - 1);
    }
    return tag + u' ' + addition;
}

// The picture tags whose ">" follows their "<" within 300 characters, each rewritten by
// `rewrite(tagtext)` (the text between the brackets).
template <class Rewrite> QString rewriteimgtags(const QString& text, Rewrite&& rewrite)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    qsizetype copied = 0;
    qsizetype p = 0;
    while ((p = text.indexOf(u'<', p)) >= 0) {
        // A ">" counts up to 300 places after the "<"; a lone "<" in running text is passed over
        // without scanning the rest of the text.
        const qsizetype limit = std::min(text.size() - 1, p + 300);
        qsizetype q = -1;
        for (qsizetype k = p + 1; k <= limit; ++k)
            if (text[k] == u'>') {
                q = k;
                break;
            }
        if (q < 0) {
            ++p;
            continue;
        }
        const QString tag = text.mid(p + 1, q - p - 1);
        if (istagnamed(tag, QStringLiteral("img"))) {
            out += QStringView(text).mid(copied, p + 1 - copied);
            out += rewrite(tag);
            // The ">" itself is not copied here; it leads the next untouched stretch.
            copied = q;
            p = q + 1;
        } else {
            ++p;
        }
    }
    out += QStringView(text).mid(copied);
    return out;
}

QString escapeattribute(const QString& value)
{
    QString out;
    out.reserve(value.size());
    // One pass over the characters, so the "&" of an entity just written is not escaped again.
    for (const QChar c : value) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'"')
            out += QStringLiteral("&quot;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

bool isrussianorlatinletter(QChar c)
{
    // One code range from "A" to 0x044F, so what lies between counts too, such as "_" (0x5F).
    // Digits lie below it, which is why iswidewordchar adds them.
    return c.unicode() >= u'A' && c.unicode() <= 0x044F;
}

} // namespace

int wholenumber(const QString& text, bool* ok)
{
    bool good = false;
    const int n = text.toInt(&good, 10);
    // A failed parse, which includes a number beyond int, reads as 0; a caller that must tell it
    // from a typed 0 has to pass ok.
    if (ok) *ok = good;
    return good ? n : 0;
}

QString prefiximgsrcs(const QString& text, const QString& prefix, const StepProgress& progress)
{
    return rewritesources(text, QStringLiteral("замена ссылок: "), progress,
                          [&](const QString& value) { return prefix + value; });
}

QString stripimgsrcpaths(const QString& text, const StepProgress& progress)
{
    return rewritesources(text, QStringLiteral("удаление префиксов: "), progress,
                          [](const QString& value) {
                              const qsizetype slash = value.lastIndexOf(u'/');
                              return slash < 0 ? value : value.mid(slash + 1);
                          });
}

QString addimgattribute(const QString& text, const QString& attribute)
{
    return rewriteimgtags(text, [&](const QString& tag) { return withaddition(tag, attribute); });
}

QString addimgtitlealt(const QString& text, const QString& title, bool addtitle, bool addalt)
{
    if (title.isEmpty()) return text;
    const QString value = QLatin1Char('"') + escapeattribute(title) + QLatin1Char('"');
    return rewriteimgtags(text, [&](const QString& tag) {
        QString addition;
        // An attribute the tag already has is left alone, so running the same addition twice
        // changes nothing the second time.
        if (addtitle && !tag.contains(QLatin1String("title=")))
            addition = QStringLiteral("title=") + value;
        if (addalt && !tag.contains(QLatin1String("alt="))) {
            if (!addition.isEmpty()) addition += u' ';
            addition += QStringLiteral("alt=") + value;
        }
        return addition.isEmpty() ? tag : withaddition(tag, addition);
    });
}

QString cutbetweenbounds(const QString& text, const QString& startbound, const QString& endbound,
                         bool withbounds)
{
    if (startbound.isEmpty() || endbound.isEmpty()) return text;
    // Bounds are found in the lower-cased copy but the cuts are made in text, so lowercasetext
    // must keep length and positions unchanged.
    const QString lower = lowercasetext(text);
    const QString start = lowercasetext(startbound);
    const QString end = lowercasetext(endbound);
    const qsizetype ls = start.size();
    const qsizetype le = end.size();
    QString out;
    qsizetype copied = 0;
    qsizetype i = lower.indexOf(start);
    while (i >= 0) {
        const qsizetype j = lower.indexOf(end, i + ls);
        // No end bound follows: no later start bound can find one either.
        if (j < 0) break;
        if (out.isNull()) out.reserve(text.size());
        if (withbounds) {
            out += QStringView(text).mid(copied, i - copied);
            copied = j + le;
        } else {
            out += QStringView(text).mid(copied, i + ls - copied);
            copied = j;
        }
        // Without withbounds the end bound stays open to the next search, so equal bounds chain:
        // "|a|b|" becomes "|||". With withbounds it is used up, and the result is "b|".
        i = lower.indexOf(start, copied);
    }
    // A cut moves `copied` past 0, as the bounds are not empty, so 0 means nothing was cut.
    if (copied == 0) return text;
    out += QStringView(text).mid(copied);
    return out;
}

namespace {

// The text without the lines `drop` picks, in one pass over its lines that looks at the stop
// after every line and reports its progress every 30,001 lines; a stop gives the text back as
// it came and counts nothing.
template <class Drop>
QString droplines(const QString& text, Drop&& drop, int* deleted, const StepProgress& progress,
                  const StopCheck& stopped)
{
    const QStringList lines = splitlines(text);
    QStringList kept;
    kept.reserve(lines.size());
    int removed = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (progress && i > 0 && i % progressstep == 0) {
            const int percent = roundhalfeven(double(i) * 100.0 / double(lines.size()));
            if (progress(QStringLiteral("удаление строк: ") + QString::number(percent) +
                         QStringLiteral("%")))
                return text;
        }
        if (drop(lines[i]))
            ++removed;
        else
            kept << lines[i];
        if (stopped && stopped()) return text;
    }
    // Added to the caller's counter, not assigned, so one counter can total several texts; a null
    // pointer means no count is wanted.
    if (deleted) *deleted += removed;
    return joinlines(kept);
}

} // namespace

QString deletelinescontaining(const QString& text, const QString& pattern, int* deleted,
                              const StepProgress& progress, const StopCheck& stopped)
{
    const QString lowerpattern = lowercasetext(pattern);
    return droplines(
        text,
        [&lowerpattern](const QString& line) {
            // An empty pattern is contained in every string and would delete all lines, so it
            // deletes none.
            return !lowerpattern.isEmpty() && lowercasetext(line).contains(lowerpattern);
        },
        deleted, progress, stopped);
}

QString deleteblanklinesbysteps(const QString& text, const StepProgress& progress,
                                const StopCheck& stopped)
{
    return droplines(
        text, [](const QString& line) { return isblankline(line); }, nullptr, progress, stopped);
}

QString deletelinesbylengthbysteps(const QString& text, int minlength, int maxlength,
                                   const StepProgress& progress, const StopCheck& stopped)
{
    return droplines(
        text,
        [minlength, maxlength](const QString& line) {
            // A limit of 0 is switched off. Lines exactly as long as a limit stay: with 10 and 80,
            // lengths 10 to 80 are kept.
            return (minlength != 0 && line.size() < minlength) ||
                   (maxlength != 0 && line.size() > maxlength);
        },
        nullptr, progress, stopped);
}

QString cutfromstart(const QString& text, const QString& bound, bool withbound)
{
    if (bound.isEmpty()) return text;
    const qsizetype p = lowercasetext(text).indexOf(lowercasetext(bound));
    if (p < 0) return text;
    return text.mid(withbound ? p + bound.size() : p);
}

QString cuttoend(const QString& text, const QString& bound, bool withbound)
{
    if (bound.isEmpty()) return text;
    const qsizetype p = lowercasetext(text).lastIndexOf(lowercasetext(bound));
    if (p < 0) return text;
    // The last occurrence counts here, where cutfromstart takes the first: "a--b--c" with "--"
    // becomes "a--b", or "a--b--" when the bound stays.
    return text.left(withbound ? p : p + bound.size());
}

// Finds the place for the snippet in up to four moves of P, a 1-based position that the snippet
// goes before: count characters outside tags, go to the next blank, leave a tag if inside one, and
// if asked go to the end of the sentence. A text that already holds the mark is returned
// unchanged.
QString insertmorebychars(const QString& text, const QString& snippet, int count,
                          bool aftersentence)
{
    if (text.contains(QLatin1String("<!--more-->"))) return text;
    const qsizetype len = text.size();
    // 1-based positions; position 0 reads the first character too.
    auto at = [&](qsizetype p) { return text[std::max<qsizetype>(p, 1) - 1]; };
    qsizetype P = std::max(count, 0);
    bool intag = false;
    // A character inside a tag pushes P on by one, so tags do not use up count. For "<b>ab cd" and
    // count 3, P grows from 3 to 6, the blank after "ab", and the snippet goes before it.
    for (qsizetype k = 0; k < P && k <= len && len > 0; ++k) {
        const QChar c = at(k);
        if (c == u'<') intag = true;
        if (c == u'>') intag = false;
        if (intag) ++P;
    }
    P = std::clamp<qsizetype>(P, 1, len + 1);
    if (!intag) {
        // Blanks inside a tag are passed over, so the tag is not split; without a blank P ends at
        // len + 1, behind the text.
        while (P <= len && !(at(P) == u' ' && !intag)) {
            if (at(P) == u'<')
                intag = true;
            else if (at(P) == u'>')
                intag = false;
            ++P;
        }
    }
    if (intag) {
        while (P <= len) {
            const QChar c = at(P);
            ++P;
            if (c == u'>') break;
        }
    }
    if (aftersentence && P >= 2) {
        const QChar before = at(P - 1);
        if (before != u'.' && before != u'!' && before != u'?') {
            // Looks for the first ".", "!" or "?" followed by a blank, CR or "<", so "3.14" is no
            // sentence end. That first one decides: if it is more than 500 characters on, P stays
            // where it was. "Ab cd. Ef" with count 2 goes from 3 to 7, behind the full stop.
            for (qsizetype f = P - 1; f < len; ++f) {
                const QChar c = at(f);
                if (c != u'.' && c != u'!' && c != u'?') continue;
                const QChar n = at(f + 1);
                if (n == u' ' || n == CR || n == u'<') {
                    if (f - P + 1 <= 500) P = f + 1;
                    break;
                }
            }
        }
    }
    QString out = text;
    out.insert(std::min(P - 1, len), snippet);
    return out;
}

QString insertheadingfromname(const QString& text, const QString& path, const QString& open,
                              const QString& close)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    const qsizetype dot = path.lastIndexOf(u'.');
    // A name needs a dot after the last separator: "docs/my text.txt" gives "my text",
    // "docs.old/readme" gives an empty name. Without a separator slash is -1 and the name starts
    // at 0.
    const QString name = dot > slash ? path.mid(slash + 1, dot - slash - 1) : QString();
    return open + trimtext(upperfirstletter(name)) + close + CRLF + text;
}

QString insertlines(const QString& text, const QString& addition, InsertPlace place, int lineindex,
                    const QString& containing)
{
    QStringList lines = splitlines(text);
    switch (place) {
    case InsertPlace::Start:
        lines.prepend(addition);
        break;
    case InsertPlace::End:
        lines.append(addition);
        break;
    case InsertPlace::AtLine:
        lines.insert(std::clamp<qsizetype>(lineindex, 0, lines.size()), addition);
        break;
    case InsertPlace::AfterLinesWith:
        if (containing.isEmpty()) break;
        // The second ++i steps over the inserted line; otherwise an addition that itself holds the
        // searched text would match for ever.
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].contains(containing)) lines.insert(++i, addition);
        break;
    }
    return joinlines(lines);
}

QString nextfilelines(const QStringList& lines, int n, int& cursor)
{
    QStringList taken;
    if (lines.isEmpty()) return QString();
    for (int i = 0; i < n; ++i) {
        // A cursor kept from a longer list starts again at 0. With three lines, n 2 and cursor 2,
        // the third and first lines are taken and cursor becomes 1.
        if (cursor < 0 || cursor >= lines.size()) cursor = 0;
        taken << lines[cursor];
        ++cursor;
        if (cursor >= lines.size()) cursor = 0;
    }
    return taken.join(CRLF);
}

void shufflefilelines(QStringList& lines, RandomSource& random)
{
    for (qsizetype i = 0; i < lines.size(); ++i) lines.swapItemsAt(i, random.below(lines.size()));
}

bool iswidewordchar(QChar c)
{
    return isrussianorlatinletter(c) || (c >= u'0' && c <= u'9');
}

// Moves the first heading to the top of the text, so that callers can take line one as the title.
// It looks for "<h" and a digit 1 to 9 within the first 3000 characters; when no heading is taken,
// an empty line is put there instead.
QString headingfromhtags(const QString& text)
{
    const qsizetype limit = std::min<qsizetype>(text.size(), 3000);
    bool intag = false;
    bool noletter = true;
    for (qsizetype p = 0; p < limit; ++p) {
        const QChar c = text[p];
        if (c == u'<' && p + 2 < text.size() && (text[p + 1] == u'h' || text[p + 1] == u'H') &&
            text[p + 2] >= u'1' && text[p + 2] <= u'9') {
            const qsizetype gt = text.indexOf(u'>', p + 2);
            if (gt < 0) break;
            const qsizetype a = text.indexOf(QLatin1String("</h"), gt);
            const qsizetype b = text.indexOf(QLatin1String("</H"), gt);
            const qsizetype close = a < 0 ? b : (b < 0 ? a : std::min(a, b));
            if (close >= 0) {
                // A letter outside tags before the heading means the text has already begun, so a
                // later heading is not taken as the title.
                if (!noletter) break;
                const QString inner = text.mid(gt + 1, close - gt - 1);
                const QString before = text.left(gt + 1);
                // `before` ends with the ">" of the opening tag, so its number of lines less one
                // is the index of the line with that tag. The whole line goes, including anything
                // else on it.
                qsizetype line = splitlines(before).size();
                if (!before.endsWith(LF) && !before.endsWith(CR)) --line;
                QStringList lines = splitlines(text);
                if (line >= 0 && line < lines.size()) lines.removeAt(line);
                lines.prepend(inner);
                return joinlines(lines);
            }
        }
        if (c == u'<')
            intag = true;
        else if (c == u'>')
            intag = false;
        else if (!intag && isrussianorlatinletter(c))
            noletter = false;
    }
    return CRLF + text;
}

TitleResult getheader17(const QString& text, const TitleOptions& o)
{
    switch (o.source) {
    case TitleSource::Line: {
        bool ok = false;
        // Lines are typed from 1: "2" gives index 1, "0" gives -1 and so no title, and text that
        // is no number means the first line.
        int k = wholenumber(o.line, &ok) - 1;
        if (!ok) k = 0;
        // The lines are looked at in place; only the rest of a removal is built.
        qsizetype count = 0;
        QStringView title;
        forlines(text, [&](QStringView line) {
            if (count++ == k) title = line;
        });
        if (k < 0 || k >= count) return {text, QString()};
        if (!o.removeline) return {text, title.toString()};
        if (crlfbreaksonly(text)) {
            // Lines with CR LF between them: the line goes with its break, and the last line
            // gets the break it may lack.
            const qsizetype start = title.data() - text.constData();
            // start is right only as long as forlines hands out views of text itself. The 2 is the
            // length of CR LF: for "a", "b", "c" joined by CR LF, removing "b" has start 3 and
            // after 6, so "c" follows the break behind "a".
            const qsizetype after = std::min(start + title.size() + 2, text.size());
            QString rest = text.left(start) + QStringView(text).mid(after);
            if (!rest.isEmpty() && !rest.endsWith(CRLF)) rest += CRLF;
            return {trimtext(rest), title.toString()};
        }
        QString rest;
        rest.reserve(text.size() + 2);
        qsizetype index = 0;
        forlines(text, [&](QStringView line) {
            if (index++ == k) return;
            rest += line;
            rest += CRLF;
        });
        return {trimtext(rest), title.toString()};
    }
    case TitleSource::HTags: {
        QStringList lines = splitlines(headingfromhtags(text));
        const QString title = lines.isEmpty() ? QString() : lines.first();
        if (!o.removeheading) return {joinlines(lines), title};
        if (!lines.isEmpty()) lines.removeFirst();
        return {joinlines(lines), title};
    }
    case TitleSource::Chars: {
        bool ok = false;
        qsizetype n = wholenumber(o.chars, &ok);
        if (!ok) return {text, QString()};
        // A count past the end is cut to the text; the loop then finishes the word, so "Hello
        // world" with 7 gives both words.
        n = std::clamp<qsizetype>(n, 0, text.size());
        while (n < text.size() && iswidewordchar(text[n])) ++n;
        return {text, text.left(n)};
    }
    }
    return {text, QString()};
}

QString dropquotes(const QString& text)
{
    QString out = text;
    out.remove(u'\'');
    out.remove(u'"');
    return out;
}

QString cleantitle(const QString& raw)
{
    return dropquotes(
        trimtext(deleteblanklines(htmltotext(raw, QString(), false, false, true, true))));
}

int tagcount(const QString& from, const QString& to, RandomSource& random)
{
    bool okfrom = false, okto = false;
    const int a = wholenumber(from, &okfrom);
    const int b = wholenumber(to, &okto);
    // The upper number is left out: "3" and "5" give 3 or 4. Fields that are no numbers, or are in
    // the wrong order, give 2 to 4. The subtraction is done in qsizetype because it could overflow
    // an int.
    if (okfrom && okto && b >= a) return a + int(random.below(qsizetype(b) - a));
    return 2 + int(random.below(3));
}

QString getkw(const QString& text, const QString& from, const QString& to,
              const QStringList& badwords, RandomSource& random)
{
    const int count = tagcount(from, to, random);
    struct Word {
        QString word;
        int count;
    };
    // The table keeps words in order of first appearance and index maps a word to its place in it.
    // The sort moves the entries, so index is not valid after it.
    std::vector<Word> table;
    QHash<QString, size_t> index;
    bool intag = false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'<') {
            intag = true;
        } else if (intag) {
            if (c == u'>') intag = false;
        } else if (isletter(c)) {
            qsizetype j = i;
            while (j < n && isletter(text[j])) ++j;
            const QString word = lowercasetext(text.mid(i, j - i));
            const auto it = index.constFind(word);
            if (it == index.constEnd()) {
                index.insert(word, table.size());
                table.push_back({word, 1});
            } else {
                ++table[*it].count;
            }
            i = j;
            continue;
        }
        ++i;
    }
    // Largest count first; equal counts keep the order of first appearance.
    std::stable_sort(table.begin(), table.end(),
                     [](const Word& x, const Word& y) { return x.count > y.count; });
    const QSet<QString> bad(badwords.begin(), badwords.end());
    QStringList tags;
    for (const Word& w : table) {
        if (tags.size() >= count) break;
        // Skipped words do not count towards the limit. Words here are lower-case, so a bad word
        // matches only if its entry is lower-case too.
        if (w.word.size() < 3 || bad.contains(w.word)) continue;
        tags << w.word;
    }
    return tags.join(u',');
}

QString getdesc17(const QString& text, const QString& count, const QString& skiplines,
                  bool tosentence)
{
    bool ok = false;
    int n = wholenumber(count, &ok);
    if (!ok) n = 200;
    int k = wholenumber(skiplines, &ok);
    if (!ok) k = 0;
    const QStringList lines = splitlines(text);
    const QString rest = k > 0 ? joinlines(lines.mid(std::min<qsizetype>(k, lines.size()))) : text;
    QString desc;
    bool intag = false;
    const qsizetype len = rest.size();
    for (qsizetype i = 0; i < len; ++i) {
        const QChar c = rest[i];
        if (c == u'<') {
            intag = true;
            continue;
        }
        if (intag) {
            if (c == u'>') intag = false;
            continue;
        }
        desc += c;
        // Below n characters only the end of the text can stop the loop; from n on it runs to the
        // next stopping place: a full stop before a blank or break, a line's end, or without
        // tosentence the end of the word. "Hello world" with 3 gives "Hello".
        if (desc.size() < n) continue;
        const QChar next = i + 1 < len ? rest[i + 1] : QChar();
        if (tosentence) {
            if (c == u'.' && (next == u' ' || next == LF || next == CR)) break;
            if (next == CR || next == LF) break;
        } else if (!iswidewordchar(next)) {
            break;
        }
    }
    QString cleaned =
        trimtext(deleteblanklines(htmltotext(desc, QString(), false, false, true, true)));
    // Comes after deleteblanklines, which needs the breaks; the result is a single line.
    cleaned.replace(CRLF, QStringLiteral(" "));
    return cleaned;
}

LineTake takeline(const QString& text, const QString& number)
{
    bool ok = false;
    const int k = wholenumber(number, &ok) - 1;
    QStringList lines = splitlines(text);
    // number counts from 1, so "0" fails like text that is no number or a line past the end; the
    // text then comes back unchanged.
    if (!ok || k < 0 || k >= lines.size()) return {false, QString(), text};
    const QString line = lines.takeAt(k);
    return {true, line, joinlines(lines)};
}

QString partnermapping(const QString& links, const QString& id)
{
    QStringList out;
    for (const QString& line : splitlines(links)) out << line + u'|' + line + id;
    return out.join(CRLF);
}

QString cleantagname(const QString& name)
{
    QString out = name;
    out.remove(u'<');
    out.remove(u'>');
    return out;
}

QString nextprojectimgtag(const QStringList& pictures, int& cursor, const PictureTagOptions& o)
{
    if (pictures.isEmpty()) return QString();
    // A cursor out of range starts again at the first picture. On return it points to the picture
    // for the next call.
    if (cursor < 0 || cursor >= pictures.size()) cursor = 0;
    const QString& entry = pictures[cursor];
    const qsizetype slash = std::max(entry.lastIndexOf(u'\\'), entry.lastIndexOf(u'/'));
    const QString address = (o.prefixon ? o.prefix : QString()) + entry.mid(slash + 1);
    if (++cursor >= pictures.size()) cursor = 0;
    return pictureimgtag(address, o);
}

QString pictureimgtag(const QString& address, const PictureTagOptions& o)
{
    QString align, before, after;
    if (o.floaton) {
        if (o.align == 0)
            align = QStringLiteral("align=\"left\" ");
        else if (o.align == 1)
            align = QStringLiteral("align=\"right\" ");
        else {
            before = QStringLiteral("<p><center>");
            after = QStringLiteral("</center></p>");
        }
    }
    if (o.codearound) {
        before += o.before;
        // The caller's code is nested inside the centring tags, so its closing part goes in front
        // of theirs.
        after = o.after + after;
    }
    QString style;
    if (o.marginson) {
        style = QStringLiteral("style=\"");
        if (!o.left.isEmpty())
            style += QStringLiteral("margin-left: ") + o.left + QStringLiteral("px; ");
        if (!o.right.isEmpty())
            style += QStringLiteral("margin-right: ") + o.right + QStringLiteral("px; ");
        if (!o.top.isEmpty())
            style += QStringLiteral("margin-top: ") + o.top + QStringLiteral("px; ");
        if (!o.bottom.isEmpty())
            style += QStringLiteral("margin-bottom: ") + o.bottom + QStringLiteral("px; ");
        style += QStringLiteral("\" ");
    }
    const QString extra = o.extraon ? o.extra : QString();
    const QString linestart = o.newline ? QString(LF) : QString();
    return linestart + before + QStringLiteral("<img src=\"") + address + QStringLiteral("\" ") +
           align + style + extra + QStringLiteral(">") + after;
}

QString insertprojectimages(const QString& text, const PictureInsertOptions& o,
                            const std::function<QString()>& nexttag)
{
    const QString lower = lowercasetext(text);
    if (o.skipwithimg && lower.contains(QLatin1String("<img"))) return text;
    if (o.skipimgbeforemore) {
        QString head = lower;
        const qsizetype more = head.indexOf(QLatin1String("<!--more-->"));
        // The "<" of the mark is all that is kept of it, so only pictures before it are seen.
        // Without the mark head is the whole text.
        if (more >= 0) head.truncate(more + 1);
        if (head.contains(QLatin1String("<img"))) return text;
    }
    bool ok = false;
    int start = wholenumber(o.start, &ok);
    if (!ok) start = 0;
    int n = wholenumber(o.interval, &ok);
    if (!ok) n = 25;
    if (n == 0) n = 1;
    QString out = text;
    qint64 lines = 0;
    qint64 paragraphs = 0;
    // 1-based positions; position 0 reads the first character too.
    for (qsizetype p = 0; p < out.size(); ++p) {
        // out grows while it is walked: after an insertion the walk goes on through the new tag,
        // and the line feed it was put before is read again and counts towards the next interval.
        const QChar c = out[std::max<qsizetype>(p, 1) - 1];
        bool insert = false;
        if (c == LF) ++lines;
        if (o.every && lines > start) {
            if (c == LF) ++paragraphs;
            if (paragraphs > n) {
                paragraphs = 0;
                insert = true;
            }
        }
        if (lines == start) {
            // Stepping past start makes this a one-time case. With start 2 the tag goes in front
            // of the second line feed, at the end of line two; with 0, and a text that does not
            // begin with a line feed, it goes before the first character.
            ++lines;
            insert = true;
        }
        if (insert) out.insert(std::max<qsizetype>(p - 1, 0), nexttag());
    }
    return out;
}

} // namespace hv::workbench
