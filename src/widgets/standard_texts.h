#pragma once
// Qt's own texts in Russian: the buttons of standard message boxes ("Да", "Нет", "Отмена"),
// file dialogs and the context menus of edit fields read as on a Russian desktop, and so do
// dates, times and sizes formatted through the default locale.

#include <QString>

class QCoreApplication;
class QTime;

namespace hv::widgets {

// Loads Qt's Russian translation (qtbase_ru) into the application and makes Russian (Russia) the
// default locale; call it once, after the application object exists and before any window.
// False when the translation is not installed (the texts then stay English; the locale is
// Russian all the same).
bool loadrussianstandardtexts(QCoreApplication& app);

// A time in the default locale's long format as a Russian desktop shows it: "22:47:31", without
// the time zone that Qt's long format adds.
QString longtime(const QTime& time);

// A file size with Russian units, as the file manager of a Russian desktop writes it: "512 байт",
// "146,48 КБ", "2,79 ГБ" (steps of 1024, two decimals, the default locale's decimal sign).
QString filesize(qint64 bytes);

} // namespace hv::widgets
