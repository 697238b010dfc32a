#pragma once
// The macro buttons of the template editors: a macro already in the template is selected,
// otherwise the user is asked whether to put it where the caret or the selection is.

#include <QString>

namespace hv::platform {
class Messages;
}
namespace hv::widgets {
class CodeEdit;
}

namespace hv::exporting {

// Selects the tag's first occurrence and brings it into view, or asks "Тег … не найден в
// шаблоне. Вставить его на место курсора/выделенного кода?" and on Yes puts it in place of the
// selection (at the caret when nothing is selected). True when the tag was found or inserted.
bool findorinsertmacro(widgets::CodeEdit& editor, const QString& tag, platform::Messages& messages);

} // namespace hv::exporting
