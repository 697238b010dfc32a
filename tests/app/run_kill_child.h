#pragma once
// What the helper program run_kill_child prints while the run it started from the main window
// goes on, so that the test that kills it can choose the moment; shared with that test.
//
// The argument "content" or "links" names the run; its settings and link list are those of the
// auto-project in the program folder, as the last use left them. The argument "backup" instead
// presses the site scanner's "сделать бекап", and the program holds in the first hidden file
// that write makes. A further argument "fat" puts the program folder on a FAT disk (no file
// modes, hard links or unnamed files). Lines on standard output:
//   "ready"        the list is in, F5 comes next (the backup button, with "backup")
//   "left <i>"     address i (1-based) has left the main list the window shows
//   "written <n>"  the n-th write of the auto-project in the background has ended
//   "hidden <p>"   on a FAT disk, a hidden file of the program's own was made at path p
//   "holding"      the backup holds in its hidden file until the program is killed
//   "ended"        the run has ended

namespace hv::test::runkill {

// The content run's save folder and the link run's output file, below the program folder.
inline constexpr const char* savefolder = "out";
inline constexpr const char* linkoutput = "links.txt";

} // namespace hv::test::runkill
