#pragma once
// Opening a window modally the way the program does it everywhere: application-modal, so that
// it blocks every other window of the program (the boundary editor, the browser and the other
// top-level windows as well as its owner), and shown without a nested event loop; the caller
// follows up on the dialog's finished signal.

class QDialog;

namespace hv::widgets {

// Shows the window application-modal (maximised when asked), raised and active. A window
// already showing is only brought to the front.
void openmodal(QDialog& window, bool maximised = false);

} // namespace hv::widgets
