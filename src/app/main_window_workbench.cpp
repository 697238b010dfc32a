// The main window's side of the content workbench: the window made on first use, its opener and
// what the workbench asks of the program.

#include "app/function_windows.h"
#include "app/main_window.h"
#include "app/session.h"
#include "links/link_filter_window.h"
#include "ui_main_window.h"
#include "workbench/workbench_window.h"

namespace hv::app {

workbench::TForm12& TForm1::workbenchwindow()
{
    if (!workbench_) {
        workbench_ =
            new workbench::TForm12(session_.workbenchproject(), store(), session_.messages(),
                                   session_.programfolder(), *this, this);
    }
    return *workbench_;
}

void TForm1::ToolButton10Click()
{
    workbenchwindow().openwindow();
}

std::shared_ptr<const SynonymBase> TForm1::synonyms() const
{
    return session_.synonyms();
}

void TForm1::showlinkfilters()
{
    FunctionWindows::openmodal(tform9());
}

bool TForm1::askworkbenchclose()
{
    if (!documents::hasunsaveddocuments(session_.workbenchproject())) return true;
    return session_.messages().askyesno(QStringLiteral(
        "В проекте обработки контента есть несохраненные документы. Закрыть программу?"));
}

} // namespace hv::app
