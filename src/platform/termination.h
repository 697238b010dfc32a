#pragma once
// SIGTERM and SIGINT close the program the way the close button does (the desktop session
// ending, or a supervisor stopping it), so settings are saved on the normal path.

#include <functional>

namespace hv::platform {

// Calls onterminate in the GUI thread when the process receives SIGTERM or SIGINT. Needs a
// running QCoreApplication; call once.
void oninterruption(std::function<void()> onterminate);

} // namespace hv::platform
