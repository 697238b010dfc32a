#pragma once
// A start on a program folder that a running program holds, from both sides: the later start
// has the running program's main window brought to the front, or tells the user, and the running
// program answers it with its main window.

#include <QString>

namespace hv::platform {
class ProgramFolderServer;
}

namespace hv::app {

class TForm1;

// The later start's part, before it has changed anything of the folder: the exit code, 0 when
// the running program answered, 1 when the user was told that it runs (in a message box, and on
// standard error, where no box can be seen: a display nobody sees shows none).
int handoverstart(const QString& folder);

// Every later start's request brings the main window to the front: out of the tray or minimised,
// raised and activated, with a modal window that waits over it. The requests end with the
// program's event loop.
void showonrequest(platform::ProgramFolderServer& server, TForm1& form);

} // namespace hv::app
