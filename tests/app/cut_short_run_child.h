#pragma once
// What the helper program cut_short_run_child does with a content run of the main window, and
// the lines it prints on standard output so that the test that drives it knows how far it is;
// shared with that test.
//
// Its settings and link list are those of the auto-project in the program folder, as the last
// use left them. Arguments, one job a start:
//   close             F5; at "act", the program closed through "Файл → выход"
//   stop              F5; at "act", the stop button, then, once the run has ended, the
//                     program closed through "Файл → выход"
//   scheduler <hvp>   the project file added to the scheduler's job list and the pass started
//                     at once; at "act", as with stop
// The test writes the line "act" on its standard input when the moment has come. Lines:
// "ready" (the run is being started), "ended" (a run has ended), "closed" (the main window
// has closed; the program ends next with exit code 0).

namespace hv::test::cutshortrun {

// The content run's save folder, below the program folder.
inline constexpr const char* savefolder = "out";

} // namespace hv::test::cutshortrun
