#pragma once
// Repair of Russian pages in KOI8-R or ISO-8859-5 whose bytes were decoded as Windows-1251:
// each of the 66 mis-read characters is turned back into the Russian letter it stands for.
// Every other character stays as decoded, so the result has the length of the argument.

#include <QString>

namespace hv {

QString koitowin(const QString& text);
QString isotowin(const QString& text);

} // namespace hv
