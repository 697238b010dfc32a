/*
 * Builds the macro settings windows from one class template, so that they differ only in their
 * generated form. The shared wiring sits in a plain base class, since moc does not support
 * Q_OBJECT in templates.
 */
#include "app/macro_settings_windows.h"

#include "ui_macro_count_window.h"
#include "ui_macro_download_file_window.h"
#include "ui_macro_file_lines_window.h"
#include "ui_macro_getmorecontent_window.h"
#include "ui_macro_int_id_window.h"
#include "ui_macro_php_script_window.h"
#include "ui_macro_random_text_window.h"
#include "widgets/settings_binder.h"

#include <QAction>
#include <QPushButton>

namespace hv::app {

MacroSettingsWindow::MacroSettingsWindow(QWidget* parent) : QDialog(parent) {}

void MacroSettingsWindow::finishsetup(project::SettingsStore& store, QPushButton* done)
{
    auto* fclose = new QAction(this);
    fclose->setObjectName(QStringLiteral("FClose"));
    fclose->setShortcut(QKeySequence(Qt::Key_Escape));
    fclose->setShortcutContext(Qt::WindowShortcut);
    connect(fclose, &QAction::triggered, this, &QDialog::close);
    // The Esc shortcut works only once the action is added to a widget.
    addAction(fclose);
    connect(done, &QPushButton::clicked, this, &QDialog::close);
    new widgets::SettingsBinder(store, this);
    adjustSize();
}

template <typename Form>
MacroWindow<Form>::MacroWindow(project::SettingsStore& store, QWidget* parent)
    : MacroSettingsWindow(parent), ui(std::make_unique<Form>())
{
    ui->setupUi(this);
    finishsetup(store, ui->Button1);
}

// Defined here, where Form is a complete type, as unique_ptr needs to delete it.
template <typename Form> MacroWindow<Form>::~MacroWindow() = default;

// The header declares these instantiations extern, so a window type without its line here would
// fail to link.
template class MacroWindow<Ui::TForm60>;
template class MacroWindow<Ui::TForm62>;
template class MacroWindow<Ui::TForm68>;
template class MacroWindow<Ui::TForm69>;
template class MacroWindow<Ui::TForm76>;
template class MacroWindow<Ui::TForm81>;
template class MacroWindow<Ui::TForm87>;

} // namespace hv::app

#include "moc_macro_settings_windows.cpp"
