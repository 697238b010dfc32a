#pragma once
// The preview window in the program: made once with the main window, it opens on the end of a
// preview run and follows the run's steps; the project reset reaches its grid.

#include <memory>

namespace hv::setup {
class TForm42;
}

namespace hv::app {

class Session;
class TForm1;

// Makes the preview window over the main window's link list and connects it to the Session's
// preview signals and project services. The window unregisters itself when destroyed.
std::unique_ptr<setup::TForm42> makepreviewwindow(Session& session, TForm1& form1);

} // namespace hv::app
