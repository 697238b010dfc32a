#pragma once
// Qt's own texts in Russian: the buttons of standard message boxes ("Да", "Нет", "Отмена"),
// file dialogs and the context menus of edit fields read as on a Russian desktop, and so do
// dates, times and sizes formatted through the default locale.

class QCoreApplication;

namespace hv::widgets {

// Loads Qt's Russian translation (qtbase_ru) into the application and makes Russian (Russia) the
// default locale; call it once, after the application object exists and before any window.
// False when the translation is not installed (the texts then stay English; the locale is
// Russian all the same).
bool loadrussianstandardtexts(QCoreApplication& app);

} // namespace hv::widgets
