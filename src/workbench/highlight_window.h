#pragma once
// "Подсветка элементов дерева" (TForm38): marks the documents longer than a number of characters
// in the workbench's tree.

#include <QDialog>

#include <memory>

namespace Ui {
class TForm38;
}
namespace hv::documents {
class WorkbenchProject;
}

namespace hv::workbench {

class HighlightRun;

class TForm38 : public QDialog {
    Q_OBJECT
public:
    TForm38(documents::WorkbenchProject& project, QWidget* parent = nullptr);
    ~TForm38() override;
    std::unique_ptr<Ui::TForm38> ui;
    void openwindow();
    // "подсветить" and "остановить".
    void Button1Click();
    void Button2Click();
    bool running() const { return run_ != nullptr; }

private:
    void restorebuttons();

    documents::WorkbenchProject& project_;
    HighlightRun* run_ = nullptr;
};

} // namespace hv::workbench
