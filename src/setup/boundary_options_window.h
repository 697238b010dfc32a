#pragma once
// TForm57, "Дополнительные настройки границ парсинга": what a run does to each ordinary
// boundary's text after cutting it, one tab per boundary.

#include "setup/setup_context.h"

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QMenu;
class QTabWidget;

namespace hv::setup {

class TForm5;

// The controls of one tab, by object name.
struct BoundaryOptionControls {
    const char *ifempty, *before, *after, *cutfromend, *htmtotxt, *required, *translit, *lowercase,
        *oneline, *shuffle, *rules, *macropicture;
    const char* translate; // the hidden translate box of tabs 1 to 6, else nullptr
};
const BoundaryOptionControls& boundaryoptions(int tab); // tab 1..20

class TForm57 : public QDialog {
    Q_OBJECT
public:
    // editor: the boundary editor, whose "htm to txt" box "готово" refreshes while it is shown.
    TForm57(const SetupContext& context, TForm5* editor, QWidget* parent = nullptr);
    void openwindow();

    // The macro picture of tab n, and the popup's item k.
    void macropicture(int tab);
    void insertmacro(int item);
    int macro_target_tab() const { return macro_target_tab_; }
    QMenu* PopupMenu1() const { return popup_; }
    QTabWidget* PageControl1() const { return tabs_; }
    // "сброс всех параметров" and "готово".
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshnames();

    SetupContext c_;
    TForm5* editor_;
    QTabWidget* tabs_ = nullptr;
    QButtonGroup* tabbuttons_ = nullptr;
    QMenu* popup_ = nullptr;
    int macro_target_tab_ = 0;
};

} // namespace hv::setup
