#pragma once
// SIGTERM and SIGINT close the program the way the close button does (the desktop session
// ending, or a supervisor stopping it), so settings are saved on the normal path.

#include <functional>

namespace hv::platform {

// Catches SIGTERM and SIGINT from here on; call first thing in main(), so that a signal that
// arrives while the program is still starting is kept rather than killing it.
void catchinterruptions();

// Calls onterminate in the GUI thread once the event loop runs, for a signal caught before or
// after this call. Needs a QCoreApplication; call once.
void oninterruption(std::function<void()> onterminate);

} // namespace hv::platform
