/*
 * Makes addresses and search words fit to send: hosts in the ".рф" zone become Punycode, other
 * Russian letters percent-encoded UTF-8. encodeurl first hands the address to makehostascii, which
 * cuts out the host and passes its labels down to punycodeencode, and only then percent-encodes
 * what is left. A host already in percent form would no longer match the zone.
 * percentencodecyrillic is a separate path for query text that shares just the letter test and the
 * byte writer.
 */
#include "text/url/url_encoding.h"

#include "text/core/letter_case.h"
#include "text/core/text_core.h"

#include <cstdint>
#include <limits>

namespace hv {

namespace {

// Ё (U+0401) and ё (U+0451) lie outside the run from А to я and need their own tests. Other
// Cyrillic letters, such as U+0456, give false and pass through both percent encoders as they are.
bool isrussianletter(char16_t u)
{
    return (u >= 0x0410 && u <= 0x044F) || u == 0x0401 || u == 0x0451;
}

void appendpercentutf8(QString& out, QChar c)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = QString(c).toUtf8();
    for (const char b : bytes) {
        // Without the unsigned cast a byte from 0x80 up could be negative and index before the
        // table. А has the bytes D0 90 and gives "%D0%90".
        const auto v = static_cast<unsigned char>(b);
        out += u'%';
        out += QLatin1Char(hex[v >> 4]);
        out += QLatin1Char(hex[v & 15]);
    }
}

// RFC 3492 parameters.
constexpr uint32_t base = 36, tmin = 1, tmax = 26, skew = 38, damp = 700;
constexpr uint32_t initial_bias = 72, initial_n = 0x80;
constexpr uint32_t maxint = std::numeric_limits<uint32_t>::max();

char encodedigit(uint32_t d)
{
    return char(d < 26 ? 'a' + d : '0' + (d - 26));
}

// Sets the bias for the next number from the size of the last one. For delta 960, one point and
// firsttime: 960 / 700 = 1, plus 1 / 1 makes 2, the loop is skipped, and 36 * 2 / (2 + 38) = 1.
uint32_t adapt(uint32_t delta, uint32_t numpoints, bool firsttime)
{
    delta = firsttime ? delta / damp : delta >> 1;
    delta += delta / numpoints;
    uint32_t k = 0;
    while (delta > ((base - tmin) * tmax) / 2) {
        delta /= base - tmin;
        k += base;
    }
    return k + (base - tmin + 1) * delta / (delta + skew);
}

} // namespace

PunycodeStatus punycodeencode(const QString& input, qsizetype& outputlength, char* output)
{
    const qsizetype capacity = outputlength;
    qsizetype out = 0;
    const auto put = [&](char c) {
        // A counting run has no buffer, so capacity is ignored and it cannot end in
        // punycode_big_output.
        if (output && out >= capacity) return false;
        if (output) output[out] = c;
        ++out;
        return true;
    };

    for (const QChar c : input)
        if (c.unicode() < 0x80 && !put(char(c.unicode()))) return punycode_big_output;

    const auto inputlength = static_cast<uint32_t>(input.size());
    uint32_t h = static_cast<uint32_t>(out);
    const uint32_t b = h;
    if (b > 0 && !put('-')) return punycode_big_output;

    uint32_t n = initial_n, delta = 0, bias = initial_bias;
    while (h < inputlength) {
        uint32_t m = maxint;
        for (const QChar c : input)
            if (c.unicode() >= n && c.unicode() < m) m = c.unicode();
        // Dividing first checks that the sum below fits 32 bits without overflowing in the check
        // itself. For "рф" m is 0x440, so delta becomes (0x440 - 0x80) * 1 = 960.
        if (m - n > (maxint - delta) / (h + 1)) return punycode_overflow;
        delta += (m - n) * (h + 1);
        n = m;
        for (const QChar c : input) {
            if (c.unicode() < n && ++delta == 0) return punycode_overflow;
            if (c.unicode() == n) {
                uint32_t q = delta;
                for (uint32_t k = base;; k += base) {
                    // With delta 960 and bias 72, t is 1, 1 and 26; q goes 960, 27, 0 and the
                    // digits 15, 27, 0 write "p1a". ф then adds "i".
                    const uint32_t t = k <= bias ? tmin : k >= bias + tmax ? tmax : k - bias;
                    if (q < t) break;
                    if (!put(encodedigit(t + (q - t) % (base - t)))) return punycode_big_output;
                    q = (q - t) / (base - t);
                }
                if (!put(encodedigit(q))) return punycode_big_output;
                bias = adapt(delta, h + 1, h == b);
                delta = 0;
                ++h;
            }
        }
        ++delta;
        ++n;
    }
    outputlength = out;
    return punycode_success;
}

QString encodeidnlabel(const QString& label, bool dotfollows)
{
    const QString dot = dotfollows ? QStringLiteral(".") : QString();
    bool ascii = true;
    for (const QChar c : label)
        if (c.unicode() >= 0x80) ascii = false;
    if (ascii) return label + dot;

    qsizetype length = 0;
    if (punycodeencode(label, length, nullptr) != punycode_success) return label + dot;
    // The counting run gave the exact size, which also serves as the capacity of the second run.
    QByteArray buffer(length, '\0');
    if (punycodeencode(label, length, buffer.data()) != punycode_success) return label + dot;
    return QStringLiteral("xn--") + QString::fromLatin1(buffer.constData(), length) + dot;
}

QString encodeidnhost(const QString& host)
{
    if (host.isEmpty()) return QString();
    const QStringList labels = host.split(u'.');
    QString out;
    for (qsizetype i = 0; i < labels.size(); ++i)
        out += encodeidnlabel(labels[i], i + 1 < labels.size());
    return out;
}

QString makehostascii(const QString& address)
{
    QString copy = replaceall(address, QStringLiteral("\\"), QStringLiteral("/"));
    QString prefix;
    for (const QString& scheme : {QStringLiteral("http://"), QStringLiteral("https://")}) {
        if (copy.startsWith(scheme)) {
            prefix = scheme;
            copy = copy.mid(scheme.size());
        }
    }
    if (copy.startsWith(QStringLiteral("www."))) {
        prefix += QStringLiteral("www.");
        copy = copy.mid(4);
    }

    const qsizetype slash = copy.indexOf(u'/');
    const QString host = slash < 0 ? copy : copy.left(slash);
    const QString rest = slash < 0 ? QString() : copy.mid(slash + 1);

    const qsizetype lastdot = host.lastIndexOf(u'.');
    const QString zone = lastdot < 0 ? host : host.mid(lastdot);
    if (lowercasetext(zone) != QStringLiteral(u".рф")) return address;
    if (lastdot == 0) return address;

    // rest starts after the first slash, so the one written here is not doubled: "пример.рф" gains
    // a slash, "пример.рф/a" keeps its one.
    return prefix + encodeidnhost(host.left(lastdot)) + QStringLiteral(".xn--p1ai/") + rest;
}

QString encodeurl(const QString& address)
{
    // Ё and ё go out as their own UTF-8 forms: writing them as Е and е would request another
    // address.
    const QString ascii = makehostascii(address);
    QString out;
    out.reserve(ascii.size());
    // A "%" is copied, so an address that is already percent-encoded is not encoded twice.
    for (const QChar c : ascii) {
        if (isrussianletter(c.unicode()))
            appendpercentutf8(out, c);
        else if (c == u' ')
            out += QStringLiteral("%20");
        else
            out += c;
    }
    return out;
}

QString percentencodecyrillic(const QString& text)
{
    QString out;
    out.reserve(text.size() * 3);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // "+" goes out as "%2B", which keeps it apart from the "+" that stands for a space; "%" is
        // left out so that ready percent forms survive.
        const bool punctuation = u >= 0x21 && u <= 0x7E && u != u'%' && !(u >= u'0' && u <= u'9') &&
                                 !(u >= u'A' && u <= u'Z') && !(u >= u'a' && u <= u'z');
        if (isrussianletter(u) || punctuation)
            appendpercentutf8(out, c);
        else if (u == u' ')
            out += u'+';
        else
            out += c;
    }
    return out;
}

} // namespace hv
