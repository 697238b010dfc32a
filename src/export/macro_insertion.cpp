#include "export/macro_insertion.h"

#include "platform/messages.h"
#include "widgets/code_edit.h"

namespace hv::exporting {

bool findorinsertmacro(widgets::CodeEdit& editor, const QString& tag, platform::Messages& messages)
{
    // The editor's positions count a line break as one, as its plain text does.
    const qsizetype at = editor.toPlainText().indexOf(tag);
    if (at >= 0) {
        editor.setselection(int(at), int(tag.size()));
        editor.viewport()->update();
        return true;
    }
    const bool yes = messages.askyesno(QStringLiteral("Тег ") + tag +
                                       QStringLiteral(" не найден в шаблоне. Вставить его на место "
                                                      "курсора/выделенного кода?"));
    if (yes) editor.replaceselection(tag);
    editor.viewport()->update();
    return yes;
}

} // namespace hv::exporting
