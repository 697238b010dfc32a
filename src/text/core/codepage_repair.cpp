#include "text/core/codepage_repair.h"

#include "text/core/codec1251.h"

#include <QHash>

namespace hv {

namespace {

// The 66 Russian letters: А..Е Ё Ж..Я, then а..е ё ж..я.
QString russianletters()
{
    QString s;
    for (char16_t u = 0x0410; u <= 0x042F; ++u) {
        s += QChar(u);
        if (u == 0x0415) s += QChar(0x0401);
    }
    for (char16_t u = 0x0430; u <= 0x044F; ++u) {
        s += QChar(u);
        if (u == 0x0435) s += QChar(0x0451);
    }
    return s;
}

// The published KOI8-R byte of each Russian letter, in the order above.
unsigned char koi8rbyte(QChar letter)
{
    // Letters of 0xC0..0xDF (small) in KOI8-R order; the capitals are the same order at 0xE0.
    static const QString order = QStringLiteral("юабцдефгхийклмнопярстужвьызшэщчъ");
    const char16_t u = letter.unicode();
    if (u == 0x0451) return 0xA3;
    if (u == 0x0401) return 0xB3;
    if (u >= 0x0430) return static_cast<unsigned char>(0xC0 + order.indexOf(letter));
    return static_cast<unsigned char>(0xE0 + order.indexOf(QChar(char16_t(u + 0x20))));
}

// The published ISO-8859-5 byte of each Russian letter.
unsigned char iso88595byte(QChar letter)
{
    const char16_t u = letter.unicode();
    if (u == 0x0401) return 0xA1;
    if (u == 0x0451) return 0xF1;
    return static_cast<unsigned char>(0xB0 + (u - 0x0410));
}

// Mis-read character → letter: the character Windows-1251 gives the letter's byte.
using RepairTable = QHash<char16_t, QChar>;

RepairTable buildtable(unsigned char (*byteof)(QChar))
{
    RepairTable table;
    for (QChar letter : russianletters()) table.insert(char1251(byteof(letter)).unicode(), letter);
    return table;
}

QString repair(const QString& text, const RepairTable& table)
{
    QString out = text;
    for (QChar& c : out) c = table.value(c.unicode(), c);
    return out;
}

} // namespace

QString koitowin(const QString& text)
{
    static const RepairTable table = buildtable(koi8rbyte);
    return repair(text, table);
}

QString isotowin(const QString& text)
{
    static const RepairTable table = buildtable(iso88595byte);
    return repair(text, table);
}

} // namespace hv
