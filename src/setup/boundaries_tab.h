#pragma once
// The boundaries tab of the main window ("задание границ парсинга"): the 20 ordinary and 5
// repeating boundaries built from the slot table, the options under them, and the link
// boundary's controls for the links tab. The setters that open the boundary editor for one
// boundary live in BoundarySetters.

#include "setup/setup_context.h"

#include <QWidget>

class QLineEdit;
class QMenu;

namespace hv::setup {

class TForm5;

class BoundariesTab : public QWidget {
    Q_OBJECT
public:
    explicit BoundariesTab(QWidget* parent = nullptr);
};

// The link boundary's row (code 9) for the links tab.
class LinkBoundaryBox : public QWidget {
    Q_OBJECT
public:
    explicit LinkBoundaryBox(QWidget* parent = nullptr);
};

// Adds to the link list's context menu "просмотреть код/задать границы" (N12) and the setters
// the slot table gives it: the title boundary and boundaries 1 to 12. BoundarySetters::wire
// finds them by name, so they must exist before it runs.
void addsettermenuitems(QMenu& menu);

// The main window's handlers of the boundaries: the setters of the slot table, "просмотреть
// код/задать границы", "готово" of the boundaries tab, the hint copies and the occurrence
// refills. `window` holds the controls (found by object name).
class BoundarySetters : public QObject {
    Q_OBJECT
public:
    BoundarySetters(const SetupContext& context, TForm5& editor, QWidget* window);

    // A setter of the row `code`; frommenu for the link list's menu items.
    void setboundary(int code, bool frommenu);
    // N12Click: "просмотреть код/задать границы".
    void N12Click();
    // Button38Click: "готово" of the boundaries tab.
    void Button38Click();
    // Connects every setter control of the slot table found in window (buttons, images and
    // menu actions), the hint copies and the occurrence refills.
    void wire();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool refuse();
    void fillfromrow(int code);

    SetupContext c_;
    TForm5& editor_;
    QWidget* window_;
};

} // namespace hv::setup
