/*
 * Builds a modal dialog whose widgets exist before the settings binder and Button1's accept are
 * attached.
 */
#include "links/link_generation_settings_window.h"

#include "ui_link_generation_settings_window.h"
#include "widgets/settings_binder.h"

#include <QPushButton>

namespace hv::links {

TForm64::TForm64(project::SettingsStore& store, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm64>())
{
    ui->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    new widgets::SettingsBinder(store, this);
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
}

// Defined here because deleting through unique_ptr needs the complete Ui::TForm64, which the
// header only declares.
TForm64::~TForm64() = default;

} // namespace hv::links

#include "moc_link_generation_settings_window.cpp"
