// The main window's side of the content workbench: the window made on first use, its opener and
// what the workbench asks of the program.

#include "app/folder_windows.h"
#include "app/function_windows.h"
#include "app/main_window.h"
#include "app/session.h"
#include "links/image_search_window.h"
#include "links/link_filter_window.h"
#include "ui_main_window.h"
#include "widgets/modal_windows.h"
#include "workbench/picture_window.h"
#include "workbench/workbench_window.h"

#include <QCheckBox>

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

void TForm1::showimagesearch()
{
    links::TForm58& window = imagesearchparser();
    // "добавлять картинки в проект"
    if (auto* add = window.findChild<QCheckBox*>(QStringLiteral("CheckBox1")))
        add->setChecked(true);
    widgets::openmodal(window);
}

void TForm1::askfoldername(std::function<void(bool, const QString&)> done)
{
    // The one prompt of the program, held by the folder choice window.
    TForm11& prompt = functionwindows().tform10().prompt();
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(&prompt, &QDialog::finished, this, [once, &prompt, done = std::move(done)] {
        QObject::disconnect(*once);
        done(prompt.folder_prompt_confirmed, prompt.foldername());
    });
    widgets::openmodal(prompt);
}

void TForm1::resetimageinfocache()
{
    if (workbench_) workbench_->picturewindow().resetimageinfocache();
}

bool TForm1::askworkbenchclose()
{
    if (forced_ || !documents::hasunsaveddocuments(session_.workbenchproject())) return true;
    asking_ = true;
    const bool yes = session_.messages().askyesno(QStringLiteral(
        "В проекте обработки контента есть несохраненные документы. Закрыть программу?"));
    asking_ = false;
    // A second signal closes the question's box: the program ends without the answer.
    return yes || forced_;
}

} // namespace hv::app
