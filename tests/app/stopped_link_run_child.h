#pragma once
// What the helper program stopped_link_run_child does with the link run of the main window, and
// the lines it prints on standard output so that the test that drives it (and may kill it)
// knows how far it is; shared with that test.
//
// Its settings and link list are those of the auto-project in the program folder, as the last
// use left them. Arguments, one job a start:
//   stop <k> close|wait      F5, the stop button in the pause after entry k, the collected
//                            links closed; then the program closed, or left running to be killed
//   closeduring <k>          F5, the program closed in the pause after entry k
//   run [remove|add <entry>]... close|wait
//                            entries taken off the list or put at its end, F5 to the run's
//                            end; then closed, or left running
// Lines: "ready" (F5 comes next), "stopped" (the stop has been handled), "ended" (the run's
// key handler returned), "closed" (the main window has closed, the program ends next).

namespace hv::test::stoppedlinkrun {

// The link run's output file, below the program folder.
inline constexpr const char* linkoutput = "links.txt";

} // namespace hv::test::stoppedlinkrun
