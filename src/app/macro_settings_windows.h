#pragma once
// The seven settings windows of template macros. Their controls are project settings bound to
// the settings store; the windows have no code beyond closing.

#include <QDialog>

#include <memory>

class QPushButton;

namespace Ui {
class TForm60;
class TForm62;
class TForm68;
class TForm69;
class TForm76;
class TForm81;
class TForm87;
} // namespace Ui

namespace hv::project {
class SettingsStore;
}

namespace hv::app {

// A small tool window over its owner; "готово" (Button1) and Esc (action FClose) close it
// without checking or applying anything: the store already holds what the controls show.
class MacroSettingsWindow : public QDialog {
    Q_OBJECT
public:
    explicit MacroSettingsWindow(QWidget* parent);

protected:
    // Called by each window once its form is set up.
    void finishsetup(project::SettingsStore& store, QPushButton* done);
};

template <typename Form> class MacroWindow : public MacroSettingsWindow {
public:
    explicit MacroWindow(project::SettingsStore& store, QWidget* parent = nullptr);
    ~MacroWindow() override;
    std::unique_ptr<Form> ui;
};

// " Настройка вставки строк из файлов": lines taken by the "<FILE=" macro.
using TForm60 = MacroWindow<Ui::TForm60>;
// " Настройка функции <PHP_SCRIPT>": how text is sent to a web script.
using TForm62 = MacroWindow<Ui::TForm62>;
// " Настройка функции загрузки файлов": the "<DOWNLOADFILE>" macro.
using TForm68 = MacroWindow<Ui::TForm68>;
// " Настройка макроса GETMORECONTENT": the further-content macros.
using TForm69 = MacroWindow<Ui::TForm69>;
// " Настроить макрос [INT_ID]": the run-wide document number.
using TForm76 = MacroWindow<Ui::TForm76>;
// " Настройка макроса случайного вывода текста": the choice macro {a|b}.
using TForm81 = MacroWindow<Ui::TForm81>;
// " Настройка макроса [COUNT]": the per-document counter.
using TForm87 = MacroWindow<Ui::TForm87>;

extern template class MacroWindow<Ui::TForm60>;
extern template class MacroWindow<Ui::TForm62>;
extern template class MacroWindow<Ui::TForm68>;
extern template class MacroWindow<Ui::TForm69>;
extern template class MacroWindow<Ui::TForm76>;
extern template class MacroWindow<Ui::TForm81>;
extern template class MacroWindow<Ui::TForm87>;

} // namespace hv::app
