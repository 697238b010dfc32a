#include "text/core/letter_case.h"

namespace hv {

QChar lowerchar(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z') return QChar(char16_t(u + 32));
    if (u >= 0x0410 && u <= 0x042F) return QChar(char16_t(u + 0x20));
    if (u == 0x0401) return QChar(char16_t(0x0451));
    return c;
}

QChar upperchar(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z') return QChar(char16_t(u - 32));
    if (u >= 0x0430 && u <= 0x044F) return QChar(char16_t(u - 0x20));
    if (u == 0x0451) return QChar(char16_t(0x0401));
    return c;
}

QString lowercasetext(const QString& text)
{
    QString out = text;
    for (QChar& c : out) c = lowerchar(c);
    return out;
}

QString touppercase(const QString& text)
{
    QString out = text;
    for (QChar& c : out) c = upperchar(c);
    return out;
}

QString upperfirstletter(const QString& text)
{
    if (text.isEmpty()) return text;
    QString out = text;
    out[0] = upperchar(out[0]);
    return out;
}

QString capitalizefirst(const QString& text)
{
    return upperfirstletter(text);
}

QString lowerandcapitalize(const QString& text)
{
    return upperfirstletter(lowercasetext(text));
}

} // namespace hv
