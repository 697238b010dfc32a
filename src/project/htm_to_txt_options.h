#pragma once
// The options of the HTML-to-text conversion as the window "Настройка функции преобразования
// htm to txt" (TForm39) holds them, read at the moment of use.

#include "project/settings_store.h"
#include "text/html/html_to_text.h"

namespace hv::project {

HtmlToTextOptions htmtotxtoptions(const SettingsStore& store);

} // namespace hv::project
