#pragma once
// The link filter window: the settings of the link filters, bound to the settings store.

#include <QDialog>

#include <memory>

namespace Ui {
class TForm9;
}
namespace hv::platform {
class Messages;
}
namespace hv::project {
class SettingsStore;
}

namespace hv::links {

// " Настройка фильтров": every control is a slot of the store, so what the filters read at the
// moment of use is what the window shows. The couplings between controls act only on the
// user's edits, never on a load or a reset.
class TForm9 : public QDialog {
    Q_OBJECT
public:
    TForm9(project::SettingsStore& store, platform::Messages& messages, QWidget* parent = nullptr);
    ~TForm9() override;

    std::unique_ptr<Ui::TForm9> ui;

private:
    void Button2Click(); // "сброс фильтров"
    void Button4Click(); // "справка"

    project::SettingsStore& store_;
    platform::Messages& messages_;
};

} // namespace hv::links
