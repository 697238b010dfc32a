#pragma once
// Closing the project: every setting back to its default and the open project's state
// cleared. The new-project command, both project readers and the CSV preset start with it.

namespace hv::project {

class ProjectServices;
class SettingsStore;

// Closes the project (TForm1.N39Click, "закрыть проект"). Asks nothing, writes no file, cannot
// fail. The eight stored settings that belong to the user rather than to the project (active tab,
// translator, article format, link run encoding, inline scanner exclusion, scanner queue) keep
// their values. Needs the store's listeners (store_listeners.h) for the derived request state to
// follow.
void resetproject(SettingsStore& store, ProjectServices& services);

} // namespace hv::project
