#pragma once
// Windows-1251 ("ANSI" throughout the program), from our own table and never from the process
// locale. Decoding is bijective on all 256 bytes: the one unassigned byte 0x98 maps to U+0098
// and back. Characters outside the table encode as "?".

#include <QByteArray>
#include <QString>

namespace hv {

QString decode1251(const QByteArray& bytes);
QByteArray encode1251(const QString& text);
QByteArray encode1251(QStringView text);
// The text's Windows-1251 bytes put at the end of `out`.
void append1251(QByteArray& out, QStringView text);
// The Unicode character for one byte.
QChar char1251(unsigned char byte);

} // namespace hv
