#pragma once
// SIGTERM, SIGINT and SIGHUP end the program the way the close button does (the desktop
// session ending, a supervisor stopping it, Ctrl+C in a terminal, the terminal it was started
// from closed), so settings are saved on the normal path. No signal is ever ignored: one that
// were would leave only SIGKILL to end the program, and what the close-down protects would be
// lost with it.

#include <functional>

namespace hv::platform {

// From the second signal on, the process ends with exit code 0 at most this long after it,
// whatever it is doing then (a close-down still writing, a worker that does not end): the
// program must then write what it can before. Files are written under temporary names and
// renamed, so a write cut short leaves the file's former version.
inline constexpr int secondsignalboundms = 1900;

// Catches SIGTERM, SIGINT and SIGHUP from here on (SIGHUP stays ignored when the program was
// started with it ignored, as nohup starts it); call first thing in main(), so that a signal
// that arrives while the program is still starting is kept rather than killing it.
void catchinterruptions();

// Calls onterminate in the GUI thread once the event loop runs, once for every signal caught
// before or after this call, also while a modal box waits in a nested event loop. Needs a
// QCoreApplication; call once.
void oninterruption(std::function<void()> onterminate);

} // namespace hv::platform
