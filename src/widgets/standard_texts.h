#pragma once
// Qt's own texts in Russian: the buttons of standard message boxes ("Да", "Нет", "Отмена"),
// file dialogs and the context menus of edit fields read as on a Russian desktop.

class QCoreApplication;

namespace hv::widgets {

// Loads Qt's Russian translation (qtbase_ru) into the application; call it once, after the
// application object exists and before any window. False when the translation is not installed
// (the texts then stay English).
bool loadrussianstandardtexts(QCoreApplication& app);

} // namespace hv::widgets
