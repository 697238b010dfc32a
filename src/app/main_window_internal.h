#pragma once
// Texts and helpers shared by the files that make up the main window TForm1; private to them.

#include <QString>

#include <cmath>

namespace hv::app {

inline const QString producttitle = QStringLiteral("Harvella II");
inline const QString itemcounttext = QStringLiteral(" элементов к обработке ");

inline int roundhalfeven(double value)
{
    return int(std::nearbyint(value));
}

} // namespace hv::app
