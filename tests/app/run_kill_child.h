#pragma once
// What the helper program run_kill_child prints while the run it started from the main window
// goes on, so that the test that kills it can choose the moment; shared with that test.
//
// The argument "content" or "links" names the run; its settings and link list are those of the
// auto-project in the program folder, as the last use left them. Lines on standard output:
//   "ready"        the list is in, F5 comes next
//   "left <i>"     address i (1-based) has left the main list the window shows
//   "written <n>"  the n-th write of the auto-project in the background has ended
//   "ended"        the run has ended

namespace hv::test::runkill {

// The content run's save folder and the link run's output file, below the program folder.
inline constexpr const char* savefolder = "out";
inline constexpr const char* linkoutput = "links.txt";

} // namespace hv::test::runkill
