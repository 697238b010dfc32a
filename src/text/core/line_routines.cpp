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
    // The five steps in one pass over the lines as views into the text; the result is the same
    // as running them one after another, without splitting the text five times.
    std::vector<QStringView> lines;
    forlines(text, [&](QStringView line) { lines.push_back(line); });
    const auto blank = [](QStringView line) {
        return std::all_of(line.begin(), line.end(), [](QChar c) { return isblankchar(c); });
    };
    size_t first = 0;
    while (first < lines.size() && blank(lines[first])) ++first;
    size_t end = lines.size();
    while (end > first && blank(lines[end - 1])) --end;
    QString out;
    out.reserve(text.size());
    for (size_t k = first; k < end; ++k) {
        const QStringView l = lines[k];
        qsizetype a = 0, b = l.size();
        while (a < b && isblankchar(l[a])) ++a;
        if (a == b) {
            out += l; // a blank line between two others keeps its blanks
        } else {
            while (b > a && isblankchar(l[b - 1])) --b;
            out += l.mid(a, b - a);
        }
        if (k + 1 < end) out += CRLF;
    }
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
