#pragma once
// The program's own letter case: only the 33 Russian and 26 Latin letters ever change,
// whatever the locale.

#include <QString>

namespace hv {

QChar lowerchar(QChar c);
QChar upperchar(QChar c);
QString lowercasetext(const QString& text);
QString touppercase(const QString& text);
QString upperfirstletter(const QString& text);
QString capitalizefirst(const QString& text);
QString lowerandcapitalize(const QString& text);

} // namespace hv
