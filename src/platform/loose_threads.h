#pragma once
// Threads nobody waits for. A folder's read may hang on a disk that does not answer, so the
// window or model that started it lets it go when it closes, after telling it to stop, and never
// joins it. Such a thread must still be gone before the program's end takes down what it uses
// (the locale, the collator's data): the application's end waits a moment for every one of them,
// so that a read started as the program ended never runs into a half torn-down library.

#include <chrono>
#include <functional>

namespace hv::platform {

// Runs `work` on a thread of its own that nobody joins. Its owner tells it to stop by its own
// means (a stop flag) when it goes.
void startloosethread(std::function<void()> work);

// Waits until every such thread has ended, for `most` at the longest; true when they have. The
// application's end calls it with two seconds: a read held by a dead disk past that is left.
bool waitforloosethreads(std::chrono::milliseconds most);

} // namespace hv::platform
