#pragma once
// The keyword settings of the address generators.

#include <QDialog>

#include <memory>

namespace Ui {
class TForm64;
}
namespace hv::project {
class SettingsStore;
}

namespace hv::links {

// " Расширенные настройки генерации ссылок": the keywords that "{key}" takes in turn and the
// "[PARAM]:" boxes, bound to the store; "готово" and Esc close it.
class TForm64 : public QDialog {
    Q_OBJECT
public:
    explicit TForm64(project::SettingsStore& store, QWidget* parent = nullptr);
    ~TForm64() override;

    std::unique_ptr<Ui::TForm64> ui;
};

} // namespace hv::links
