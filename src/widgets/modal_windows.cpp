#include "widgets/modal_windows.h"

#include <QDialog>

namespace hv::widgets {

void openmodal(QDialog& window, bool maximised)
{
    if (!window.isVisible()) {
        // QDialog::open() would make the window modal to its owner only, leaving the other
        // top-level windows clickable behind it.
        window.setWindowModality(Qt::ApplicationModal);
        window.setResult(0);
        if (maximised) window.setWindowState(window.windowState() | Qt::WindowMaximized);
        window.show();
    }
    window.raise();
    window.activateWindow();
}

} // namespace hv::widgets
