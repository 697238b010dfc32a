#include "text/macros/macro_values.h"

#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/macros/macro_scanner.h"
#include "text/macros/user_marks.h"

#include <QSet>

#include <cstring>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace hv {

namespace {

bool isdigit09(QChar c)
{
    return c >= u'0' && c <= u'9';
}

MacroForm valueblockform(const char16_t* open, const char16_t* close)
{
    MacroForm f;
    f.open = QString::fromUtf16(open);
    f.close = QString::fromUtf16(close);
    return f;
}

// ---- "[DIGIFILTER]" ----

enum class Comparison { none, more, equal, less };

// The first "." and every digit of the text, padded to a whole decimal ("." -> "0.0").
// With `op`, the walk stops at the first ">", "=" or "<", which it reports, leaving the rest.
QString readnumber(QStringView text, Comparison* op = nullptr, QStringView* rest = nullptr)
{
    QString number;
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (op && (c == u'>' || c == u'=' || c == u'<')) {
            *op = c == u'>' ? Comparison::more : c == u'=' ? Comparison::equal : Comparison::less;
            *rest = text.mid(i + 1);
            break;
        }
        if (c == u'.' && !point) {
            point = true;
            number += c;
        } else if (isdigit09(c)) {
            number += c;
        }
    }
    if (number.startsWith(u'.')) number.prepend(u'0');
    if (number.endsWith(u'.')) number.append(u'0');
    return number;
}

// Compares two decimals of digits and at most one "." exactly, however long they are.
int comparedecimals(const QString& a, const QString& b)
{
    auto split = [](const QString& s) {
        const qsizetype dot = s.indexOf(u'.');
        QStringView whole = dot >= 0 ? QStringView(s).left(dot) : QStringView(s);
        QStringView fraction = dot >= 0 ? QStringView(s).mid(dot + 1) : QStringView();
        while (!whole.isEmpty() && whole.front() == u'0') whole = whole.mid(1);
        while (!fraction.isEmpty() && fraction.back() == u'0') fraction.chop(1);
        return std::pair{whole, fraction};
    };
    const auto [wa, fa] = split(a);
    const auto [wb, fb] = split(b);
    if (wa.size() != wb.size()) return wa.size() < wb.size() ? -1 : 1;
    if (const int c = wa.compare(wb); c != 0) return c < 0 ? -1 : 1;
    const int c = fa.compare(fb); // digits compare like the numbers they start
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// ---- "<TOPRICE" ----

// A decimal with "," as separator (optional sign and exponent); the process locale plays no
// part.
std::optional<double> readdecimal(const QString& text)
{
    QString s = text;
    s.replace(u',', u'.');
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A price in the shortest decimal form with up to 15 significant digits, "," before the
// fraction, never an exponent: 1e15 is "1000000000000000", 1e-5 is "0,00001".
QString writeprice(double value)
{
    if (value == 0) return QStringLiteral("0"); // no "-0"
    // The digits and the exponent of the value rounded to 15 significant digits.
    const QString e = QString::number(value, 'e', 14);
    const qsizetype at = e.indexOf(u'e');
    QString digits;
    for (QChar c : QStringView(e).left(at))
        if (isdigit09(c)) digits += c;
    const int exponent = QStringView(e).mid(at + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(u'0')) digits.chop(1);
    QString out = value < 0 ? QStringLiteral("-") : QString();
    const qsizetype whole = exponent + 1; // digits before the separator
    if (whole <= 0) {
        out += QStringLiteral("0,") + QString(-whole, u'0') + digits;
    } else if (whole >= digits.size()) {
        out += digits + QString(whole - digits.size(), u'0');
    } else {
        out += digits.left(whole) + u',' + digits.mid(whole);
    }
    return out;
}

// ---- `texttodigits` ----

int letternumber(QChar c)
{
    // The table in the order the numbers run; every letter sits below U+0460.
    static const auto table = [] {
        std::array<unsigned char, 0x460> t{};
        const char16_t russian[] = u"абвгдеёжзийклмнопрстуфхцчшщыьэъюя";
        const char16_t latin[] = u"abcdefghijklmnoprstuqvwxy";
        for (int i = 0; russian[i]; ++i) t[russian[i]] = static_cast<unsigned char>(i + 1);
        for (int i = 0; latin[i]; ++i) t[latin[i]] = static_cast<unsigned char>(i + 41);
        t[u'z'] = 77;
        return t;
    }();
    return c.unicode() < table.size() ? table[c.unicode()] : 0;
}

// Shortens the digits to nine: delete the digit at the position (from 2, 1-based), step one
// further, and start again at 1 once the position reaches the end. Each round of that walk
// keeps every other digit, so it is done a round at a time.
std::vector<char16_t> shortendigits(std::vector<char16_t> s)
{
    qsizetype p = 2;
    while (s.size() >= 10) {
        const qsizetype length = qsizetype(s.size());
        std::vector<char16_t> t(s.begin(), s.begin() + (p - 1));
        qsizetype j = p - 1; // 0-based index of the next deletion
        qsizetype deleted = 0;
        for (;;) {
            if (length - deleted < 10) {
                t.insert(t.end(), s.begin() + j, s.end());
                break;
            }
            ++deleted; // s[j] goes
            if (p + deleted >= length - deleted) {
                t.insert(t.end(), s.begin() + j + 1, s.end());
                p = 1;
                break;
            }
            t.push_back(s[j + 1]);
            j += 2;
        }
        s = std::move(t);
    }
    return s;
}

} // namespace

QString expanddigifiltermacro(const QString& text, DocumentValues& values)
{
    values.digifilter_passed = true;
    bool equal = false;
    const QString result = expandmacro(
        text, valueblockform(u"[DIGIFILTER]", u"[/DIGIFILTER]"), [&](const MacroUse& use) {
            const QString condition = use.text.toString().replace(u',', u'.');
            Comparison op = Comparison::none;
            QStringView rest;
            const QString left = readnumber(condition, &op, &rest);
            if (op == Comparison::none || left.isEmpty()) return QString();
            const QString right = readnumber(rest);
            if (right.isEmpty()) return QString();
            const int c = comparedecimals(left, right);
            if (op == Comparison::more && c <= 0) values.digifilter_passed = false;
            if (op == Comparison::less && c >= 0) values.digifilter_passed = false;
            if (op == Comparison::equal && c == 0) equal = true;
            return QString();
        });
    if (equal) values.digifilter_passed = true;
    return result;
}

QString multiplyprice(const QString& content)
{
    const qsizetype gt = content.indexOf(u'>');
    double factor = 1;
    if (gt >= 0) {
        const QStringView head = QStringView(content).left(gt);
        if (const qsizetype star = head.indexOf(u'*'); star >= 0) {
            const QString factortext = trimtext(head.mid(star + 1).toString().replace(u'.', u','));
            if (const auto f = readdecimal(factortext); f && !factortext.isEmpty()) factor = *f;
        }
    }
    QString value;
    for (QChar c : QStringView(content).mid(gt + 1))
        if (isdigit09(c) || c == u',' || c == u'.') value += c == u'.' ? QChar(u',') : c;
    qsizetype from = 0;
    qsizetype to = value.size();
    while (from < to && value[from] == u',') ++from;
    while (to > from && value[to - 1] == u',') --to;
    value = value.mid(from, to - from);
    const auto number = readdecimal(value);
    if (!number || value.isEmpty()) return value;
    const double product = *number * factor;
    if (!std::isfinite(product)) return value;
    // Whole cents; a product too large to count in cents has no fraction left to round.
    const double cents = product * 100;
    return writeprice(std::isfinite(cents) ? std::nearbyint(cents) / 100 : product);
}

QString expandtopricemacro(const QString& text)
{
    return expandmacro(text, valueblockform(u"<TOPRICE", u"</TOPRICE>"),
                       [](const MacroUse& use) { return multiplyprice(use.text.toString()); });
}

QString texttodigits(const QString& text)
{
    std::vector<char16_t> digits;
    for (QChar c : lowercasetext(text)) {
        if (isdigit09(c)) {
            digits.push_back(c.unicode());
        } else if (const int n = letternumber(c)) {
            if (n >= 10) digits.push_back(char16_t(u'0' + n / 10));
            digits.push_back(char16_t(u'0' + n % 10));
        }
    }
    std::uint64_t sum = 0;
    for (char16_t d : digits) sum += d - u'0';
    std::uint64_t number = 0;
    for (char16_t d : shortendigits(std::move(digits))) number = number * 10 + (d - u'0');
    return QString::number(number + sum);
}

QString expandstrtointidmacro(const QString& text)
{
    return expandmacro(text, valueblockform(u"<STRTOINTID>", u"</STRTOINTID>"),
                       [](const MacroUse& use) { return texttodigits(use.text.toString()); });
}

QString expandwebasystimgmacro(const QString& text)
{
    MacroForm form = valueblockform(u"[WEBASYSTIMG(", u"[/WEBASYSTIMG]");
    form.argument = MacroArgument::inside;
    form.argumentend = QStringLiteral(")]");
    return expandmacro(text, form, [](const MacroUse& use) {
        const qsizetype dot = use.text.lastIndexOf(u'.');
        if (dot < 0) return QString();
        const QStringView base = use.text.left(dot);
        const QStringView ext = use.text.mid(dot);
        QString names;
        for (const char* variant : {"", "_thm", "_enl"}) {
            if (*variant) names += use.argument;
            names += base;
            names += QLatin1StringView(variant);
            names += ext;
        }
        return names;
    });
}

QString expandexturlsmacro(const QString& pagecode, const QString& text, const QString& pageaddress)
{
    // In a run only the user's "[EXTURLS]" (user_marks.h).
    const QString tag = macroopener(u"[EXTURLS]");
    if (!text.contains(tag)) return text;

    QString address = replaceall(pageaddress, QStringLiteral("&amp;"), QStringLiteral("&"));
    address.remove(u';');
    QString host = address;
    for (const char* prefix : {"http://", "https://", "www."})
        if (host.startsWith(QLatin1StringView(prefix))) host.remove(0, qsizetype(strlen(prefix)));
    if (const qsizetype slash = host.indexOf(u'/'); slash >= 0) host.truncate(slash);

    // Tags and attributes are matched in a lower-cased copy (same length), values taken from
    // the code itself.
    const QString low = lowercasetext(pagecode);
    const qsizetype n = low.size();
    QStringList found;
    qsizetype href = -2; // the next "href=" at or after the walk; -2: not looked for yet
    for (qsizetype i = 0; (i = low.indexOf(u'<', i)) >= 0;) {
        if (QStringView(low).mid(i).startsWith(u"<!--")) {
            // Walked position by position, the "-->" may begin inside the "<!--" itself:
            // "<!-->" opens and ends a comment.
            const qsizetype end = low.indexOf(QLatin1StringView("-->"), i + 1);
            if (end < 0) break;
            i = end + 3;
            continue;
        }
        if (!QStringView(low).mid(i).startsWith(u"<a ")) {
            ++i;
            continue;
        }
        const qsizetype after = i + 3;
        const qsizetype gt = QStringView(low).mid(after, 300).indexOf(u'>');
        if (gt >= 0 && QStringView(low).mid(after, gt).contains(u"rel=\"nofollow\"")) {
            i = after;
            continue;
        }
        if (href != -1 && href < after) href = low.indexOf(QLatin1StringView("href="), after);
        if (href < 0) break; // no link can follow
        qsizetype v = href + 5;
        if (v < n && (pagecode[v] == u'"' || pagecode[v] == u'\'')) ++v;
        qsizetype e = v;
        while (e < n && pagecode[e] != u'"' && pagecode[e] != u'\'' && pagecode[e] != u'>' &&
               pagecode[e] != u' ' && pagecode[e] != u'\t')
            ++e;
        found.append(pagecode.mid(v, e - v));
        i = e;
    }

    QStringList lines;
    QSet<QString> seen;
    for (const QString& link : found) {
        if (link.size() < 3 || seen.contains(link)) continue;
        seen.insert(link);
        if (!link.contains(QLatin1StringView("http"))) continue;
        if (!host.isEmpty() && link.contains(host)) continue;
        bool file = false;
        for (const char* ending : {".css", ".jpg", ".png", ".gif", ".js"})
            file = file || link.endsWith(QLatin1StringView(ending));
        if (file) continue;
        QString cleaned = replaceall(link, QStringLiteral("&amp;"), QStringLiteral("&"));
        cleaned.remove(u';');
        lines.append(address + u';' + cleaned);
    }
    return replaceall(text, tag, lines.join(CRLF));
}

} // namespace hv
