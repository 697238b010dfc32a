#include "text/core/line_routines.h"

#include "text/core/text_core.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <vector>

namespace hv {

QString deleteleadingblanklines(const QString& text)
{
    QStringList lines = splitlines(text);
    qsizetype first = 0;
    while (first < lines.size() && isblankline(lines[first])) ++first;
    lines.erase(lines.begin(), lines.begin() + first);
    return joinlines(lines);
}

QString deletetrailingblanklines(const QString& text)
{
    QStringList lines = splitlines(text);
    qsizetype end = lines.size();
    while (end > 0 && isblankline(lines[end - 1])) --end;
    lines.erase(lines.begin() + end, lines.end());
    return joinlines(lines);
}

QString trimlinesleft(const QString& text)
{
    QStringList lines = splitlines(text);
    for (QString& l : lines) {
        qsizetype i = 0;
        while (i < l.size() && isblankchar(l[i])) ++i;
        if (i < l.size()) l.remove(0, i);
    }
    return joinlines(lines);
}

QString trimlinesright(const QString& text)
{
    QStringList lines = splitlines(text);
    for (QString& l : lines) {
        qsizetype end = l.size();
        while (end > 0 && isblankchar(l[end - 1])) --end;
        if (end > 0) l.truncate(end);
    }
    return joinlines(lines);
}

QString dropfinalcrlf(const QString& text)
{
    if (text.size() >= 2 && text.endsWith(CRLF)) return text.left(text.size() - 2);
    return text;
}

bool isblanktext(QStringView text)
{
    for (const QChar c : text) {
        if (c == QChar(0)) return true;
        if (!isblankchar(c)) return false;
    }
    return true;
}

QString trimtext(const QString& text)
{
    // The five steps in one pass: the blank lines at both ends go with the blanks around the
    // first and last characters that are not blank; between them only the ends of each line
    // and its break are looked at, and runs that stay as they are copied whole. A text that
    // needs nothing is given back as it is, without a copy.
    qsizetype n = text.indexOf(QChar(0));
    if (n < 0) n = text.size();
    const char16_t* t = reinterpret_cast<const char16_t*>(text.constData());
    const auto blank = [](char16_t c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
    };
    qsizetype first = 0;
    while (first < n && blank(t[first])) ++first;
    if (first == n) return QString();
    qsizetype end = n;
    while (blank(t[end - 1])) --end;
    // From here on every line break is followed by a character that is not blank, before `end`.
    const QStringView body = QStringView(text).left(end);
    QString out;
    bool changed = false;
    qsizetype pending = first; // start of the input not yet copied, which stays as it is
    const auto keep = [&](qsizetype upto) {
        if (!changed) out.reserve(end - first + 16);
        changed = true;
        out.append(body.mid(pending, upto - pending));
    };
    for (qsizetype start = first;;) {
        const qsizetype stop = findanyof(body, start, u"\r\n");
        qsizetype a = start, b = stop;
        while (a < b && (t[a] == u' ' || t[a] == u'\t')) ++a;
        // A line of blanks between two others keeps them.
        if (a < b)
            while (t[b - 1] == u' ' || t[b - 1] == u'\t') --b;
        else
            a = start, b = stop;
        if (a != start || b != stop) {
            keep(start);
            out.append(body.mid(a, b - a));
            pending = stop;
        }
        if (stop >= end) break;
        const bool crlf = t[stop] == u'\r' && t[stop + 1] == u'\n';
        const qsizetype next = stop + (crlf ? 2 : 1);
        if (!crlf) {
            keep(stop);
            out.append(CRLF);
            pending = next;
        }
        start = next;
    }
    if (!changed) return first == 0 && end == text.size() ? text : text.mid(first, end - first);
    keep(end);
    return out;
}

QString deleteblanklines(const QString& text)
{
    QStringList lines = splitlines(text);
    lines.removeIf([](const QString& l) { return isblankline(l); });
    return joinlines(lines);
}

QString deletelinesbylength(const QString& text, int minlength, int maxlength)
{
    QStringList lines = splitlines(text);
    if (minlength != 0) lines.removeIf([&](const QString& l) { return l.size() < minlength; });
    if (maxlength != 0) lines.removeIf([&](const QString& l) { return l.size() > maxlength; });
    return joinlines(lines);
}

namespace {

QCollator makerucollator()
{
    QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    c.setNumericMode(false);
    c.setIgnorePunctuation(false);
    return c;
}

} // namespace

int comparetextci(const QString& a, const QString& b)
{
    // Each thread builds a collator of its own: copies of one QCollator share its ICU state,
    // and their first use sets that state up in every copying thread at once.
    thread_local const QCollator local = makerucollator();
    return local.compare(a, b);
}

QString sortuniquelines(const QString& text)
{
    const QStringList lines = splitlines(text);
    std::vector<qsizetype> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so that of lines comparing equal the earliest in the input leads its group.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype x, qsizetype y) {
        return comparetextci(lines[x], lines[y]) < 0;
    });
    QStringList out;
    for (qsizetype idx : order) {
        if (!out.isEmpty() && comparetextci(out.last(), lines[idx]) == 0) continue;
        out.append(lines[idx]);
    }
    return joinlines(out);
}

QString normalizecommalist(const QString& list)
{
    const QStringList items = splitlines(replaceall(list, QStringLiteral(","), CRLF));
    QStringList kept;
    for (const QString& item : items) {
        QString t = trimtext(item);
        if (!t.isEmpty()) kept.append(t);
    }
    if (kept.isEmpty()) return list;
    return kept.join(QLatin1Char(','));
}

int containstext(const QString& part, const QString& text)
{
    if (part.isEmpty()) return 0;
    // Removing the first occurrence and searching again from the start is the same as
    // streaming the text through a stack and dropping the part whenever the stack ends with
    // it: the stack never holds an occurrence, so the first one ends at the earliest place.
    const qsizetype m = part.size();
    QString stack;
    stack.reserve(text.size());
    int count = 0;
    for (QChar c : text) {
        stack.append(c);
        if (stack.size() >= m && QStringView(stack).right(m) == part) {
            stack.chop(m);
            ++count;
        }
    }
    return count;
}

bool isletter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= 0x0410 && u <= 0x044F) ||
           u == 0x0451 || u == 0x0456 || u == 0x0457 || u == 0x0454 || u == 0x0406 || u == 0x0407 ||
           u == 0x0404;
}

bool isdigitchar(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isletter(const QString& ch)
{
    return !ch.isEmpty() && isletter(ch[0]);
}
bool isdigitchar(const QString& ch)
{
    return !ch.isEmpty() && isdigitchar(ch[0]);
}

QString getnthword(const QString& text, int index)
{
    if (index < 0) index = 0;
    int k = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isword = [&](qsizetype j) { return isletter(text[j]) || isdigitchar(text[j]); };
    while (i < n) {
        while (i < n && !isword(i)) ++i;
        if (i >= n) break;
        const qsizetype start = i;
        while (i < n && isword(i)) ++i;
        if (k == index) return text.mid(start, i - start);
        ++k;
    }
    return QString();
}

} // namespace hv
